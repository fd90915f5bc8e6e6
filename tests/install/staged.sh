#!/usr/bin/env bash
# The installed game: `cmake --install` into a DESTDIR staging folder, then
# the staged binary started headless from an unrelated folder must find its
# data beside it (no GRABBLETON_ROOT), render its 60th frame and quit; its
# desktop entry and metainfo must pass the freedesktop validators, and every
# hicolor icon must have the size its folder names.
# Usage: staged.sh <build dir> <source dir>
set -uo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
stage="$work/stage"
fail=0

if ! DESTDIR="$stage" cmake --install "$build" --prefix /usr > "$work/install.log" 2>&1; then
  echo "cmake --install failed:"; tail -n 20 "$work/install.log"; exit 1
fi
usr="$stage/usr"
for f in bin/grabbleton share/grabbleton/assets/fonts/LilitaOne-Regular.ttf \
         share/grabbleton/cutscenes/intro.ogv share/man/man6/grabbleton.6.gz \
         share/applications/org.grabbleton.grabbleton.desktop \
         share/metainfo/org.grabbleton.grabbleton.metainfo.xml share/doc/grabbleton/copyright; do
  [ -f "$usr/$f" ] || { echo "not installed: /usr/$f"; fail=1; }
done

# Started from elsewhere, with the intro, so the video and its frames are read too.
mkdir -p "$work/elsewhere"
(
  cd "$work/elsewhere" || exit 1
  unset GRABBLETON_ROOT
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  GRABBLETON_USER_DIR="$work/user" GRABBLETON_QUIT_AFTER_FRAMES=60 \
    timeout 60 "$usr/bin/grabbleton" > "$work/run.out" 2> "$work/run.err"
)
rc=$?
if [ $rc -ne 0 ]; then
  echo "the installed grabbleton exited with $rc"; cat "$work/run.out" "$work/run.err"; fail=1
elif ! grep -qx "Grabbleton running: 60 frames rendered" "$work/run.out"; then
  echo "the installed grabbleton did not reach its 60th frame:"; cat "$work/run.out" "$work/run.err"; fail=1
elif ! grep -qx "INTRO playing: video" "$work/run.out" || grep -q "could not load" "$work/run.err"; then
  echo "the installed grabbleton did not find its data:"; cat "$work/run.out" "$work/run.err"; fail=1
else
  echo "ok: the staged /usr/bin/grabbleton found its data and rendered 60 frames"
fi

if desktop-file-validate "$usr/share/applications/org.grabbleton.grabbleton.desktop"; then
  echo "ok: desktop-file-validate"
else
  fail=1
fi
if appstreamcli validate --no-net "$usr/share/metainfo/org.grabbleton.grabbleton.metainfo.xml" > "$work/as.log" 2>&1; then
  echo "ok: appstreamcli validate --no-net"
else
  cat "$work/as.log"; fail=1
fi

icons=0
for png in "$usr"/share/icons/hicolor/*/apps/grabbleton.png; do
  [ -f "$png" ] || continue
  want="$(basename "$(dirname "$(dirname "$png")")")"
  # Width and height are the big-endian words at bytes 16 and 20 of a PNG.
  got="$(od -An -tu1 -j16 -N8 "$png" | awk '{printf "%dx%d", $3*256+$4, $7*256+$8}')"
  [ "$got" = "$want" ] || { echo "icon $want is $got"; fail=1; }
  icons=$((icons + 1))
done
[ $icons -ge 9 ] || { echo "only $icons hicolor icons installed"; fail=1; }

exit $fail
