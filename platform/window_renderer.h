// The renderer of a real window: the accelerated one on a GPU, SDL's
// software renderer onto the window surface when the only OpenGL rasterises
// on the CPU (see engine/renderer_choice.h). Logs one line naming the choice
// and why. Internal to platform/.
//
// What OpenGL runs on is asked of a short-lived child process of this same
// program: a CPU rasteriser, once started in a process, keeps its code
// (tens of MB) and a thread per core there for good, which a game drawing in
// software must not carry.
#pragma once

#include <SDL.h>

#include <string>
#include <sys/types.h>

// The child that reads GL_RENDERER, started early so that it runs while SDL
// starts and the window opens.
class GlProbe {
public:
    GlProbe() = default;
    GlProbe(const GlProbe&) = delete;
    GlProbe& operator=(const GlProbe&) = delete;
    ~GlProbe();
    // Does nothing where the choice is not asked for (SDL_RENDER_DRIVER set,
    // no Linux desktop) or the child cannot start.
    void start();
    // GL_RENDERER, empty when there is no answer (no GL, a crash, too slow).
    std::string result();
    // Ends a child whose answer is not wanted.
    void stop();

private:
    pid_t pid_ = -1;
    int fd_ = -1;
};

// The probe's side: when this process is the child GlProbe started, prints
// GL_RENDERER and returns true (the program then exits with `exit_code`).
bool run_gl_probe_if_asked(int& exit_code);

// Null when no renderer at all could be made; SDL_GetError() says why.
SDL_Renderer* create_window_renderer(SDL_Window* window, GlProbe& probe);
