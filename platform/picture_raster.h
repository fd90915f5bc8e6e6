// The kept pictures' pixels: untextured triangles blended into ARGB8888
// rows the way SDL's software renderer draws them with SDL_RenderGeometry
// (its upright one-colour quads filled as rects, every other triangle
// blended through a surface of its box), but computed in place, a row's
// span at a time, without a surface or a blit per triangle. Internal to
// platform/.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/canvas_geom.h"

// One command's triangles under its clip; indices count from vtx_start.
struct ShapePart {
    SDL_Rect clip;
    uint32_t vtx_start, vtx_count, idx_start, idx_count;
};

struct PictureShapes {
    const GeometryCanvas::Vertex* vtx = nullptr;
    const int* idx = nullptr;
    const std::vector<ShapePart>* parts = nullptr;
};

// The untextured commands of a canvas, as pictures are made from it.
std::vector<ShapePart> shape_parts(const GeometryCanvas& g);

// Blends the shapes' rows y0..y1 into w x h ARGB8888 pixels (the rows
// cleared first by the caller). False when they could not be drawn.
// `draw_shapes` takes SDL's software renderer itself where its pixels would
// differ from the in-place drawing (checked once on a probe picture), and
// always in the browser's build.
bool draw_shapes(uint32_t* px, int w, int h, int y0, int y1, const PictureShapes& s);
bool draw_shapes_with_sdl(uint32_t* px, int w, int h, int y0, int y1, const PictureShapes& s);
#ifndef __EMSCRIPTEN__
void draw_shapes_in_place(uint32_t* px, int w, int h, int y0, int y1, const PictureShapes& s);
#endif

// Rows y0..y1 blended into transparent pixels (colours multiplied by their
// alpha) made straight, in ARGB8888 or, when !argb, ABGR8888 words; alpha
// 255 throughout when `opaque`. True when every pixel is opaque.
bool straighten_rows(uint32_t* px, int w, int y0, int y1, bool opaque, bool argb);
