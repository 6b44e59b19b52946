// Stage 1 on a phone's screen looks in the browser as it does natively: the
// native game (offscreen window of the same 780x1688 pixels) and the page
// (390x844 at device scale 2) are shot on the tutorial's first screen and
// compared region by region. The tolerances are fixed here, before any
// comparison: the mean difference per channel over a region (0..255), which
// leaves room for antialiasing, the software rasteriser and the hand's and
// balls' idle motion being at another phase, but not for a missing or moved
// part of the picture.
'use strict';
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const t = require('./support');

const Regions = {
  // [x0, y0, x1, y1] in fractions of the screen, and the largest mean difference.
  title: { box: [0.1, 0.02, 0.9, 0.1], tolerance: 12 },
  course: { box: [0.05, 0.18, 0.95, 0.72], tolerance: 14 },
  banner: { box: [0.0, 0.87, 1.0, 0.97], tolerance: 12 },
};

t.requireBuild();
const binaryDir = process.env.QUORL_BINARY_DIR || path.join(t.root, 'build');
const game = path.join(binaryDir, 'quorl', 'main', 'quorl');
if (!fs.existsSync(game)) t.skip(`${game} is missing: build the native tree first`);

function meanDifference(a, b, [x0, y0, x1, y1]) {
  let sum = 0, n = 0;
  for (let y = Math.round(y0 * a.height); y < Math.round(y1 * a.height); y++)
    for (let x = Math.round(x0 * a.width); x < Math.round(x1 * a.width); x++) {
      const i = (y * a.width + x) * 4;
      sum += Math.abs(a.data[i] - b.data[i]) + Math.abs(a.data[i + 1] - b.data[i + 1]) + Math.abs(a.data[i + 2] - b.data[i + 2]);
      n += 3;
    }
  return sum / n;
}

t.run(async ({ browser, cleanups }) => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'quorl-look-'));
  cleanups.push(() => fs.rmSync(work, { recursive: true, force: true }));
  const out = process.env.QUORL_WEB_SHOTS || work;
  fs.mkdirSync(out, { recursive: true });
  const nativeShot = path.join(out, 'stage1-native.png');
  const webShot = path.join(out, 'stage1-web.png');

  // Natively: 45 frames at 1/30 s, the tutorial's screen before any touch.
  execFileSync(game, [
    '--content', path.join(t.root, 'content'), '--data-dir', path.join(work, 'data'), '--window-size',
    `${t.Phone.width * 2}x${t.Phone.height * 2}`, '--frames', '46', '--frame-time', '0.0333333',
    '--screenshot-at', `45:${nativeShot}`,
  ], { env: { ...process.env, SDL_VIDEODRIVER: process.env.SDL_VIDEODRIVER || 'offscreen', SDL_AUDIODRIVER: 'dummy' }, stdio: 'pipe', timeout: 120000 });

  const server = await t.serveBuild();
  cleanups.push(() => server.child.kill());
  const context = await t.phoneContext(browser);
  const { page, log } = await t.openGame(context, `${server.url}/index.html`);
  await log.waitFor(/Stage 1 shown/, 60000);
  await t.sleep(1500);
  await page.screenshot({ path: webShot });

  const native = t.decodePng(fs.readFileSync(nativeShot));
  const web = t.decodePng(fs.readFileSync(webShot));
  t.assert.deepEqual([web.width, web.height], [native.width, native.height], 'the two shots differ in size');
  const report = {};
  for (const [name, { box, tolerance }] of Object.entries(Regions)) report[name] = { difference: +meanDifference(native, web, box).toFixed(2), tolerance };
  console.log(`figures: stage 1 native vs browser, mean difference per region: ${JSON.stringify(report)}; shots ${nativeShot} ${webShot}`);
  for (const [name, r] of Object.entries(report))
    t.assert.ok(r.difference <= r.tolerance, `${name} differs by ${r.difference} (tolerance ${r.tolerance}); see ${nativeShot} and ${webShot}`);
});
