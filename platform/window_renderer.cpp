#include "window_renderer.h"

#include <string>

#include "engine/log.h"
#include "engine/renderer_choice.h"

namespace {

// GL_RENDERER of the renderer's context, current right after it is made.
std::string gl_renderer_string(const SDL_RendererInfo& info) {
    if (!info.name || std::string(info.name).rfind("opengl", 0) != 0) return {};
    using GetString = const unsigned char* (*)(unsigned int);
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int GL_RENDERER_NAME = 0x1F01;  // GL_RENDERER
    const unsigned char* s = get ? get(GL_RENDERER_NAME) : nullptr;
    return s ? reinterpret_cast<const char*>(s) : std::string{};
}

// The software renderer draws into the window's own memory surface, which
// X11 shows through shared memory. Left to itself SDL may put that surface
// on an OpenGL texture, bringing the CPU rasteriser back in; the
// environment's own SDL_FRAMEBUFFER_ACCELERATION still wins.
SDL_Renderer* software_renderer(SDL_Window* window) {
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

}  // namespace

SDL_Renderer* create_window_renderer(SDL_Window* window) {
    const char* h = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const std::string hint = h ? h : "";
    if (SDL_strcasecmp(hint.c_str(), "software") == 0)
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    SDL_Renderer* r =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r) {
        const std::string why = SDL_GetError();
        r = software_renderer(window);
        if (r) log_line("RENDERER software, since no accelerated renderer could be made: " + why);
        return r;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(r, &info);
    const RendererChoice c =
        choose_renderer(hint, info.name ? info.name : "", gl_renderer_string(info));
    if (c.software) {
        SDL_DestroyRenderer(r);
        r = software_renderer(window);
        if (!r) {
            log_warning(std::string("could not make the software renderer: ") + SDL_GetError());
            r = SDL_CreateRenderer(window, -1,
                                   SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
            if (r) log_line("RENDERER " + std::string(info.name) + ", the software one failing");
            return r;
        }
    }
    log_line("RENDERER " + c.reason);
    // The loop paces a software renderer itself (see run_app).
    if (SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE))
        SDL_RenderSetVSync(r, 0);
    return r;
}
