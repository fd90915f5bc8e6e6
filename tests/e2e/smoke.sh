#!/usr/bin/env bash
# Headless start of the real binary on both display-less video drivers: it
# must open its window, render 60 frames and say so, save a screenshot of
# its last frame, and quit cleanly by itself.
# Usage: smoke.sh <grabbleton binary> [source dir]
set -uo pipefail
bin="$1"
root="${2:-$(cd "$(dirname "$0")/../.." && pwd)}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

fail=0
for driver in offscreen dummy; do
  out="$scratch/$driver.out"
  err="$scratch/$driver.err"
  shot="$scratch/shots/$driver.png"
  GRABBLETON_ROOT="$root" GRABBLETON_USER_DIR="$scratch/user" \
  SDL_VIDEODRIVER="$driver" SDL_AUDIODRIVER=dummy \
  GRABBLETON_QUIT_AFTER_FRAMES=90 GRABBLETON_QUIT_SCREENSHOT="$shot" \
    timeout 60 "$bin" --no-intro >"$out" 2>"$err"
  rc=$?
  if [ $rc -ne 0 ]; then
    echo "$driver: grabbleton exited with $rc"; cat "$out" "$err"; fail=1; continue
  fi
  if ! grep -qx "Grabbleton running: 60 frames rendered" "$out"; then
    echo "$driver: missing the 60-frame line; output was:"; cat "$out" "$err"; fail=1; continue
  fi
  if [ "$(head -c 8 "$shot" 2>/dev/null | od -An -tx1 | tr -d ' \n')" != "89504e470d0a1a0a" ]; then
    echo "$driver: no PNG screenshot at $shot"; cat "$out" "$err"; fail=1; continue
  fi
  echo "ok ($driver): 60 frames rendered headless, screenshot saved"
done
exit $fail
