// The renderer of a real window: the accelerated one on a GPU, SDL's
// software renderer onto the window surface when the only OpenGL rasterises
// on the CPU (see engine/renderer_choice.h). Logs one line naming the choice
// and why. Internal to platform/.
#pragma once

#include <SDL.h>

// Null when no renderer at all could be made; SDL_GetError() says why.
SDL_Renderer* create_window_renderer(SDL_Window* window);
