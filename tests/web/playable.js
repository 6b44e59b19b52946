// The playable ad, build-web/playable.html: one file under the 5 MB cap that
// asks for nothing over the network and stores nothing; on a phone's screen
// the tutorial's pull plays stages 1 to 3 (the interstitial after stage 3
// closed), and the end card's install button opens the store through MRAID.
// On a page without MRAID the button opens the store in a new window.
'use strict';
const fs = require('node:fs');
const t = require('./support');

const file = t.requireBuild('playable.html');
const Cap = 5 * 1000 * 1000;
const size = fs.statSync(file).size;
console.log(`figures: playable.html ${size} bytes`);

// The store address the file was written with.
const html = fs.readFileSync(file, 'utf8');
const storeUrl = JSON.parse(html.match(/const STORE_URL = ("[^"]*");/)[1]);

// Records what the install button opens, as an ad container or a browser would.
function recordOpens(withMraid) {
  window.__opened = [];
  if (withMraid)
    window.mraid = {
      getState: () => 'default',
      addEventListener() {},
      removeEventListener() {},
      open: (url) => window.__opened.push(['mraid', url]),
    };
  window.open = (url) => {
    window.__opened.push(['window', url]);
    return null;
  };
}

async function openPlayable(browser, server, withMraid) {
  const context = await t.phoneContext(browser);
  await context.addInitScript(recordOpens, withMraid);
  const page = await context.newPage();
  const requests = [];
  page.on('request', (r) => requests.push(r.url()));
  const log = new t.Console(page);
  await page.goto(`${server.url}/playable.html`);
  return { page, log, requests };
}

t.run(async ({ browser, cleanups }) => {
  t.assert.ok(size <= Cap, `playable.html is ${size} bytes, over ${Cap}`);
  const server = await t.serveBuild();
  cleanups.push(() => server.child.kill());
  const layout = t.tutorialLayout(t.Phone.width, t.Phone.height);

  const { page, log, requests } = await openPlayable(browser, server, true);
  await log.waitFor(/Stage 1 shown/, 60000);
  const finger = await t.Finger.of(page);
  await t.sleep(500);
  await finger.tap(layout.tap);
  for (const stage of [1, 2, 3]) {
    if (stage > 1) await log.waitFor(new RegExp(`Stage ${stage} shown`), 30000);
    await t.sleep(1000);
    const before = log.lines.length;
    await finger.pull(layout.pullFrom, layout.pullTo);
    if (stage === 3) {
      // The interstitial after stage 3: its close button (the white square
      // near the top right corner), tapped until the panel is back.
      await log.waitFor(/インステ広告 再生/, 30000, before);
      const white = (r, g, b) => r > 225 && g > 225 && b > 225;
      // (Not once the ad is gone: the restart button waits beneath.)
      const adGone = () => log.count(/インステ広告 完了/) > 0;
      for (let i = 0; i < 30 && !adGone(); i++) {
        await t.sleep(1000);
        const close = t.centreOf(t.decodePng(await page.screenshot()), [0.75, 0, 1, 0.35], white);
        if (close && !adGone()) await finger.tap([close[0] * t.Phone.width, close[1] * t.Phone.height]);
      }
    }
    await log.waitFor(new RegExp(`Stage ${stage} cleared`), 30000, before);
    await t.sleep(1500);
    await finger.tap(layout.next);
  }
  await log.waitFor(/host event: playable-end/, 10000);
  t.assert.equal(log.count(/Stage 4 shown/), 0, 'the ad went on past stage 3');
  await page.waitForSelector('#install', { state: 'visible', timeout: 5000 });
  const button = await page.locator('#install').boundingBox();
  await finger.tap([button.x + button.width / 2, button.y + button.height / 2]);
  await page.waitForFunction(() => window.__opened.length > 0, null, { timeout: 5000 });
  t.assert.deepEqual(await page.evaluate(() => window.__opened), [['mraid', storeUrl]]);

  t.assert.deepEqual(requests, [`${server.url}/playable.html`], 'the ad asked the network for more');
  const stored = await page.evaluate(async () => ({
    databases: (await indexedDB.databases()).length,
    local: localStorage.length,
    session: sessionStorage.length,
  }));
  t.assert.deepEqual(stored, { databases: 0, local: 0, session: 0 }, 'the ad stored data');
  t.assert.deepEqual(log.errors(), [], 'errors on the page');

  // Without MRAID (a plain page): the same button opens a new window. The
  // game's end event is sent by hand here; the play itself was checked above.
  const plain = await openPlayable(browser, server, false);
  await plain.log.waitFor(/Stage 1 shown/, 60000);
  await plain.page.evaluate(() => window.dispatchEvent(new CustomEvent('quorl', { detail: 'playable-end' })));
  await plain.page.click('#install');
  t.assert.deepEqual(await plain.page.evaluate(() => window.__opened), [['window', storeUrl]]);
});
