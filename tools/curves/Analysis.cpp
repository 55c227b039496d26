/*
 * Single-frequency and spectral measurements for the curve tools, built on one phasor correlation
 * that toneAt, harmonicAmplitudes and hannSpectrum share. spectralPeak calls hannSpectrum twice,
 * first on a coarse grid and then on a fine one. welchDensity uses JUCE's FFT instead. The
 * functions keep no shared state.
 */
#include "Analysis.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <limits>

namespace ferrovox::curves
{

namespace
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    /** Sum of w[k] x[k] e^(-j 2 pi f k / rate), by a rotating phasor renormalised now and then. */
    template <typename Sample, typename Weight>
    std::complex<double> correlate (const Sample* x, int n, double frequency, double rate, Weight weight)
    {
        const std::complex<double> step = std::polar (1.0, -twoPi * frequency / rate);
        std::complex<double> phasor = 1.0, sum = 0.0;
        for (int k = 0; k < n; ++k)
        {
            sum += weight (k) * (double) x[k] * phasor;
            phasor *= step;
            // Every 1024 samples the phasor is reset to its exact value for sample k + 1, so
            // rounding from repeated multiplication cannot drift its length or angle.
            if ((k & 1023) == 1023)
                phasor = std::polar (1.0, -twoPi * frequency * (k + 1) / rate);
        }
        return sum;
    }
} // namespace

std::complex<double> toneAt (const float* x, int n, double frequency, double sampleRate)
{
    // For x = sin(wk) over whole periods the sum is n/2j, so the scaling below returns exactly 1
    // with argument 0.
    const auto sum = correlate (x, n, frequency, sampleRate, [] (int) { return 1.0; });
    // sin = (e^jwt - e^-jwt) / 2j: the correlation with e^-jwt gives A e^(j phi) n / 2j.
    return sum * std::complex<double> (0.0, 2.0 / n);
}

std::vector<double> harmonicAmplitudes (const float* x, int n, double fundamental, double sampleRate, int count)
{
    std::vector<double> amplitudes;
    // Harmonics at or above Nyquist give 0, so there are always `count` entries: 10 kHz at 48 kHz
    // gives 0 from harmonic 3 (30 kHz) on.
    for (int h = 1; h <= count; ++h)
        amplitudes.push_back (h * fundamental < sampleRate / 2 ? std::abs (toneAt (x, n, h * fundamental, sampleRate))
                                                               : 0.0);
    return amplitudes;
}

int wholePeriods (double frequency, double minimumSeconds, double sampleRate)
{
    const double period = sampleRate / frequency;
    const double periods = std::ceil (minimumSeconds * sampleRate / period);
    // 441 Hz at 48 kHz has a period of 108.84 samples; 0.01 s (480 samples) needs 5 periods,
    // 544.2, so 544.
    return (int) std::lround (periods * period);
}

std::vector<double> welchDensity (const std::vector<float>& x, int order, double sampleRate)
{
    const int size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> window ((size_t) size), work ((size_t) size * 2);
    double windowPower = 0.0;
    for (int i = 0; i < size; ++i)
    {
        // Periodic Hann (divided by size, not size - 1); the sum of its squares normalises the
        // density below.
        window[(size_t) i] = (float) (0.5 - 0.5 * std::cos (twoPi * i / size));
        windowPower += (double) window[(size_t) i] * window[(size_t) i];
    }

    std::vector<double> density ((size_t) size / 2 + 1, 0.0);
    int segments = 0;
    // Segments hop by half a window, and a trailing part shorter than a window is skipped. Input
    // shorter than one window gives no segments and an all-zero density.
    for (size_t start = 0; start + (size_t) size <= x.size(); start += (size_t) size / 2, ++segments)
    {
        std::fill (work.begin(), work.end(), 0.0f);
        for (int i = 0; i < size; ++i)
            work[(size_t) i] = x[start + (size_t) i] * window[(size_t) i];
        // The real-only transform needs the 2 x size buffer and leaves interleaved re, im for bins
        // 0 to size/2.
        fft.performRealOnlyForwardTransform (work.data(), true);
        for (int k = 0; k <= size / 2; ++k)
        {
            const double re = work[(size_t) (2 * k)], im = work[(size_t) (2 * k + 1)];
            density[(size_t) k] += re * re + im * im;
        }
    }

    // |X|^2 / (rate x sum w^2), doubled for the one-sided spectrum except at DC and Nyquist.
    for (int k = 0; k <= size / 2; ++k)
    {
        // max(1, segments) averages the segments and avoids dividing by zero when there are none.
        const double scale = (k == 0 || k == size / 2 ? 1.0 : 2.0) / (sampleRate * windowPower * std::max (1, segments));
        density[(size_t) k] *= scale;
    }
    return density;
}

