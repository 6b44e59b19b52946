// What the browser tests share: the build served on loopback, Debian's
// Chromium driven headless through playwright-core, a phone's viewport with
// touch, the game's console lines, touches through the DevTools protocol,
// the tutorial's points read from the UI scene, and PNG pixels.
'use strict';

const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');

const root = path.resolve(__dirname, '..', '..');
const SKIP = 77; // CTest's skip code (SKIP_RETURN_CODE)

function skip(why) {
  console.log(`SKIPPED: ${why}`);
  process.exit(SKIP);
}

function loadPlaywright() {
  try {
    return require(path.join(__dirname, 'node_modules', 'playwright-core'));
  } catch (e) {
    skip(`playwright-core is not installed in tests/web/node_modules (scripts/test installs it): ${e.message}`);
  }
}

function buildDir() {
  return process.env.QUORL_WEB_BUILD || path.join(root, 'build-web');
}

function requireBuild(file = 'index.html') {
  const p = path.join(buildDir(), file);
  if (!fs.existsSync(p)) skip(`${p} is missing: run scripts/web${file === 'playable.html' ? ' --playable' : ''}`);
  return p;
}

// A program that prints its address on its first line ("... http://127.0.0.1:PORT/").
function startPrinting(command, args, pattern = /(http:\/\/127\.0\.0\.1:\d+)/) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    const timer = setTimeout(() => reject(new Error(`${command} printed no address in 20 s: ${out}`)), 20000);
    const onData = (chunk) => {
      out += chunk.toString();
      const m = out.match(pattern);
      if (m) {
        clearTimeout(timer);
        resolve({ child, url: m[1], output: () => out });
      }
    };
    child.stdout.on('data', onData);
    child.stderr.on('data', onData);
    child.on('exit', (code) => reject(new Error(`${command} ended (${code}) before printing an address: ${out}`)));
  });
}

function serveBuild() {
  return startPrinting('python3', [path.join(root, 'tools', 'web', 'serve.py'), '--root', buildDir(), '--port', '0']);
}

function chromiumPath() {
  const candidates = [process.env.CHROMIUM, '/usr/bin/chromium', '/usr/bin/chromium-browser'].filter(Boolean);
  const found = candidates.find((p) => fs.existsSync(p));
  if (!found) skip('Chromium is not installed (scripts/setup installs Debian\'s chromium)');
  return found;
}

async function launch() {
  const { chromium } = loadPlaywright();
  return chromium.launch({
    executablePath: chromiumPath(),
    args: [
      '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
      '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
      '--disable-quic',
      // A page may not start sound before the player touches it, as on a phone.
      '--autoplay-policy=document-user-activation-required',
    ],
  });
}

const Phone = { width: 390, height: 844, scale: 2 };

async function phoneContext(browser, extra = {}) {
  return browser.newContext({
    viewport: { width: Phone.width, height: Phone.height },
    deviceScaleFactor: Phone.scale,
    hasTouch: true,
    isMobile: true,
    ...extra,
  });
}

// The page's console, kept, with waits for a line.
class Console {
  constructor(page) {
    this.lines = [];
    this.start = Date.now();
    this.waiters = [];
    page.on('console', (m) => this.add(m.text()));
    page.on('pageerror', (e) => this.add(`[pageerror] ${e.message}\n${e.stack || ''}`));
  }
  add(text) {
    const line = { text, at: Date.now() - this.start };
    this.lines.push(line);
    for (const w of [...this.waiters]) if (w.pattern.test(text)) w.resolve(line);
    if (process.env.QUORL_WEB_VERBOSE) console.log(`[page +${line.at} ms] ${text}`);
  }
  // Resolves with the first line (from `since` on) that matches.
  waitFor(pattern, timeoutMs = 30000, since = 0) {
    const seen = this.lines.slice(since).find((l) => pattern.test(l.text));
    if (seen) return Promise.resolve(seen);
    return new Promise((resolve, reject) => {
      const waiter = { pattern, resolve: (l) => { clearTimeout(timer); this.waiters.splice(this.waiters.indexOf(waiter), 1); resolve(l); } };
      const timer = setTimeout(() => {
        this.waiters.splice(this.waiters.indexOf(waiter), 1);
        reject(new Error(`no console line matching ${pattern} within ${timeoutMs} ms; the page said:\n${this.dump()}`));
      }, timeoutMs);
      this.waiters.push(waiter);
    });
  }
  count(pattern) {
    return this.lines.filter((l) => pattern.test(l.text)).length;
  }
  errors() {
    return this.lines.filter((l) => l.text.startsWith('[pageerror]'));
  }
  dump() {
    return this.lines.map((l) => `  +${l.at} ms ${l.text}`).join('\n');
  }
}

