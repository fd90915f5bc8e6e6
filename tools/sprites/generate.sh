#!/usr/bin/env bash
# Regenerates assets/sprites/*.png (68 stuffies and the four claw pictures) and a
# contact sheet under build-sprites/. Needs python3-pil and python3-numpy;
# optipng is used when present. Only for regenerating: the game needs none of it.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
py=/usr/bin/python3
[ -x "$py" ] || py=python3
"$py" "$here/generate.py" --out "$root/assets/sprites" "$@"
mkdir -p "$root/build-sprites"
"$py" "$here/contact_sheet.py" "$root/assets/sprites" "$root/build-sprites/contact_sheet.png"
if [ -f "$here/claw.py" ]; then
  "$py" "$here/claw.py" --out "$root/assets/sprites" --check "$root/build-sprites/claw_check.png"
fi
"$py" "$here/preview.py" "$root/assets/sprites" "$root/build-sprites/preview" >/dev/null
"$py" "$here/check.py" "$root/assets/sprites"
