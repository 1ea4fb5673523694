// quibmesh studio in a real browser: the menu rule, the module's dialog with live
// previews, pads, presets, "Tumble", Cancel and OK, undo, files, the About box, the
// server's refusals, and the latency of a pad drag (written to a report, not asserted).
"use strict";

const {test, before, after, describe} = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const s = require("./support.js");

const dataDir = path.join(__dirname, "..", "data");
const fixtures = s.tempDir("quib-studio-data-");
let browser;

before(async () => { browser = await s.launchBrowser(); });
after(async () => {
  await browser.close();
  fs.rmSync(fixtures, {recursive: true, force: true});
});

const dialog = (page, name = "Quib_Mesh") => page.locator(`.dialog[data-name="${name}"]`);
const item = (page, id) => dialog(page).locator(`[data-item="${id}"]`);
const spinValue = async (page, id) => Number(await item(page, id).locator("input").inputValue());

async function menu(page, ...path) {
  await page.locator(".menu-title", {hasText: path[0]}).click();
  for (const entry of path.slice(1, -1)) await page.getByRole("menuitem", {name: entry}).hover();
  await page.getByRole("menuitem", {name: path[path.length - 1], exact: true}).click();
  await s.idle(page);
}

async function dragPad(page, pad, offsets, {pace = 0} = {}) {
  const box = await item(page, pad).boundingBox();
  const x0 = box.x + 5, y0 = box.y + 5;
  await page.mouse.move(x0, y0);
  await page.mouse.down();
  for (const [dx, dy] of offsets) {
    await page.mouse.move(x0 + dx, y0 + dy);
    if (pace) await page.waitForTimeout(pace);
  }
  return {box, x0, y0};
}

