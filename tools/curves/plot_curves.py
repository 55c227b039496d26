#!/usr/bin/python3
"""Draws the tables that ferrovox-curves writes as PNG images.

    plot_curves.py DATA-FOLDER IMAGE-FOLDER
"""

import csv
import io
import sys
from pathlib import Path

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
from matplotlib.ticker import FuncFormatter, FixedLocator, NullFormatter  # noqa: E402
from PIL import Image  # noqa: E402

TAPES = ["456", "499", "911"]
SPEEDS = ["7.5 ips", "15 ips", "30 ips"]
SPEED_COLOURS = ["#c0392b", "#2c6fbb", "#27915f"]
WARMTH_COLOURS = {0.0: "#2c6fbb", 0.5: "#555555", 1.0: "#d35400"}
HARMONIC_COLOURS = ["#2c6fbb", "#d35400", "#27915f", "#8e44ad"]
DRIVE_COLOURS = {0.0: "#999999", 0.25: "#2c6fbb", 0.5: "#d35400", 1.0: "#c0392b"}
AUTOGAIN_LABELS = ["output +6 dB", "output -6 dB", "output -20 dB", "drive 0.5"]

plt.rcParams.update({
    "font.size": 9,
    "axes.titlesize": 10,
    "axes.labelsize": 9,
    "legend.fontsize": 8,
    "axes.grid": True,
    "grid.alpha": 0.35,
    "grid.linewidth": 0.6,
    "lines.linewidth": 1.4,
    "figure.dpi": 80,
})


def read(folder, name):
    """A table as a dict of numpy columns."""
    with open(Path(folder) / name, newline="") as f:
        rows = list(csv.reader(f))
    header, body = rows[0], np.array([[float(v) for v in r] for r in rows[1:]])
    return {column: body[:, i] for i, column in enumerate(header)}


def select(table, **conditions):
    mask = np.ones(len(next(iter(table.values()))), dtype=bool)
    for column, value in conditions.items():
        mask &= np.isclose(table[column], value)
    return {column: values[mask] for column, values in table.items()}


def hz_axis(ax, low=20, high=20000):
    """Logarithmic frequency axis with ticks in Hz and kHz."""
    ax.set_xscale("log")
    ax.set_xlim(low, high)
    ticks = [t for t in [1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000] if low <= t <= high]
    ax.xaxis.set_major_locator(FixedLocator(ticks))
    ax.xaxis.set_major_formatter(FuncFormatter(lambda v, _: f"{v / 1000:g}k" if v >= 1000 else f"{v:g}"))
    ax.xaxis.set_minor_formatter(NullFormatter())
    ax.set_xlabel("frequency (Hz)")


def save(fig, folder, name):
    """Writes a palette PNG: the plots use few colours, so this keeps the files small."""
    buffer = io.BytesIO()
    fig.savefig(buffer, format="png", bbox_inches="tight", pad_inches=0.08)
    plt.close(fig)
    buffer.seek(0)
    image = Image.open(buffer).convert("RGB").quantize(colors=64, method=Image.Quantize.MEDIANCUT)
    path = Path(folder) / name
    image.save(path, optimize=True)
    print(f"plot_curves: {path}")


def plot_response(data, out):
    table = read(data, "response.csv")
    fig, axes = plt.subplots(3, 3, figsize=(12, 8.4), sharex=True, sharey=True)
    for t, tape in enumerate(TAPES):
        for s, speed in enumerate(SPEEDS):
            ax = axes[t][s]
            for w in (0.0, 0.5, 1.0):
                rows = select(table, tapetype=t, speed=s, warmth=w)
                ax.plot(rows["frequency_hz"], rows["gain_db"], color=WARMTH_COLOURS[w], label=f"warmth {w:g}")
            ax.set_title(f'"{tape}" at {speed}')
            hz_axis(ax)
            ax.set_ylim(-6, 5)
            if s == 0:
                ax.set_ylabel("gain (dB)")
            if t < 2:
                ax.set_xlabel("")
    axes[0][0].legend(loc="upper right")
    fig.suptitle("Small-signal frequency response (-40 dBFS sine, drive 0.25, bias 0, auto gain off)", y=1.0)
    fig.tight_layout()
    save(fig, out, "response.png")


