#!/usr/bin/env bash
# Counts the instructions the whole chain spends per stereo frame at 48 kHz with the default
# parameters: callgrind over a render of the built-in demo, counting only inside processBlock.
#   scripts/count-instructions.sh [build-folder]     (default: build-release; a Release build
#   links with link-time optimisation, which may inline processBlock: then use build/, RelWithDebInfo)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-release}
render="$build/tools/render/ferrovox-render"
[[ -x "$render" ]] || { echo "count-instructions: build $render first (scripts/build.sh Release --target ferrovox-render)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" \
    --toggle-collect='FerrovoxAudioProcessor::processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&)' \
    "$render" --demo "$work/demo.wav" >/dev/null 2>"$work/log" || { cat "$work/log" >&2; exit 1; }

total=$(callgrind_annotate "$work/callgrind.out" 2>/dev/null | awk '/PROGRAM TOTALS/ && !found { gsub(",", "", $1); print $1; found = 1 }')
if ! [[ $total =~ ^[0-9]+$ ]] || ((total == 0)); then
    # With link-time optimisation the renderer may call processBlock inlined, and there is no
    # separate function left to count.
    echo "count-instructions: nothing was counted inside processBlock in $render (inlined by link-time" \
         "optimisation?); count in a RelWithDebInfo build: scripts/count-instructions.sh build" >&2
    exit 1
fi
frames=$((8 * 48000 + 96))  # eight seconds of demo plus the flushed look-ahead
echo "instructions in processBlock: $total"
echo "stereo frames: $frames"
awk -v t="$total" -v f="$frames" 'BEGIN { printf "instructions per stereo frame: %.0f\n", t / f }'
