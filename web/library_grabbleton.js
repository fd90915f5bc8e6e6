// Runtime pieces that the emcc-built SDL2 calls from its own scripts (audio
// start-up and callbacks); emscripten's bundled SDL port would pull these in.
mergeInto(LibraryManager.library, {
  grabbleton_sdl_runtime__deps: ['$autoResumeAudioContext', '$dynCall'],
  grabbleton_sdl_runtime: function () {},

  // Replaces emscripten's own unlock, which listens once on touchstart: Chrome
  // grants audio only when a finger lifts (touchend, pointerup, click) or on a
  // key, so that attempt always failed on touch screens. These listeners stay
  // for the whole visit and resume the context from inside the browser's own
  // user-activation events whenever it is not running (a phone may suspend it
  // again, e.g. after a call).
  //
  // The music also fades out while the page is hidden and back in when it is
  // shown: SDL connects its node to `ctx.destination`, so a gain node put in
  // that place takes the fade on the audio thread, which keeps running while
  // the page's frames (and so the game's own fades) stop.
  $autoResumeAudioContext: function (ctx) {
    var resume = function () {
      if (ctx.state !== 'running' && ctx.state !== 'closed') ctx.resume();
    };
    ['pointerup', 'touchend', 'click', 'keydown', 'mousedown'].forEach(function (name) {
      window.addEventListener(name, resume, { capture: true, passive: true });
    });
    try {
      var gain = ctx.createGain();
      gain.connect(ctx.destination);
      Object.defineProperty(ctx, 'destination', { value: gain, configurable: true });
      Module['grabbletonMusicGain'] = gain;
      var follow = function () {
        var hidden = document.visibilityState === 'hidden';
        gain.gain.cancelScheduledValues(ctx.currentTime);
        gain.gain.setTargetAtTime(hidden ? 0 : 1, ctx.currentTime, hidden ? 0.12 : 0.25);
        console.log(hidden ? 'MUSIC faded out: page hidden' : 'MUSIC faded in: page shown');
      };
      document.addEventListener('visibilitychange', follow);
    } catch (e) {
      // Without a gain node the sound simply plays on while hidden.
    }
  },

  // Writes the user folder back to IndexedDB. Every save asks for this, some
  // twice (file, then mirror) within one call; the requests of one task are
  // folded into one FS.syncfs, and one asked while another runs waits for it
  // and starts once after it, so two never run at the same time.
  grabbleton_sync_user_dir__deps: ['$FS'],
  grabbleton_sync_user_dir: function () {
    var s = Module['grabbletonSync'] || (Module['grabbletonSync'] = { busy: false, queued: false });
    if (s.queued) return;
    s.queued = true;
    var start = function () {
      if (s.busy) return;  // runs when the one in flight ends
      s.queued = false;
      s.busy = true;
      FS.syncfs(false, function (err) {
        s.busy = false;
        if (err) console.warn('Saving to the browser storage failed: ' + err);
        if (s.queued) start();
      });
    };
    setTimeout(start, 0);
  },
});
