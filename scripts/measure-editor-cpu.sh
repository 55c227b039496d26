#!/usr/bin/env bash
# What the open editor costs a user: the standalone application on a JACK server (dummy driver)
# with a music loop playing through it, its window at a given width on a virtual display of a
# given pixel scale, and the application's CPU measured with pidstat, in percent of one core.
#
#   scripts/measure-editor-cpu.sh [options]
#     --app PATH          the standalone application (default: build's RelWithDebInfo one)
#     --scale 1|2         the display's pixel scale, set through XSETTINGS (default 1)
#     --width W           the window's width in logical pixels, 700 to 1750 (default: as it opens)
#     --screen WxH        the virtual display in device pixels (default 3840x3600)
#     --state S           playing (default), stopped (nothing plays), minimised or covered (playing,
#                         the window minimised or covered by another window)
#     --seconds N         how long pidstat measures (default 15), after 8 s to settle
#     --screenshot FILE   a picture of the display (PNG) when the measurement ends
#
# Prints one line: the settings, the application's CPU (whole process and its main thread, the
# one that paints) and the window's size. Needs the packages it installs below.
set -euo pipefail
cd "$(dirname "$0")/.."

app=build/Ferrovox_artefacts/RelWithDebInfo/Standalone/Ferrovox
scale=1 width="" screen=3840x3600 state=playing seconds=15 screenshot=""

while (($#)); do
    case "$1" in
        --app) app=$2; shift 2 ;;
        --scale) scale=$2; shift 2 ;;
        --width) width=$2; shift 2 ;;
        --screen) screen=$2; shift 2 ;;
        --state) state=$2; shift 2 ;;
        --seconds) seconds=$2; shift 2 ;;
        --screenshot) screenshot=$2; shift 2 ;;
        *) echo "measure-editor-cpu: unknown option '$1'" >&2; exit 2 ;;
    esac
done

scripts/install-deps.sh openbox xsettingsd mpv xdotool sysstat x11-apps imagemagick >/dev/null

[[ -x $app ]] || { echo "measure-editor-cpu: no application at $app (scripts/build.sh RelWithDebInfo --target Ferrovox_Standalone)" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A private display, JACK server and home folder.
display=$(( 90 + RANDOM % 400 ))
# JACK keeps a machine-wide table of eight server names and frees an entry only when a server of
# the same name starts after its owner died, so the measurement always uses the same name.
export DISPLAY=:$display HOME=$work/home JACK_DEFAULT_SERVER=ferrovox-measure
mkdir -p "$HOME/.config"
Xvfb "$DISPLAY" -screen 0 "${screen}x24" -nolisten tcp >/dev/null 2>&1 & pids+=($!)
sleep 1
printf 'Gdk/WindowScalingFactor %s\n' "$scale" >"$work/xsettingsd.conf"
xsettingsd -c "$work/xsettingsd.conf" >/dev/null 2>&1 & pids+=($!)
openbox >/dev/null 2>&1 & pids+=($!)
startJack() {
    jackd -r -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 & jackPid=$!
    sleep 2
    kill -0 "$jackPid" 2>/dev/null
}
if ! startJack; then
    # A table filled by servers that were killed under other names: with no JACK server running
    # on the machine, none of its entries is alive, and it can be started afresh.
    if grep -q "Too many servers" "$work/jackd.log" && ! pgrep -x 'jackd|jackdbus' >/dev/null; then
        echo "measure-editor-cpu: JACK's table of servers is full of servers that no longer run; clearing it" >&2
        rm -f /dev/shm/jack-shm-registry
        startJack || { cat "$work/jackd.log" >&2; exit 1; }
    else
        cat "$work/jackd.log" >&2
        exit 1
    fi
fi
pids+=("$jackPid")

# The music: the renderer's demo, looped. Input is not muted, so it reaches the plug-in.
render=build/tools/render/ferrovox-render
[[ -x $render ]] || render=build-release/tools/render/ferrovox-render
"$render" --demo "$work/music.wav" >/dev/null
cat >"$HOME/.config/Ferrovox.settings" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="shouldMuteInput" val="0"/>
</PROPERTIES>
EOF

"$app" >/dev/null 2>&1 & appPid=$!; pids+=($appPid)

window=""
for _ in $(seq 50); do
    window=$(xdotool search --pid "$appPid" --name Ferrovox 2>/dev/null | head -1 || true)
    [[ -n $window ]] && break
    sleep 0.2
done
[[ -n $window ]] || { echo "measure-editor-cpu: the application's window did not appear" >&2; exit 1; }

if [[ -n $width ]]; then
    # Drag the deck's corner, as a user would: the window follows the deck.
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$window")"
    fromX=$(( X + WIDTH - 5 )) fromY=$(( Y + HEIGHT - 5 ))
    toX=$(( fromX + (width - WIDTH / scale + 8) * scale )) toY=$(( fromY + (width * 1320 / 1400 - HEIGHT / scale + 34) * scale ))
    xdotool mousemove "$fromX" "$fromY" mousedown 1
    for step in 1 2 3 4 5 6 7 8; do
        xdotool mousemove $(( fromX + (toX - fromX) * step / 8 )) $(( fromY + (toY - fromY) * step / 8 ))
        sleep 0.1
    done
    xdotool mouseup 1
    sleep 1
fi

if [[ $state != stopped ]]; then
    mpv --no-terminal --ao=jack --jack-autostart=no --jack-port="__none__" --loop=inf "$work/music.wav" & pids+=($!)
    for _ in $(seq 50); do
        outs=$(jack_lsp 2>/dev/null | grep '^mpv:' || true)
        ins=$(jack_lsp 2>/dev/null | grep '^Ferrovox:' | grep -i 'in' || true)
        [[ -n $outs && -n $ins ]] && break
        sleep 0.2
    done
    paste <(echo "$outs") <(echo "$ins") | while read -r from to; do jack_connect "$from" "$to"; done
fi

sleep 3
case "$state" in
    minimised) xdotool windowminimize "$window" ;;
    covered) xlogo -geometry "$(( 1750 * scale + 200 ))x$(( 1650 * scale + 200 ))+0+0" & pids+=($!) ;;
esac
sleep 5

geometry=$(xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
stats=$(LC_ALL=C pidstat -t -p "$appPid" 1 "$seconds" | grep '^Average:')
whole=$(awk -v p="$appPid" '$3 == p && $4 == "-" {print $9}' <<<"$stats")
main=$(awk -v p="$appPid" '$3 == "-" && $4 == p {print $9}' <<<"$stats")
[[ -z $screenshot ]] || import -window root "$screenshot"
echo "scale $scale width ${width:-as opened} state $state window ${geometry} device px: application ${whole} %, main thread ${main} % of one core"
