// Runtime pieces that the emcc-built SDL2 calls from its own scripts (audio
// start-up and callbacks); emscripten's bundled SDL port would pull these in.
mergeInto(LibraryManager.library, {
  grabbleton_sdl_runtime__deps: ['$autoResumeAudioContext', '$dynCall'],
  grabbleton_sdl_runtime: function () {},
});
