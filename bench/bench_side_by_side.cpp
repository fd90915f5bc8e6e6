// The game against its floors, in one run: start-up to the first presented
// frame against a bare SDL window (floor_window), headless and in an Xvfb
// window (where the floor's window gets an OpenGL renderer) and, from the
// headless runs, exec to entering main(), the busiest play frame
// against plain SDL calls drawing the same kinds of things (game_frame and
// floor_busy) on the software renderer and on OpenGL, the fullest collection
// room and the menu against that floor too (software), and the peak resident
// memory, frame rate, CPU share and atlas-upload frames of a scripted session
// (the --v37-shots run: the menu, every machine, the collection room).
//
// Every figure is the median of several runs, the game's and the floor's
// interleaved so that a busy machine weighs on both alike. Each run is its own
// process; memory is the kernel's peak resident set of that process (wait4),
// times come from the programs' "STATS" lines and their own frame clocks.
// GL runs need an X display: an Xvfb of our own with Mesa's llvmpipe when
// Xvfb is installed (tools/setup.sh --bench), else they are skipped.
//
//   bench_side_by_side [--rounds=N] [--session-runs=N] [--no-gl]
//                      [--only=start,sw,screens,gl,session]
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

int64_t now_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

struct RunResult {
    int status = -1;
    int64_t started_ns = 0, wall_ns = 0;
    long max_rss_kb = 0;
    double cpu_s = 0;
    std::string out, err;
    bool ok() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

std::string slurp(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Runs argv with extra environment, standard output and error into files;
// on the first `cpus` of the cores this process may use, when given.
RunResult run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
              const std::string& scratch, int cpus = 0) {
    RunResult r;
    const std::string out = scratch + "/out.txt", err = scratch + "/err.txt";
    r.started_ns = now_ns();
    pid_t pid = fork();
    if (pid == 0) {
        cpu_set_t mine, some;
        CPU_ZERO(&some);
        if (cpus > 0 && sched_getaffinity(0, sizeof mine, &mine) == 0) {
            for (int c = 0, n = 0; c < CPU_SETSIZE && n < cpus; ++c)
                if (CPU_ISSET(c, &mine)) CPU_SET(c, &some), ++n;
            sched_setaffinity(0, sizeof some, &some);
        }
        for (const std::string& kv : env) putenv(const_cast<char*>(kv.c_str()));
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (o >= 0) dup2(o, 1);
        if (e >= 0) dup2(e, 2);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    if (pid < 0) return r;
    rusage ru{};
    wait4(pid, &r.status, 0, &ru);
    r.wall_ns = now_ns() - r.started_ns;
    r.max_rss_kb = ru.ru_maxrss;
    r.cpu_s = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
              double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

// The number after `key` in a "STATS ..." or "frame_ms ..." line.
std::optional<double> field(const std::string& text, const std::string& key) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string w;
        while (words >> w)
            if (w == key) {
                double v;
                if (words >> v) return v;
            }
    }
    return std::nullopt;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

std::string samples(const std::vector<double>& v, const char* fmt) {
    std::string s;
    char buf[64];
    for (double x : v) {
        std::snprintf(buf, sizeof buf, fmt, x);
        s += (s.empty() ? "" : " ") + std::string(buf);
    }
    return s;
}

// An Xvfb of our own: started with -displayfd, which writes its display
// number once it accepts clients.
struct Xvfb {
    pid_t pid = -1;
    std::string display;
    bool start() {
        const char* path = nullptr;
        for (const char* p : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"})
            if (access(p, X_OK) == 0) path = p;
        if (!path) return false;
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            int devnull = open("/dev/null", O_WRONLY);
            if (devnull >= 0) {
                dup2(devnull, 1);
                dup2(devnull, 2);
            }
            std::string fd = std::to_string(fds[1]);
            execl(path, "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24",
                  "-nolisten", "tcp", "-noreset", (char*)nullptr);
            _exit(127);
        }
        close(fds[1]);
        char buf[32] = {};
        ssize_t n = read(fds[0], buf, sizeof buf - 1);
        close(fds[0]);
        if (n <= 0) {
            stop();
            return false;
        }
        display = ":" + std::to_string(std::atoi(buf));
        return true;
    }
    void stop() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }
    ~Xvfb() { stop(); }
};

struct Row {
    explicit Row(std::string n, std::string u = {}, std::string g = {})
        : name(std::move(n)), unit(std::move(u)), goal(std::move(g)) {}
    std::string name, unit, goal;
    std::vector<double> game, floor;
    double scale = 1;
    bool has_floor = true;
    std::string note;
};

void print_row(const Row& r) {
    double g = median(r.game) * r.scale, f = median(r.floor) * r.scale;
    if (r.game.empty()) {
        std::printf("%-62s skipped: %s\n", r.name.c_str(), r.note.c_str());
        return;
    }
    if (r.has_floor && !r.floor.empty())
        std::printf("%-62s %9.3f %-3s %9.3f %-3s %6.2fx   goal %s\n", r.name.c_str(), g,
                    r.unit.c_str(), f, r.unit.c_str(), f > 0 ? g / f : 0.0, r.goal.c_str());
    else
        std::printf("%-62s %9.3f %-3s %13s %7s   goal %s\n", r.name.c_str(), g, r.unit.c_str(), "-",
                    "-", r.goal.c_str());
    std::vector<double> gs = r.game, fs_ = r.floor;
    for (double& x : gs) x *= r.scale;
    for (double& x : fs_) x *= r.scale;
    std::printf("    game:  %s\n", samples(gs, "%.3f").c_str());
    if (!fs_.empty()) std::printf("    floor: %s\n", samples(fs_, "%.3f").c_str());
    if (!r.note.empty()) std::printf("    %s\n", r.note.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5, session_runs = 3;
    bool want_gl = true;
    std::string only;  // parts to run, comma-separated; all when empty
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rounds=", 9) == 0)
            rounds = std::max(1, std::atoi(argv[i] + 9));
        if (std::strncmp(argv[i], "--session-runs=", 15) == 0)
            session_runs = std::max(1, std::atoi(argv[i] + 15));
        if (std::strcmp(argv[i], "--no-gl") == 0) want_gl = false;
        if (std::strncmp(argv[i], "--only=", 7) == 0) only = argv[i] + 7;
    }
    auto wanted = [&](const char* part) {
        return only.empty() ||
               ("," + only + ",").find("," + std::string(part) + ",") != std::string::npos;
    };
    const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    const std::string game = (bin / "grabbleton").string();
    const std::string floor_window = (bin / "floor_window").string();
    const std::string floor_busy = (bin / "floor_busy").string();
    const std::string game_frame = (bin / "game_frame").string();
    for (const std::string& p : {game, floor_window, floor_busy, game_frame})
        if (access(p.c_str(), X_OK) != 0) {
            std::fprintf(stderr, "bench_side_by_side: %s is not built\n", p.c_str());
            return 1;
        }
    std::string tmpl = (fs::temp_directory_path() / "grabbleton-side-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return 1;
    const std::string scratch = tmpl;
    const std::string root = "GRABBLETON_ROOT=" GRABBLETON_SOURCE_DIR;
    const std::vector<std::string> headless = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                               root};
    auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    auto fresh_user = [&](const char* name) {
        fs::path u = fs::path(scratch) / name;
        fs::remove_all(u);
        fs::create_directories(u);
        return "GRABBLETON_USER_DIR=" + u.string() + "/";
    };
    std::vector<Row> rows;

    // Start-up to the first presented frame, the game's and the floor's in turn;
    // from the same runs, when asked, the time from exec to entering main().
    // Every game run has a fresh user folder, so its kept pictures' cache
    // (in that folder) is cold, unless `warm` names a cache folder of its
    // own, which one run fills before the timed ones.
    auto start_row = [&](Row row, const std::vector<std::string>& env,
                         const std::vector<std::string>& game_env, Row* to_main = nullptr,
                         int cpus = 0, const char* warm = nullptr) {
        row.scale = 1e-9;
        auto game_run = [&](const std::vector<std::string>& extra) {
            return run(
                {game, "--no-intro"},
                with(with(with(env, game_env), extra), {fresh_user("u_start"), "GRABBLETON_STATS=1",
                                                        "GRABBLETON_QUIT_AFTER_FRAMES=1"}),
                scratch, cpus);
        };
        std::vector<std::string> cache;
        if (warm) {
            const fs::path dir = fs::path(scratch) / warm;
            fs::remove_all(dir);
            cache = {"GRABBLETON_CACHE_DIR=" + dir.string() + "/"};
            if (!game_run(cache).ok()) row.note = "the run filling the cache failed";
        }
        for (int i = 0; i < rounds; ++i)
            for (int k = 0; k < 2; ++k) {
                const bool game_turn = (k == 0) == (i % 2 == 0);
                RunResult r = game_turn ? game_run(cache) : run({floor_window}, env, scratch, cpus);
                auto t = field(r.err, "first_frame_ns");
                if (!r.ok() || !t) {
                    std::fprintf(stderr, "start-up run failed:\n%s\n", r.err.c_str());
                    continue;
                }
                (game_turn ? row.game : row.floor).push_back(*t - double(r.started_ns));
                if (auto m = field(r.err, "main_ns"); to_main && m)
                    (game_turn ? to_main->game : to_main->floor).push_back(*m - double(r.started_ns));
                else if (to_main)
                    to_main->note = "a run wrote no STATS main_ns line";
            }
        return row;
    };
    if (wanted("start")) {
        Row to_main("exec to main() (headless)", "ms", "-");
        to_main.scale = 1e-6;
        const std::vector<std::string> raster = {"GRABBLETON_HEADLESS_RASTER=1"};
        rows.push_back(
            start_row(Row("start to first presented frame (headless, cold cache)", "s", "<= 1.5x"),
                      headless, raster, &to_main));
        rows.push_back(to_main);
        rows.push_back(
            start_row(Row("start to first presented frame (headless, warm cache)", "s", "-"),
                      headless, raster, nullptr, 0, "warm_cache"));
        rows.push_back(start_row(
            Row("start to first presented frame (headless, cold cache, 2 cores)", "s", "-"),
            headless, raster, nullptr, 2));
        rows.push_back(start_row(
            Row("start to first presented frame (headless, warm cache, 2 cores)", "s", "-"),
            headless, raster, nullptr, 2, "warm_cache"));
    }

    // The busiest frame, software renderer.
    auto frames_row = [&](Row row, const std::vector<std::string>& env, bool gl,
                          const char* screen = "play") {
        std::vector<std::string> extra =
            gl ? std::vector<std::string>{"--gl"} : std::vector<std::string>{};
        extra.push_back(std::string("--screen=") + screen);
        for (int i = 0; i < rounds; ++i)
            for (int k = 0; k < 2; ++k) {
                const bool game_turn = (k == 0) == (i % 2 == 0);
                std::vector<std::string> a = {game_turn ? game_frame : floor_busy, "--frames=30"};
                if (game_turn)
                    a.insert(a.end(), extra.begin(), extra.end());
                else if (gl)
                    a.push_back("--gl");
                RunResult r = run(a, with(env, {fresh_user("u_frame")}), scratch);
                auto ms = field(r.out, "frame_ms");
                if (!r.ok() || !ms) {
                    if (row.note.empty()) row.note = "a run failed: " + r.err.substr(0, 200);
                    continue;
                }
                (game_turn ? row.game : row.floor).push_back(*ms);
            }
        return row;
    };
    if (wanted("sw"))
        rows.push_back(frames_row(Row("busiest play frame, software renderer", "ms", "<= 1.5x"),
                                  headless, false));
    // The session's other screens at their fullest, against the same floor.
    if (wanted("screens")) {
        rows.push_back(frames_row(Row("fullest room frame, software renderer", "ms", "<= 1.5x"),
                                  headless, false, "room"));
        rows.push_back(frames_row(Row("menu frame, software renderer", "ms", "<= 1.5x"), headless,
                                  false, "menu"));
    }

    // GL and the session in a real window, when an X server can be had.
    Xvfb x;
    std::vector<std::string> window_env;
    std::string gl_note;
    if (!want_gl || !(wanted("gl") || wanted("session") || wanted("start"))) {
        gl_note = "--no-gl";
    } else if (!x.start()) {
        gl_note = "no Xvfb (tools/setup.sh --bench installs it)";
    } else {
        window_env = {"DISPLAY=" + x.display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                      "LIBGL_ALWAYS_SOFTWARE=1", root};
        // A loaded machine sometimes fails the first context; a second try
        // tells that from having no GL at all.
        RunResult probe;
        for (int attempt = 0; attempt < 3 && !probe.ok(); ++attempt)
            probe = run({floor_busy, "--gl", "--frames=1"}, window_env, scratch);
        if (!probe.ok()) {
            gl_note = "no GL context on " + x.display + ": " + probe.err.substr(0, 200);
            window_env.clear();
        }
    }
    // The same in a real window: the game asks a child what OpenGL runs on
    // and draws in software on llvmpipe; the floor takes the GL renderer.
    if (!wanted("start")) {
    } else if (!window_env.empty()) {
        rows.push_back(start_row(Row("start to first presented frame (Xvfb window)", "s", "-"),
                                 window_env, {}));
    } else {
        Row skipped("start to first presented frame (Xvfb window)");
        skipped.note = gl_note;
        rows.push_back(skipped);
    }
    if (!wanted("gl")) {
    } else if (!window_env.empty()) {
        rows.push_back(frames_row(Row("busiest play frame, GL (llvmpipe, window)", "ms", "<= 1.3x"),
                                  window_env, true));
    } else {
        Row skipped("busiest play frame, GL (llvmpipe, window)");
        skipped.note = gl_note;
        rows.push_back(skipped);
    }

    // The scripted session: in the X window when there is one, else headless
    // with every frame rasterised.
    const bool in_window = !window_env.empty();
    Row mem(
        std::string("peak resident memory, v37 run ") + (in_window ? "(window)" : "(headless)"),
        "MB", "<= 200 MB");
    mem.has_floor = false;
    mem.scale = 1.0 / 1024;
    Row fps("session frame rate, whole run", "fps", "-");
    fps.has_floor = false;
    // From the first presented frame to the last, less the time the scripted
    // run spent saving screenshots (the frames a player would see).
    Row play_fps("session frame rate, playing", "fps", "60");
    play_fps.has_floor = false;
    Row cpu("session CPU", "%", "<= 150 %");
    cpu.has_floor = false;
    Row uploads("session frames with atlas uploads", "", "few");
    uploads.has_floor = false;
    Row upload_mb("session atlas upload volume", "MB", "small");
    upload_mb.has_floor = false;
    std::vector<double> total_frames;
    for (int i = 0; i < (wanted("session") ? session_runs : 0); ++i) {
        std::vector<std::string> env = in_window ? window_env : headless;
        env.push_back(fresh_user("u_session"));
        env.push_back("GRABBLETON_STATS=1");
        if (!in_window) env.push_back("GRABBLETON_HEADLESS_RASTER=1");
        fs::remove_all(fs::path(scratch) / "shots");
        RunResult r = run({game, "--v37-shots=" + scratch + "/shots"}, env, scratch);
        auto n = field(r.err, "frames"), k = field(r.err, "atlas_upload_frames"),
             b = field(r.err, "atlas_upload_bytes");
        if (!r.ok() || !n || !k || !b) {
            mem.note = "a session run failed: " + r.err.substr(0, 300);
            continue;
        }
        // The CPU share is of the whole process (every thread, the GL
        // driver's included) over its whole life, start-up and screenshots too.
        const double wall = double(r.wall_ns) / 1e9;
        mem.game.push_back(double(r.max_rss_kb));
        fps.game.push_back(*n / wall);
        auto shown = field(r.err, "presented"), first = field(r.err, "first_frame_ns"),
             last = field(r.err, "last_frame_ns"), shots = field(r.err, "screenshot_ns");
        if (shown && first && last && shots && *last - *first - *shots > 0)
            play_fps.game.push_back((*shown - 1) / ((*last - *first - *shots) / 1e9));
        else
            play_fps.note = "the game prints no frame times";
        cpu.game.push_back(100.0 * r.cpu_s / wall);
        uploads.game.push_back(*k);
        upload_mb.game.push_back(*b / 1e6);
        total_frames.push_back(*n);
    }
    if (!total_frames.empty()) uploads.note = "of " + samples(total_frames, "%.0f") + " frames";
    if (wanted("session"))
        for (Row* r : {&mem, &play_fps, &fps, &cpu, &uploads, &upload_mb}) rows.push_back(*r);

    std::printf("\n%-46s %13s %13s %7s\n", "figure (median)", "game", "floor", "ratio");
    for (const Row& r : rows) print_row(r);
    std::fflush(stdout);
    x.stop();
    std::error_code ec;
    fs::remove_all(scratch, ec);
    return 0;
}
