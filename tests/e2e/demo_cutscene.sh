#!/usr/bin/env bash
# The cutscene test run: the intro video over the play screen, then skipped.
set -u
. "$(dirname "$0")/lib/demo_run.sh"
demo_run "$1" "${2:-$(cd "$(dirname "$0")/../.." && pwd)}" --cutscene-test - \
  cutscene_intro.png cutscene_after_skip.png \
  -- "CUTSCENE intro started: true"
