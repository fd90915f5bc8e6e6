// Runs before the game's main(): the resource root is the preloaded file
// system's root, and the per-user folder lives on IndexedDB so progress and
// settings survive a reload. main() waits until the stored files are back.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  ENV['GRABBLETON_ROOT'] = '/';
  var home = ENV['HOME'] || '/home/web_user';
  var dir = home + '/.local/share/grabbleton';
  try {
    FS.mkdirTree(dir);
    FS.mount(IDBFS, {}, dir);
  } catch (e) {
    console.warn('Persistent storage unavailable: ' + e);
    return;
  }
  addRunDependency('grabbleton-user-dir');
  FS.syncfs(true, function (err) {
    if (err) console.warn('Persistent storage could not be read: ' + err);
    removeRunDependency('grabbleton-user-dir');
  });
});

// A page being closed or reloaded gets one last chance to store the per-user
// files; the progress mirror in local storage was written at the save itself,
// so a flush that does not finish in time loses nothing.
addEventListener('pagehide', function () {
  if (typeof FS !== 'undefined' && FS.syncfs) FS.syncfs(false, function () {});
});
