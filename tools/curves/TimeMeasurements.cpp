// Wow and flutter, hiss, the limiter and the automatic gain.

#include "Analysis.h"
#include "Measurements.h"
#include "Rig.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ferrovox::curves
{

namespace
{
    // The rig's sample rate. Every conversion in this file between seconds, samples and hertz goes
    // through it.
    constexpr double rate = Rig::sampleRate;
    // Indexed by the tapeSpeed value 0 to 2. The tags end the figure names, so every speed loop
    // here must stay below 3.
    const char* const speedTags[] = { "7.5ips", "15ips", "30ips" };

    // No guard on size: an empty vector gives 0.0 / 0, which is NaN.
    double mean (const std::vector<double>& x) { return std::accumulate (x.begin(), x.end(), 0.0) / (double) x.size(); }

    // Squares are summed in double. The max (1, n) makes an empty range return 0 instead of
    // dividing by zero.
    double rms (const float* x, int n)
    {
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
            sum += (double) x[i] * x[i];
        return std::sqrt (sum / std::max (1, n));
    }

    /** Neutral chain: no tape stage, flat warmth, nothing added. */
    Settings neutral()
    {
        // Starts from the default Settings and only zeroes drive. Callers change further fields on
        // the copy they get back.
        Settings s;
        s.drive = 0.0f;
        return s;
    }
} // namespace

// Runs the same 500 Hz carrier through a neutral chain and through full flutter at each tape
// speed. It compares the per-period delays to produce a time trace, a low-frequency spectrum and
// wow, flutter, centre-delay and speed-deviation figures.
void measureWowFlutter (Results& results)
{
    // A 500 Hz carrier, read one period (2 ms) at a time: its phase gives the delay.
    constexpr double carrier = 500.0;
    constexpr double seconds = 20.0;
    const int settle = (int) (0.5 * rate);
    const auto signal = makeSine (carrier, 0.5, settle + (int) (seconds * rate));
    // The settle time counted in carrier periods, because the delay series holds one value per
    // period. For example, 0.5 s × 500 Hz gives 250 values to drop.
    const int skip = (int) std::lround (settle * carrier / rate);

    // Each call builds a fresh Rig, so no state carries over between settings. Dropping the first
    // `skip` delays keeps start-up transients out of the means.
    auto delaysFor = [&] (const Settings& s) {
        auto d = carrierDelay (Rig (s).run (signal), carrier, rate);
        d.erase (d.begin(), d.begin() + skip);
        return d;
    };
    // The delay of the chain without flutter. Subtracting it later leaves only what the flutter
    // stage adds to the mean delay.
    const double baseline = mean (delaysFor (neutral()));

    auto& time = results.addTable ("flutter_time.csv", { "speed", "time_s", "deviation_ms" });
    auto& spectrum = results.addTable ("flutter_spectrum.csv", { "speed", "frequency_hz", "amplitude_ms" });

    std::vector<double> grid;
    // 48 points per octave from 0.1 Hz up to 20 Hz. That is about 7.6 octaves, or roughly 367
    // frequencies for the spectrum table.
    for (double f = 0.1; f <= 20.0; f *= std::pow (2.0, 1.0 / 48.0))
        grid.push_back (f);

    for (int speed = 0; speed < 3; ++speed)
    {
        auto s = neutral();
        s.flutter = 1.0f;
        s.tapeSpeed = speed;
        const auto delays = delaysFor (s);
        // The time trace and the speed figure use deviations from this mean, not absolute delays.
        const double centre = mean (delays);

        // Each step between neighbouring delays is divided by the period length (that is,
        // multiplied by carrier), which gives the relative speed error. For example, a 2 µs change
        // gives 2e-6 × 500 = 0.001, reported below as 0.1 %.
        double fastest = 0.0;
        for (size_t i = 0; i < delays.size(); ++i)
        {
            // Only the first 3 × 500 = 1500 periods go into the table, which is 3 s. i / carrier
            // turns a period index into seconds.
            if (i < (size_t) (3.0 * carrier))
                time.add ({ (double) speed, (double) i / carrier, 1000.0 * (delays[i] - centre) });
            if (i > 0)
                fastest = std::max (fastest, std::abs (delays[i] - delays[i - 1]) * carrier);
        }

        // The delay series is sampled once per carrier period, so carrier is passed as its sample
        // rate.
        const auto amplitudes = hannSpectrum (delays, carrier, grid);
        for (size_t i = 0; i < grid.size(); ++i)
            spectrum.add ({ (double) speed, grid[i], 1000.0 * amplitudes[i] });

        // Wow is searched between 0.2 and 3 Hz and flutter between 4 and 20 Hz. Each returned pair
        // is read as (frequency in Hz, amplitude in seconds).
        const auto wow = spectralPeak (delays, carrier, 0.2, 3.0, 0.001);
        const auto flutter = spectralPeak (delays, carrier, 4.0, 20.0, 0.001);
        const juce::String tag = speedTags[speed];
        results.addFigure ("wow_rate_hz_" + tag, wow.first, "Hz", "wow rate, flutter 1, " + tag);
        results.addFigure ("wow_depth_ms_" + tag, 1000.0 * wow.second, "ms", "wow delay swing (peak), flutter 1, " + tag);
        results.addFigure ("flutter_rate_hz_" + tag, flutter.first, "Hz", "flutter rate, flutter 1, " + tag);
        results.addFigure ("flutter_depth_ms_" + tag, 1000.0 * flutter.second, "ms",
                           "flutter delay swing (peak), flutter 1, " + tag);
        // A delay read from phase is only known modulo one carrier period (2 ms), so the
        // difference is wrapped into ±1 ms. For example, 2.3 ms becomes 0.3 ms and 1.8 ms becomes
        // -0.2 ms.
        results.addFigure ("centre_delay_ms_" + tag, 1000.0 * std::remainder (centre - baseline, 1.0 / carrier), "ms",
                           "mean delay the stage adds, flutter 1, " + tag);
        results.addFigure ("speed_deviation_percent_" + tag, 100.0 * fastest, "%",
                           "largest tape speed deviation (rate of change of the delay), flutter 1, " + tag);
    }
}

// Runs silence through the chain with hiss switched on. It produces twelfth-octave density spectra
// per speed, a pink-line fit at 15 ips, and RMS levels over a sweep of hiss amounts.
void measureHiss (Results& results)
{
    // Welch segments of 2^13 = 8192 samples. The bin spacing is therefore rate / 8192.
    constexpr int order = 13;
    auto silence = [] (double seconds) { return std::vector<float> ((size_t) (seconds * rate), 0.0f); };
    const int settle = (int) (0.5 * rate);

    auto& spectrum = results.addTable ("hiss_spectrum.csv", { "speed", "frequency_hz", "density_db" });
    auto& levels = results.addTable ("hiss_level.csv", { "speed", "hiss", "rms_dbfs" });

    // Twelfth-octave bands from 20 Hz: the mean density of the bins in each.
    std::vector<double> bandEdges;
    // The first edge sits half a twelfth-octave step below 20 Hz, so the first band is centred on
    // 20 Hz. Edges grow by 2^(1/12) and stop below Nyquist.
    for (double f = 20.0 * std::pow (2.0, -1.0 / 24.0); f < rate / 2; f *= std::pow (2.0, 1.0 / 12.0))
        bandEdges.push_back (f);

    double speedLevels[3] {};
    for (int speed = 0; speed < 3; ++speed)
    {
        Settings s;
        s.hiss = 1.0f;
        s.tapeSpeed = speed;
        // 10.5 s of silence; after the 0.5 s settle is erased, 10 s are analysed.
        auto out = Rig (s).run (silence (10.5));
        out.erase (out.begin(), out.begin() + settle);

        const auto density = welchDensity (out, order, rate);
        const double binWidth = rate / (1 << order);
        std::vector<double> centres, bandDb;
        // Bins start at k = 1, which skips DC, and each band takes bins in the half-open range
        // [low, high). A band is only about 6 % of its centre wide, which can be narrower than one
        // bin at low frequencies, so some bands hold no bin.
        for (size_t b = 0; b + 1 < bandEdges.size(); ++b)
        {
            double sum = 0.0;
            int count = 0;
            for (size_t k = 1; k < density.size(); ++k)
                if (k * binWidth >= bandEdges[b] && k * binWidth < bandEdges[b + 1])
                    sum += density[k], ++count;
            if (count == 0)
                continue;
            // The geometric mean of the edges, matching the logarithmic band spacing.
            centres.push_back (std::sqrt (bandEdges[b] * bandEdges[b + 1]));
            // The density is a power, so 10·log10 is used and not 20.
            bandDb.push_back (10.0 * std::log10 (sum / count));
            spectrum.add ({ (double) speed, centres.back(), bandDb.back() });
        }

        const juce::String tag = speedTags[speed];
        const double level = toDb (rms (out.data(), (int) out.size()));
        results.addFigure ("hiss_rms_dbfs_" + tag, level, "dBFS", "hiss 1, " + tag + ": RMS level");
        speedLevels[speed] = level;

        // The fit only uses the 15 ips run, whose bands are still in centres and bandDb at this
        // point.
        if (speed == 1)
        {
            // Pink above the highpass: fit a line (dB against octaves) from 1.5 to 8 kHz, then find
            // where the spectrum falls 3 dB below its extension.
            double sx = 0, sy = 0, sxx = 0, sxy = 0;
            int n = 0;
            for (size_t i = 0; i < centres.size(); ++i)
                if (centres[i] >= 1500.0 && centres[i] <= 8000.0)
                {
                    // x in octaves makes the least-squares slope come out in dB per octave. A pink
                    // spectrum would give about -3.
                    const double x = std::log2 (centres[i]);
                    sx += x, sy += bandDb[i], sxx += x * x, sxy += x * bandDb[i], ++n;
                }
            // The ordinary least-squares slope from the running sums. It needs at least two bands
            // between 1.5 and 8 kHz.
            const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
            const double offset = (sy - slope * sx) / n;
            std::vector<double> belowLine;
            for (size_t i = 0; i < centres.size(); ++i)
                belowLine.push_back (bandDb[i] - (offset + slope * std::log2 (centres[i])));
            results.addFigure ("hiss_slope_db_per_octave", slope, "dB/oct", "hiss spectrum slope from 1.5 to 8 kHz");
            // -3.0103 dB is 10·log10(0.5), half the power. crossingLogX looks for the frequency
            // where the residual reaches it.
            results.addFigure ("hiss_highpass_hz", crossingLogX (centres, belowLine, -3.0103), "Hz",
                               "hiss spectrum 3 dB below the pink line");
        }
    }

    // Shorter 2.5 s runs for the level table. The settle is skipped by offsetting the pointer
    // rather than erasing.
    for (int speed = 0; speed < 3; ++speed)
        for (float amount : { 0.05f, 0.1f, 0.2f, 0.3f, 0.5f, 0.7f, 1.0f })
        {
            Settings s;
            s.hiss = amount;
            s.tapeSpeed = speed;
            const auto out = Rig (s).run (silence (2.5));
            const double level = toDb (rms (out.data() + settle, (int) out.size() - settle));
            levels.add ({ (double) speed, amount, level });
            // The exact float comparison matches because amount comes from the same 0.5f literal.
            // The reference is the 10 s level of the first loop.
            if (amount == 0.5f && speed == 1)
                results.addFigure ("hiss_half_vs_full_db", level - speedLevels[1], "dB", "hiss 0.5 against hiss 1, 15 ips");
        }

    // Slow and fast speeds, each expressed as a level difference from 15 ips.
    for (int speed : { 0, 2 })
        results.addFigure ("hiss_" + juce::String (speedTags[speed]) + "_vs_15ips_db", speedLevels[speed] - speedLevels[1],
                           "dB", "hiss level at " + juce::String (speedTags[speed]) + " against 15 ips");
}

// Measures the limiter with a 1 kHz burst and the automatic gain with a steady tone. Both use
// tables aligned by block or by period, and both report figures.
void measureLevelControl (Results& results)
{
    constexpr double frequency = 1000.0;
    // One 1 kHz period in whole samples. The limiter windows and the phase read below are sized in
    // these periods.
    const int period = (int) std::lround (rate / frequency);

    // Limiter: a 1 kHz sine at 0.5, then 2.0 (+12 dB over the ceiling) for 200 ms, then 0.5.
    {
        // 100 ms quiet, 200 ms loud, then 400 ms quiet.
        const int quietA = (int) (0.1 * rate), loud = (int) (0.2 * rate), quietB = (int) (0.4 * rate);
        auto signal = makeSine (frequency, 0.5, quietA + loud + quietB);
        // 0.5 × 4 = 2.0, which is 20·log10 4 ≈ 12 dB louder.
        for (int i = quietA; i < quietA + loud; ++i)
            signal[(size_t) i] *= 4.0f;

        Rig rig (neutral());
        // The padding lets out[i + latency] reach the last input sample. The extra 16 samples
        // cover the extra delay measured from phase below.
        signal.resize (signal.size() + (size_t) rig.getLatencySamples() + 16, 0.0f);
        const auto out = rig.run (signal);

        // Line the output up with the input: the reported latency plus the oversampling filters'
        // few samples, read from the phase of the quiet part at 1 kHz.
        const int reported = rig.getLatencySamples();
        // A window 20 periods after the reported latency, 50 periods long, stays inside the 100 ms
        // quiet start.
        const auto phase = std::arg (toneAt (out.data() + reported + period * 20, period * 50, frequency, rate));
        // The wrapped phase is divided by radians per sample to give the residual delay. For
        // example, a residual of 3 samples reads as phase -3ω and adds +3. Only residuals within
        // half a period can be resolved.
        const int latency = reported + (int) std::lround (std::remainder (-phase, juce::MathConstants<double>::twoPi)
                                                          / (juce::MathConstants<double>::twoPi * frequency / rate));

        auto& envelope = results.addTable ("limiter_envelope.csv", { "time_ms", "input_peak", "output_peak", "gain_db" });
        auto& wave = results.addTable ("limiter_wave.csv", { "time_ms", "input", "output" });

        double maxOut = 0.0, heldPeak = 0.0;
        std::vector<double> times, gains;
        // Per-period windows: the gain for each is the aligned output peak divided by the input
        // peak.
        for (int start = 0; start + period <= quietA + loud + quietB; start += period)
        {
            double in = 0.0, o = 0.0;
            for (int i = start; i < start + period; ++i)
            {
                in = std::max (in, (double) std::abs (signal[(size_t) i]));
                o = std::max (o, (double) std::abs (out[(size_t) (i + latency)]));
            }
            const double t = 1000.0 * start / rate;
            envelope.add ({ t, in, o, toDb (o / in) });
            times.push_back (t);
            gains.push_back (o / in);
            // The second half of the loud part runs from 200 to 300 ms, where the limiter should
            // have settled.
            if (start >= quietA + loud / 2 && start < quietA + loud)
                heldPeak = std::max (heldPeak, o);
        }
        // maxOut scans the whole output, including the padded tail.
        for (float v : out)
            maxOut = std::max (maxOut, (double) std::abs (v));

        // Takes the samples from 3 periods before the loud onset to 12 periods after it, which is
        // 3 ms before to 12 ms after.
        for (int i = quietA - period * 3; i < quietA + period * 12; ++i)
            wave.add ({ 1000.0 * i / rate, signal[(size_t) i], out[(size_t) (i + latency)] });

        // Release: once the loud part has left the look-ahead window the gain climbs back towards 1
        // with one time constant, so ln (1 - gain) falls on a straight line. Fit it over the 100 ms
        // after the first two periods (the first still holds the last loud samples).
        const double endMs = 1000.0 * (quietA + loud) / rate;
        // If the gain recovers as 1 − a·e^(−t/τ), then ln(1 − g) = ln a − t/τ. Windows with g ≥ 1
        // are skipped because the log needs a positive argument.
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        int n = 0;
        for (size_t i = 0; i < times.size(); ++i)
            if (times[i] >= endMs + 2.0 && times[i] < endMs + 102.0 && gains[i] < 1.0)
            {
                const double y = std::log (1.0 - gains[i]);
                sx += times[i], sy += y, sxx += times[i] * times[i], sxy += times[i] * y, ++n;
            }
        // The slope is −1/τ, and time is in ms, so τ comes out in ms.
        const double tau = -1.0 / ((n * sxy - sx * sy) / (n * sxx - sx * sx));

        results.addFigure ("limiter_max_output", maxOut, "FS", "largest output sample with a 2.0 peak sine in");
        results.addFigure ("limiter_held_peak", heldPeak, "FS", "output peak in the second half of the loud part");
        results.addFigure ("limiter_release_ms", tau, "ms", "time constant of the gain's recovery after the loud part");
    }

    // Automatic gain: a steady 1 kHz sine at -20 dBFS for 8 s in four settings.
    {
        // Each scenario runs with autoGain on. Only the output level and drive differ between
        // them.
        struct Scenario
        {
            const char* tag;
            float outputDb;
            float drive;
        };
        const Scenario scenarios[] = { { "output_plus6", 6.0f, 0.0f },
                                       { "output_minus6", -6.0f, 0.0f },
                                       { "output_minus20", -20.0f, 0.0f },
                                       { "drive_half", 0.0f, 0.5f } };

        auto& table = results.addTable ("autogain.csv", { "scenario", "time_s", "autogain_db", "output_rms_dbfs" });
        // An amplitude of 0.1 is −20 dBFS.
        const auto signal = makeSine (frequency, 0.1, (int) (8.0 * rate));

        for (int index = 0; index < 4; ++index)
        {
            auto s = neutral();
            s.autoGain = true;
            s.output = scenarios[index].outputDb;
            s.drive = scenarios[index].drive;
            Rig rig (s);
            std::vector<std::pair<double, double>> track;
            // Called once per block. It records the time at the block's end and the processor's
            // current automatic gain in dB.
            const auto out = rig.run (signal, [&] (const FerrovoxAudioProcessor& p, int start) {
                track.push_back ({ (start + Rig::blockSize) / rate, toDb (p.getAutoGain()) });
            });

            for (size_t b = 0; b < track.size(); ++b)
            {
                const int start = (int) b * Rig::blockSize;
                // Clamps the last block when the output length is not a whole number of blocks.
                const int n = std::min (Rig::blockSize, (int) out.size() - start);
                table.add ({ (double) index, track[b].first, track[b].second, toDb (rms (out.data() + start, n)) });
            }

            // The settle time is the end of the last block still more than 0.5 dB from the final
            // value. For example, if the last such block ends at 2.4 s, settled is 2.4. It stays 0
            // if the gain never strays that far.
            const double finalDb = track.back().second;
            double settled = 0.0;
            for (const auto& [t, db] : track)
                if (std::abs (db - finalDb) > 0.5)
                    settled = t;
            const juce::String tag = scenarios[index].tag;
            results.addFigure ("autogain_final_db_" + tag, finalDb, "dB", "automatic gain after 8 s, " + tag);
            results.addFigure ("autogain_settle_s_" + tag, settled, "s", "time until it stays within 0.5 dB, " + tag);
        }
    }
}

} // namespace ferrovox::curves
