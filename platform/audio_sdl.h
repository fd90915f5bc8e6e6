// The SDL audio device behind the program's mixer (engine/audio.h).
#pragma once

// Installs the SDL device as the mixer's backend; the SDL app does this
// before it makes the scene, so the device opens on the mixer's first use.
void install_sdl_audio();
