// Large blocks (the renderer's surfaces and textures, the canvas's kept
// pictures) from one reserved region of address space instead of a mapping
// of their own each: a texture costs no mmap and munmap of its own, and a
// block freed (a texture made again, taller) is taken again with its pages
// already there, until give_back. At start-up, beside the loader and glyph
// threads, this brought the first frame about 2 ms sooner. Smaller blocks, and large ones once the
// region is full, are malloc's. Desktop Linux only; elsewhere every call is malloc's own. Internal
// to platform/.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace big_blocks {

// Blocks of at least this many bytes come from the region.
constexpr size_t MIN_BYTES = size_t(64) << 10;

// Reserves `bytes` of address space for the region and hands SDL the
// functions below. Once a process; a later call does nothing. Returns
// whether the region is in use.
bool start(size_t bytes);
// As malloc, calloc, realloc and free, from any thread; `release` and
// `resize` take blocks of either kind, and a null pointer.
void* alloc(size_t n);
void* alloc_zeroed(size_t count, size_t size);
void* resize(void* p, size_t n);
void release(void* p);
// Whether `p` is a block of the region.
bool owns(const void* p);
// Bytes of the region's blocks now, and at most since start.
size_t in_use();
size_t peak_in_use();
// The pages of the region's free extents back to the system.
void give_back();

// For vectors of pixels: storage from the region, elements left
// uninitialised when the vector grows (its user sets every one).
template <class T>
struct PixelAllocator {
    using value_type = T;
    PixelAllocator() = default;
    template <class U>
    PixelAllocator(const PixelAllocator<U>&) {}
    T* allocate(size_t n) {
        if (void* p = alloc(n * sizeof(T))) return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, size_t) { release(p); }
    template <class U>
    void construct(U* p) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(static_cast<A&&>(a)...);
    }
    template <class U>
    bool operator==(const PixelAllocator<U>&) const {
        return true;
    }
};

}  // namespace big_blocks
