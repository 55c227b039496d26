#include "TapeHiss.h"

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
    noiseRandomL.setSeedRandomly();
    noiseRandomR.setSeedRandomly();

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

void TapeHiss::process (float* left, float* right, int numSamples, float hiss, float hissSpeedFactor) noexcept
{
    const float level = levelFor (hiss, hissSpeedFactor);

    for (int i = 0; i < numSamples; ++i)
    {
        const float whiteL = 2.0f * noiseRandomL.nextFloat() - 1.0f;
        left[i] += hissHighpass[0].processSample (pinkSample (pinkStateL, whiteL)) * level;

        if (right != nullptr)
        {
            const float whiteR = 2.0f * noiseRandomR.nextFloat() - 1.0f;
            right[i] += hissHighpass[1].processSample (pinkSample (pinkStateR, whiteR)) * level;
        }
    }
}

} // namespace ferrovox
