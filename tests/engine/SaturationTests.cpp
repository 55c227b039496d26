/*
 * Tests the magnetic saturation core and the tape saturation stage built on it. They check the
 * Langevin curve against a double-precision reference, hand-worked outputs of magneticModel
 * (pre-distortion, uneven even term, slope and magnetisation clamps, hysteresis), the constants
 * TapeSaturation derives from its settings, bit-exact agreement of the four- and eight-lane drives
 * with the scalar drive, when TapeDesignMemory asks for a redesign, and how the stage behaves on
 * bypass, mono against stereo, mid-stream redesign and lane width. Local helpers build
 * MagneticConstants and measure a sine's peak and the area of its loop.
 */
#include "engine/MagneticModel.h"
#include "engine/TapeDesignMemory.h"
#include "engine/TapeSaturation.h"
#include "engine/WideLanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace ferrovox;

namespace
{
MagneticConstants constants (float bias, float k, float w, float blend)
{
    // Fills bias, then 1 + 0.5·|bias|, then k, w and blend; bias 0.5 gives the 1.25 divisor worked
    // in the tests below, and bias 0.2 gives the 1.1 biasScale that constantsFor is checked for.
    return { bias, 1.0f + 0.5f * std::abs (bias), k, w, blend };
}

/** Output of the model (blend 1: pure magnetisation) for a slow sine, one cycle after a settling cycle. */
std::vector<float> sineResponse (float amplitude, float k, float w, std::vector<float>* input = nullptr)
{
    MagneticState state;
    const auto c = constants (0.0f, k, w, 1.0f);
    std::vector<float> out;
    constexpr int period = 400;
    // The first 400-sample cycle starts from a zeroed state and is thrown away, so the recorded
    // cycle is the settled loop.
    for (int i = 0; i < 2 * period; ++i)
    {
        // 6.2831853 is 2π, so i / period runs once round the sine each cycle.
        const float x = amplitude * std::sin (6.2831853f * (float) i / period);
        const float y = magneticModel (x, state, c);
        if (i >= period)
        {
            out.push_back (y);
            if (input != nullptr)
                input->push_back (x);
        }
    }
    return out;
}

float peakOf (const std::vector<float>& v)
{
    float peak = 0.0f;
    for (float x : v)
        peak = std::max (peak, std::abs (x));
    return peak;
}

/** Area enclosed by the loop traced by (input, output) over one cycle. */
float loopArea (const std::vector<float>& x, const std::vector<float>& y)
{
    double area = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const size_t j = (i + 1) % x.size();
        // Shoelace formula: j wraps to 0 so the last point joins the first, the sum is kept in
        // double, and the absolute value makes the loop's direction irrelevant.
        area += (double) x[i] * y[j] - (double) x[j] * y[i];
    }
    return (float) std::abs (area * 0.5);
}
} // namespace

TEST (MagneticModel, TheLangevinCurveIsAccurateFromTheQuietestFieldToDeepSaturation)
{
    // Against coth u - 1/u in double precision, written so that it does not cancel: its series
    // where u is small.
    const auto exact = [] (double u) {
        if (std::abs (u) < 1.0e-3)
            return u / 3.0 - u * u * u / 45.0;
        return 1.0 / std::tanh (u) - 1.0 / u;
    };

    std::vector<float> us;
    // Steps of 7 % cover about eight decades, from 1e-6 to 50, in both signs, so the small-u
    // branch, the knee and deep saturation are all sampled.
    for (double u = 1.0e-6; u <= 50.0; u *= 1.07)
    {
        us.push_back ((float) u);
        us.push_back ((float) -u);
    }
    // Extra points at the series switch, just either side of 1, and near the top end.
    for (const float u : { 1.0e-4f, 1.0e-3f, 0.5f, 0.999999f, 1.0f, 1.000001f, 2.0f, 49.999f })
        us.push_back (u);

    for (const float u : us)
    {
        const auto expected = exact ((double) u);
        // The tolerance is relative (one part in a million), so tiny u must be as accurate as
        // large u.
        EXPECT_NEAR (langevin (u), expected, 1.0e-6 * std::abs (expected)) << "u = " << u;
    }

    // Zero is checked on its own because 1/u would be undefined there.
    EXPECT_EQ (langevin (0.0f), 0.0f);

    // Four lanes at once give the scalar bits.
    while (us.size() % 4 != 0)
        us.push_back (0.0f);
    for (size_t i = 0; i < us.size(); i += 4)
    {
        float lanes4[4];
        lanes::langevin (Float4::load (&us[i])).store (lanes4);
        for (size_t k = 0; k < 4; ++k)
            EXPECT_EQ (lanes4[k], langevin (us[i + k])) << "u = " << us[i + k];
    }
}

