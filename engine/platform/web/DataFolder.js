// The browser build's data folder: Module.quorlDataDir (default /data) lives
// on IndexedDB. It is mounted and read back before main starts, and written
// back by Module.quorlSyncData after every save (one sync at a time; a save
// during a sync asks for another). Module.quorlPersist = false keeps the
// folder in memory only (the playable ad stores nothing).
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  const dir = Module.quorlDataDir || '/data';
  FS.mkdirTree(dir);
  if (Module.quorlPersist === false) return;
  FS.mount(IDBFS, {}, dir);
  addRunDependency('quorl-data');
  FS.syncfs(true, function (err) {
    if (err) console.error('The saved data could not be read from IndexedDB: ' + err + '; starting with an empty data folder');
    removeRunDependency('quorl-data');
  });
});
Module.quorlSyncState = { running: false, again: false, done: 0 };
Module.quorlSyncData = function () {
  if (Module.quorlPersist === false) return;
  const state = Module.quorlSyncState;
  if (state.running) { state.again = true; return; }
  state.running = true;
  FS.syncfs(false, function (err) {
    state.running = false;
    if (err) console.error('The data folder could not be written to IndexedDB: ' + err);
    else state.done++;
    if (state.again) { state.again = false; Module.quorlSyncData(); }
  });
};
