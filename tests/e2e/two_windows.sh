#!/usr/bin/env bash
# Two real processes on one user folder: the first plays, the second shows
# "Grabbleton is already open in another window" and writes nothing there.
# Usage: two_windows.sh <grabbleton binary> [source dir]
set -uo pipefail
bin="$1"
root="${2:-$(cd "$(dirname "$0")/../.." && pwd)}"
work="$(mktemp -d)"
first_pid=""
trap '[ -n "$first_pid" ] && kill "$first_pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/user"
cp "$root/tests/fixtures/progress/items.cfg" "$work/user/collection.cfg"
cp "$work/user/collection.cfg" "$work/collection.before"
run() {
  GRABBLETON_ROOT="$root" GRABBLETON_USER_DIR="$work/user/" \
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$@"
}

# exec in a subshell: $! is then the game itself, which the exit trap must end
(GRABBLETON_QUIT_AFTER_FRAMES=1000000 exec env GRABBLETON_ROOT="$root" GRABBLETON_USER_DIR="$work/user/" \
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$bin" --no-intro >"$work/first.out" 2>&1) &
first_pid=$!
for _ in $(seq 1 300); do
  grep -q "^Grabbleton running: 60 frames rendered" "$work/first.out" && break
  sleep 0.1
done
fail=0
grep -q "^Grabbleton running" "$work/first.out" || { echo "the first window did not start"; fail=1; }

GRABBLETON_QUIT_AFTER_FRAMES=90 GRABBLETON_QUIT_SCREENSHOT="$work/second.png" \
  run timeout 60 "$bin" --no-intro >"$work/second.out" 2>&1
rc=$?
[ $rc -eq 0 ] || { echo "the second window exited with $rc"; fail=1; }
grep -qx "INSTANCE busy: already open in another window" "$work/second.out" ||
  { echo "the second window did not say it is busy"; fail=1; }
if grep -q "^INSTANCE" "$work/first.out"; then
  echo "the first window gave up its folder"; fail=1
fi
kill -0 "$first_pid" 2>/dev/null || { echo "the first window is gone"; fail=1; }
cmp -s "$work/collection.before" "$work/user/collection.cfg" ||
  { echo "the progress file changed"; fail=1; }
[ -e "$work/user/settings.cfg" ] && { echo "a settings file was written"; fail=1; }
[ -n "${TWO_WINDOWS_SHOT:-}" ] && cp "$work/second.png" "$TWO_WINDOWS_SHOT"
if [ $fail -ne 0 ]; then
  echo "--- first"; cat "$work/first.out"; echo "--- second"; cat "$work/second.out"
else
  echo "ok: the second window waits behind its message; the first plays on"
fi
exit $fail