TEST (MagneticModel, ZeroBiasLeavesThePreDistortionOut)
{
    // With no blend the result is the pre-distorted input, which at bias 0 is the input itself.
    MagneticState state;
    const auto c = constants (0.0f, 1.0f, 0.25f, 0.0f);
    for (float x : { 0.0f, 0.123456f, -0.75f, 1.0f, -3.5f, 1.0e-7f })
        EXPECT_EQ (magneticModel (x, state, c), x);
}

TEST (MagneticModel, PositiveBiasOnSilenceGivesASmallOffset)
{
    // xb = 0.15; y = (0.15 * 0.5 * 0.15 * 0.15 + 0.4 * 0.5 * 0.15 * 0.15) / 1.25 = 0.00495
    MagneticState state;
    const auto c = constants (0.5f, 1.0f, 0.25f, 0.0f);
    // Ten calls on silence give the same output each time, so the offset does not depend on the
    // state built up so far.
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR (magneticModel (0.0f, state, c), 0.00495f, 1.0e-7f);

    // The magnetisation drifts toward the anhysteretic value of that field, h = 0.002475.
    const float u = 0.002475f / 0.1f;
    const float anhysteretic = 1.0f / std::tanh (u) - 1.0f / u;
    // After those ten samples the magnetisation has moved up from zero but has not gone past the
    // anhysteretic value, with 1e-6 of slack.
    EXPECT_GT (state.magnetisation, 0.0f);
    EXPECT_LE (state.magnetisation, anhysteretic + 1.0e-6f);
}

TEST (MagneticModel, NegativeExcursionsGetTheWeakerEvenTerm)
{
    // The even term is weighted 1 above the bias point and -0.3 below it, so the two half-waves
    // are bent differently.
    MagneticState state;
    const auto c = constants (0.5f, 1.0f, 0.25f, 0.0f);
    // Subtracting the input (adding it back on the down side) leaves only what the even term added
    // to each half-wave.
    const float up = magneticModel (0.5f, state, c) - 0.5f;
    const float down = magneticModel (-0.5f, state, c) + 0.5f;
    // xb = 0.65: (0.15*0.5*0.65*0.65 + 0.4*0.5*0.65*0.65)/1.25; xb = -0.35: (-0.15*0.5*0.35*0.35 - 0.3*0.4*0.5*0.35*0.35)/1.25
    EXPECT_NEAR (up, (0.0316875f + 0.0845f) / 1.25f, 1.0e-6f);
    EXPECT_NEAR (down, (-0.0091875f - 0.00735f) / 1.25f, 1.0e-6f);
}

TEST (MagneticModel, UnitStepHitsTheSlopeAndMagnetisationLimits)
{
    // h = 0.5, u = 5, Man = 1/tanh 5 - 0.2 (about 0.8); slope = clamp (Man / 0.25) = 2; M' = 2 x 0.5
    // = 1.0, which is also the clamp at k.
    MagneticState state;
    const auto c = constants (0.0f, 1.0f, 0.25f, 1.0f);
    EXPECT_FLOAT_EQ (magneticModel (1.0f, state, c), 1.0f);
    EXPECT_FLOAT_EQ (state.magnetisation, 1.0f);
    EXPECT_FLOAT_EQ (state.field, 0.5f);
}

TEST (MagneticModel, SameInputRisingAndFallingGivesDifferentOutputs)
{
    MagneticState state;
    const auto c = constants (0.0f, 1.0f, 0.25f, 1.0f);
    float rising = 0.0f, falling = 0.0f;
    for (int i = 0; i <= 100; ++i)
    {
        // Ramps the input 0 to 0.6 in steps of 0.006, noting the output at 0.3, then ramps back
        // down to 0.3; remembering the higher field keeps the falling output more than 0.01 above
        // the rising one.
        const float y = magneticModel (0.006f * (float) i, state, c);
        if (i == 50)
            rising = y;
    }
    for (int i = 100; i >= 50; --i)
        falling = magneticModel (0.006f * (float) i, state, c);

    EXPECT_GT (falling, rising + 0.01f);
}

