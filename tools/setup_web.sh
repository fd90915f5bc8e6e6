#!/usr/bin/env bash
# Builds the web build's C libraries with Debian's emscripten, from Debian's own
# source packages: SDL2 (video, audio and joystick through the browser, no
# threads), and libogg + libtheora for the cutscene videos. They are installed
# as static libraries into <deps dir>/prefix/. Every library has a stamp
# there, so a second run does nothing.
#
#   tools/setup_web.sh [deps dir]     (default: the cache folder below)
#   tools/setup_web.sh --print-dir    prints the default deps dir and stops
#
# The default deps dir lives outside the checkout, in
# ${XDG_CACHE_HOME:-~/.cache}/grabbleton/web-deps/<key>, where the key names
# the Debian source versions of emscripten, SDL2, libogg and libtheora and a
# digest of the build recipes below: every clone on the machine shares one
# build, and a change of any of them builds afresh in a new folder.
#
# Needs the packages of `tools/setup.sh --web` (emscripten, dpkg-dev for
# apt-get source). The only change outside the deps folder: when apt has no
# source lists, one deb-src file is added beside the deb ones.
set -euo pipefail

default_deps_dir() {
  local key="" p v
  for p in emscripten libsdl2-dev libogg-dev libtheora-dev; do
    v="$(dpkg-query -W -f='${source:Package}-${source:Version}' "$p" 2>/dev/null)" || v="$p-none"
    key+="${v//[^A-Za-z0-9.+~-]/_}_"
  done
  # The recipes, from build_sdl2 on: a change to how the libraries are built
  # builds them afresh; comments and this lookup do not.
  key+="$(sed -n '/^build_sdl2() {/,$p' "${BASH_SOURCE[0]}" | sha256sum | cut -c1-8)"
  local cache="${XDG_CACHE_HOME:-${HOME:+$HOME/.cache}}"
  # With neither set (a bare CI environment), the checkout's own folder.
  [ -n "$cache" ] || { echo "$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build-web-deps/$key"; return; }
  echo "$cache/grabbleton/web-deps/$key"
}
if [ "${1:-}" = "--print-dir" ]; then
  default_deps_dir
  exit 0
fi

DEPS="${1:-$(default_deps_dir)}"
mkdir -p "$DEPS"
DEPS="$(cd "$DEPS" && pwd)"
PREFIX="$DEPS/prefix"
SRC="$DEPS/src"
JOBS="${JOBS:-$(nproc)}"

SDL_VERSION=2.26.5
OGG_STAMP="$PREFIX/.libogg.stamp"
THEORA_STAMP="$PREFIX/.libtheora.stamp"
SDL_STAMP="$PREFIX/.sdl2-$SDL_VERSION.stamp"
# The header-only libraries come from Debian's host packages. emcc must not see
# all of /usr/include (host libc headers would shadow its own), so a folder of
# links exposes just these.
HOST_INC="$PREFIX/host-include"
mkdir -p "$HOST_INC"
for h in /usr/include/stb /usr/include/toml++ /usr/include/nlohmann; do
  [ -e "$h" ] && [ ! -e "$HOST_INC/$(basename "$h")" ] && ln -s "$h" "$HOST_INC/$(basename "$h")"
done

if [ -f "$SDL_STAMP" ] && [ -f "$OGG_STAMP" ] && [ -f "$THEORA_STAMP" ]; then
  exit 0
fi

# One builder at a time (two `make test` runs may start together); the
# second finds the stamps once the first is done.
exec 9> "$DEPS/.lock"
if command -v flock > /dev/null; then flock 9; fi
if [ -f "$SDL_STAMP" ] && [ -f "$OGG_STAMP" ] && [ -f "$THEORA_STAMP" ]; then
  exit 0
fi

# Debian's emscripten reads its prebuilt system libraries from a read-only
# (frozen) cache under /usr/share/emscripten, which works for root and for a
# normal user alike; nothing is written to the home directory.
export EM_CACHE="${EM_CACHE:-/usr/share/emscripten/cache}"
# emcc's JavaScript passes need Debian's node-acorn, which a node from outside
# Debian (no /usr/share/nodejs on its module path) does not find by itself.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