describe("the sample in one studio", () => {
  let studio, page;
  before(async () => {
    studio = await s.startStudio();
    page = await s.openPage(browser.context, studio);
  });
  after(async () => {
    assert.deepEqual(page.problems, []);
    await page.close();
    const ended = await studio.stop();
    assert.equal(ended.code, 0, studio.stderr());
  });

  test("Mesh... is enabled only while a mesh is selected", async () => {
    const mesh = page.locator("#cmd-mesh");
    await page.locator("#document").click({position: {x: 8, y: 8}});  // the empty page
    await s.idle(page);
    assert.equal(await mesh.isDisabled(), true);
    assert.equal(await page.locator("#cmd-apply").isDisabled(), true);
    assert.match(await page.locator("#selection-info").textContent(), /1 object, 0 selected/);
    await page.locator("#document").click({position: {x: 240, y: 180}});
    await s.idle(page);
    assert.equal(await mesh.isDisabled(), false);
    assert.match(await page.locator("#selection-info").textContent(), /1 selected/);
    // Shift-click takes it out of the selection again, and puts it back.
    await page.locator("#document").click({position: {x: 240, y: 180}, modifiers: ["Shift"]});
    await s.idle(page);
    assert.equal(await mesh.isDisabled(), true);
    await menu(page, "Edit", "Select All Ctrl+A");
    assert.equal(await mesh.isDisabled(), false);
  });

  test("the picture matches the tool's PNG", async () => {
    const png = Buffer.from(await (await page.request.get(`${studio.url}api/save?format=png`)).body());
    const {mean, error} = await s.meanDifferenceToPng(page, png);
    assert.equal(error, undefined);
    assert.ok(mean < 2, `mean channel difference ${mean}`);
  });

  test("presets, a pad drag and Tumble preview live; Cancel restores the document", async () => {
    await s.keepPicture(page, "before");
    await menu(page, "Filter", "Ovy <Paths>", "Mesh...");
    await dialog(page).waitFor();
    assert.equal(await dialog(page).locator(".caption span").textContent(),
                 "Mesh Plug-in (Requires mesh to be pre-selected)");
    assert.equal(await item(page, 135).getAttribute("class"), "static item bold");
    await s.keepPicture(page, "first preview");

    await item(page, 64).locator("select").selectOption({label: "Seawaves"});
    await s.idle(page);
    assert.ok(await s.pixelsDifferingFrom(page, "first preview") > 1000, "Seawaves changed the preview");

    // The pad sets channel 1 from the pointer's place across the document (480 points wide).
    const {box, x0} = await dragPad(page, 150, [[60, 0]]);
    await s.idle(page);
    const expected = dx => Math.max(-400, Math.min(400, -400 + 800 * Math.round(x0 + dx - box.x) / 480));
    assert.ok(Math.abs(await spinValue(page, 4) - expected(60)) < 0.006);
    await s.keepPicture(page, "pad at 60");
    await page.mouse.move(x0 + 200, box.y + 5);
    await s.idle(page);
    assert.ok(Math.abs(await spinValue(page, 4) - expected(200)) < 0.006);
    assert.ok(await s.pixelsDifferingFrom(page, "pad at 60") > 100, "the preview followed the pad");
    await page.mouse.up();
    await s.idle(page);

    const channels = async () => Promise.all([4, 5, 6, 7].map(id => spinValue(page, id)));
    const beforeTumble = await channels();
    await s.keepPicture(page, "before tumble");
    await item(page, 81).click();
    await s.idle(page);
    const afterTumble = await channels();
    assert.notDeepEqual(afterTumble, beforeTumble);
    afterTumble.forEach(value => assert.ok(value >= -200 && value <= 200, `channel ${value}`));
    assert.ok(await s.pixelsDifferingFrom(page, "before tumble") > 0);

    await item(page, 2).click();
    await s.idle(page);
    assert.equal(await dialog(page).count(), 0);
    assert.equal(await s.pixelsDifferingFrom(page, "before"), 0);
    assert.match(await page.locator("#notice").textContent(), /cancelled/);
  });

  test("a typed value is committed on Enter, pages switch, and the dialog reopens where it was moved",
       async () => {
    await menu(page, "Filter", "Ovy <Paths>", "Mesh...");
    // A preset that moves the points, so that applying it again changes the document again.
    await item(page, 64).locator("select").selectOption({label: "Seawaves"});
    await s.idle(page);
    const start = await dialog(page).boundingBox();
    const input = item(page, 4).locator("input");
    await input.fill("123.456");
    await input.press("Enter");
    await s.idle(page);
    assert.equal(await input.inputValue(), "123.46");
    await input.fill("9999");
    await input.press("Tab");  // focus leaves: committed and limited to the range
    await s.idle(page);
    assert.equal(await input.inputValue(), "400.00");

    await item(page, 131).click();  // page Points
    await s.idle(page);
    assert.equal(await item(page, 4).isHidden(), true);
    assert.equal(await item(page, 154).isVisible(), true);
    assert.equal(await item(page, 136).getAttribute("class"), "static item bold");
    await item(page, 130).click();
    await s.idle(page);

    const caption = dialog(page).locator(".caption span");
    const grip = await caption.boundingBox();
    await page.mouse.move(grip.x + 20, grip.y + 8);
    await page.mouse.down();
    await page.mouse.move(grip.x - 180, grip.y - 150, {steps: 4});
    await page.mouse.up();
    await s.idle(page);
    const moved = await dialog(page).boundingBox();
    assert.equal(Math.round(moved.x - start.x), -200);
    assert.equal(Math.round(moved.y - start.y), -158);

    await item(page, 1).click();  // OK keeps the preview and the place
    await s.idle(page);
    assert.equal(await dialog(page).count(), 0);
    await menu(page, "Filter", "Ovy <Paths>", "Mesh...");
    const reopened = await dialog(page).boundingBox();
    assert.deepEqual([reopened.x, reopened.y], [moved.x, moved.y]);
    assert.equal(await spinValue(page, 4), 400);
    await item(page, 2).click();
    await s.idle(page);
  });

  test("Undo and Redo take back and repeat a whole filter command", async () => {
    await s.keepPicture(page, "filtered");
    await menu(page, "Edit", "Undo Ctrl+Z");
    assert.ok(await s.pixelsDifferingFrom(page, "filtered") > 1000);
    assert.equal(await s.pixelsDifferingFrom(page, "before"), 0);
    await menu(page, "Edit", "Redo Ctrl+Shift+Z");
    assert.equal(await s.pixelsDifferingFrom(page, "filtered"), 0);
    // Apply last filter: Go alone, with the kept record.
    await menu(page, "Filter", "Apply last filter Ctrl+F");
    assert.equal(await dialog(page).count(), 0);
    assert.ok(await s.pixelsDifferingFrom(page, "filtered") > 1000);
  });

  test("the About box shows the module's texts and closes with OK", async () => {
    await menu(page, "Help", "About Quib Mesh...");
    const about = dialog(page, "About Dialog");
    await about.waitFor();
    assert.equal(await about.locator(".caption span").textContent(), "Mesh Plugin About");
    const text = await about.locator(".dialog-body").innerText();
    for (const line of ["For Quib Mesh", "Version Number: 1.0.0.1", "Release Date:", "Web Site:"]) {
      assert.ok(text.includes(line), `${line} in ${text}`);
    }
    assert.equal(await about.getByRole("button", {name: "OK"}).count(), 1);  // "&OK"
    // While the box is open the host's menus wait.
    assert.equal(await page.locator("#cmd-undo").isDisabled(), true);
    await about.getByRole("button", {name: "OK"}).click();
    await s.idle(page);
    assert.equal(await dialog(page, "About Dialog").count(), 0);
  });

  test("an opened SVG replaces the document; the file on disk stays as it was", async () => {
    const svg = path.join(dataDir, "inkscape-mesh.svg");
    const bytes = fs.readFileSync(svg);
    await page.locator("#open-file").setInputFiles(svg);
    await page.waitForFunction(() => window.studio.state.file === "inkscape-mesh.svg");
    assert.ok((await page.evaluate(() => window.studio.state.art.length)) >= 1);
    assert.equal(await page.locator("#cmd-undo").isDisabled(), true);
    assert.deepEqual(fs.readFileSync(svg), bytes);
    const broken = path.join(fixtures, "broken.svg");
    fs.writeFileSync(broken, "<svg><unclosed");
    await page.locator("#open-file").setInputFiles(broken);
    await page.waitForFunction(() => /broken\.svg/.test(document.getElementById("notice").textContent));
    assert.equal(await page.evaluate(() => window.studio.state.file), "inkscape-mesh.svg");
  });
});

