// Runs ferrovox-curves end to end and holds its key figures to the documented behaviour of the
// chain, so that a published curve cannot silently disagree with the processor.

#include "support/ChildRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
using ferrovox::testsupport::ChildRun;

ChildRun runCurves (const juce::StringArray& args)
{
    return ferrovox::testsupport::runProgram (FERROVOX_CURVES_PATH, args, 600000);
}

std::map<juce::String, double> readFigures (const juce::File& file)
{
    std::map<juce::String, double> figures;
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    for (int i = 1; i < lines.size(); ++i)
    {
        const auto fields = juce::StringArray::fromTokens (lines[i], ",", "\"");
        if (fields.size() >= 2)
            figures[fields[0]] = fields[1].getDoubleValue();
    }
    return figures;
}

/** A figure, the value the chain's design gives for it, and how far the measurement may be off. */
struct Expectation
{
    const char* name;
    double expected;
    double tolerance;
};

// Tone filters, measured relative to "499" (which has neither) at -40 dBFS. A low shelf of
// +G dB gives nearly +G dB at 20 Hz and +G/2 dB at its corner; the "911" first-order lowpass is
// 3.01 dB down at 12 kHz and, designed by the bilinear transform at 48 kHz, 11.74 dB down at
// 20 kHz (1 / (1 + (tan (pi 20/48) / tan (pi 12/48))^2)).
const Expectation toneFilters[] = {
    { "headbump_456_20hz_db", 1.5, 0.1 },       { "headbump_456_corner_hz", 250.0, 12.5 },
    { "headbump_911_20hz_db", 2.0, 0.1 },       { "headbump_911_corner_hz", 300.0, 15.0 },
    { "lowpass_911_12khz_db", -3.01, 0.15 },    { "lowpass_911_20khz_db", -11.74, 0.3 },
};

// Warmth 0 and 1 against 0.5: -2 and +2 dB shelves at 150, 250 and 400 Hz (7.5, 15, 30 ips).
const Expectation warmthShelf[] = {
    { "warmth0_0_20hz_db", -2.0, 0.1 },   { "warmth0_0_corner_hz", 150.0, 7.5 },
    { "warmth1_0_20hz_db", 2.0, 0.1 },    { "warmth1_0_corner_hz", 150.0, 7.5 },
    { "warmth0_1_20hz_db", -2.0, 0.1 },   { "warmth0_1_corner_hz", 250.0, 12.5 },
    { "warmth1_1_20hz_db", 2.0, 0.1 },    { "warmth1_1_corner_hz", 250.0, 12.5 },
    { "warmth0_2_20hz_db", -2.0, 0.1 },   { "warmth0_2_corner_hz", 400.0, 20.0 },
    { "warmth1_2_20hz_db", 2.0, 0.1 },    { "warmth1_2_corner_hz", 400.0, 20.0 },
};

// Flutter 1: wow 0.7 Hz swinging the delay by 0.4 ms x f, flutter 9 Hz by 0.08 ms x f, around a
// centre of one sample plus their sum, with f = 1.4, 1 and 0.5 at 7.5, 15 and 30 ips.
const Expectation wowFlutter[] = {
    { "wow_rate_hz_7.5ips", 0.7, 0.01 },       { "wow_rate_hz_15ips", 0.7, 0.01 },
    { "wow_rate_hz_30ips", 0.7, 0.01 },        { "flutter_rate_hz_7.5ips", 9.0, 0.05 },
    { "flutter_rate_hz_15ips", 9.0, 0.05 },    { "flutter_rate_hz_30ips", 9.0, 0.05 },
    { "wow_depth_ms_7.5ips", 0.56, 0.015 },    { "wow_depth_ms_15ips", 0.4, 0.012 },
    { "wow_depth_ms_30ips", 0.2, 0.006 },      { "flutter_depth_ms_7.5ips", 0.112, 0.004 },
    { "flutter_depth_ms_15ips", 0.08, 0.003 }, { "flutter_depth_ms_30ips", 0.04, 0.002 },
    { "centre_delay_ms_7.5ips", 0.6929, 0.01 }, { "centre_delay_ms_15ips", 0.5008, 0.01 },
    { "centre_delay_ms_30ips", 0.2608, 0.01 },
};

