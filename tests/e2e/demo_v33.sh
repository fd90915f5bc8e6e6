#!/usr/bin/env bash
# The v33 run: the secret code box, a wrong code, then the default code.
set -u
. "$(dirname "$0")/lib/demo_run.sh"
DEMO_ARGS="--code=teddybear" \
demo_run "$1" "${2:-$(cd "$(dirname "$0")/../.." && pwd)}" --v33-shots demo_collection_v33.cfg \
  v33_menu_key_button.png v33_code_box.png v33_code_wrong.png v33_code_typed.png \
  v33_code_success.png v33_collection_full.png v33_menu_all_unlocked.png \
  -- "SECRET code: not accepted" "SECRET code: accepted ("
