#!/bin/bash
# The committed assets/thumbs/ is exactly what the tool makes from the
# committed pictures (a picture changed without `make -C tools thumbs` fails).
set -euo pipefail
tool=$1 root=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$tool" "$root" "$out" >/dev/null
diff -r "$root/assets/thumbs" "$out/assets/thumbs"
