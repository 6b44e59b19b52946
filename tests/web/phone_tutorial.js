// On a phone's screen (390x844, touch, device scale 2): the game boots to
// stage 1, its sound waits for the first touch, the tutorial's pull clears
// stage 1 and the clear panel shows; the clear's save reaches IndexedDB, so
// a reload starts at stage 2. Prints the page's start-up times.
'use strict';
const t = require('./support');

t.requireBuild();

t.run(async ({ browser, cleanups }) => {
  const server = await t.serveBuild();
  cleanups.push(() => server.child.kill());
  const context = await t.phoneContext(browser);
  const started = Date.now();
  const { page, log } = await t.openGame(context, `${server.url}/index.html`);

  const boot = await log.waitFor(/Boot : SceneLoaded/, 60000);
  const main = await log.waitFor(/MainGame : SceneLoaded/, 60000);
  await log.waitFor(/Stage 1 shown/);
  console.log(`figures: first scene ${boot.at} ms, MainGame ${main.at} ms after navigation (wall ${Date.now() - started} ms)`);

  // The canvas fills the phone's portrait viewport at the device's pixels.
  const canvas = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    return { w: r.width, h: r.height, pw: c.width, ph: c.height };
  });
  t.assert.deepEqual(canvas, { w: t.Phone.width, h: t.Phone.height, pw: t.Phone.width * 2, ph: t.Phone.height * 2 });

  const audioState = () => page.evaluate(() => {
    const ctx = window.Module && Module.SDL2 && Module.SDL2.audioContext;
    return ctx ? ctx.state : 'none';
  });
  t.assert.equal(await audioState(), 'suspended', 'sound may not start before the first touch');

  const layout = t.tutorialLayout(t.Phone.width, t.Phone.height);
  const finger = await t.Finger.of(page);
  await t.sleep(500);
  await finger.tap(layout.tap);
  await page.waitForFunction(() => Module.SDL2.audioContext.state === 'running', null, { timeout: 5000 });

  await t.sleep(800);
  const clearLines = log.lines.length;
  const syncsBeforeClear = await page.evaluate(() => Module.quorlSyncState.done);
  await finger.pull(layout.pullFrom, layout.pullTo);
  await log.waitFor(/Stage 1 cleared/, 30000, clearLines);
  t.assert.equal(log.count(/Stage 2 shown/), 0, 'stage 1 is still up until NEXT');

  // The clear panel with its green NEXT button around the button's place.
  await t.sleep(1500);
  const shot = t.decodePng(await page.screenshot());
  const [nx, ny] = layout.next;
  const around = [(nx - 100) / t.Phone.width, (ny - 30) / t.Phone.height, (nx + 100) / t.Phone.width, (ny + 30) / t.Phone.height];
  const green = (r, g, b) => Math.abs(r - 64) < 25 && Math.abs(g - 189) < 25 && Math.abs(b - 84) < 25;
  t.assert.ok(t.share(shot, around, green) > 0.3, `no NEXT button at ${layout.next}`);

  // The clear is saved; once the save reached IndexedDB a reload opens stage 2.
  await t.waitForDataSync(page, syncsBeforeClear);
  const beforeReload = log.lines.length;
  await page.reload();
  await log.waitFor(/Stage \d+ shown/, 60000, beforeReload);
  const shown = log.lines.slice(beforeReload).filter((l) => /Stage \d+ shown/.test(l.text)).map((l) => l.text);
  t.assert.match(shown[0], /Stage 2 shown/, `after the reload: ${shown}`);
  t.assert.deepEqual(log.errors(), [], 'errors on the page');
});
