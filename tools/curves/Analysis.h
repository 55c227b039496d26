#pragma once

#include <complex>
#include <vector>

namespace ferrovox::curves
{

/** The complex amplitude of one frequency in `x[0..n)`: the peak amplitude as magnitude and the
    sine phase as argument (a sine of amplitude A starting at phase 0 gives A with argument 0).
    Exact when n spans a whole number of periods; otherwise the leakage is of order 1/n. */
std::complex<double> toneAt (const float* x, int n, double frequency, double sampleRate);

/** Peak amplitudes of harmonics 1..count of `fundamental` in `x[0..n)`. */
std::vector<double> harmonicAmplitudes (const float* x, int n, double fundamental, double sampleRate, int count);

/** The number of samples closest to `minimumSeconds` or more that holds a whole number of
    periods of `frequency`, to the nearest sample. */
int wholePeriods (double frequency, double minimumSeconds, double sampleRate);

/** One-sided power spectral density (units squared per Hz) by Welch's method: Hann windows of
    2^order samples overlapping by half. Bin k is at k x rate / 2^order. */
std::vector<double> welchDensity (const std::vector<float>& x, int order, double sampleRate);

/** The delay of a carrier sine of `carrier` Hz against time, from the phase of the processed
    carrier: one value (seconds, unwrapped, absolute) per carrier period, averaged over that
    period. The carrier must have a whole number of samples per period. */
std::vector<double> carrierDelay (const std::vector<float>& y, double carrier, double sampleRate);

/** Peak amplitudes of the given frequencies in `x` (sampled at `rate`) under a Hann window,
    after removing the mean. */
std::vector<double> hannSpectrum (const std::vector<double>& x, double rate, const std::vector<double>& frequencies);

/** The frequency between `low` and `high` with the largest Hann amplitude, found on a coarse
    grid and refined to `resolution`; returns {frequency, amplitude}. */
std::pair<double, double> spectralPeak (const std::vector<double>& x, double rate, double low, double high,
                                        double resolution);

/** The x at which the piecewise-linear curve (xs, ys) first crosses `level`, interpolating
    linearly in log x; NaN if it never does. */
double crossingLogX (const std::vector<double>& xs, const std::vector<double>& ys, double level);

double toDb (double ratio, double floorDb = -200.0);

} // namespace ferrovox::curves
