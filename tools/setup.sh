#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need, only those
# that are missing, through sudo when not run as root. Prints nothing and
# touches nothing when everything is there already.
#   tools/setup.sh          what `make run` needs
#   tools/setup.sh --test   also what `make test` needs
#   tools/setup.sh --web    also the web toolchain and the browser test's
#   tools/setup.sh --deb    also what `make deb` needs (dpkg-shlibdeps, lintian)
#   tools/setup.sh --bench  also a virtual X server and Mesa's software GL
#                           (llvmpipe), for the benchmark's GL figures
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libstb-dev libtomlplusplus-dev nlohmann-json3-dev
  libtheora-dev libogg-dev
)
TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev
  desktop-file-utils appstream
  clang-14 libclang-rt-14-dev
)
WEB_PACKAGES=(
  emscripten chromium nodejs npm dpkg-dev python3
)
DEB_PACKAGES=(
  dpkg-dev file lintian
)
BENCH_PACKAGES=(
  xvfb libgl1-mesa-dri
)

want=("${PACKAGES[@]}")
for arg in "$@"; do
  case "$arg" in
    --test) want+=("${TEST_PACKAGES[@]}") ;;
    --web) want+=("${WEB_PACKAGES[@]}") ;;
    --deb) want+=("${DEB_PACKAGES[@]}") ;;
    --bench) want+=("${BENCH_PACKAGES[@]}") ;;
  esac
done

# One dpkg-query for the lot; packages it does not know count as missing.
declare -A installed=()
while read -r name status; do
  [ "$status" = "installed" ] && installed["${name%%:*}"]=1
done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${want[@]}" 2>/dev/null || true)

missing=()
for p in "${want[@]}"; do
  # A Node.js from outside Debian, with its own npm, serves as well.
  if [ "$p" = nodejs ] && command -v node > /dev/null; then continue; fi
  if [ "$p" = npm ] && command -v npm > /dev/null; then continue; fi
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo > /dev/null; then
    echo "Please install them as root: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  SUDO=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
