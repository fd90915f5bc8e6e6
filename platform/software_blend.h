// Blended copies drawn by the canvas itself into the software renderer's
// surface. SDL's software renderer turns a textured command's upright quads
// into copies and blends them a pixel at a time, with a pass over memory it
// allocates and clears for every stretched one. These functions find the
// same copies SDL would make and blend them with SDL's own arithmetic, four
// pixels at a time, skipping uncovered pixels and storing covered ones (most
// of a glyph's box is one or the other). Internal to platform/.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

struct QuadCopy {
    SDL_Rect src, dst;
    SDL_Color col;
};

// The copies SDL's software renderer makes of these triangles drawn from a
// texture of tex_w x tex_h onto an output of out_w x out_h (no scale, no
// viewport) under `clip`, in order. False if it would draw any of them
// otherwise: triangles, flipped copies, or stretched ones that the clip
// cuts inside the output (SDL then stretches only the part it keeps).
bool quad_copies(const SDL_Vertex* v, const int* idx, int idx_count, int tex_w, int tex_h,
                 int out_w, int out_h, const SDL_Rect& clip, std::vector<QuadCopy>& out);

// Blends the copies from a tex_w x tex_h picture of ARGB8888 texels onto
// an XRGB8888 or ARGB8888 surface under `clip`, as SDL's blitters do for a
// blended texture: stretched ones by SDL's own linear stretch first; with
// its MMX blender when a copy is neither tinted nor faded, with its
// generated modulating one otherwise. False for another surface format.
// `opaque`: every texel is fully opaque, so an untinted, unfaded stretched
// copy inside the clip is stretched straight onto the surface.
bool blend_quad_copies(SDL_Surface* dst, const SDL_Rect& clip, const uint32_t* texels,
                       int texel_pitch, int tex_w, int tex_h, const std::vector<QuadCopy>& copies,
                       bool opaque = false);

// RGBA pixels (bytes R, G, B, A) into the software renderer's ARGB8888
// words, as SDL_ConvertPixels makes them.
void rgba_to_argb(const uint8_t* src, int src_pitch, uint8_t* dst, int dst_pitch, int w, int h);
