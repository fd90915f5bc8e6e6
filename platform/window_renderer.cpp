/*
 * Picks and makes the SDL renderer for a window, after asking a child process which OpenGL the
 * machine has. GlProbe::start spawns this same executable with one extra environment variable; in
 * the child, run_gl_probe_if_asked sees it, prints the GL_RENDERER string into a pipe and has its
 * caller exit. create_window_renderer then collects that line through GlProbe::result, hands it to
 * choose_renderer and falls back to the other kind of renderer when the chosen one cannot be made.
 */
#include "window_renderer.h"

// Elsewhere SDL's accelerated renderers are no OpenGL over a CPU.
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#define GRABBLETON_GL_PROBE 1
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/log.h"
#include "engine/renderer_choice.h"

namespace {

constexpr const char* PROBE_ENV = "GRABBLETON_GL_PROBE";
// Limits each wait for output in GlProbe::result, so the clock starts again after every chunk
// read.
constexpr int PROBE_TIMEOUT_MS = 5000;

std::string driver_hint() {
    const char* h = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    return h ? h : "";
}

// GL_RENDERER of the current context.
std::string gl_renderer_string() {
    using GetString = const unsigned char* (*)(unsigned int);
    // The lookup needs a current GL context; a missing function or a null string both end as an
    // empty answer.
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int GL_RENDERER_NAME = 0x1F01;  // GL_RENDERER
    const unsigned char* s = get ? get(GL_RENDERER_NAME) : nullptr;
    return s ? reinterpret_cast<const char*>(s) : std::string{};
}

// The software renderer draws into the window's own memory surface, which
// X11 shows through shared memory. Left to itself SDL may put that surface
// on an OpenGL texture, bringing the CPU rasteriser back in; the
// environment's own SDL_FRAMEBUFFER_ACCELERATION still wins.
void surface_without_gl() {
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
}

SDL_Renderer* accelerated(SDL_Window* window) {
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
}

}  // namespace

#ifdef GRABBLETON_GL_PROBE
GlProbe::~GlProbe() { stop(); }

// Can be called repeatedly: both members go back to -1, so the destructor does nothing after
// result() has already stopped the child.
void GlProbe::stop() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        // Reaps the child so that it does not stay a zombie. Until this wait its pid cannot be
        // reused, so the kill above reaches only our own child, even one that has already exited.
        waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
}

void GlProbe::start() {
    // A driver named by hint settles the choice without a probe, and a second start while a child
    // is held would lose the first one's pid and pipe.
    if (!driver_hint().empty() || pid_ > 0) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    std::vector<std::string> env_store;
    for (char** e = environ; *e; ++e) env_store.emplace_back(*e);
    env_store.push_back(std::string(PROBE_ENV) + "=1");
    std::vector<char*> envp;
    // Pointers are taken only once env_store is complete, since a growing vector moves its
    // strings.
    for (std::string& e : env_store) envp.push_back(e.data());
    envp.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char* argv[] = {self, nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, self, &fa, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&fa);
    // The parent must drop its write end, or read() in result() would never see end of file when
    // the child exits.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return;
    }
    pid_ = pid;
    fd_ = fds[0];
}

std::string GlProbe::result() {
    if (pid_ <= 0) return {};
    std::string out;
    char buf[256];
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, PROBE_TIMEOUT_MS) <= 0) break;  // too slow: no answer
        const ssize_t n = read(fd_, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, size_t(n));
        // Bounds what is kept from a child that goes on printing.
        if (out.size() > 4096) break;
    }
    stop();  // already gone unless it hung
    if (const size_t nl = out.find('\n'); nl != std::string::npos) out.resize(nl);
    return out;
}
#else
GlProbe::~GlProbe() = default;
void GlProbe::start() {}
void GlProbe::stop() {}
std::string GlProbe::result() { return {}; }
#endif

bool run_gl_probe_if_asked(int& exit_code) {
    const char* asked = std::getenv(PROBE_ENV);
    if (!asked || std::strcmp(asked, "1") != 0) return false;
    // Failure is assumed until a non-empty name has been printed.
    exit_code = 1;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return true;
    SDL_Window* w = SDL_CreateWindow("probe", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext c = w ? SDL_GL_CreateContext(w) : nullptr;
    if (c) {
        const std::string r = gl_renderer_string();
        std::printf("%s\n", r.c_str());
        std::fflush(stdout);
        exit_code = r.empty() ? 1 : 0;
        SDL_GL_DeleteContext(c);
    }
    if (w) SDL_DestroyWindow(w);
    SDL_Quit();
    return true;
}

SDL_Renderer* create_window_renderer(SDL_Window* window, GlProbe& probe) {
    const std::string hint = driver_hint();
    if (SDL_strcasecmp(hint.c_str(), "software") == 0) surface_without_gl();
    // Waits for the child if it is still running, and ends it in every case.
    const std::string gl = probe.result();
    // Only the probe names the GL; the renderer SDL makes by default on
    // Linux is its OpenGL one.
    const RendererChoice c = choose_renderer(hint, hint.empty() ? "opengl" : hint, gl);
    SDL_Renderer* r = nullptr;
    if (c.software) {
        surface_without_gl();
        r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (r) log_line("RENDERER " + c.reason);
    }
    if (!r) {
        r = accelerated(window);
        SDL_RendererInfo info{};
        if (r && SDL_GetRendererInfo(r, &info) == 0) {
            const std::string name = info.name ? info.name : "";
            log_line("RENDERER " + (c.software ? name + ", the software renderer failing"
                                               : choose_renderer(hint, name, gl).reason));
        }
    }
    if (!r) {
        // Copied now, because the SDL calls below may replace the error text.
        const std::string why = SDL_GetError();
        surface_without_gl();
        r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (r) log_line("RENDERER software, since no accelerated renderer could be made: " + why);
    }
    // The loop paces a software renderer itself (see run_app).
    SDL_RendererInfo info{};
    if (r && SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE))
        SDL_RenderSetVSync(r, 0);
    return r;
}