std::vector<double> carrierDelay (const std::vector<float>& y, double carrier, double sampleRate)
{
    // 1 kHz at 48 kHz gives 48 samples; a fractional period would be rounded here.
    const int period = (int) std::lround (sampleRate / carrier);
    const double omega = twoPi * carrier / sampleRate;
    std::vector<double> delays;
    double previousPhase = 0.0, unwrap = 0.0;

    for (size_t start = 0; start + (size_t) period <= y.size(); start += (size_t) period)
    {
        // One whole period removes the image at twice the carrier exactly.
        const auto a = toneAt (y.data() + start, period, carrier, sampleRate);
        // y = A sin (w (n - d)): the phase relative to a sine starting at `start` is -w d + w start.
        double phase = std::arg (a) - omega * (double) start;
        // Wrapped into [-pi, pi] before unwrapping against the previous period.
        phase = std::remainder (phase, twoPi);
        if (! delays.empty())
        {
            const double jump = phase + unwrap - previousPhase;
            // Adds whole turns so consecutive phases differ by at most half a turn: a step from
            // 3.1 to -3.1 rad becomes 3.1 to 3.18.
            unwrap -= twoPi * std::round (jump / twoPi);
        }
        previousPhase = phase + unwrap;
        // Phase over omega gives samples, over the rate seconds: -0.1309 rad at 1 kHz is one
        // sample, 20.8 microseconds.
        delays.push_back (-previousPhase / omega / sampleRate);
    }
    return delays;
}

std::vector<double> hannSpectrum (const std::vector<double>& x, double rate, const std::vector<double>& frequencies)
{
    const int n = (int) x.size();
    double mean = 0.0;
    for (double v : x)
        mean += v;
    // max(1, n) keeps an empty input from dividing by zero.
    mean /= std::max (1, n);

    std::vector<double> centred (x.size());
    double windowSum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (twoPi * i / n);
        centred[(size_t) i] = (x[(size_t) i] - mean) * w;
        windowSum += w;
    }

    std::vector<double> amplitudes;
    for (double f : frequencies)
        amplitudes.push_back (2.0 * std::abs (correlate (centred.data(), n, f, rate, [] (int) { return 1.0; }))
                              / windowSum);
    return amplitudes;
}

std::pair<double, double> spectralPeak (const std::vector<double>& x, double rate, double low, double high,
                                        double resolution)
{
    auto search = [&] (double from, double to, double step) {
        std::vector<double> grid;
        // The half-step slack keeps `to` on the grid despite accumulated rounding.
        for (double f = from; f <= to + step * 0.5; f += step)
            grid.push_back (f);
        const auto amplitudes = hannSpectrum (x, rate, grid);
        size_t best = 0;
        for (size_t i = 1; i < grid.size(); ++i)
            if (amplitudes[i] > amplitudes[best])
                best = i;
        return std::make_pair (grid[best], amplitudes[best]);
    };

    // The coarse step is at least a quarter bin: 1000 samples at 100 Hz give 0.025 Hz. The
    // refinement then scans one coarse step either side of the rough peak.
    const double coarse = std::max (resolution, rate / (double) x.size() / 4.0);
    const auto rough = search (low, high, coarse);
    return search (rough.first - coarse, rough.first + coarse, resolution);
}

double crossingLogX (const std::vector<double>& xs, const std::vector<double>& ys, double level)
{
    for (size_t i = 1; i < xs.size(); ++i)
    {
        const double a = ys[i - 1] - level, b = ys[i] - level;
        // A point exactly on the level is returned as is; fewer than two points fall through to
        // NaN.
        if (a == 0.0)
            return xs[i - 1];
        if ((a < 0.0) != (b < 0.0))
        {
            const double t = a / (a - b);
            // Interpolates in log x: from (100, -2) to (1000, 2), level 0 gives t = 0.5 and 316.2.
            return std::exp (std::log (xs[i - 1]) + t * (std::log (xs[i]) - std::log (xs[i - 1])));
        }
    }
    return std::numeric_limits<double>::quiet_NaN();
}

double toDb (double ratio, double floorDb)
{
    // 0.5 gives -6.02 dB; zero or negative ratios give the floor.
    return ratio > 0.0 ? std::max (floorDb, 20.0 * std::log10 (ratio)) : floorDb;
}

} // namespace ferrovox::curves
