#!/usr/bin/env bash
# The v32 run: a locked machine refused twice, the win that opens three more
# machines, their play screens and the collection shelves.
set -u
. "$(dirname "$0")/lib/demo_run.sh"
demo_run "$1" "${2:-$(cd "$(dirname "$0")/../.." && pwd)}" --v32-shots demo_collection_v32.cfg \
  v32_menu_locked.png v32_menu_locked_tap.png v32_unlock_win.png v32_menu_unlocked.png \
  v32_heroes_play.png v32_spooky_play.png v32_galaxy_play.png \
  v32_galaxy_claw_down.png v32_galaxy_win.png \
  v32_collection_galaxy.png v32_collection_heroes.png v32_collection_spooky.png \
  -- "MACHINE locked: galaxy" "MACHINE start: classic" "MACHINE start: galaxy"
