#!/usr/bin/env bash
# Installs the Debian packages Ferrovox needs to build, test and benchmark; only what is missing.
# Idempotent: a second run installs nothing. Packages named as arguments are installed as well
# (the measuring scripts name what they need beyond the build).
set -euo pipefail

packages=(
    # toolchain
    build-essential cmake ninja-build ccache pkg-config git
    # JUCE and what its modules link
    juce-modules-source lv2-dev libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev
    libxinerama-dev libxrandr-dev libxcursor-dev libxcomposite-dev libgl-dev libpng-dev libjpeg-dev
    libflac-dev libvorbis-dev libogg-dev libcurl4-gnutls-dev libgtk-3-dev libwebkit2gtk-4.0-dev
    # the offline renderer reads and writes audio files through libsndfile
    libsndfile1-dev
    # JACK for the standalone application (headers; libjack is loaded at run time)
    libjack-jackd2-dev
    # the same glyphs on every machine
    fonts-dejavu-core
    # tests and benchmarks
    googletest libgtest-dev libbenchmark-dev xvfb xauth lilv-utils calf-plugins valgrind
    # real hosts for the host tests: jalv on a JACK server (dummy driver), serd's parser
    jalv jackd2 serdi
    # xwininfo, to find the standalone application's window on the virtual display
    x11-utils
    # the fuzzers: clang with libFuzzer and the sanitizer runtimes
    clang libclang-rt-14-dev
    # the measured curves: Debian's plotting library for tools/curves/plot_curves.py
    python3-matplotlib
    "$@"
)

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]} == 0)); then
    echo "install-deps: everything is installed"
    exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "install-deps: run as root or install sudo" >&2; exit 1; }
    sudo=(sudo)
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
