#!/usr/bin/env bash
# Configures and builds one configuration into its own folder.
#   scripts/build.sh [Release|RelWithDebInfo|Debug] [cmake --build arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

config=${1:-RelWithDebInfo}
shift || true
case "$config" in
    Release) dir=build-release ;;
    RelWithDebInfo) dir=build ;;
    Debug) dir=build-debug ;;
    *) echo "build: unknown configuration '$config'" >&2; exit 2 ;;
esac

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$config" >/dev/null
cmake --build "$dir" -j"$jobs" "$@"
echo "$dir"
