// Takes the pictures of docs/studio.md:
//   QUIBMESH=build/default/tool/quibmesh node tests/studio/screenshots.js docs/images
"use strict";

const path = require("node:path");
const s = require("./support.js");

(async () => {
  const out = process.argv[2] || ".";
  const studio = await s.startStudio(["--seed", "5"]);
  const browser = await s.launchBrowser();
  try {
    const page = await s.openPage(browser.context, studio);
    const shot = name => page.screenshot({path: path.join(out, name)});

    await page.locator(".menu-title", {hasText: "Filter"}).click();
    await page.getByRole("menuitem", {name: "Ovy <Paths>"}).hover();
    await shot("studio-menu.png");

    await page.getByRole("menuitem", {name: "Mesh...", exact: true}).click();
    await s.idle(page);
    const dialog = page.locator('.dialog[data-name="Quib_Mesh"]');
    await dialog.locator('[data-item="64"] select').selectOption({label: "Seawaves"});
    await s.idle(page);
    // Move the dialog off the document, as a user would, to watch the preview.
    const caption = await dialog.locator(".caption span").boundingBox();
    await page.mouse.move(caption.x + 40, caption.y + 8);
    await page.mouse.down();
    await page.mouse.move(caption.x + 40 + 250, caption.y + 8 + 150, {steps: 5});
    await page.mouse.up();
    await s.idle(page);
    await shot("studio-dialog.png");

    await dialog.locator('[data-item="131"]').click();
    await s.idle(page);
    await shot("studio-points.png");
    await dialog.locator('[data-item="1"]').click();
    await s.idle(page);

    await page.locator(".menu-title", {hasText: "Help"}).click();
    await page.locator("#cmd-about").click();
    await s.idle(page);
    await shot("studio-about.png");
    await page.close();
  } finally {
    await browser.close();
    await studio.stop();
  }
})().catch(error => {
  console.error(error);
  process.exit(1);
});
