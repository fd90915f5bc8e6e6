/*
 * Decides whether an accelerated renderer is kept or gives way to software, with a reason for the
 * log. An explicit hint wins first, then anything not OpenGL or without a GL string is kept, and
 * only then is that string searched for known CPU rasterisers, ignoring case.
 */
#include "engine/renderer_choice.h"

#include <algorithm>
#include <cctype>

namespace {
std::string lower(std::string_view s) {
    std::string out(s);
    // Taken as unsigned char because tolower is undefined for negative values other than EOF.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}
}  // namespace

bool gl_is_software(std::string_view gl_renderer) {
    const std::string r = lower(gl_renderer);
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer",
                             "apple software renderer", "gdi generic"})
        if (r.find(name) != std::string::npos) return true;
    return false;
}

RendererChoice choose_renderer(std::string_view driver_hint, std::string_view renderer_name,
                               std::string_view gl_renderer) {
    const std::string name(renderer_name);
    if (!driver_hint.empty())
        return {false, name + ", as SDL_RENDER_DRIVER=" + std::string(driver_hint) + " asks"};
    // A prefix test, so "opengles2" counts as well as "opengl".
    const bool opengl = lower(renderer_name).rfind("opengl", 0) == 0;
    if (!opengl || gl_renderer.empty()) return {false, name};
    if (gl_is_software(gl_renderer))
        return {true, "software, since OpenGL here is " + std::string(gl_renderer) +
                          ", which rasterises on the CPU (SDL_RENDER_DRIVER=" + name +
                          " keeps OpenGL)"};
    return {false, name + " on " + std::string(gl_renderer)};
}
