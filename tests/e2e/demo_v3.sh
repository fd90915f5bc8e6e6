#!/usr/bin/env bash
# The v3 run: intro, menu, a forced win on the holiday machine and a drag in
# the collection room, in the default landscape window.
set -u
. "$(dirname "$0")/lib/demo_run.sh"
demo_run "$1" "${2:-$(cd "$(dirname "$0")/../.." && pwd)}" --v3-shots demo_collection.cfg \
  v3_intro_landscape.png v3_menu_landscape.png v3_menu_holiday_focus_landscape.png \
  v3_holiday_ready_landscape.png v3_holiday_claw_down_landscape.png v3_holiday_win_landscape.png \
  v3_collection_drag_landscape.png v3_collection_landscape.png \
  -- "INTRO playing: " "INTRO ended -> menu" "MACHINE start: holiday"
