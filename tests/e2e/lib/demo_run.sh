# Shared by the demo_*.sh end-to-end scripts: runs one screenshot demo of the
# real binary headless and checks what it leaves behind.
#
#   demo_run <binary> <source dir> <option> <demo progress file or -> <picture>... [-- <log line>...]
#
# Passes when the program quits by itself with 0, every picture is a PNG in a
# nested output folder that did not exist before, each is logged once as
# "SCREENSHOT <path>" and nothing else is, no state wait timed out, every
# given log line appears (fixed strings, a line starting with it), the demo
# progress file was written, and the player's own progress file is byte for
# byte what it was. Extra arguments for the program go in DEMO_ARGS.
# Every machine, in catalogue order.
DEMO_MACHINES="classic holiday dino ocean space heroes spooky galaxy heroes_super spooky_super galaxy_super"

# "<prefix><id>.png" for every machine id.
demo_each_machine() {
  local id
  for id in $DEMO_MACHINES; do echo "$1$id.png"; done
}

demo_run() {
  local bin="$1" root="$2" option="$3" demo_file="$4"
  shift 4
  local pictures=() lines=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do pictures+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  lines=("$@")

  local work
  work=$(mktemp -d)
  # shellcheck disable=SC2064
  trap "rm -rf '$work'" EXIT
  local user="$work/user" out="$work/out/deeper/shots" fail=0
  mkdir -p "$user"
  # The player's real progress: it must come out untouched.
  cp "$root/tests/fixtures/progress/items.cfg" "$user/collection.cfg"
  cp "$user/collection.cfg" "$work/collection.before"

  GRABBLETON_ROOT="$root" GRABBLETON_USER_DIR="$user/" \
  SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER=dummy \
    timeout 240 "$bin" "$option=$out" ${DEMO_ARGS:-} >"$work/log" 2>"$work/err"
  local rc=$?
  if [ "$rc" -ne 0 ]; then
    echo "$option: exited with $rc"; cat "$work/err"; fail=1
  fi

  local name f
  for name in "${pictures[@]}"; do
    f="$out/$name"
    if [ ! -s "$f" ] || [ "$(head -c 8 "$f" | od -An -tx1 | tr -d ' \n')" != "89504e470d0a1a0a" ]; then
      echo "$option: missing or not a PNG: $name"; fail=1
    fi
    [ "$(grep -cxF "SCREENSHOT $f" "$work/log")" -eq 1 ] ||
      { echo "$option: not logged exactly once: SCREENSHOT $f"; fail=1; }
  done
  local logged
  logged=$(grep -c '^SCREENSHOT ' "$work/log")
  [ "$logged" -eq "${#pictures[@]}" ] ||
    { echo "$option: $logged SCREENSHOT lines for ${#pictures[@]} pictures"; fail=1; }

  if grep -q "gave up waiting" "$work/err"; then
    echo "$option: a wait timed out:"; cat "$work/err"; fail=1
  fi
  local line
  for line in "${lines[@]}"; do
    grep -qxF -- "$line" <(cut -c1-${#line} "$work/log") ||
      { echo "$option: no log line starting \"$line\""; fail=1; }
  done

  if [ "$demo_file" != "-" ] && ! grep -q '^\[meta\]' "$user/$demo_file" 2>/dev/null; then
    echo "$option: no demo progress file $demo_file"; fail=1
  fi
  cmp -s "$work/collection.before" "$user/collection.cfg" ||
    { echo "$option: the player's progress file changed"; fail=1; }

  if [ "$fail" -ne 0 ]; then echo "--- log:"; cat "$work/log"; fi
  if [ -n "${GRABBLETON_KEEP_SHOTS:-}" ]; then
    mkdir -p "$GRABBLETON_KEEP_SHOTS" && cp -r "$out" "$GRABBLETON_KEEP_SHOTS/${option#--}"
  fi
  [ "$fail" -eq 0 ] && echo "$option: ${#pictures[@]} pictures written"
  return "$fail"
}
