// The program's environment in the browser: Module.quorlEnv (set by the page
// or its host before quorl.js loads) becomes what getenv reads, so settings
// kept out of the command line (the server's key) reach the game the same way
// as on the desktop.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  const env = Module.quorlEnv || {};
  for (const name of Object.keys(env)) ENV[name] = String(env[name]);
});
