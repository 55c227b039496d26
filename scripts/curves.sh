#!/usr/bin/env bash
# Measures the plug-in's processor and draws the curves: CSV tables into a data folder (default
# build/curves), PNG images into docs/sound.
#   scripts/curves.sh [data-folder]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh >/dev/null
scripts/build.sh RelWithDebInfo --target ferrovox-curves >/dev/null

data=${1:-build/curves}
build/tools/curves/ferrovox-curves "$data"
# Debian's interpreter, which has Debian's matplotlib (not one from a user's own Python setup).
/usr/bin/python3 tools/curves/plot_curves.py "$data" docs/sound