// Touches through the DevTools protocol, in CSS pixels of the viewport.
class Finger {
  constructor(session) {
    this.session = session;
  }
  static async of(page) {
    return new Finger(await page.context().newCDPSession(page));
  }
  send(type, points) {
    return this.session.send('Input.dispatchTouchEvent', {
      type,
      touchPoints: points.map(([x, y]) => ({ x, y, id: 0, radiusX: 4, radiusY: 4, force: 1 })),
    });
  }
  async tap([x, y]) {
    await this.send('touchStart', [[x, y]]);
    await sleep(80);
    await this.send('touchEnd', []);
  }
  // A drag from `from` to `to` over `ms`, held still `holdMs`, then lifted.
  async pull(from, to, ms = 400, holdMs = 150) {
    const steps = 12;
    await this.send('touchStart', [from]);
    for (let i = 1; i <= steps; i++) {
      await sleep(ms / steps);
      const t = i / steps;
      await this.send('touchMove', [[from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t]]);
    }
    await sleep(holdMs);
    await this.send('touchEnd', []);
  }
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The tutorial's tap, its pull and the clear panel's NEXT button, in CSS
// pixels of a `width` x `height` viewport (the UI matches the 750-wide
// reference width; the hands are placed from the middle of the screen).
function tutorialLayout(width, height) {
  const scene = JSON.parse(fs.readFileSync(path.join(root, 'content', 'Scenes', 'MainGameUi.scene.json'), 'utf8'));
  const find = (o, name) => {
    if (o.name === name) return o;
    for (const c of o.children || []) {
      const f = find(c, name);
      if (f) return f;
    }
    return null;
  };
  const fields = (o, type) => o.components.find((c) => c.type === type).fields;
  const top = scene.objects[0];
  const s = width / 750;
  const centred = (p) => [width / 2 + p[0] * s, height / 2 - p[1] * s];
  const tap = fields(find(find(top, 'Tutorial'), 'Hand'), 'DragHint');
  const pull = fields(find(find(top, 'AimHint'), 'Hand'), 'DragHint');
  const panel = fields(find(top, 'GameClear'), 'RectTransform');
  const next = fields(find(find(top, 'GameClear'), 'NextButton'), 'RectTransform');
  return {
    tap: centred(tap.from),
    pullFrom: centred(pull.from),
    pullTo: centred(pull.to),
    next: [width / 2, height - (panel.anchoredPosition[1] + next.anchoredPosition[1]) * s],
  };
}

// The game's page with its console, ready to be driven.
async function openGame(context, url) {
  const page = await context.newPage();
  const log = new Console(page);
  await page.goto(url);
  return { page, log };
}

// Waits until the data folder was written to IndexedDB more than `after`
// times and no write is pending.
async function waitForDataSync(page, after = 0, timeoutMs = 10000) {
  await page.waitForFunction((after) => {
    const s = window.Module && window.Module.quorlSyncState;
    return s && s.done > after && !s.running && !s.again;
  }, after, { timeout: timeoutMs });
}

// RGBA pixels of an 8-bit, non-interlaced PNG (what Chromium writes).
function decodePng(buffer) {
  assert.equal(buffer.readUInt32BE(0), 0x89504e47, 'not a PNG');
  let pos = 8;
  let width = 0, height = 0, colorType = 0;
  const idat = [];
  while (pos < buffer.length) {
    const len = buffer.readUInt32BE(pos);
    const type = buffer.toString('ascii', pos + 4, pos + 8);
    const data = buffer.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      assert.equal(data[8], 8, 'PNG bit depth');
      colorType = data[9];
      assert.equal(data[12], 0, 'interlaced PNG');
    } else if (type === 'IDAT') idat.push(data);
    else if (type === 'IEND') break;
    pos += 12 + len;
  }
  const channels = { 2: 3, 6: 4 }[colorType];
  assert.ok(channels, `PNG colour type ${colorType}`);
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0;
      const b = prev[i];
      const c = i >= channels ? prev[i - channels] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = v & 0xff;
    }
    for (let x = 0; x < width; x++) {
      out[(y * width + x) * 4] = line[x * channels];
      out[(y * width + x) * 4 + 1] = line[x * channels + 1];
      out[(y * width + x) * 4 + 2] = line[x * channels + 2];
      out[(y * width + x) * 4 + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
    prev = line;
  }
  return { width, height, data: out };
}

// Share of the pixels of [x0,x1) x [y0,y1) (fractions of the image) that `match`.
function share(image, [x0, y0, x1, y1], match) {
  const X0 = Math.round(x0 * image.width), X1 = Math.round(x1 * image.width);
  const Y0 = Math.round(y0 * image.height), Y1 = Math.round(y1 * image.height);
  let hits = 0;
  for (let y = Y0; y < Y1; y++)
    for (let x = X0; x < X1; x++) {
      const i = (y * image.width + x) * 4;
      if (match(image.data[i], image.data[i + 1], image.data[i + 2])) hits++;
    }
  return hits / Math.max(1, (X1 - X0) * (Y1 - Y0));
}

// The centre (in fractions of the image) of the pixels of `region` that
// `match`, or null when none do.
function centreOf(image, [x0, y0, x1, y1], match) {
  let sx = 0, sy = 0, n = 0;
  for (let y = Math.round(y0 * image.height); y < Math.round(y1 * image.height); y++)
    for (let x = Math.round(x0 * image.width); x < Math.round(x1 * image.width); x++) {
      const i = (y * image.width + x) * 4;
      if (match(image.data[i], image.data[i + 1], image.data[i + 2])) {
        sx += x;
        sy += y;
        n++;
      }
    }
  return n ? [sx / n / image.width, sy / n / image.height] : null;
}

// The test's body with a browser; failures print the page's console.
async function run(body) {
  let browser;
  const cleanups = [];
  try {
    browser = await launch();
    await body({ browser, cleanups });
    console.log('passed');
  } catch (e) {
    console.error(`FAILED: ${e.stack || e}`);
    process.exitCode = 1;
  } finally {
    for (const c of cleanups.reverse()) {
      try {
        await c();
      } catch (e) {
        console.error(`cleanup: ${e}`);
      }
    }
    if (browser) await browser.close();
  }
}

module.exports = {
  assert, root, skip, requireBuild, buildDir, serveBuild, startPrinting, launch, phoneContext, Phone, Console,
  Finger, sleep, tutorialLayout, openGame, waitForDataSync, decodePng, share, centreOf, run,
};
