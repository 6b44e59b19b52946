// On a desktop's landscape screen (1280x720, a mouse, no touch) the page
// letterboxes the game at 9:16 in the middle, and the mouse plays as one
// finger: the tutorial's click and pull clear stage 1.
'use strict';
const t = require('./support');

t.requireBuild();

t.run(async ({ browser, cleanups }) => {
  const server = await t.serveBuild();
  cleanups.push(() => server.child.kill());
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1 });
  const { page, log } = await t.openGame(context, `${server.url}/index.html`);
  await log.waitFor(/Stage 1 shown/, 60000);

  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { x: r.x, y: r.y, w: r.width, h: r.height };
  });
  t.assert.deepEqual(box, { x: (1280 - 405) / 2, y: 0, w: 405, h: 720 }, 'not letterboxed at 9:16');

  const layout = t.tutorialLayout(box.w, box.h);
  const at = ([x, y]) => [box.x + x, box.y + y];
  await t.sleep(500);
  await page.mouse.click(...at(layout.tap));
  await t.sleep(800);
  const before = log.lines.length;
  const [fx, fy] = at(layout.pullFrom);
  const [tx, ty] = at(layout.pullTo);
  await page.mouse.move(fx, fy);
  await page.mouse.down();
  await page.mouse.move(tx, ty, { steps: 12 });
  await t.sleep(150);
  await page.mouse.up();
  await log.waitFor(/Stage 1 cleared/, 30000, before);
  t.assert.deepEqual(log.errors(), [], 'errors on the page');
});
