// The floor of a busy play frame: plain SDL_Renderer calls drawing what the
// game's busiest frame holds (a machine background, 15 sprites, 160 confetti
// pieces, 400 glyph quads from a font atlas, 60 soft ellipses of three
// layers), with none of the game's code. Each kind goes in as few calls as
// SDL allows, as a hand-written renderer would.
//
//   floor_busy [--gl] [--frames=N] [--shot=file.png]
//
// Without --gl it draws on SDL's software renderer over an ARGB8888 memory
// surface; with --gl into a window on the OpenGL renderer, presenting every
// frame. Prints "frame_ms <median>" on standard output.
#include <SDL.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// An unset or empty GRABBLETON_ROOT falls back to the source tree. Either way the result ends in
// "/", so callers append relative paths directly.
std::string root() {
    const char* r = std::getenv("GRABBLETON_ROOT");
    return r && *r ? std::string(r) + "/" : std::string(GRABBLETON_SOURCE_DIR "/");
}

// Returns null if the picture can't be decoded or its texture can't be made. The sizes are left
// untouched when decoding fails, so test the result before using them. Four channels are forced
// whatever the file holds, which is why a row is iw * 4 bytes.
SDL_Texture* load(SDL_Renderer* r, const std::string& rel, int* w = nullptr, int* h = nullptr) {
    int iw = 0, ih = 0, n = 0;
    unsigned char* px = stbi_load((root() + rel).c_str(), &iw, &ih, &n, 4);
    if (!px) return nullptr;
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, iw, ih);
    if (t) {
        SDL_UpdateTexture(t, nullptr, px, iw * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    }
    stbi_image_free(px);
    if (w) *w = iw;
    if (h) *h = ih;
    return t;
}

struct Sprite {
    SDL_Texture* tex;
    SDL_FRect dst;
};

// Each kind of geometry keeps its own vertex and index lists, so draw() can send it in a single
// call. The textures belong to the renderer; nothing here frees them.
struct Scene {
    SDL_Texture* bg = nullptr;
    std::vector<Sprite> sprites;
    SDL_Texture* atlas = nullptr;
    std::vector<SDL_Vertex> confetti, glyphs, ellipses;
    std::vector<int> confetti_idx, glyph_idx, ellipse_idx;
};