ensure_deb_src() {
  if apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Package:'; then
    return 0
  fi
  echo "Enabling Debian source packages (deb-src) for the web libraries"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      $SUDO tee /etc/apt/sources.list.d/grabbleton-deb-src.sources > /dev/null
  elif [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      $SUDO tee /etc/apt/sources.list.d/grabbleton-deb-src.list > /dev/null
  fi
  $SUDO apt-get update -qq
}

# Fetches and unpacks Debian's source of package $1 into $SRC/$1 (once).
fetch_source() {
  local pkg="$1"
  if [ -d "$SRC/$pkg" ]; then return 0; fi
  ensure_deb_src
  local tmp="$SRC/.fetch-$pkg"
  rm -rf "$tmp" && mkdir -p "$tmp"
  (cd "$tmp" && apt-get source -qq "$pkg" > fetch.log 2>&1) || {
    cat "$tmp/fetch.log" >&2
    echo "apt-get source $pkg failed" >&2
    exit 1
  }
  local dir
  dir="$(find "$tmp" -mindepth 1 -maxdepth 1 -type d | head -n 1)"
  mv "$dir" "$SRC/$pkg"
  rm -rf "$tmp"
}

build_sdl2() {
  [ -f "$SDL_STAMP" ] && return 0
  fetch_source libsdl2
  echo "Building SDL2 $SDL_VERSION with emscripten (once)"
  local b="$DEPS/build-sdl2"
  rm -rf "$b"
  emcmake cmake -S "$SRC/libsdl2" -B "$b" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF \
    -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF -DSDL_ASSEMBLY=OFF -DSDL_CPUINFO=OFF \
    -DSDL_VIDEO=ON -DSDL_AUDIO=ON -DSDL_JOYSTICK=ON \
    > "$DEPS/sdl2-configure.log" 2>&1 || {
    tail -n 40 "$DEPS/sdl2-configure.log" >&2
    exit 1
  }
  cmake --build "$b" -j "$JOBS" > "$DEPS/sdl2-build.log" 2>&1 || {
    tail -n 40 "$DEPS/sdl2-build.log" >&2
    exit 1
  }
  cmake --install "$b" > /dev/null
  touch "$SDL_STAMP"
}

# Autotools libraries: package $1, stamp $2, configure flags after.
build_autotools() {
  local pkg="$1" stamp="$2"
  shift 2
  [ -f "$stamp" ] && return 0
  fetch_source "$pkg"
  echo "Building $pkg with emscripten (once)"
  local b="$DEPS/build-$pkg"
  rm -rf "$b" && mkdir -p "$b"
  (cd "$b" && emconfigure "$SRC/$pkg/configure" --prefix="$PREFIX" --build=x86_64-pc-linux-gnu --host=i686-pc-linux-gnu \
    --disable-shared --enable-static "$@" CFLAGS="-O2" \
    PKG_CONFIG_PATH="$PREFIX/lib/pkgconfig" PKG_CONFIG_LIBDIR="$PREFIX/lib/pkgconfig") \
    > "$DEPS/$pkg-configure.log" 2>&1 || {
    tail -n 40 "$DEPS/$pkg-configure.log" >&2
    exit 1
  }
  # Only the library and header folders: docs and examples need tools we lack.
  local dirs="${MAKE_DIRS:-.}" d
  (
    cd "$b"
    for d in $dirs; do emmake make -C "$d" -j "$JOBS" && emmake make -C "$d" install; done
    if [ "$dirs" != "." ] && ls ./*.pc > /dev/null 2>&1; then
      mkdir -p "$PREFIX/lib/pkgconfig" && find . -maxdepth 1 -name "*.pc" ! -name "*-uninstalled.pc" -exec cp {} "$PREFIX/lib/pkgconfig/" \;
    fi
  ) > "$DEPS/$pkg-build.log" 2>&1 || {
    tail -n 40 "$DEPS/$pkg-build.log" >&2
    exit 1
  }
  touch "$stamp"
}

mkdir -p "$SRC" "$PREFIX"
build_sdl2
build_autotools libogg "$OGG_STAMP"
MAKE_DIRS="lib include" build_autotools libtheora "$THEORA_STAMP" --disable-encode --disable-examples --disable-oggtest \
  --disable-vorbistest --disable-sdltest --disable-spec --disable-doc --disable-asm \
  --with-ogg="$PREFIX"
echo "Web libraries ready in $PREFIX"