TEST (MagneticModel, FullBlendIsBoundedMagnetisation)
{
    // Drive 1 at 7.5 ips: d = clamp (1.25) = 1, so the output is M'/k, within -1..+1.
    TapeSaturation::Settings settings { 1.0f, 0.0f, 2, 1.25f };
    // Type 2 gives k 0.85 and width 0.32, the values the 911 test below uses.
    const auto c = TapeSaturation::constantsFor (settings);
    EXPECT_EQ (c.blend, 1.0f);
    EXPECT_EQ (c.saturation, 0.85f);
    EXPECT_EQ (c.width, 0.32f);

    MagneticState state;
    for (float x : { 10.0f, -25.0f, 3.0f, 0.0f, 16.0f, -16.0f })
    {
        const float y = magneticModel (x, state, c);
        EXPECT_LE (std::abs (y), 1.0f);
        // With blend 1 every output, even for inputs far beyond full scale, is the stored
        // magnetisation over k, and the checks above require it to stay within ±1.
        EXPECT_FLOAT_EQ (y, state.magnetisation / c.saturation);
    }

    // Drive 0.5 at 30 ips: d = 0.375, D = d squared.
    const auto slow = TapeSaturation::constantsFor ({ 0.5f, 0.2f, 1, 0.75f });
    // 0.5 × 0.75 = 0.375, and the blend is its square, 0.140625.
    EXPECT_FLOAT_EQ (slow.blend, 0.375f * 0.375f);
    // The second setting acts as the bias: 1 + 0.5 × 0.2 = 1.1, the same rule as the local
    // constants helper.
    EXPECT_FLOAT_EQ (slow.biasScale, 1.1f);
    EXPECT_FLOAT_EQ (slow.saturation, 1.2f);
    EXPECT_FLOAT_EQ (slow.width, 0.18f);
}

TEST (MagneticModel, NineElevenSaturatesEarlierWithAWiderLoopThanFourNinetyNine)
{
    // Driven hard, "911" (k 0.85) gets nearer its limit than "499" (k 1.2), and its wider loop
    // (W 0.32 against 0.18) encloses more area.
    EXPECT_GT (peakOf (sineResponse (3.0f, 0.85f, 0.32f)), peakOf (sineResponse (3.0f, 1.2f, 0.18f)) + 0.01f);

    std::vector<float> x911, x499;
    const auto y911 = sineResponse (2.0f, 0.85f, 0.32f, &x911);
    const auto y499 = sineResponse (2.0f, 1.2f, 0.18f, &x499);
    // Amplitude 2 drives both tapes well into their loops; 911 must enclose at least 1.3 times
    // 499's area.
    EXPECT_GT (loopArea (x911, y911), loopArea (x499, y499) * 1.3f);
}

TEST (MagneticModel, FourAndEightLaneDrivesGiveTheScalarBits)
{
    // Inputs across the working range and its edges: zero, the field threshold of the Langevin
    // curve, values near the bias offset, and full scale and beyond.
    std::vector<float> inputs;
    for (int i = 0; i < 2001; ++i)
        inputs.push_back (-4.0f + 0.004f * (float) i);
    for (float x : { 0.0f, -0.0f, 2.0e-6f, -2.0e-6f, 1.9e-6f, 0.15f, -0.15f, 0.075f, -0.075f, 1.0e-30f, 8.0f })
        inputs.push_back (x);
    // Padding with 0.5 to a multiple of eight lets both the four-lane and the eight-lane loop
    // cover every input with no remainder.
    while (inputs.size() % 8 != 0)
        inputs.push_back (0.5f);
    const auto n = (int) inputs.size();

    // Compares raw bit patterns, so 0.0 and -0.0 or any one-ulp difference count as mismatches.
    auto bits = [] (float f) {
        std::uint32_t b;
        std::memcpy (&b, &f, 4);
        return b;
    };

    for (float bias : { -0.5f, -0.2f, 0.0f, 0.3f, 0.5f })
        for (float k : saturationLevel)
        {
            SCOPED_TRACE (testing::Message() << "bias " << bias << ", k " << k);
            const auto c = constants (bias, k, 0.25f, 0.5f);

            std::vector<float> y4 (n), field4 (n), anhysteretic4 (n), y8 (n), field8 (n), anhysteretic8 (n);
            for (int i = 0; i < n; i += 4)
            {
                Float4 y, field, anhysteretic;
                magneticDrive4 (Float4::load (&inputs[(size_t) i]), c, y, field, anhysteretic);
                y.store (&y4[(size_t) i]);
                field.store (&field4[(size_t) i]);
                anhysteretic.store (&anhysteretic4[(size_t) i]);
            }

            const bool wide = wide::available();
            // The eight-lane drive runs only where wide::available reports support; it returns how
            // many samples it wrote, which must be all n.
            if (wide)
                ASSERT_EQ (wide::magneticDrive8 (inputs.data(), n, bias, c.biasScale, k, y8.data(), field8.data(),
                                                 anhysteretic8.data()),
                           n);

            for (int i = 0; i < n; ++i)
            {
                // The scalar magneticDrive is the reference that the output, field and
                // anhysteretic value of both vector forms are held to.
                const auto expected = magneticDrive (inputs[(size_t) i], c);
                ASSERT_EQ (bits (y4[(size_t) i]), bits (expected.y)) << inputs[(size_t) i];
                ASSERT_EQ (bits (field4[(size_t) i]), bits (expected.field)) << inputs[(size_t) i];
                ASSERT_EQ (bits (anhysteretic4[(size_t) i]), bits (expected.anhysteretic)) << inputs[(size_t) i];
                if (wide)
                {
                    ASSERT_EQ (bits (y8[(size_t) i]), bits (expected.y)) << inputs[(size_t) i];
                    ASSERT_EQ (bits (field8[(size_t) i]), bits (expected.field)) << inputs[(size_t) i];
                    ASSERT_EQ (bits (anhysteretic8[(size_t) i]), bits (expected.anhysteretic)) << inputs[(size_t) i];
                }
            }
        }
}

