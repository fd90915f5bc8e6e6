#!/usr/bin/env bash
# The intro as the real binary starts it, on resource folders that lack the
# video, or the video and the still frames: the slideshow stands in for the
# video, the menu for both, and each says so in the log.
# Usage: intro.sh <grabbleton binary> <source dir>
set -u
bin="$1"
src="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER=dummy
fail=0

# A resource root of links to the real assets, without what the case removes.
make_root() {
  local root="$1" drop_frames="$2"
  mkdir -p "$root/assets"
  for entry in "$src"/assets/*; do
    name=$(basename "$entry")
    [ "$drop_frames" = yes ] && [ "$name" = intro_frames ] && continue
    ln -s "$entry" "$root/assets/$name"
  done
  mkdir -p "$root/cutscenes"  # present but empty: no video
}

# run <name> <root> <frames> <expected line>...: runs the game for <frames>
# frames and checks each expected line appears, in order.
run() {
  local name="$1" root="$2" frames="$3"
  shift 3
  GRABBLETON_ROOT="$root" GRABBLETON_USER_DIR="$work/user-$name/" \
    GRABBLETON_QUIT_AFTER_FRAMES="$frames" timeout 120 "$bin" > "$work/$name.log" 2> "$work/$name.err"
  local rc=$?
  [ "$rc" -eq 0 ] || { echo "$name: exited with $rc"; cat "$work/$name.err"; fail=1; return; }
  local want got
  got=$(grep -E '^INTRO|^TAP' "$work/$name.log" | tr '\n' '|')
  want=$(printf '%s|' "$@")
  [ "$got" = "$want" ] || { echo "$name: intro lines were '$got', expected '$want'"; fail=1; return; }
  echo "ok ($name): $want"
}

make_root "$work/no-video" no
make_root "$work/nothing" yes

# 9 s at the loop's pace covers the 8 s slideshow.
run no_video "$work/no-video" 600 "INTRO playing: frame slideshow" "INTRO ended -> menu"
run nothing "$work/nothing" 30 "INTRO unavailable"
# The real tree: the video plays; the command line can force the slideshow.
run video "$src" 30 "INTRO playing: video"
GRABBLETON_ROOT="$src" GRABBLETON_USER_DIR="$work/user-fallback/" GRABBLETON_QUIT_AFTER_FRAMES=30 \
  timeout 60 "$bin" --intro-fallback > "$work/fallback.log" 2>&1
grep -qxF "INTRO playing: frame slideshow" "$work/fallback.log" ||
  { echo "--intro-fallback did not play the slideshow"; cat "$work/fallback.log"; fail=1; }
exit $fail