test("OK and save as SVG give what quibmesh run gives with the same draws", async () => {
  const studio = await s.startStudio(["--seed", "7"]);
  const page = await s.openPage(browser.context, studio);
  try {
    await menu(page, "Filter", "Ovy <Paths>", "Mesh...");
    await item(page, 64).locator("select").selectOption({label: "Seawaves"});
    await s.idle(page);
    await item(page, 1).click();
    await s.idle(page);
    const [download] = await Promise.all([page.waitForEvent("download"),
                                          menu(page, "File", "Save as SVG")]);
    assert.equal(download.suggestedFilename(), "sample.svg");
    const saved = fs.readFileSync(await download.path(), "utf8");
    const expected = path.join(fixtures, "expected.svg");
    s.runTool(["run", "--preset", "Seawaves", "--seed", "7", "-q", "-o", expected]);
    assert.equal(saved, fs.readFileSync(expected, "utf8"));

    const png = Buffer.from(await (await page.request.get(`${studio.url}api/save?format=png`)).body());
    const {mean} = await s.meanDifferenceToPng(page, png);
    assert.ok(mean < 2, `mean channel difference after Seawaves ${mean}`);
  } finally {
    await page.close();
    await studio.stop();
  }
});

test("requests without the token, from other sites or malformed are refused; the server goes on",
     async () => {
  const studio = await s.startStudio();
  try {
    const origin = `http://127.0.0.1:${studio.port}`;
    const ask = (pathname, init = {}) => fetch(origin + pathname, init);
    assert.equal((await ask("/api/state")).status, 403);
    assert.equal((await ask(`/s/${"0".repeat(64)}/api/state`)).status, 403);
    assert.equal((await ask(`${studio.base}api/state`)).status, 200);
    assert.equal((await ask(`${studio.base}api/state`, {headers: {Origin: "http://evil.example"}})).status, 403);
    // Node's fetch will not let a Host header be forged; a raw request does.
    const rebound = await new Promise((resolve, reject) => {
      require("node:http").get({host: "127.0.0.1", port: studio.port, path: `${studio.base}api/state`,
                                headers: {Host: `rebound.example:${studio.port}`}},
                               response => resolve(response.statusCode)).on("error", reject);
    });
    assert.equal(rebound, 403);
    const post = (what, body) => ask(`${studio.base}api/${what}`, {method: "POST", body});
    assert.equal((await post("menu", "{not json")).status, 400);
    assert.equal((await post("menu", JSON.stringify({command: "format the disk"}))).status, 400);
    assert.equal((await post("select", JSON.stringify({art: 7}))).status, 400);
    assert.equal((await post("dialog", JSON.stringify({action: "press", item: 1}))).status, 409);
    assert.equal((await post("menu", JSON.stringify({pad: "x".repeat(100000)}))).status, 413);
    assert.equal((await ask(`${studio.base}api/save?format=exe`)).status, 400);
    assert.equal((await ask(`${studio.base}api/state`)).status, 200);
  } finally {
    const ended = await studio.stop();
    assert.equal(ended.code, 0);
  }
});

