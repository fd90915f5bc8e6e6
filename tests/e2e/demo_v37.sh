#!/usr/bin/env bash
# The v37 run: the three further machines open, every machine's play screen,
# and the shelves of the new machines.
set -u
. "$(dirname "$0")/lib/demo_run.sh"
mapfile -t plays < <(demo_each_machine v37_play_)
demo_run "$1" "${2:-$(cd "$(dirname "$0")/../.." && pwd)}" --v37-shots demo_collection_v37.cfg \
  v37_menu_counters.png v37_unlocked_moment_heroes.png v37_menu_after_unlock.png \
  "${plays[@]}" v37_menu_all_open.png \
  v37_collection_heroes.png v37_collection_spooky.png v37_collection_galaxy.png \
  v37_collection_heroes_super.png v37_collection_galaxy_super.png \
  -- "MACHINE start: heroes" "MACHINE start: galaxy_super"
