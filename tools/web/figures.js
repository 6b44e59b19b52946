// The browser build's figures, measured on this machine: download sizes
// (wasm, data, script; raw and gzipped), the times to the first scene and to
// MainGame in headless Chromium, and the work per frame over the same frames
// in the page and in the native game (--frame-times; the native game in an
// offscreen window of the same pixels). Run after scripts/web and a native
// build: node tools/web/figures.js
'use strict';
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const t = require('../../tests/web/support');

const Frames = 1200;

// CPU seconds (user + system) of a process and all its descendants, from /proc.
function treeCpuSeconds(rootPid) {
  const parents = new Map();
  const cpu = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(entry), Number(fields[1]));
      cpu.set(Number(entry), (Number(fields[11]) + Number(fields[12])) / 100);
    } catch {
      // The process ended while being read.
    }
  }
  let total = 0;
  for (const [pid, seconds] of cpu) {
    for (let p = pid; p > 1; p = parents.get(p) || 0)
      if (p === rootPid) {
        total += seconds;
        break;
      }
  }
  return total;
}

function median(values) {
  const v = [...values].sort((a, b) => a - b);
  return v.length ? v[Math.floor(v.length / 2)] : NaN;
}

// Milliseconds of work per frame, skipping the first 60 (start-up, first loads).
function perFrame(text) {
  const rows = text.trim().split('\n').map((l) => l.split(' ').map(Number)).slice(60);
  return { work: median(rows.map((r) => r[1])), cpu: median(rows.map((r) => r[2])), frames: rows.length };
}

t.run(async ({ browser, cleanups }) => {
  const build = t.buildDir();
  for (const f of ['quorl.wasm', 'quorl.data', 'quorl.js', 'playable.html']) {
    const p = path.join(build, f);
    if (!fs.existsSync(p)) continue;
    const bytes = fs.readFileSync(p);
    console.log(`size ${f}: ${bytes.length} bytes, gzip ${zlib.gzipSync(bytes, { level: 9 }).length}`);
  }

  const server = await t.serveBuild();
  cleanups.push(() => server.child.kill());
  const context = await t.phoneContext(browser);
  await context.addInitScript((frames) => {
    window.Module = { arguments: ['--content', '/content', '--data-dir', '/data', '--frames', String(frames), '--frame-times', '/data/frames.txt'] };
  }, Frames);
  const { page, log } = await t.openGame(context, `${server.url}/index.html`);
  const boot = await log.waitFor(/Boot : SceneLoaded/, 60000);
  const main = await log.waitFor(/MainGame : SceneLoaded/, 60000);
  console.log(`browser: first scene drawn by ${boot.at} ms, MainGame by ${main.at} ms after navigation`);
  // The whole browser's CPU (page, GPU process with its software rasteriser,
  // browser process) over 10 seconds of frames.
  const frameCount = () => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r(window.__frames || 0))));
  await page.evaluate(() => { window.__frames = 0; const tick = () => { window.__frames++; requestAnimationFrame(tick); }; requestAnimationFrame(tick); });
  // Chromium runs below this program (node and the file server idle meanwhile).
  const pid = process.pid;
  const cpu0 = treeCpuSeconds(pid), f0 = await frameCount();
  await t.sleep(10000);
  const cpu1 = treeCpuSeconds(pid), f1 = await frameCount();
  console.log(`browser: all of Chromium ${(1000 * (cpu1 - cpu0) / Math.max(1, f1 - f0)).toFixed(2)} ms CPU per frame over ${f1 - f0} frames (${((f1 - f0) / 10).toFixed(1)} frames/s)`);
  await log.waitFor(/Main loop ended/, 120000);
  const web = perFrame(await page.evaluate(() => new TextDecoder().decode(Module.FS.readFile('/data/frames.txt'))));
  console.log(`browser: median work per frame ${web.work.toFixed(2)} ms over ${web.frames} frames (tutorial screen of stage 1)`);

  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'quorl-figures-'));
  cleanups.push(() => fs.rmSync(work, { recursive: true, force: true }));
  const game = path.join(process.env.QUORL_BINARY_DIR || path.join(t.root, 'build'), 'quorl', 'main', 'quorl');
  execFileSync(game, ['--content', path.join(t.root, 'content'), '--data-dir', path.join(work, 'data'),
    '--window-size', `${t.Phone.width * 2}x${t.Phone.height * 2}`, '--frames', String(Frames),
    '--frame-times', path.join(work, 'frames.txt')],
  { env: { ...process.env, SDL_VIDEODRIVER: process.env.SDL_VIDEODRIVER || 'offscreen', SDL_AUDIODRIVER: 'dummy' }, stdio: 'pipe' });
  const native = perFrame(fs.readFileSync(path.join(work, 'frames.txt'), 'utf8'));
  console.log(`native: median work per frame ${native.work.toFixed(2)} ms, CPU ${native.cpu.toFixed(2)} ms over ${native.frames} frames`);
});
