#!/usr/bin/env bash
# The v38 run: the forced win that opens Super Advanced Spooky, carries and
# wins on two advanced machines, every machine's play screen and six shelves.
set -u
. "$(dirname "$0")/lib/demo_run.sh"
mapfile -t plays < <(demo_each_machine v38_play_)
demo_run "$1" "${2:-$(cd "$(dirname "$0")/../.." && pwd)}" --v38-shots demo_collection_v38.cfg \
  v38_menu_counters.png v38_unlocked_banner_spooky_super.png v38_menu_after_spooky_unlock.png \
  v38_claw_carry_spooky_super.png v38_win_popup_spooky_super.png \
  v38_claw_carry_heroes_super.png v38_win_popup_heroes_super.png \
  "${plays[@]}" v38_menu_all_open.png \
  v38_collection_heroes.png v38_collection_spooky.png v38_collection_galaxy.png \
  v38_collection_heroes_super.png v38_collection_spooky_super.png v38_collection_galaxy_super.png \
  -- "ADVANCED unlocked: spooky_super" "MACHINE start: spooky_super" "MACHINE start: heroes_super"
