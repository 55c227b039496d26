#pragma once

#include "IIRFilter.h"
#include "TapeParameters.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace ferrovox
{

/** The tone of the tape at the host rate: the tape type's head bump (a low shelf) and
    high-frequency loss (a first-order lowpass, "911" only), then the warmth shelf whose corner
    follows the tape speed. The head bump and lowpass run only while the tape stage is engaged.
*/
class ToneStage
{
public:
    static constexpr float shelfQ = 0.707f;
    static constexpr float shelfRedesignStep = 0.001f;

    /** The warmth shelf: +-2 dB at the ends of warmth, flat at 0.5; its corner 250 Hz times the
        tape speed's factor, held between 100 and 800 Hz. */
    static constexpr float warmthShelfRangeDb = 2.0f;
    static constexpr double warmthShelfCorner = 250.0, warmthShelfLowestCorner = 100.0, warmthShelfHighestCorner = 800.0;

    /** The lowpass corner stays below the Nyquist frequency: at most 0.45 x the rate. */
    static constexpr double maxLowpassCornerRatio = 0.45;

    /** The tape type's lowpass corner at this rate (12 kHz for "911" from 26.7 kHz up). */
    static double lowpassCornerFor (const TapeTypeParams& tape, double sampleRate) noexcept;

    /** Gives every filter a neutral design of its final order and clears all state. */
    void prepare (double sampleRate);

    void reset() noexcept;

    /** Forces the warmth shelf to be redesigned on the next call to updateWarmthShelf. */
    void invalidateWarmthShelf() noexcept { lastShelfWarmth = -1.0f; }

    /** Redesigns the warmth shelf when warmth moved by 0.001 or more or the tape speed changed:
        -2 dB at warmth 0 through flat at 0.5 to +2 dB at 1, corner 250 Hz x the speed factor. */
    void updateWarmthShelf (float warmth, int tapeSpeed, float shelfSpeedFactor);

    /** Designs the head bump and the lowpass of a tape type; a type without one of them leaves
        that filter's coefficients and state alone and stops running it. */
    void designTapeFilters (const TapeTypeParams& tape);

    /** Tone filters and then `gain` on every sample of one or two channels (`right` null for
        mono). With `tapeEngaged` false the head bump and lowpass are cleared and skipped. */
    void process (float* left, float* right, int numSamples, bool tapeEngaged, float gain) noexcept;

    bool isHeadBumpEnabled() const noexcept { return headBumpEnabled; }
    bool isLowpassEnabled() const noexcept { return lowpassEnabled; }

private:
    /** Stereo: the head bump when asked, the warmth shelf and the gain in one loop. */
    template <bool withHeadBump>
    void processStereo (float* left, float* right, int numSamples, float gain) noexcept;

    double sampleRate = 44100.0;

    std::array<IIRFilter, 2> headBump;
    bool headBumpEnabled = false;
    std::array<IIRFilter, 2> tapeLowpass;
    bool lowpassEnabled = false;
    std::array<IIRFilter, 2> warmthShelf;

    float lastShelfWarmth = -1.0f;
    int lastTapeSpeed = -1;
};

} // namespace ferrovox