test("pad drag latency on 30 x 30 and 100 x 100 meshes (written to the benchmark report)", async () => {
  const report = {};
  for (const n of [30, 100]) {
    const file = s.writeFixture(fixtures, `grid-${n}.json`, s.gridDocument(n, n));
    const studio = await s.startStudio([file]);
    const page = await s.openPage(browser.context, studio);
    try {
      await menu(page, "Edit", "Select All Ctrl+A");
      const png = Buffer.from(await (await page.request.get(`${studio.url}api/save?format=png`)).body());
      const {mean} = await s.meanDifferenceToPng(page, png);
      assert.ok(mean < 2, `${n} x ${n}: mean channel difference ${mean}`);
      await menu(page, "Filter", "Ovy <Paths>", "Mesh...");
      await page.evaluate(() => { window.studio.latencies = []; window.studio.cycles = []; });
      // A pointer that moves every 16 ms, as a mouse does.
      const moves = Array.from({length: 60}, (_, k) => [3 * k, 0]);
      await dragPad(page, 150, moves, {pace: 16});
      await page.mouse.up();
      await s.idle(page);
      const {latencies, cycles} = await page.evaluate(() => window.studio);
      const median = values => {
        const sorted = [...values].sort((a, b) => a - b);
        return Number(sorted[Math.floor(sorted.length / 2)].toFixed(1));
      };
      const p90 = [...latencies].sort((a, b) => a - b)[Math.floor(0.9 * latencies.length)];
      report[`${n}x${n}`] = {pointerEvents: moves.length + 2, previewsPainted: latencies.length,
                             medianMs: median(latencies), p90Ms: Number(p90.toFixed(1)),
                             medianHostMs: median(cycles.map(c => c.hostMs)),
                             medianDrawMs: median(cycles.map(c => c.drawMs))};
      assert.ok(latencies.length > 0);
      await item(page, 2).click();
      await s.idle(page);
    } finally {
      await page.close();
      await studio.stop();
    }
  }
  const out = process.env.QUIB_STUDIO_REPORT;
  if (out) fs.writeFileSync(out, JSON.stringify(report, null, 2) + "\n");
  console.log("studio pad latency:", JSON.stringify(report));
});
