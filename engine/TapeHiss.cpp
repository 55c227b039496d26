/*
 * Makes tape hiss: each channel has its own random generator, whose white noise goes through seven
 * pink-noise filter states and a 400 Hz highpass, and is then scaled and added into the buffer.
 * prepare clears the pink states, reseeds both generators and designs the two highpasses; seed
 * then fixes the generators. process copies each generator's seed into a local, steps it inline
 * once per sample and writes it back at the end, so the noise runs on unbroken from one block to
 * the next. The stereo path runs both channels together in lanes 0 and 1 of Float4 values and then
 * stores those lanes back.
 */
#include "TapeHiss.h"

#include <limits>

namespace ferrovox
{

namespace
{
    /** One sample of pink noise from white noise (a refined seven-pole approximation). */
    inline float pinkSample (std::array<float, 7>& b, float white) noexcept
    {
        b[0] = 0.99886f * b[0] + 0.0555179f * white;
        b[1] = 0.99332f * b[1] + 0.0750759f * white;
        b[2] = 0.96900f * b[2] + 0.1538520f * white;
        b[3] = 0.86650f * b[3] + 0.3104856f * white;
        b[4] = 0.55000f * b[4] + 0.5329522f * white;
        b[5] = -0.7616f * b[5] - 0.0168980f * white;
        const float pink = (b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + 0.5362f * white) * 0.11f;
        // b[6] is written only after `pink` is summed, so the sum uses its value from the previous
        // sample; moving this line up would change the output.
        b[6] = 0.115926f * white;
        return pink;
    }
} // namespace

TapeHiss::TapeHiss()
{
    noiseRandomL.setSeedRandomly();
    noiseRandomR.setSeedRandomly();
}

void TapeHiss::prepare (double sampleRate)
{
    pinkStateL.fill (0.0f);
    pinkStateR.fill (0.0f);
    // prepare reseeds randomly, so a fixed seed set through seed() only holds if it is called
    // after prepare.
    noiseRandomL.setSeedRandomly();
    noiseRandomR.setSeedRandomly();

    // Both channels get the same design, and reset clears any filter memory from a previous sample
    // rate.
    const auto highpass = IIRFilter::Design::makeHighPass (sampleRate, 400.0f, 0.7f);
    for (auto& filter : hissHighpass)
    {
        filter.setCoefficients (highpass);
        filter.reset();
    }
}

void TapeHiss::seed (juce::int64 leftSeed, juce::int64 rightSeed) noexcept
{
    noiseRandomL.setSeed (leftSeed);
    noiseRandomR.setSeed (rightSeed);
}

namespace
{
    /** juce::Random's generator and nextFloat, inline: the next seed and 2 x nextFloat() - 1. */
    inline float nextWhite (juce::int64& seed) noexcept
    {
        // The seed is kept to 48 bits, and the top 32 of them become `bits`. A result in [0, 1)
        // maps to white noise in [-1, 1).
        seed = (juce::int64) ((((juce::uint64) seed) * 0x5deece66dULL + 11) & 0xffffffffffffULL);
        const auto bits = (juce::uint32) (int) (seed >> 16);

        // nextFloat divides by 2^32 (the float nearest 2^32 - 1, plus one), which the exact
        // scaling by 2^-32 equals; a result that rounds up to 1 is moved below it.
        float result = (float) bits * (1.0f / 4294967296.0f);
        // Near the top, for example bits = 2^32 - 1, the float product rounds to exactly 1.0.
        // Moving it just below 1 keeps the white noise under +1.
        result = result == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : result;
        return 2.0f * result - 1.0f;
    }
} // namespace

void TapeHiss::process (float* left, float* right, int numSamples, float hiss, float hissSpeedFactor) noexcept
{
    // For example, hiss 0.5 at the 7.5 ips factor 1.5 gives 0.25 x 0.0015 x 1.5 = 0.0005625.
    const float level = levelFor (hiss, hissSpeedFactor);

    if (right == nullptr)
    {
        // Mono steps only the left seed, so the right generator and the right pink state stay
        // unchanged.
        auto seed = noiseRandomL.getSeed();
        for (int i = 0; i < numSamples; ++i)
            left[i] += hissHighpass[0].processSample (pinkSample (pinkStateL, nextWhite (seed))) * level;
        noiseRandomL.setSeed (seed);
        return;
    }

    // Both channels side by side in lanes 0 and 1: the pink filters and the highpass with the
    // arithmetic of pinkSample and processSample, lane for lane.
    auto pairOf = [] (float l, float r) { return Float4::set (l, r, l, r); };
    auto broadcast = [] (float x) { return Float4::broadcast (x); };
    // Lanes 2 and 3 copy lanes 0 and 1 and are never read back.
    std::array<Float4, 7> b;
    for (size_t j = 0; j < b.size(); ++j)
        b[j] = pairOf (pinkStateL[j], pinkStateR[j]);

    IIRFilter::PairStepper highpass (hissHighpass[0], hissHighpass[1]);
    auto seedL = noiseRandomL.getSeed();
    auto seedR = noiseRandomR.getSeed();
    const auto gain = broadcast (level);

    for (int i = 0; i < numSamples; ++i)
    {
        const float whiteL = nextWhite (seedL);
        const float whiteR = nextWhite (seedR);
        const auto white = pairOf (whiteL, whiteR);

        b[0] = broadcast (0.99886f) * b[0] + broadcast (0.0555179f) * white;
        b[1] = broadcast (0.99332f) * b[1] + broadcast (0.0750759f) * white;
        b[2] = broadcast (0.96900f) * b[2] + broadcast (0.1538520f) * white;
        b[3] = broadcast (0.86650f) * b[3] + broadcast (0.3104856f) * white;
        b[4] = broadcast (0.55000f) * b[4] + broadcast (0.5329522f) * white;
        b[5] = broadcast (-0.7616f) * b[5] - broadcast (0.0168980f) * white;
        const auto pink = (b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + broadcast (0.5362f) * white) * broadcast (0.11f);
        b[6] = broadcast (0.115926f) * white;

        const auto noise = highpass.next (pink) * gain;
        float values[4];
        noise.store (values);
        left[i] += values[0];
        right[i] += values[1];
    }

    // The seeds and the lane 0 and 1 pink states are written back so that the next block continues
    // both streams.
    highpass.commit();
    noiseRandomL.setSeed (seedL);
    noiseRandomR.setSeed (seedR);

    for (size_t j = 0; j < b.size(); ++j)
    {
        float values[4];
        b[j].store (values);
        pinkStateL[j] = values[0];
        pinkStateR[j] = values[1];
    }
}

} // namespace ferrovox
