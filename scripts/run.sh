#!/usr/bin/env bash
# Builds Ferrovox (Release), installs the VST3 and LV2 into the user's plug-in folders and renders
# the built-in demo through the plug-in's processor.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh Release --target Ferrovox_VST3 Ferrovox_LV2 Ferrovox_Standalone ferrovox-render >/dev/null

artefacts=build-release/Ferrovox_artefacts/Release
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Ferrovox.vst3" "$HOME/.lv2/Ferrovox.lv2"
cp -R "$artefacts/VST3/Ferrovox.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/Ferrovox.lv2" "$HOME/.lv2/"
echo "installed $HOME/.vst3/Ferrovox.vst3 and $HOME/.lv2/Ferrovox.lv2"
echo "standalone app: $artefacts/Standalone/Ferrovox"

mkdir -p renders
build-release/tools/render/ferrovox-render --demo renders/ferrovox-demo.wav