def plot_tone(data, out):
    table = read(data, "tone.csv")
    fig, (left, right) = plt.subplots(1, 2, figsize=(11, 3.8))
    for t, colour, corner in ((0, "#2c6fbb", 250), (2, "#c0392b", 300)):
        rows = select(table, tapetype=t, speed=1, warmth=0.5)
        left.plot(rows["frequency_hz"], rows["relative_db"], color=colour, label=f'"{TAPES[t]}"')
        left.axvline(corner, color=colour, linestyle=":", linewidth=1)
    left.axvline(12000, color="#c0392b", linestyle=":", linewidth=1)
    left.axhline(-3.01, color="#888888", linestyle="--", linewidth=0.8)
    left.set_title('Tape type tone filters, relative to "499"\n(head bump shelves 250 / 300 Hz, "911" 12 kHz lowpass)')
    left.set_ylabel("relative gain (dB)")
    left.set_ylim(-6, 3)
    hz_axis(left)
    left.legend(loc="lower left")

    for s, speed in enumerate(SPEEDS):
        for w, style in ((0.0, "--"), (1.0, "-")):
            rows = select(table, tapetype=1, speed=s, warmth=w)
            right.plot(rows["frequency_hz"], rows["relative_db"], color=SPEED_COLOURS[s], linestyle=style,
                       label=f"{speed}, warmth {w:g}")
        right.axvline([150, 250, 400][s], color=SPEED_COLOURS[s], linestyle=":", linewidth=1)
    right.set_title("Warmth shelf, relative to warmth 0.5\n(corners 150 / 250 / 400 Hz, dotted)")
    right.set_ylabel("relative gain (dB)")
    right.set_ylim(-2.5, 2.5)
    hz_axis(right)
    right.legend(loc="center right", ncol=2)
    fig.tight_layout()
    save(fig, out, "tone.png")


def harmonic_lines(ax, rows, x):
    thd_db = 20 * np.log10(np.maximum(rows["thd_percent"], 1e-12) / 100)
    ax.plot(x, thd_db, color="black", linewidth=2.2, label="THD")
    for h in range(2, 6):
        ax.plot(x, rows[f"h{h}_dbc"], color=HARMONIC_COLOURS[h - 2], label=f"H{h}")
    ax.set_ylim(-120, 0)


def plot_distortion(data, out):
    table = read(data, "distortion_level.csv")
    drives = (0.25, 0.5, 1.0)
    fig, axes = plt.subplots(3, 3, figsize=(12, 8.4), sharex=True, sharey=True)
    for t, tape in enumerate(TAPES):
        for d, drive in enumerate(drives):
            ax = axes[t][d]
            harmonic_lines(ax, select(table, tapetype=t, drive=drive), select(table, tapetype=t, drive=drive)["input_dbfs"])
            ax.set_title(f'"{tape}", drive {drive:g}')
            ax.set_xlim(-40, 6)
            if d == 0:
                ax.set_ylabel("level (dB re fundamental)")
            if t == 2:
                ax.set_xlabel("input level (dBFS peak, 1 kHz sine)")
    axes[0][0].legend(loc="upper left", ncol=2)
    fig.suptitle("Harmonic distortion against input level (1 kHz, 15 ips, bias 0: the 2nd and 4th harmonics are "
                 "only traces of the magnetic memory settling)", y=1.0)
    fig.tight_layout()
    save(fig, out, "distortion.png")


def plot_bias(data, out):
    table = read(data, "distortion_bias.csv")
    fig, axes = plt.subplots(1, 3, figsize=(12, 3.6), sharey=True)
    for t, tape in enumerate(TAPES):
        rows = select(table, tapetype=t)
        harmonic_lines(axes[t], rows, rows["bias"])
        axes[t].set_title(f'"{tape}"')
        axes[t].set_xlabel("bias")
        axes[t].set_xlim(-0.5, 0.5)
    axes[0].set_ylabel("level (dB re fundamental)")
    axes[0].legend(loc="lower left", ncol=3)
    fig.suptitle("Harmonics against bias (0 dBFS 1 kHz sine, drive 0.5, 15 ips)", y=1.02)
    fig.tight_layout()
    save(fig, out, "bias.png")


def plot_hysteresis(data, out):
    table = read(data, "hysteresis.csv")
    fig, axes = plt.subplots(1, 3, figsize=(12, 3.9), sharex=True, sharey=True)
    for t, tape in enumerate(TAPES):
        ax = axes[t]
        for drive in (0.0, 0.25, 0.5, 1.0):
            rows = select(table, tapetype=t, drive=drive)
            x, y = np.append(rows["input"], rows["input"][0]), np.append(rows["output"], rows["output"][0])
            ax.plot(x, y, color=DRIVE_COLOURS[drive], linestyle="--" if drive == 0 else "-",
                    linewidth=1.0 if drive == 0 else 1.4,
                    label="drive 0 (tape stage off)" if drive == 0 else f"drive {drive:g}")
        ax.set_title(f'"{tape}"')
        ax.set_xlabel("input (full scale)")
    axes[0].set_ylabel("output (full scale)")
    axes[0].legend(loc="upper left")
    fig.suptitle("Hysteresis: output against input, 0 dBFS 50 Hz sine, output control -6 dB, 15 ips, one period "
                 "after 1 s", y=1.0)
    fig.tight_layout()
    save(fig, out, "hysteresis.png")


