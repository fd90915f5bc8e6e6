#!/usr/bin/env bash
# The two screenshot runs, headless: every picture written, every path logged,
# the program quits by itself, and the player's own progress file comes out
# byte for byte as it went in.
set -u
bin="$1"
root="${2:-$(cd "$(dirname "$0")/../.." && pwd)}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export GRABBLETON_USER_DIR="$work/user/"
mkdir -p "$work/user"
cp "$root/tests/fixtures/progress/items.cfg" "$work/user/collection.cfg"
cp "$work/user/collection.cfg" "$work/collection.before"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER=dummy
fail=0

out="$work/shots/nested"
timeout 120 "$bin" --shots="$out" > "$work/shots.log" 2> "$work/shots.err"
rc=$?
[ "$rc" -eq 0 ] || { echo "--shots run exited with $rc"; cat "$work/shots.err"; fail=1; }
for name in 01_ready 02_claw_down 03_lifting 04_win_confetti 05_miss_encouragement 06_results; do
  f="$out/$name.png"
  if [ ! -s "$f" ] || [ "$(head -c 8 "$f" | od -An -tx1 | tr -d ' \n')" != "89504e470d0a1a0a" ]; then
    echo "missing or not a PNG: $f"; fail=1
  fi
  grep -qxF "SCREENSHOT $f" "$work/shots.log" || { echo "no log line for $f"; fail=1; }
done
if grep -q "gave up waiting" "$work/shots.err"; then echo "the demo timed out waiting:"; cat "$work/shots.err"; fail=1; fi
cmp -s "$work/collection.before" "$work/user/collection.cfg" ||
  { echo "--shots run changed the player's progress file"; fail=1; }

p="$work/pause/deeper/p.png"
timeout 60 "$bin" --pause-shot="$p" > "$work/pause.log" 2> "$work/pause.err"
rc=$?
[ "$rc" -eq 0 ] || { echo "--pause-shot run exited with $rc"; cat "$work/pause.err"; fail=1; }
[ -s "$p" ] || { echo "missing $p"; fail=1; }
grep -qxF "SCREENSHOT $p" "$work/pause.log" || { echo "no log line for $p"; fail=1; }

# A picture that cannot be written (its folder would sit inside a plain file)
# is not logged as taken, and the run exits non-zero at its end.
: > "$work/blocker"
bad="$work/blocker/sub/p.png"
timeout 60 "$bin" --pause-shot="$bad" > "$work/bad.log" 2> "$work/bad.err"
rc=$?
[ "$rc" -ne 0 ] || { echo "--pause-shot into an unwritable path exited with 0"; fail=1; }
if grep -q "^SCREENSHOT" "$work/bad.log"; then echo "an unwritten picture was logged:"; grep "^SCREENSHOT" "$work/bad.log"; fail=1; fi
grep -qF "$bad" "$work/bad.err" || { echo "no warning names $bad"; fail=1; }
GRABBLETON_QUIT_AFTER_FRAMES=5 GRABBLETON_QUIT_SCREENSHOT="$bad" timeout 60 "$bin" --no-intro \
  > "$work/badq.log" 2> "$work/badq.err"
rc=$?
[ "$rc" -ne 0 ] || { echo "an unwritable quit screenshot exited with 0"; fail=1; }
if grep -q "^SCREENSHOT" "$work/badq.log"; then echo "an unwritten quit screenshot was logged"; fail=1; fi

if [ -n "${GRABBLETON_KEEP_SHOTS:-}" ]; then mkdir -p "$GRABBLETON_KEEP_SHOTS" && cp -r "$work/shots" "$work/pause" "$GRABBLETON_KEEP_SHOTS/"; fi
[ "$fail" -eq 0 ] && echo "screenshot runs: 7 pictures written"
exit "$fail"
