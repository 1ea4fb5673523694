// What the studio's browser tests share: starting `quibmesh studio`, the system's
// Chromium through Playwright, fixture documents, and reading the page's pictures.
"use strict";

const {spawn, execFileSync} = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");

let chromium;
try {
  ({chromium} = require("playwright-core"));
} catch (error) {
  throw new Error("playwright-core is missing: run `npm ci` in tests/studio (scripts/setup.sh does)");
}

const tool = process.env.QUIBMESH;
if (!tool) throw new Error("QUIBMESH must name the quibmesh program (ctest sets it)");
const chromiumPath = process.env.CHROMIUM || "/usr/bin/chromium";

function tempDir(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

// Starts `quibmesh studio ARGS...` and resolves once it printed its address.
function startStudio(args = []) {
  return new Promise((resolve, reject) => {
    const child = spawn(tool, ["studio", ...args], {stdio: ["ignore", "pipe", "pipe"]});
    let out = "", err = "";
    const exited = new Promise(done => child.on("exit", (code, signal) => done({code, signal})));
    child.stdout.on("data", chunk => {
      out += chunk;
      const match = out.match(/http:\/\/127\.0\.0\.1:(\d+)(\/s\/[0-9a-f]+\/)/);
      if (match) {
        resolve({
          url: match[0], port: Number(match[1]), base: match[2], child,
          stderr: () => err,
          async stop() {
            child.kill("SIGTERM");
            return exited;
          },
        });
      }
    });
    child.stderr.on("data", chunk => { err += chunk; });
    exited.then(({code}) => reject(new Error(`quibmesh studio ended (${code}): ${err}`)));
  });
}

async function launchBrowser() {
  const profile = tempDir("quib-studio-profile-");
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    viewport: {width: 1280, height: 800},
    acceptDownloads: true,
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
           "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });
  return {
    context,
    async close() {
      await context.close();
      fs.rmSync(profile, {recursive: true, force: true});
    },
  };
}

// Opens the studio's page and waits for its first frame.
async function openPage(context, studio) {
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", error => problems.push(error.message));
  await page.goto(studio.url);
  await page.waitForFunction(() => window.studio && window.studio.frames > 0);
  page.problems = problems;
  return page;
}

const idle = page => page.evaluate(() => window.studio.idle());

// A mesh of ni x nj patches over the whole page, its colours running across the rainbow.
function gridDocument(ni, nj, width = 612, height = 792) {
  const vertices = [];
  const margin = 20, w = width - 2 * margin, h = height - 2 * margin;
  for (let i = 0; i <= ni; ++i) {
    for (let j = 0; j <= nj; ++j) {
      const x = margin + w * i / ni, y = margin + h * j / nj;
      const dx = w / ni / 3, dy = h / nj / 3;
      const hue = (i / ni + j / nj) / 2;
      const rgb = [0, 1, 2].map(k => 0.5 + 0.5 * Math.cos(2 * Math.PI * (hue + k / 3)));
      vertices.push({
        anchor: [x, y],
        color: {kind: "rgb", rgb},
        tangents: {"i-": [x - dx, y], "i+": [x + dx, y], "j-": [x, y - dy], "j+": [x, y + dy]},
        smooth: {"i-": true, "i+": true, "j-": true, "j+": true},
      });
    }
  }
  return {
    format: "quibmesh-document", version: 1, page: {width, height}, customColors: [],
    view: {zoom: 1, topLeft: [0, height]},
    art: [{type: "mesh", id: `grid-${ni}x${nj}`, selected: false, opacity: 1, blendMode: 0,
           mesh: {ni, nj, vertices}}],
  };
}

function writeFixture(dir, name, document) {
  const file = path.join(dir, name);
  fs.writeFileSync(file, JSON.stringify(document));
  return file;
}

// The document canvas compared with a PNG (its bytes): mean difference per channel.
function meanDifferenceToPng(page, pngBytes) {
  return page.evaluate(async base64 => {
    const bytes = Uint8Array.from(atob(base64), c => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], {type: "image/png"}));
    const canvas = document.getElementById("document");
    if (bitmap.width !== canvas.width || bitmap.height !== canvas.height) {
      return {error: `sizes differ: ${bitmap.width}x${bitmap.height} and ${canvas.width}x${canvas.height}`};
    }
    const scratch = new OffscreenCanvas(bitmap.width, bitmap.height);
    const ctx = scratch.getContext("2d");
    ctx.drawImage(bitmap, 0, 0);
    const expected = ctx.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const shown = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    let sum = 0;
    for (let p = 0; p < shown.length; p += 4) {
      for (let c = 0; c < 3; ++c) sum += Math.abs(shown[p + c] - expected[p + c]);
    }
    return {mean: sum / (shown.length / 4 * 3)};
  }, pngBytes.toString("base64"));
}

// Keeps the document canvas's pixels under a name, and compares the canvas with them.
const keepPicture = (page, name) => page.evaluate(name => {
  const canvas = document.getElementById("document");
  (window.kept = window.kept || {})[name] =
      canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data.slice();
}, name);

const pixelsDifferingFrom = (page, name) => page.evaluate(name => {
  const canvas = document.getElementById("document");
  const now = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
  const kept = window.kept[name];
  if (kept.length !== now.length) return Infinity;
  let differing = 0;
  for (let p = 0; p < now.length; p += 4) {
    if (now[p] !== kept[p] || now[p + 1] !== kept[p + 1] || now[p + 2] !== kept[p + 2]) ++differing;
  }
  return differing;
}, name);

function runTool(args) {
  return execFileSync(tool, args, {encoding: "utf8"});
}

module.exports = {
  startStudio, launchBrowser, openPage, idle, gridDocument, writeFixture, tempDir,
  meanDifferenceToPng, keepPicture, pixelsDifferingFrom, runTool,
};