// Adding 0.5 rounds to the nearest step: 0.5 becomes 128, and values outside 0 to 1 are clamped
// first.
SDL_Color rgba(float r, float g, float b, float a) {
    auto c = [](float v) { return Uint8(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return {c(r), c(g), c(b), c(a)};
}

// The corners must go round the outline, since both triangles share the diagonal from 0 to 2.
// Indices are offset by the vertices already there: a second quad uses 4, 5, 6 and 4, 6, 7.
void quad(std::vector<SDL_Vertex>& v, std::vector<int>& idx, const SDL_FPoint p[4], SDL_Color c,
          const SDL_FPoint uv[4]) {
    int b = int(v.size());
    for (int k = 0; k < 4; ++k) v.push_back({p[k], c, uv[k]});
    for (int k : {0, 1, 2, 0, 2, 3}) idx.push_back(b + k);
}

// A font atlas of the game's font at 32 px, white with the coverage as alpha.
bool bake_atlas(SDL_Renderer* r, Scene& s, stbtt_bakedchar chars[96]) {
    FILE* f = std::fopen((root() + "assets/fonts/LilitaOne-Regular.ttf").c_str(), "rb");
    if (!f) return false;
    std::vector<unsigned char> ttf;
    unsigned char buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        ttf.insert(ttf.end(), buf, buf + n);
    std::fclose(f);
    const int W = 512, H = 512;
    std::vector<unsigned char> cov(size_t(W) * H);
    // The 96 glyphs start at character 32, so chars[0] is the space. Lookups must subtract 32 and
    // pass the same 512 x 512 size.
    if (stbtt_BakeFontBitmap(ttf.data(), 0, 32.0f, cov.data(), W, H, 32, 96, chars) == 0)
        return false;
    std::vector<unsigned char> px(size_t(W) * H * 4, 255);
    for (size_t i = 0; i < cov.size(); ++i) px[i * 4 + 3] = cov[i];
    s.atlas = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, W, H);
    if (!s.atlas) return false;
    SDL_UpdateTexture(s.atlas, nullptr, px.data(), W * 4);
    SDL_SetTextureBlendMode(s.atlas, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(s.atlas, SDL_ScaleModeLinear);
    return true;
}

bool build(SDL_Renderer* r, Scene& s) {
    s.bg = load(r, "assets/machines/bg_holiday.jpg");
    if (!s.bg) return false;
    static const char* SPRITES[] = {
        "bear",    "bunny", "penguin", "reindeer",  "snowman", "gingerbread", "polar_bear", "dino",
        "dolphin", "crab",  "alien",   "boo_ghost", "brachio", "cape_flyer",  "frankie"};
    // Fifteen stuffies over the floor, larger at the front, as the pile stands.
    for (int i = 0; i < 15; ++i) {
        int w = 0, h = 0;
        SDL_Texture* t = load(r, std::string("assets/sprites/") + SPRITES[i] + ".png", &w, &h);
        if (!t) t = load(r, "assets/sprites/bear.png", &w, &h);
        if (!t) return false;
        // Five depths, 0 to 1 in steps of 0.25. At depth 0 a sprite is 175 high with its foot at y
        // 700; at depth 1 it is 113.75 high with its foot at 450.
        float depth = float(i % 5) / 4.0f;
        float ph = 175.0f * (1.0f - 0.35f * depth);
        float pw = ph * float(w) / float(h);
        float x = 260 + float((i * 167) % 760), y = 700 - 250 * depth - ph;
        s.sprites.push_back({t, {x, y, pw, ph}});
    }
    stbtt_bakedchar chars[96];
    if (!bake_atlas(r, s, chars)) return false;
    const SDL_FPoint no_uv[4] = {};
    // 160 confetti pieces: small turned rectangles.
    srand(5);
    for (int i = 0; i < 160; ++i) {
        // The angle runs from 0 to 6.27 radians, just short of a full turn.
        float cx = float(rand() % 1280), cy = float(rand() % 720), a = float(rand() % 628) / 100;
        float ca = std::cos(a), sa = std::sin(a), hw = 6, hh = 3.5f;
        SDL_FPoint p[4];
        const float corner[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
        for (int k = 0; k < 4; ++k)
            p[k] = {cx + corner[k][0] * ca - corner[k][1] * sa,
                    cy + corner[k][0] * sa + corner[k][1] * ca};
        // The three remainders give a colour pattern that repeats after 105 pieces.
        quad(s.confetti, s.confetti_idx, p,
             rgba(float(i % 3) / 2, float(i % 5) / 4, float(i % 7) / 6, 1), no_uv);
    }
    // 400 glyph quads: lines of HUD text over the view.
    const char* text = "SCORE 12  TOKENS 7  GOAL 10  TWO IN ONE! +5 points  Teddy & Bunny ";
    float x = 20, y = 60;
    // Only visible glyphs count towards the 400. The text has 48 of them, so this fills eight
    // lines and 16 glyphs of a ninth.
    for (int n = 0; n < 400;) {
        for (const char* c = text; *c && n < 400; ++c) {
            if (*c < 32 || (unsigned char)*c >= 128) continue;
            stbtt_aligned_quad q;
            // This call also moves x on by the glyph's advance, so a space has to pass through it
            // before being skipped, or the words would run together.
            stbtt_GetBakedQuad(chars, 512, 512, *c - 32, &x, &y, &q, 1);
            if (*c == ' ') continue;
            SDL_FPoint p[4] = {{q.x0, q.y0}, {q.x1, q.y0}, {q.x1, q.y1}, {q.x0, q.y1}};
            SDL_FPoint uv[4] = {{q.s0, q.t0}, {q.s1, q.t0}, {q.s1, q.t1}, {q.s0, q.t1}};
            quad(s.glyphs, s.glyph_idx, p, rgba(1, 1, 1, 1), uv);
            ++n;
        }
        x = 20;
        y += 40;
    }
    // 60 soft ellipses (shadows, aim marks, glows): three filled layers each.
    for (int i = 0; i < 60; ++i) {
        float cx = 100 + float((i * 97) % 1080), cy = 300 + float((i * 53) % 380);
        // Every tenth ellipse is a large one, six in all.
        float rx = i % 10 == 0 ? 130 : 50, ry = i % 10 == 0 ? 50 : 14;
        // The layers shrink to 1, 0.72 and 0.44 of the radii around one centre. Each has alpha of
        // about 0.2, so where all three overlap they cover about 0.49, and the edge looks soft.
        for (int layer = 0; layer < 3; ++layer) {
            float k = 1.0f - 0.28f * float(layer);
            SDL_Color c = rgba(0.15f, 0, 0.2f, 0.45f * 0.45f);
            int b = int(s.ellipses.size());
            s.ellipses.push_back({{cx, cy}, c, {0, 0}});
            for (int j = 0; j < 24; ++j) {
                float a = 2 * 3.14159265f * float(j) / 24;
                s.ellipses.push_back(
                    {{cx + rx * k * std::cos(a), cy + ry * k * std::sin(a)}, c, {0, 0}});
            }
            // A fan round the centre vertex b, with the rim at b + 1 to b + 24. The remainder
            // closes it: the last triangle joins b + 24 back to b + 1.
            for (int j = 0; j < 24; ++j) {
                s.ellipse_idx.push_back(b);
                s.ellipse_idx.push_back(b + 1 + j);
                s.ellipse_idx.push_back(b + 1 + (j + 1) % 24);
            }
        }
    }
    return true;
}

// Calls go from back to front: shadows lie under the sprites, text and confetti over them.
void draw(SDL_Renderer* r, const Scene& s) {
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderCopy(r, s.bg, nullptr, nullptr);
    SDL_RenderGeometry(r, nullptr, s.ellipses.data(), int(s.ellipses.size()), s.ellipse_idx.data(),
                       int(s.ellipse_idx.size()));
    for (const Sprite& sp : s.sprites) SDL_RenderCopyF(r, sp.tex, nullptr, &sp.dst);
    SDL_RenderGeometry(r, s.atlas, s.glyphs.data(), int(s.glyphs.size()), s.glyph_idx.data(),
                       int(s.glyph_idx.size()));
    SDL_RenderGeometry(r, nullptr, s.confetti.data(), int(s.confetti.size()), s.confetti_idx.data(),
                       int(s.confetti_idx.size()));
}

}  // namespace

int main(int argc, char** argv) {
    bool gl = false;
    int frames = 40;
    const char* shot = nullptr;  // software only: the last frame, to look at
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--shot=", 7) == 0) shot = argv[i] + 7;
        if (std::strcmp(argv[i], "--gl") == 0) gl = true;
        // At least one frame is timed, even for 0 or a word, because the median below needs a
        // value.
        if (std::strncmp(argv[i], "--frames=", 9) == 0)
            frames = std::max(1, std::atoi(argv[i] + 9));
    }
    // The software path draws into memory and opens no window, so it needs no SDL subsystem.
    if (SDL_Init(gl ? SDL_INIT_VIDEO : 0) != 0) {
        std::fprintf(stderr, "floor_busy: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_Window* win = nullptr;
    SDL_Surface* surf = nullptr;
    SDL_Renderer* r = nullptr;
    if (gl) {
        // The hint is read when the renderer is created, so it must be set before that.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        win =
            SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720, 0);
        if (win) r = SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED);
    } else {
        surf = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
        if (surf) r = SDL_CreateSoftwareRenderer(surf);
    }
    Scene s;
    if (!r || !build(r, s)) {
        std::fprintf(stderr, "floor_busy: could not set up: %s\n", SDL_GetError());
        return 1;
    }
    // Geometry without a texture blends by the renderer's own mode, which starts as none; without
    // this line the ellipses would be drawn opaque.
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    std::vector<double> ms;
    const double freq = double(SDL_GetPerformanceFrequency());
    for (int i = 0; i < frames + 5; ++i) {
        Uint64 t0 = SDL_GetPerformanceCounter();
        draw(r, s);
        if (gl) SDL_RenderPresent(r);
        Uint64 t1 = SDL_GetPerformanceCounter();
        if (i >= 5) ms.push_back(double(t1 - t0) * 1000.0 / freq);  // the first ones warm up
    }
    // Converted because the PNG writer expects bytes in R, G, B, A order. The pitch is passed on
    // as the row stride.
    if (shot && surf)
        if (SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_RGBA32, 0)) {
            stbi_write_png(shot, rgba->w, rgba->h, 4, rgba->pixels, rgba->pitch);
            SDL_FreeSurface(rgba);
        }
    std::sort(ms.begin(), ms.end());
    // With an even count this is the upper of the two middle values: for 40 frames, the 21st.
    std::printf("frame_ms %.3f\n", ms[ms.size() / 2]);
    // This also frees the scene's textures, and comes before the window or surface the renderer
    // draws on goes away.
    SDL_DestroyRenderer(r);
    if (win) SDL_DestroyWindow(win);
    if (surf) SDL_FreeSurface(surf);
    SDL_Quit();
    return 0;
}
