// Frequency response, harmonic distortion and the hysteresis loop.

#include "Analysis.h"
#include "Measurements.h"
#include "Rig.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace ferrovox::curves
{

namespace
{
    // Sample rate shared with the rig, used for all period and phase conversions.
    constexpr double rate = Rig::sampleRate;
    // Indexed by tapeSpeed 0 to 2. Used only in the text of the figures.
    const char* const speedNames[] = { "7.5 ips", "15 ips", "30 ips" };
    // Per-speed corner values, only printed inside the warmth figures' meaning text.
    constexpr double shelfCorners[] = { 150.0, 250.0, 400.0 };

    /** Sixth-octave steps from 20 Hz to 20 kHz, plus the frequencies the figures are read at. */
    std::vector<double> responseFrequencies()
    {
        std::vector<double> f;
        // The 60 steps end at 20·2^(59/6) ≈ 18.2 kHz. The listed extras add exact reading points
        // such as 1 kHz and 20 kHz.
        for (int k = 0; k < 60; ++k)
            f.push_back (std::round (20.0 * std::pow (2.0, k / 6.0) * 10.0) / 10.0);
        for (double extra : { 150.0, 250.0, 300.0, 400.0, 1000.0, 12000.0, 20000.0 })
            f.push_back (extra);
        std::sort (f.begin(), f.end());
        // After sorting, neighbours closer than 0.5 Hz collapse to the first one. This uses the
        // same tolerance as valueAt.
        f.erase (std::unique (f.begin(), f.end(), [] (double a, double b) { return std::abs (a - b) < 0.5; }), f.end());
        return f;
    }

    /** A sine per frequency, one after the other through one processor: each settles for 0.2 s,
        then 0.25 s (whole periods) is read, shifted by the latency. */
    struct SteppedSines
    {
        // measureStart is an absolute index into the processed output and already includes the
        // latency.
        struct Segment
        {
            int measureStart, measureLength;
        };

        std::vector<float> signal;
        std::vector<Segment> segments;

        SteppedSines (const std::vector<double>& frequencies, const std::vector<double>& amplitudes,
                      double settleSeconds, double measureSeconds, int latency)
        {
            for (size_t i = 0; i < frequencies.size(); ++i)
            {
                const int settle = wholePeriods (frequencies[i], settleSeconds, rate);
                const int measure = wholePeriods (frequencies[i], measureSeconds, rate);
                // Each sine is extended by the latency, so its shifted measuring window still ends
                // inside its own slot of the output.
                const auto sine = makeSine (frequencies[i], amplitudes[i], settle + measure + latency);
                // Counted from the start of this sine's slot: first the settle, then the latency
                // shift.
                segments.push_back ({ (int) signal.size() + settle + latency, measure });
                signal.insert (signal.end(), sine.begin(), sine.end());
            }
        }
    };

    /** Gain in dB at each frequency for a sine of `amplitude`. */
    std::vector<double> responseDb (const Settings& s, const std::vector<double>& frequencies, double amplitude)
    {
        Rig rig (s);
        const SteppedSines sines (frequencies, std::vector<double> (frequencies.size(), amplitude), 0.2, 0.25,
                                  rig.getLatencySamples());
        const auto out = rig.run (sines.signal);

        std::vector<double> gains;
        for (size_t i = 0; i < frequencies.size(); ++i)
        {
            const auto& seg = sines.segments[i];
            // The magnitude of toneAt's value at the test frequency, divided by the input
            // amplitude, gives the linear gain, then dB.
            gains.push_back (toDb (std::abs (toneAt (out.data() + seg.measureStart, seg.measureLength, frequencies[i], rate))
                                   / amplitude));
        }
        return gains;
    }

    // A linear search with a 0.5 Hz tolerance. A missing x triggers a debug assertion and
    // otherwise returns NaN.
    double valueAt (const std::vector<double>& xs, const std::vector<double>& ys, double x)
    {
        for (size_t i = 0; i < xs.size(); ++i)
            if (std::abs (xs[i] - x) < 0.5)
                return ys[i];
        jassertfalse;
        return std::nan ("");
    }
} // namespace

// Runs 27 combinations of tape type, speed and warmth at a low level. The curves are then divided
// by the type-1, mid-warmth curve of the same speed to isolate the head bump, the lowpass and the
// warmth shelf.
void measureFrequencyResponse (Results& results)
{
    // -40 dBFS keeps the magnetic model in its nearly linear region.
    constexpr double amplitude = 0.01;
    const auto frequencies = responseFrequencies();

    auto& response = results.addTable ("response.csv", { "tapetype", "speed", "warmth", "frequency_hz", "gain_db" });
    auto& tone = results.addTable ("tone.csv", { "tapetype", "speed", "warmth", "frequency_hz", "relative_db" });

    // Key: (tape type, speed, warmth index). The index points into warmths.
    std::map<std::tuple<int, int, int>, std::vector<double>> gains;
    const float warmths[] = { 0.0f, 0.5f, 1.0f };
    for (int type = 0; type < 3; ++type)
        for (int speed = 0; speed < 3; ++speed)
            for (int w = 0; w < 3; ++w)
            {
                Settings s;
                s.tapeType = type;
                s.tapeSpeed = speed;
                s.warmth = warmths[w];
                // g refers to the stored vector, so the table rows and later lookups use the same
                // values.
                auto& g = gains[{ type, speed, w }] = responseDb (s, frequencies, amplitude);
                for (size_t i = 0; i < frequencies.size(); ++i)
                    response.add ({ (double) type, (double) speed, warmths[w], frequencies[i], g[i] });
            }

    // Relative to "499" (no head bump, no lowpass) at warmth 0.5 and the same speed: what is left
    // is the tape type's tone filters and the warmth shelf alone.
    std::map<std::tuple<int, int, int>, std::vector<double>> relative;
    // The map iterates in sorted key order, so tone.csv comes out ordered by type, speed, then
    // warmth. Type 1 at warmth index 1 compares with itself and gives 0 dB.
    for (const auto& [key, g] : gains)
    {
        const auto& reference = gains[{ 1, std::get<1> (key), 1 }];
        auto& r = relative[key];
        for (size_t i = 0; i < frequencies.size(); ++i)
        {
            r.push_back (g[i] - reference[i]);
            tone.add ({ (double) std::get<0> (key), (double) std::get<1> (key), warmths[std::get<2> (key)],
                        frequencies[i], r.back() });
        }
    }

    // Both use 15 ips (speed 1) and warmth index 1, so only the tape type's own filters remain.
    const auto& bump456 = relative[{ 0, 1, 1 }];
    const auto& tape911 = relative[{ 2, 1, 1 }];
    results.addFigure ("headbump_456_20hz_db", valueAt (frequencies, bump456, 20.0), "dB",
                       "\"456\" head bump shelf, gain at 20 Hz");
    // The target is half the 20 Hz gain in dB. For example, a +6 dB shelf is read where it crosses
    // +3 dB.
    results.addFigure ("headbump_456_corner_hz", crossingLogX (frequencies, bump456, valueAt (frequencies, bump456, 20.0) / 2),
                       "Hz", "\"456\" head bump shelf, frequency of half its low gain in dB");
    results.addFigure ("headbump_911_20hz_db", valueAt (frequencies, tape911, 20.0), "dB",
                       "\"911\" head bump shelf, gain at 20 Hz");
    results.addFigure ("headbump_911_corner_hz", crossingLogX (frequencies, tape911, valueAt (frequencies, tape911, 20.0) / 2),
                       "Hz", "\"911\" head bump shelf, frequency of half its low gain in dB");
    results.addFigure ("lowpass_911_12khz_db", valueAt (frequencies, tape911, 12000.0), "dB", "\"911\" loss at 12 kHz");
    results.addFigure ("lowpass_911_20khz_db", valueAt (frequencies, tape911, 20000.0), "dB", "\"911\" loss at 20 kHz");
    // An absolute gain, not a relative one, so it includes the chain's level make-up.
    results.addFigure ("response_456_1khz_db", valueAt (frequencies, gains[{ 0, 1, 1 }], 1000.0), "dB",
                       "\"456\", 15 ips, defaults: gain at 1 kHz (drive make-up included)");

    for (int speed = 0; speed < 3; ++speed)
        for (int w : { 0, 2 })
        {
            // Type 1 at warmth 0 or 1, relative to its own warmth 0.5 curve, isolates the warmth
            // shelf.
            const auto& shelf = relative[{ 1, speed, w }];
            const auto low = valueAt (frequencies, shelf, 20.0);
            // For example, warmth 0 at speed 1 gives the prefix "warmth0_1".
            const juce::String tag = juce::String ("warmth") + (w == 0 ? "0" : "1") + "_" + juce::String (speed);
            const juce::String where = juce::String ("warmth ") + (w == 0 ? "0" : "1") + " at " + speedNames[speed];
            results.addFigure (tag + "_20hz_db", low, "dB", where + ": shelf gain at 20 Hz");
            results.addFigure (tag + "_corner_hz", crossingLogX (frequencies, shelf, low / 2), "Hz",
                               where + ": frequency of half the shelf gain in dB (corner "
                                   + juce::String (shelfCorners[speed], 0) + " Hz)");
        }
}

// Sweeps a 1 kHz sine over input levels and then over bias settings. Each run yields THD and
// harmonic levels, written to two tables, plus figures at 0 dBFS.
void measureDistortion (Results& results)
{
    constexpr double fundamental = 1000.0;
    constexpr int harmonics = 10;
    const float drives[] = { 0.25f, 0.5f, 1.0f };

    // The values are read as h[0] = fundamental and h[1..9] = harmonics 2 to 10. The row layout is
    // input dBFS, output dBFS, THD %, then h2 to h5 in dBc (indices 3 to 6). For example, h0 = 0.5
    // and h2 = 0.005 give THD = 1 %.
    auto analyse = [&] (const std::vector<float>& out, int start, int length, double amplitude) {
        const auto h = harmonicAmplitudes (out.data() + start, length, fundamental, rate, harmonics);
        double distortion = 0.0;
        for (int k = 1; k < harmonics; ++k)
            distortion += h[(size_t) k] * h[(size_t) k];
        std::vector<double> row { toDb (amplitude), toDb (h[0]), 100.0 * std::sqrt (distortion) / h[0] };
        for (int k = 1; k <= 4; ++k)
            row.push_back (toDb (h[(size_t) k] / h[0], -200.0));
        return row;
    };

    auto& byLevel = results.addTable ("distortion_level.csv", { "tapetype", "drive", "input_dbfs", "output_dbfs",
                                                                "thd_percent", "h2_dbc", "h3_dbc", "h4_dbc", "h5_dbc" });
    std::vector<double> levels, amplitudes;
    // 24 levels from -40 to +6 dB in 2 dB steps. Index 20 is 0 dBFS.
    for (int db = -40; db <= 6; db += 2)
    {
        levels.push_back (db);
        amplitudes.push_back (std::pow (10.0, db / 20.0));
    }

    std::map<std::pair<int, float>, std::vector<std::vector<double>>> rows;
    for (int type = 0; type < 3; ++type)
        for (float drive : drives)
        {
            Settings s;
            s.tapeType = type;
            s.drive = drive;
            Rig rig (s);
            // Every step has the same frequency and a different amplitude. This stepped level
            // sweep runs through one processor.
            const SteppedSines sines (std::vector<double> (levels.size(), fundamental), amplitudes, 0.15, 0.25,
                                      rig.getLatencySamples());
            const auto out = rig.run (sines.signal);
            for (size_t i = 0; i < levels.size(); ++i)
            {
                auto row = analyse (out, sines.segments[i].measureStart, sines.segments[i].measureLength, amplitudes[i]);
                // The row is stored before the type and drive prefix is added, so rows keep
                // analyse's index layout for at0dBFS.
                rows[{ type, drive }].push_back (row);
                row.insert (row.begin(), { (double) type, drive });
                byLevel.add (row);
            }
        }

    auto at0dBFS = [&] (int type, float drive) { return rows[{ type, drive }][20]; }; // levels[20] = 0 dBFS
    for (int type = 0; type < 3; ++type)
        for (float drive : drives)
            results.addFigure ("thd_" + juce::String (kTapeTypeNames[(size_t) type]) + "_drive" + juce::String (drive, 2) + "_0dbfs_percent",
                               at0dBFS (type, drive)[2], "%",
                               "THD at a 0 dBFS 1 kHz sine, \"" + juce::String (kTapeTypeNames[(size_t) type]) + "\", drive "
                                   + juce::String (drive, 2));

    // Bias: the even harmonics of the asymmetric pre-distortion, at drive 0.5 and 0 dBFS.
    auto& byBias = results.addTable ("distortion_bias.csv", { "tapetype", "bias", "input_dbfs", "output_dbfs",
                                                              "thd_percent", "h2_dbc", "h3_dbc", "h4_dbc", "h5_dbc" });
    // Starts at the same -200 used for absent harmonics. It collects the larger of h2 (row[3]) and
    // h4 (row[5]) at bias 0.
    double worstEvenAtZero = -200.0;
    for (int type = 0; type < 3; ++type)
        for (int step = -10; step <= 10; ++step)
        {
            Settings s;
            s.tapeType = type;
            s.drive = 0.5f;
            // Steps of 0.05 from -0.5 to +0.5: 21 runs per tape type.
            s.bias = (float) step * 0.05f;
            Rig rig (s);
            const SteppedSines sine ({ fundamental }, { 1.0 }, 0.15, 0.25, rig.getLatencySamples());
            const auto out = rig.run (sine.signal);
            auto row = analyse (out, sine.segments[0].measureStart, sine.segments[0].measureLength, 1.0);
            if (step == 0)
                worstEvenAtZero = std::max ({ worstEvenAtZero, row[3], row[5] });
            if (step == 10 && type == 0)
                results.addFigure ("h2_456_bias_plus_half_dbc", row[3], "dBc",
                                   "\"456\", drive 0.5, bias +0.5, 0 dBFS 1 kHz: second harmonic");
            if (step == -10 && type == 0)
                results.addFigure ("h2_456_bias_minus_half_dbc", row[3], "dBc",
                                   "\"456\", drive 0.5, bias -0.5, 0 dBFS 1 kHz: second harmonic");
            // The prefix is inserted only after the row[3] and row[5] reads above, which rely on
            // analyse's layout.
            row.insert (row.begin(), { (double) type, s.bias });
            byBias.add (row);
        }
    results.addFigure ("even_harmonics_bias0_dbc", worstEvenAtZero, "dBc",
                       "largest 2nd or 4th harmonic at bias 0, any tape type (drive 0.5, 0 dBFS)");
}

// Drives a 50 Hz full-scale sine at several drive values for each tape type. Each output period is
// paired with a delay-corrected copy of the input to trace the loop, and the loop opening at zero
// input is reported for drive 1.
void measureHysteresisLoops (Results& results)
{
    // 0 dBFS in, the output control at -6 dB: the loops stay below the limiter's ceiling.
    constexpr double frequency = 50.0;
    constexpr double amplitude = 1.0;
    // Radians per sample. It converts between phase and sample positions.
    constexpr double omega = juce::MathConstants<double>::twoPi * frequency / rate;
    const int period = (int) std::lround (rate / frequency);
    // 50 periods, which is 1 s at 50 Hz, before the one period that is recorded.
    const int settle = 50 * period;

    auto& loops = results.addTable ("hysteresis.csv", { "tapetype", "drive", "input", "output" });

    for (int type = 0; type < 3; ++type)
    {
        // Set only by the drive 0 run and reused for the higher drives of the same type. Drive 0
        // therefore has to stay first in the list.
        double delay = 0.0;
        for (float drive : { 0.0f, 0.25f, 0.5f, 1.0f })
        {
            Settings s;
            s.tapeType = type;
            s.drive = drive;
            s.output = -6.0f;
            Rig rig (s);
            const auto out = rig.run (makeSine (frequency, amplitude, settle + period));

            // The linear chain's delay (oversampling, DC blocker, look-ahead) at this frequency,
            // taken from the run without the tape stage, lines the input up with the output.
            if (drive == 0.0f)
                delay = std::remainder (-std::arg (toneAt (out.data() + settle, period, frequency, rate)),
                                        juce::MathConstants<double>::twoPi) / omega;

            for (int k = 0; k < period; ++k)
            {
                // The input is rebuilt analytically, shifted by the measured delay, so each point
                // pairs the input with the output it produced.
                const double input = amplitude * std::sin (omega * (k - delay));
                loops.add ({ (double) type, drive, input, out[(size_t) (settle + k)] });
            }

            // Width of the loop where the input crosses zero: the output's values there on the
            // rising and the falling half.
            if (drive == 1.0f)
            {
                // Linear interpolation at a fractional sample position. For example, with delay
                // 2.4 at phase 0 this returns 0.6·out[settle+2] + 0.4·out[settle+3]. Phase 0 is
                // the rising zero crossing and π is the falling one.
                auto outputAtPhase = [&] (double phase) {
                    const double position = phase / omega + delay;
                    const int i = (int) std::floor (position);
                    const double t = position - i;
                    return (1.0 - t) * out[(size_t) (settle + i)] + t * out[(size_t) (settle + i + 1)];
                };
                const double opening = outputAtPhase (0.0) - outputAtPhase (juce::MathConstants<double>::pi);
                results.addFigure ("loop_opening_" + juce::String (kTapeTypeNames[(size_t) type]), opening, "FS",
                                   "drive 1, 0 dBFS 50 Hz, output -6 dB: output on the rising minus on the falling branch at input 0");
            }
        }
    }
}

} // namespace ferrovox::curves
