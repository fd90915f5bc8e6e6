#!/bin/sh
# Fetches Lilita One (SIL OFL) from npm's @fontsource package and turns its latin WOFF2 into the TTF
# the game loads. The TTF is committed, so only regenerating needs npm and woff2_decompress.
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
npm pack --silent @fontsource/lilita-one >/dev/null
tar xzf fontsource-lilita-one-*.tgz
cp package/files/lilita-one-latin-400-normal.woff2 LilitaOne-Regular.woff2
woff2_decompress LilitaOne-Regular.woff2
mkdir -p "$here/assets/fonts"
cp LilitaOne-Regular.ttf "$here/assets/fonts/LilitaOne-Regular.ttf"
cp package/LICENSE "$here/assets/fonts/OFL.txt"
python3 "$here/tools/scenes/fontcheck.py" "$here/assets/fonts/LilitaOne-Regular.ttf" "…–—×·−"
