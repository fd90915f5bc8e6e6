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

// A page hidden (another tab, the browser sent away on a phone) or being
// closed or reloaded may never draw another frame: the game is told at once,
// which saves what it has not saved yet. A page being left also gets one last
// chance to store the per-user files; the progress mirror in local storage
// was written at the save itself, so a flush that does not finish in time
// loses nothing.
function grabbletonSentAway() {
  if (Module['calledRun'] && Module['_grabbleton_page_covered']) Module['_grabbleton_page_covered']();
}
document.addEventListener('visibilitychange', function () {
  if (document.visibilityState === 'hidden') grabbletonSentAway();
});
addEventListener('pagehide', function () {
  grabbletonSentAway();
  if (typeof FS !== 'undefined' && FS.syncfs) FS.syncfs(false, function () {});
});

// Files the build leaves out until the game needs them (the intro's still
// frames, for a slideshow when the video cannot play): fetched beside the
// page under their resource paths and written into the file system whole,
// all or nothing. The game polls the job's state.
Module['grabbletonFetches'] = [];
Module['grabbletonFetchFiles'] = function (paths) {
  var jobs = Module['grabbletonFetches'];
  var job = jobs.length;
  jobs.push('pending');
  Promise.all(paths.map(function (p) {
    return fetch(p.replace(/^assets\//, '')).then(function (r) {
      if (!r.ok) throw new Error(p + ': HTTP ' + r.status);
      return r.arrayBuffer();
    });
  })).then(function (bodies) {
    paths.forEach(function (p, i) {
      var path = '/' + p;
      FS.mkdirTree(path.substring(0, path.lastIndexOf('/')));
      FS.writeFile(path, new Uint8Array(bodies[i]));
    });
    console.log('DATA fetched ' + paths.length + ' files');
    jobs[job] = 'done';
  }).catch(function (e) {
    console.warn('Could not fetch the game\'s files: ' + e);
    jobs[job] = 'failed';
  });
  return job;
};
Module['grabbletonFetchState'] = function (job) {
  return Module['grabbletonFetches'][job] || 'failed';
};

// The second data package, which the page asks for after the first frame.
Module['grabbletonLatePackage'] = 'grabbleton_late.js';
