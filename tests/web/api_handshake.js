// The page runs the account handshake (gate/open, user/entry, user/login)
// against the reference game server on another loopback port: the browser's
// fetch, the server's CORS answers and the wire format's encryption all work.
'use strict';
const crypto = require('node:crypto');
const path = require('node:path');
const fs = require('node:fs');
const t = require('./support');

t.requireBuild();
const binaryDir = process.env.QUORL_BINARY_DIR || path.join(t.root, 'build');
const gameserver = path.join(binaryDir, 'tools', 'gameserver', 'quorl-gameserver');
if (!fs.existsSync(gameserver)) t.skip(`${gameserver} is missing: build the native tree first`);

t.run(async ({ browser, cleanups }) => {
  // A key for this run only, handed over in the environment, never on a command line.
  const key = crypto.randomBytes(30).toString('base64').replace(/[^A-Za-z0-9]/g, '').slice(0, 40);
  process.env.QN_NETWORK_INITIAL_SHARED_KEY = key;
  const game = await t.startPrinting(gameserver, ['--host', '127.0.0.1', '--port', '0']);
  cleanups.push(() => game.child.kill());
  const server = await t.serveBuild();
  cleanups.push(() => server.child.kill());

  const context = await t.phoneContext(browser);
  await context.addInitScript(([api, key]) => {
    window.Module = {
      arguments: ['--content', '/content', '--data-dir', '/data', '--api-server', api],
      quorlEnv: { QN_NETWORK_INITIAL_SHARED_KEY: key },
    };
  }, [`${game.url}/`, key]);
  const { log } = await t.openGame(context, `${server.url}/index.html`);
  await log.waitFor(/API handshake: (done|.* failed)/, 60000);
  for (const api of ['gate/open', 'user/entry', 'user/login'])
    t.assert.equal(log.count(new RegExp(`API handshake: ${api} ok`)), 1, `${api} did not succeed:\n${log.dump()}`);
  t.assert.equal(log.count(/API handshake: done/), 1);
  t.assert.equal(log.lines.filter((l) => l.text.includes(key)).length, 0, 'the key showed in the log');
});