TEST (TapeDesignMemory, RedesignsOnTypeChangeOrMovesBeyondHalfAStep)
{
    TapeDesignMemory memory;
    // A fresh memory asks for a design before anything has been remembered.
    EXPECT_TRUE (memory.needsRedesign (0, 0.5f, 0.25f)); // never designed

    memory.remember (0, 0.5f, 0.25f);
    struct Case
    {
        int type;
        float warmth, drive;
        bool redesign;
    };
    // Moves of 0.004 in warmth or drive keep the design and moves of 0.006 or more redesign, so
    // the threshold lies between them; any change of type always redesigns.
    const Case cases[] = {
        { 0, 0.5f, 0.25f, false },  { 0, 0.504f, 0.25f, false }, { 0, 0.5f, 0.246f, false },
        { 0, 0.506f, 0.25f, true }, { 0, 0.5f, 0.244f, true },   { 0, 0.51f, 0.25f, true },
        { 1, 0.5f, 0.25f, true },   { 2, 0.5f, 0.25f, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (memory.needsRedesign (c.type, c.warmth, c.drive), c.redesign)
            << c.type << " " << c.warmth << " " << c.drive;

    // invalidate forces the next redesign but leaves the remembered drive in place.
    memory.invalidate();
    EXPECT_TRUE (memory.needsRedesign (0, 0.5f, 0.25f));
    EXPECT_EQ (memory.lastTapeDrive, 0.25f);
}

namespace
{
struct SaturationFixture
{
    explicit SaturationFixture (int channels, int tapeType = 0, float warmth = 0.5f, float drive = 0.6f)
        : buffer (channels, 256)
    {
        // Prepares at 176400 Hz (four times 44100) with blocks of 256, then designs the emphasis
        // for the chosen tape type, warmth and drive.
        stage.prepare (176400.0, 256);
        stage.designEmphasis (kTapeParams[(size_t) tapeType], warmth, drive);
    }

    juce::dsp::AudioBlock<float> fill (float phase)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, 0.7f * std::sin (0.05f * (float) i + phase + 0.5f * (float) ch));
        return juce::dsp::AudioBlock<float> (buffer);
    }

    TapeSaturation stage;
    juce::AudioBuffer<float> buffer;
};
} // namespace

