// The audio device: SDL2 calls Mixer::render from its callback thread (on
// the web, from the page's audio processing between frames). What this file
// does not do: mixing (audio.cpp) and decoding (audio_vorbis.cpp).
//
// The device opens with the program's mixer on first use, and only when the
// SDL app is running; headless test runs have no SDL and stay silent, and so
// does a machine without a usable device (SDL_AUDIODRIVER=dummy renders into
// nothing at the real pace).
#include "audio_sdl.h"

#include <SDL.h>

#include "engine/audio.h"
#include "engine/log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {

SDL_AudioDeviceID g_device = 0;

void SDLCALL audio_callback(void* userdata, Uint8* stream, int len) {
    auto* mixer = static_cast<Mixer*>(userdata);
    mixer->render(reinterpret_cast<float*>(stream), len / int(2 * sizeof(float)));
}

void open_device(Mixer& mixer) {
    if (SDL_WasInit(0) == 0) return;  // no SDL app: silent
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log_warning(std::string("audio: no audio (") + SDL_GetError() + "); playing silently");
        return;
    }
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    want.freq = mixer.rate();
    want.format = AUDIO_F32SYS;
    want.channels = 2;
#ifdef __EMSCRIPTEN__
    want.samples = 2048;  // the page's audio runs on the main thread: keep some slack
#else
    want.samples = 1024;
#endif
    want.callback = audio_callback;
    want.userdata = &mixer;
    // No allowed changes: SDL converts our float stereo to whatever the
    // hardware wants, so render always sees the format it was made for.
    g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (g_device == 0) {
        log_warning(std::string("audio: no audio device (") + SDL_GetError() +
                    "); playing silently");
        return;
    }
    mixer.set_self_draining(false);
    SDL_PauseAudioDevice(g_device, 0);
}

bool device_open() { return g_device != 0; }

void close_device() {
    if (g_device == 0) return;
    SDL_CloseAudioDevice(g_device);  // waits for a running callback
    g_device = 0;
}

void resume_after_gesture() {
#ifdef __EMSCRIPTEN__
    // The AudioContext itself is resumed from the page's own gesture events
    // (web/library_grabbleton.js); a frame after a press is too late for a
    // finger still on the glass. Here only the device is unpaused.
    if (g_device != 0) SDL_PauseAudioDevice(g_device, 0);
#endif
}

}  // namespace

void install_sdl_audio() {
    AudioBackend b;
    b.open = open_device;
    b.is_open = device_open;
    b.close = close_device;
    b.resume_after_gesture = resume_after_gesture;
    set_audio_backend(b);
}
