// Which SDL renderer draws into a real window. A GPU keeps the accelerated
// renderer; when the only OpenGL there is rasterises on the CPU (Mesa's
// llvmpipe, softpipe or swrast, Apple's and Windows' fallbacks), SDL's own
// software renderer onto the window surface draws this 2D game with a
// fraction of the CPU, memory and threads, so it is chosen instead. A
// renderer asked for by name (SDL_RENDER_DRIVER) is always kept.
#pragma once

#include <string>
#include <string_view>

// Whether an OpenGL GL_RENDERER string names a rasteriser that runs on the CPU.
bool gl_is_software(std::string_view gl_renderer);

struct RendererChoice {
    bool software = false;  // replace the accelerated renderer by SDL's software one
    std::string reason;     // one line for the log
};

// driver_hint: SDL_RENDER_DRIVER as set, empty when not; renderer_name: the
// name of the renderer SDL created as accelerated ("opengl", "opengles2",
// "software", ...); gl_renderer: its GL_RENDERER string, empty when it is no
// OpenGL renderer or the string could not be read.
RendererChoice choose_renderer(std::string_view driver_hint, std::string_view renderer_name,
                               std::string_view gl_renderer);