// Hiss: level x 1.5 and x 0.4 at 7.5 and 30 ips, proportional to hiss squared; pink (-3 dB per
// octave) above a 400 Hz highpass. The noise is seeded randomly, hence the wider margins.
const Expectation hiss[] = {
    { "hiss_7.5ips_vs_15ips_db", 3.52, 0.3 }, { "hiss_30ips_vs_15ips_db", -7.96, 0.3 },
    { "hiss_half_vs_full_db", -12.04, 0.3 },  { "hiss_slope_db_per_octave", -3.01, 0.5 },
    { "hiss_highpass_hz", 400.0, 40.0 },
};

// Limiter: output held at the 0.95 ceiling, released with a 50 ms time constant. Automatic gain
// settles where its square cancels the chain's gain: -3 dB for +6 dB, +3 dB for -6 dB, and at its
// limit of 2.0 (+6.02 dB) for -20 dB.
const Expectation levelControl[] = {
    { "limiter_held_peak", 0.95, 0.005 },         { "limiter_release_ms", 50.0, 5.0 },
    { "autogain_final_db_output_plus6", -3.01, 0.15 }, { "autogain_final_db_output_minus6", 3.01, 0.15 },
    { "autogain_final_db_output_minus20", 6.02, 0.1 },
};

void expectAll (const std::map<juce::String, double>& figures, const char* group, const Expectation* begin,
                const Expectation* end)
{
    for (const auto* e = begin; e != end; ++e)
    {
        const auto found = figures.find (e->name);
        ASSERT_NE (found, figures.end()) << group << ": no figure " << e->name;
        EXPECT_NEAR (found->second, e->expected, e->tolerance) << group << ": " << e->name;
    }
}

template <size_t n>
void expectAll (const std::map<juce::String, double>& figures, const char* group, const Expectation (&table)[n])
{
    expectAll (figures, group, table, table + n);
}
} // namespace

TEST (Curves, KeyFiguresAgreeWithTheDocumentedChain)
{
    const auto folder = juce::File::createTempFile ("ferrovox-curves");
    const auto run = runCurves ({ folder.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    for (const char* table : { "response.csv", "tone.csv", "distortion_level.csv", "distortion_bias.csv",
                               "hysteresis.csv", "flutter_time.csv", "flutter_spectrum.csv", "hiss_spectrum.csv",
                               "hiss_level.csv", "limiter_envelope.csv", "limiter_wave.csv", "autogain.csv" })
    {
        juce::StringArray lines;
        lines.addLines (folder.getChildFile (table).loadFileAsString().trim());
        EXPECT_GT (lines.size(), 10) << table;
        EXPECT_FALSE (lines.joinIntoString ("\n").contains ("nan")) << table;
    }

    const auto figures = readFigures (folder.getChildFile ("figures.csv"));
    expectAll (figures, "tone filters", toneFilters);
    expectAll (figures, "warmth shelf", warmthShelf);
    expectAll (figures, "wow and flutter", wowFlutter);
    expectAll (figures, "hiss", hiss);
    expectAll (figures, "level control", levelControl);

    // The limiter never lets a sample past its ceiling.
    EXPECT_LE (figures.at ("limiter_max_output"), 0.95 + 1e-4);

    // Bias 0 keeps the magnetic model odd-symmetric: no even harmonics; bias brings them.
    EXPECT_LT (figures.at ("even_harmonics_bias0_dbc"), -100.0);
    EXPECT_GT (figures.at ("h2_456_bias_plus_half_dbc"), -60.0);
    EXPECT_GT (figures.at ("h2_456_bias_minus_half_dbc"), -60.0);

    // More drive, more distortion, for every tape type.
    for (const char* tape : { "456", "499", "911" })
    {
        const juce::String prefix = juce::String ("thd_") + tape + "_drive";
        EXPECT_LT (figures.at (prefix + "0.25_0dbfs_percent"), figures.at (prefix + "0.50_0dbfs_percent")) << tape;
        EXPECT_LT (figures.at (prefix + "0.50_0dbfs_percent"), figures.at (prefix + "1.00_0dbfs_percent")) << tape;
    }

    folder.deleteRecursively();
}

TEST (Curves, RefusesAnUnknownMeasurementBeforeMeasuring)
{
    const auto folder = juce::File::createTempFile ("ferrovox-curves");
    const auto run = runCurves ({ "--only", "response,wobble", folder.getFullPathName() });
    EXPECT_NE (run.exitCode, 0);
    EXPECT_TRUE (run.output.contains ("unknown measurement 'wobble'")) << run.output;
    EXPECT_FALSE (folder.exists());
}
