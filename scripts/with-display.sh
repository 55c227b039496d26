#!/usr/bin/env bash
# Runs a command under a virtual display large enough for the deck at its design size with room
# for a window frame (the editor opens smaller on a display that cannot hold it).
#   scripts/with-display.sh COMMAND [ARGS...]
exec xvfb-run -a -s "-screen 0 2560x1600x24" "$@"
