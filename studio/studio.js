// Quib Mesh Studio: the page's side. Every change goes to the host as one request, in
// order, one at a time; each answer is a frame (the menu, the open dialogs with their
// live items, the document's meshes) that the page draws. Pointer moves on a tracker pad
// that arrive while a request is on its way are merged into one, so a drag never queues
// more than one move.
"use strict";

(() => {
  const BUTTON_DOWN = 0x20;  // the tracker's modifier bit while the mouse button is held
  const $ = id => document.getElementById(id);

  const studio = {
    state: null,       // the last frame's JSON
    reals: null,       // the last frame's vertices
    ids: null,         // per pixel: 1 + the art index drawn on top there
    latencies: [],     // pad pointer event to painted preview, milliseconds
    cycles: [],        // per request: waiting for the host's answer, drawing it (ms)
    frames: 0,
    error: "",
  };
  window.studio = studio;

  // ---- Requests, strictly in order ----

  const queue = [];
  let inFlight = false;
  let drawing = false;
  let idleWaiters = [];

  function enqueue(entry) {
    const last = queue[queue.length - 1];
    if (entry.merge && last && last.merge === entry.merge) {
      last.body = entry.body;  // keep the first event's time: its preview is this one
      return;
    }
    queue.push(entry);
    pump();
  }

  async function pump() {
    if (inFlight) return;
    const entry = queue.shift();
    if (!entry) {
      if (!drawing) {
        idleWaiters.forEach(resolve => resolve());
        idleWaiters = [];
      }
      return;
    }
    inFlight = true;
    const asked = performance.now();
    let buffer = null;
    try {
      const response = await fetch(entry.path, entry.body === undefined ? {} : {
        method: "POST",
        headers: entry.raw ? {"Content-Type": "application/octet-stream"}
                           : {"Content-Type": "application/json"},
        body: entry.raw ? entry.body : JSON.stringify(entry.body),
      });
      if (response.ok) buffer = await response.arrayBuffer();
      else showError((await response.text()).trim() || `the host answered ${response.status}`);
    } catch (failure) {
      showError(`the studio cannot be reached (${failure.message}); is quibmesh studio running?`);
    }
    inFlight = false;
    if (!buffer) return pump();
    // The next request goes out before this frame is drawn, so the host works on it
    // while the page draws.
    const answered = performance.now();
    drawing = true;
    pump();
    studio.error = "";
    showFrame(buffer, entry.since);
    drawing = false;
    studio.cycles.push({hostMs: answered - asked, drawMs: performance.now() - answered});
    if (!inFlight && queue.length === 0) pump();
  }

  studio.idle = () => !inFlight && queue.length === 0 ? Promise.resolve()
                                                       : new Promise(r => idleWaiters.push(r));
  const post = (path, body, extra = {}) => enqueue({path, body, ...extra});
  const act = (action, extra) => post("api/dialog", action, extra);

  // ---- Frames ----

  function showFrame(buffer, since) {
    const view = new DataView(buffer);
    const length = view.getUint32(0, true);
    const state = JSON.parse(new TextDecoder().decode(new Uint8Array(buffer, 4, length)));
    const offset = (4 + length + 3) & ~3;
    studio.state = state;
    studio.reals = new Float32Array(buffer, offset, (buffer.byteLength - offset) / 4);
    studio.frames += 1;
    drawDocument();
    drawMenus();
    drawDialogs();
    drawStatus();
    if (since !== undefined) {
      requestAnimationFrame(() => studio.latencies.push(performance.now() - since));
    }
  }

  function showError(message) {
    studio.error = message;
    const notice = $("notice");
    notice.textContent = message;
    notice.classList.add("error");
  }

  function drawDocument() {
    const {state, reals} = studio;
    const zoom = Math.min(16, Math.max(0.05, state.page.zoom || 1));
    const canvas = $("document"), overlay = $("selection");
    studio.ids = QuibRaster.render(canvas, state.page, state.art, reals, 1);
    QuibRaster.renderSelection(overlay, state.page, state.art, reals, 1);
    for (const c of [canvas, overlay]) {
      c.style.width = `${canvas.width * zoom}px`;
      c.style.height = `${canvas.height * zoom}px`;
    }
  }

  function drawStatus() {
    const {state} = studio;
    const selected = state.art.filter(a => a.selected).length;
    $("selection-info").textContent =
        `${state.art.length} object${state.art.length === 1 ? "" : "s"}, ${selected} selected`;
    const notice = $("notice");
    notice.classList.remove("error");
    notice.textContent = state.ignored ? `not done: ${state.ignored}` : state.notice;
    if (state.warnings.length) $("warnings").textContent = state.warnings.join("; ");
    $("file-name").textContent = state.file;
    document.title = `${state.file} - Quib Mesh Studio`;
  }

  // ---- Menus ----

  function drawMenus() {
    const {menu, dialogs} = studio.state;
    const modal = dialogs.length > 0;
    $("filter-category").textContent = menu.category;
    $("cmd-mesh").textContent = menu.title;
    $("cmd-about").textContent = menu.about;
    const enabled = {
      "cmd-mesh": menu.mesh, "cmd-apply": menu.apply, "cmd-undo": menu.undo,
      "cmd-redo": menu.redo, "cmd-about": true, "cmd-open": true, "cmd-save-svg": true,
      "cmd-save-json": true, "cmd-save-png": true, "cmd-save-record": true,
      "cmd-select-all": true, "cmd-select-none": true,
    };
    for (const [id, on] of Object.entries(enabled)) $(id).disabled = modal || !on;
  }

  function closeMenus() {
    document.querySelectorAll(".menu.open, .submenu.open").forEach(m => m.classList.remove("open"));
  }

  document.querySelectorAll(".menu-title").forEach(title => {
    title.addEventListener("click", event => {
      const menu = title.parentElement, wasOpen = menu.classList.contains("open");
      closeMenus();
      if (!wasOpen) menu.classList.add("open");
      event.stopPropagation();
    });
    title.addEventListener("mouseenter", () => {
      if (document.querySelector(".menu.open") && !title.parentElement.classList.contains("open")) {
        closeMenus();
        title.parentElement.classList.add("open");
      }
    });
  });
  document.querySelectorAll(".submenu-title").forEach(title => {
    title.addEventListener("click", event => {
      title.parentElement.classList.toggle("open");
      event.stopPropagation();
    });
  });
  document.addEventListener("click", closeMenus);

  function command(id, run) {
    $(id).addEventListener("click", () => {
      closeMenus();
      if (!$(id).disabled) run();
    });
  }
  const menuCommand = name => () => post("api/menu", {command: name});
  command("cmd-mesh", menuCommand("mesh"));
  command("cmd-apply", menuCommand("apply"));
  command("cmd-about", menuCommand("about"));
  command("cmd-undo", menuCommand("undo"));
  command("cmd-redo", menuCommand("redo"));
  command("cmd-select-all", () => post("api/select", {all: true}));
  command("cmd-select-none", () => post("api/select", {none: true}));
  command("cmd-open", () => $("open-file").click());
  for (const format of ["svg", "json", "png", "record"]) {
    command(`cmd-save-${format}`, () => save(format));
  }

  $("open-file").addEventListener("change", async () => {
    const file = $("open-file").files[0];
    $("open-file").value = "";
    if (!file) return;
    post(`api/open?name=${encodeURIComponent(file.name)}`, await file.arrayBuffer(), {raw: true});
  });

  async function save(format) {
    await studio.idle();
    const response = await fetch(`api/save?format=${format}`);
    if (!response.ok) return showError((await response.text()).trim());
    const disposition = response.headers.get("Content-Disposition") || "";
    const name = decodeURIComponent((disposition.match(/filename\*=UTF-8''([^;]+)/) || [])[1] ||
                                    `document.${format}`);
    const url = URL.createObjectURL(await response.blob());
    const link = document.createElement("a");
    link.href = url;
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  document.addEventListener("keydown", event => {
    const state = studio.state;
    if (!state) return;
    if (state.dialogs.length) {
      if (event.key === "Escape") {
        const top = state.dialogs[state.dialogs.length - 1];
        const cancel = top.items.find(i => i.id === 2 && i.kind === "button");
        act(cancel ? {action: "press", item: 2} : {action: "close"});
      }
      return;
    }
    if (!(event.ctrlKey || event.metaKey)) return;
    const key = event.key.toLowerCase();
    const shortcuts = {z: event.shiftKey ? "cmd-redo" : "cmd-undo", y: "cmd-redo",
                       a: "cmd-select-all", f: "cmd-apply"};
    if (shortcuts[key] && !(key === "a" && event.target.tagName === "INPUT")) {
      event.preventDefault();
      $(shortcuts[key]).click();
    }
  });

  // ---- Selection with the mouse ----

  $("document").addEventListener("click", event => {
    const {state, ids} = studio;
    if (!state || state.dialogs.length || !ids) return;
    const canvas = $("document"), box = canvas.getBoundingClientRect();
    const x = Math.floor((event.clientX - box.left) * canvas.width / box.width);
    const y = Math.floor((event.clientY - box.top) * canvas.height / box.height);
    let art = x >= 0 && y >= 0 && x < canvas.width && y < canvas.height
                  ? ids[y * canvas.width + x] - 1 : -1;
    // Art that is no mesh is picked by its bounds, topmost first.
    const h = x / canvas.width * state.page.width, v = state.page.height - y;
    for (let n = state.art.length - 1; n > art; --n) {
      const a = state.art[n];
      if (a.bounds && h >= a.bounds[0] && h <= a.bounds[2] && v <= a.bounds[1] && v >= a.bounds[3]) {
        art = n;
        break;
      }
    }
    post("api/select", {art, add: event.shiftKey});
  });

  // ---- Dialogs, drawn from the dialog manager's live items ----

  const windows = [];  // one per open dialog, outermost first: {name, root, body, items}

  const visibleText = text => text.replace(/&(&?)/g, "$1");  // "&OK" shows as "OK"

  function drawDialogs() {
    const dialogs = studio.state.dialogs;
    while (windows.length > dialogs.length ||
           (windows.length && windows[windows.length - 1].name !==
                                  (dialogs[windows.length - 1] || {}).name)) {
      windows.pop().root.remove();
    }
    dialogs.forEach((dialog, depth) => {
      if (!windows[depth] || windows[depth].name !== dialog.name) windows[depth] = makeWindow(dialog);
      updateWindow(windows[depth], dialog, depth === dialogs.length - 1);
    });
  }

  function makeWindow(dialog) {
    const root = document.createElement("div");
    const backdrop = document.createElement("div");
    backdrop.className = "backdrop";
    const frame = document.createElement("div");
    frame.className = "dialog";
    frame.setAttribute("role", "dialog");
    frame.setAttribute("aria-modal", "true");
    frame.dataset.name = dialog.name;
    const caption = document.createElement("div");
    caption.className = "caption";
    const title = document.createElement("span");
    const close = document.createElement("button");
    close.type = "button";
    close.textContent = "×";
    close.title = "Close";
    close.addEventListener("click", () => act({action: "close"}));
    caption.append(title, close);
    const body = document.createElement("div");
    body.className = "dialog-body";
    frame.append(caption, body);
    root.append(backdrop, frame);
    $("dialogs").append(root);
    const win = {name: dialog.name, root, frame, title, body, items: []};
    moveByCaption(win, caption);
    return win;
  }

  // Dragging the caption moves the window; the host learns the new place when it is let go.
  function moveByCaption(win, caption) {
    let start = null;
    caption.addEventListener("pointerdown", event => {
      if (event.target.tagName === "BUTTON") return;
      caption.setPointerCapture(event.pointerId);
      start = {x: event.clientX, y: event.clientY, left: win.frame.offsetLeft, top: win.frame.offsetTop};
    });
    caption.addEventListener("pointermove", event => {
      if (!start) return;
      win.frame.style.left = `${start.left + event.clientX - start.x}px`;
      win.frame.style.top = `${start.top + event.clientY - start.y}px`;
    });
    caption.addEventListener("pointerup", () => {
      if (!start) return;
      start = null;
      act({action: "move", point: [win.frame.offsetLeft, win.frame.offsetTop]});
    });
  }

  function updateWindow(win, dialog, innermost) {
    const [left, top, right, bottom] = dialog.bounds;
    win.root.firstChild.hidden = !innermost;
    win.frame.style.left = `${left}px`;
    win.frame.style.top = `${top}px`;
    win.frame.inert = !innermost;
    win.title.textContent = dialog.caption;
    win.body.style.width = `${right - left}px`;
    win.body.style.height = `${bottom - top}px`;
    dialog.items.forEach((item, index) => {
      let shown = win.items[index];
      if (!shown || shown.kind !== item.kind || shown.id !== item.id) {
        if (shown) shown.element.remove();
        shown = win.items[index] = makeItem(item);
        win.body.append(shown.element);
      }
      shown.item = item;
      // Only items that changed touch the page, so a drag re-lays out nothing else.
      const key = JSON.stringify(item);
      if (key !== shown.key) {
        shown.key = key;
        updateItem(shown, item);
      }
    });
    while (win.items.length > dialog.items.length) win.items.pop().element.remove();
  }

  function makeItem(item) {
    const shown = {id: item.id, kind: item.kind, item};
    // What the user did to the control may differ from what the host makes of it: the
    // next frame redraws the item whatever it holds.
    const send = action => {
      shown.key = null;
      act(action);
    };
    let element;
    switch (item.kind) {
      case "button":
        element = document.createElement("button");
        element.type = "button";
        element.className = "button";
        element.addEventListener("click", () => send({action: "press", item: shown.item.id}));
        break;
      case "check": {
        element = document.createElement("label");
        element.className = "check";
        const box = document.createElement("input");
        box.type = "checkbox";
        const text = document.createElement("span");
        element.append(box, text);
        box.addEventListener("click", event => {
          event.preventDefault();  // the host ticks it; the next frame shows it
          send({action: "check", item: shown.item.id, value: shown.item.value === 0});
        });
        shown.box = box;
        shown.text = text;
        break;
      }
      case "popup": {
        element = document.createElement("div");
        element.className = "popup";
        const select = document.createElement("select");
        element.append(select);
        select.addEventListener("change", () => {
          send({action: "choose", item: shown.item.id, value: select.selectedIndex});
        });
        shown.select = select;
        break;
      }
      case "spin": {
        element = document.createElement("div");
        element.className = "spin";
        const input = document.createElement("input");
        input.type = "text";
        input.inputMode = "decimal";
        input.spellcheck = false;
        const arrows = document.createElement("div");
        arrows.className = "arrows";
        const up = document.createElement("button"), down = document.createElement("button");
        up.type = down.type = "button";
        up.tabIndex = down.tabIndex = -1;
        up.textContent = "▲";
        down.textContent = "▼";
        arrows.append(up, down);
        element.append(input, arrows);
        // A spin edit commits on Enter or when the focus leaves it, as the host's do.
        const commit = () => {
          if (!shown.editing) return;
          shown.editing = false;
          const value = Number(input.value.trim().replace(",", "."));
          if (input.value.trim() === "" || !Number.isFinite(value)) {
            input.value = shown.item.text;  // not a number: the old value stands
            return;
          }
          send({action: "set", item: shown.item.id, value});
        };
        const step = by => {
          shown.editing = false;
          send({action: "set", item: shown.item.id, value: shown.item.value + by});
        };
        input.addEventListener("input", () => { shown.editing = true; });
        input.addEventListener("keydown", event => {
          if (event.key === "Enter") commit();
          else if (event.key === "ArrowUp") { event.preventDefault(); step(1); }
          else if (event.key === "ArrowDown") { event.preventDefault(); step(-1); }
          else if (event.key === "Escape") { shown.editing = false; input.value = shown.item.text; }
        });
        input.addEventListener("change", commit);
        input.addEventListener("blur", commit);
        up.addEventListener("click", () => step(1));
        down.addEventListener("click", () => step(-1));
        shown.input = input;
        shown.arrows = [up, down];
        break;
      }
      case "picture":
        element = document.createElement("div");
        element.className = "picture";
        element.addEventListener("click", () => {
          if (!shown.item.tracked) send({action: "press", item: shown.item.id});
        });
        trackPointer(shown, element);
        break;
      default:
        element = document.createElement("div");
        element.className = "static";
    }
    element.classList.add("item");
    element.dataset.item = item.id;
    shown.element = element;
    return shown;
  }

  // Pointer down, moves and up on an item with a tracker become tracking events in the
  // item's coordinates, with BUTTON_DOWN while the button is held.
  function trackPointer(shown, element) {
    let held = false;
    const send = (event, down, merge) => {
      const box = element.getBoundingClientRect();
      act({action: "track", item: shown.item.id,
           point: [Math.round(event.clientX - box.left), Math.round(event.clientY - box.top)],
           modifiers: down ? BUTTON_DOWN : 0},
          {since: event.timeStamp, merge: merge ? `track-${shown.item.id}` : undefined});
    };
    element.addEventListener("pointerdown", event => {
      if (!shown.item.tracked || event.button !== 0) return;
      held = true;
      element.setPointerCapture(event.pointerId);
      element.classList.add("pressed");
      send(event, true, false);
    });
    element.addEventListener("pointermove", event => {
      if (held) send(event, true, true);
    });
    const release = event => {
      if (!held) return;
      held = false;
      element.classList.remove("pressed");
      send(event, false, false);
    };
    element.addEventListener("pointerup", release);
    element.addEventListener("pointercancel", release);
  }

  function updateItem(shown, item) {
    const {element} = shown;
    const [left, top, right, bottom] = item.bounds;
    Object.assign(element.style, {left: `${left}px`, top: `${top}px`,
                                  width: `${right - left}px`, height: `${bottom - top}px`});
    element.hidden = !item.visible;
    element.classList.toggle("bold", item.bold);
    element.classList.toggle("disabled", !item.enabled);
    element.title = item.kind === "spin" ? `${item.min} to ${item.max}` : "";
    switch (item.kind) {
      case "button":
        element.textContent = visibleText(item.text);
        element.disabled = !item.enabled;
        break;
      case "check":
        shown.text.textContent = visibleText(item.text);
        shown.box.checked = item.value !== 0;
        shown.box.disabled = !item.enabled;
        break;
      case "popup": {
        const select = shown.select;
        const entries = item.entries || [];
        if (select.options.length !== entries.length ||
            entries.some((text, n) => select.options[n].text !== text)) {
          select.replaceChildren(...entries.map(text => new Option(text)));
        }
        select.selectedIndex = item.value;
        select.disabled = !item.enabled;
        break;
      }
      case "spin":
        if (!shown.editing) shown.input.value = item.text;
        shown.input.disabled = !item.enabled;
        shown.arrows.forEach(b => { b.disabled = !item.enabled; });
        break;
      case "picture":
        element.classList.toggle("pad", item.tracked);
        break;
      default:
        element.textContent = visibleText(item.text);
    }
  }

  enqueue({path: "api/state"});
})();