TEST (TapeSaturation, BelowDriveThresholdPassesAndForgets)
{
    SaturationFixture f (2);
    auto block = f.fill (0.0f);
    f.stage.process (block, { 0.6f, 0.3f, 0, 1.0f });
    // A drive of 0.6 engages the stage and leaves these state entries non-zero.
    EXPECT_NE (f.stage.getHysteresisState()[0], 0.0f);
    EXPECT_NE (f.stage.getHysteresisState()[2], 0.0f);

    block = f.fill (1.0f);
    const juce::AudioBuffer<float> before (f.buffer);
    // With drive 0.009 the block passes through unchanged, and every hysteresis entry is cleared.
    f.stage.process (block, { 0.009f, 0.3f, 0, 1.0f });
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (f.buffer.getSample (ch, i), before.getSample (ch, i));
    for (float v : f.stage.getHysteresisState())
        EXPECT_EQ (v, 0.0f);

    // Filters were cleared too: the next engaged block matches a freshly prepared stage.
    SaturationFixture fresh (2);
    auto a = f.fill (2.0f);
    auto b = fresh.fill (2.0f);
    f.stage.process (a, { 0.6f, 0.3f, 0, 1.0f });
    fresh.stage.process (b, { 0.6f, 0.3f, 0, 1.0f });
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (f.buffer.getSample (1, i), fresh.buffer.getSample (1, i));
}

TEST (TapeSaturation, MonoFormMatchesTheMidOfEqualStereo)
{
    // Equal channels have no side, so the stereo form reduces to the mono one sample for sample.
    SaturationFixture mono (1), stereo (2);
    for (int block = 0; block < 3; ++block)
    {
        auto m = mono.fill ((float) block);
        auto s = stereo.fill ((float) block);
        // Copying channel 0 into channel 1 makes the stereo input equal in both channels.
        stereo.buffer.copyFrom (1, 0, stereo.buffer, 0, 0, 256);
        mono.stage.process (m, { 0.8f, 0.0f, 1, 1.0f });
        stereo.stage.process (s, { 0.8f, 0.0f, 1, 1.0f });
        for (int i = 0; i < 256; ++i)
        {
            ASSERT_EQ (mono.buffer.getSample (0, i), stereo.buffer.getSample (0, i));
            ASSERT_EQ (stereo.buffer.getSample (1, i), stereo.buffer.getSample (0, i));
        }
    }
    // Both forms also end in the same first hysteresis entry.
    EXPECT_EQ (mono.stage.getHysteresisState()[0], stereo.stage.getHysteresisState()[0]);
}

TEST (TapeSaturation, RedesignKeepsFilterStates)
{
    // Two stages run the same audio; one is redesigned to the same values mid-stream. Its output
    // continues without a reset.
    SaturationFixture a (2), b (2);
    auto blockA = a.fill (0.0f);
    auto blockB = b.fill (0.0f);
    a.stage.process (blockA, { 0.6f, 0.1f, 0, 1.0f });
    b.stage.process (blockB, { 0.6f, 0.1f, 0, 1.0f });

    // Redesigns to the fixture's own values (type 0, warmth 0.5, drive 0.6), so only the effect on
    // the filter states can change the next block.
    b.stage.designEmphasis (kTapeParams[0], 0.5f, 0.6f);
    blockA = a.fill (1.0f);
    blockB = b.fill (1.0f);
    a.stage.process (blockA, { 0.6f, 0.1f, 0, 1.0f });
    b.stage.process (blockB, { 0.6f, 0.1f, 0, 1.0f });
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (a.buffer.getSample (0, i), b.buffer.getSample (0, i));
}

TEST (TapeSaturation, EightLaneAndFourLaneDrivesGiveTheSameSamples)
{
    if (! wide::available())
        GTEST_SKIP() << "this processor has no AVX2";

    for (int channels : { 1, 2 })
    {
        SCOPED_TRACE (channels == 1 ? "mono" : "stereo");
        SaturationFixture eight (channels), four (channels);
        ASSERT_TRUE (eight.stage.usesWideLanes());
        // One fixture is forced onto the four-lane path while the other keeps the eight lanes it
        // chose.
        four.stage.setWideLanes (false);

        // Lengths that leave remainders after groups of eight and four.
        for (int length : { 256, 251, 7, 3 })
        {
            // Sub-blocks of 251, 7 and 3 leave remainders after groups of eight and four; the
            // phase differs per length so every block is new audio.
            auto a = eight.fill ((float) length).getSubBlock (0, (size_t) length);
            auto b = four.fill ((float) length).getSubBlock (0, (size_t) length);
            eight.stage.process (a, { 0.9f, -0.2f, 2, 1.0f });
            four.stage.process (b, { 0.9f, -0.2f, 2, 1.0f });
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < length; ++i)
                    ASSERT_EQ (eight.buffer.getSample (ch, i), four.buffer.getSample (ch, i)) << length << " " << i;
        }
        // After all lengths the two stages also hold identical hysteresis state, not just
        // identical output.
        EXPECT_EQ (eight.stage.getHysteresisState(), four.stage.getHysteresisState());
    }
}