def plot_flutter(data, out):
    time = read(data, "flutter_time.csv")
    spectrum = read(data, "flutter_spectrum.csv")
    fig, (left, right) = plt.subplots(1, 2, figsize=(12, 3.8))
    for s, speed in enumerate(SPEEDS):
        rows = select(time, speed=s)
        left.plot(rows["time_s"], rows["deviation_ms"], color=SPEED_COLOURS[s], label=speed, linewidth=1.1)
        rows = select(spectrum, speed=s)
        right.plot(rows["frequency_hz"], rows["amplitude_ms"], color=SPEED_COLOURS[s], label=speed)
    left.set_title("Delay deviation over time (flutter 1)")
    left.set_xlabel("time (s)")
    left.set_ylabel("delay deviation (ms)")
    left.set_xlim(0, 3)
    left.legend(loc="upper right", ncol=3)
    right.set_title("Spectrum of the delay deviation (Hann window, 20 s)")
    hz_axis(right, 0.1, 20)
    right.set_yscale("log")
    right.set_ylim(1e-4, 1)
    right.set_ylabel("amplitude (ms peak)")
    for rate, name in ((0.7, "wow 0.7 Hz"), (9.0, "flutter 9 Hz")):
        right.annotate(name, (rate, 0.65), ha="center", fontsize=8)
    right.legend(loc="center left")
    fig.tight_layout()
    save(fig, out, "flutter.png")


def plot_hiss(data, out):
    spectrum = read(data, "hiss_spectrum.csv")
    levels = read(data, "hiss_level.csv")
    fig, (left, right) = plt.subplots(1, 2, figsize=(12, 3.8))
    for s, speed in enumerate(SPEEDS):
        rows = select(spectrum, speed=s)
        left.plot(rows["frequency_hz"], rows["density_db"], color=SPEED_COLOURS[s], label=speed)
        rows = select(levels, speed=s)
        right.plot(rows["hiss"], rows["rms_dbfs"], "o-", color=SPEED_COLOURS[s], label=speed, markersize=4)
    left.set_title("Hiss spectrum at hiss 1 (twelfth-octave means)")
    left.set_ylabel("density (dB re full scale² per Hz)")
    left.axvline(400, color="#888888", linestyle=":", linewidth=1)
    hz_axis(left)
    bottom, top = left.get_ylim()
    left.annotate("400 Hz highpass", (430, bottom + 0.05 * (top - bottom)), fontsize=8)
    left.legend(loc="lower right")
    right.set_title("Hiss level against the hiss control (no input)")
    right.set_xscale("log")
    right.set_xlim(0.04, 1.1)
    right.xaxis.set_major_locator(FixedLocator([0.05, 0.1, 0.2, 0.3, 0.5, 0.7, 1.0]))
    right.xaxis.set_major_formatter(FuncFormatter(lambda v, _: f"{v:g}"))
    right.xaxis.set_minor_formatter(NullFormatter())
    right.set_xlabel("hiss")
    right.set_ylabel("RMS level (dBFS)")
    right.legend(loc="lower right")
    fig.tight_layout()
    save(fig, out, "hiss.png")


def plot_levels(data, out):
    wave = read(data, "limiter_wave.csv")
    envelope = read(data, "limiter_envelope.csv")
    autogain = read(data, "autogain.csv")
    fig, axes = plt.subplots(1, 3, figsize=(13, 3.8))
    axes[0].plot(wave["time_ms"], wave["input"], color="#bbbbbb", label="input")
    axes[0].plot(wave["time_ms"], wave["output"], color="#c0392b", label="output (latency removed)")
    for level in (0.95, -0.95):
        axes[0].axhline(level, color="black", linestyle=":", linewidth=1)
    axes[0].set_title("Limiter: a 1 kHz sine steps from 0.5 to 2.0")
    axes[0].set_xlabel("time (ms)")
    axes[0].set_ylabel("sample value (full scale)")
    axes[0].legend(loc="lower left")

    axes[1].plot(envelope["time_ms"], envelope["gain_db"], color="#c0392b")
    axes[1].set_title("Limiter gain (output peak / input peak per ms)")
    axes[1].set_xlabel("time (ms)")
    axes[1].set_ylabel("gain (dB)")
    axes[1].annotate("input 2.0 from 100 to 300 ms", (110, -7.5), fontsize=8)

    for index, label in enumerate(AUTOGAIN_LABELS):
        rows = select(autogain, scenario=index)
        axes[2].plot(rows["time_s"], rows["autogain_db"], label=label)
    axes[2].set_title("Automatic gain settling (-20 dBFS 1 kHz sine)")
    axes[2].set_xlabel("time (s)")
    axes[2].set_xlim(0, 2)
    axes[2].set_ylabel("automatic gain (dB)")
    axes[2].legend(loc="center right")
    fig.tight_layout()
    save(fig, out, "levels.png")


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    data, out = sys.argv[1], sys.argv[2]
    Path(out).mkdir(parents=True, exist_ok=True)
    for plot in (plot_response, plot_tone, plot_distortion, plot_bias, plot_hysteresis, plot_flutter, plot_hiss,
                 plot_levels):
        plot(data, out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
