#pragma once

#include "PresetTypes.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace ferrovox
{

/** One A/B slot: a complete setting and the preset menu identifier that went with it. */
struct ABSlot
{
    PresetValues values;
    int presetId = 1;
};

/** Two slots of settings and the glide between them.

    A switch first stores the live settings in the slot being left. Flutter, hiss and tape type
    jump to the target at once; drive, warmth, bias, output and input glide over ten ticks of the
    editor's 50 ms timer along a smoothstep curve, each inside one change gesture that spans the
    whole glide. Both slots start as the first factory preset.
*/
class ABCompare
{
public:
    static constexpr int glideTicks = 10;

    explicit ABCompare (juce::AudioProcessorValueTreeState& parameters);
    ~ABCompare();

    /** Keeps an applied preset in the active slot. */
    void storeInActiveSlot (const PresetValues& values, int presetId);

    /** Captures the live settings and `currentPresetId` into the active slot, then, when `target`
        (0 = A, 1 = B) is the other slot, makes it active, writes its flutter, hiss and tape type
        and starts the glide. Returns false when `target` was already active (nothing else
        changes). The caller shows the target slot's preset id in the menu. */
    bool startABSwitch (int target, int currentPresetId);

    /** One timer tick: advances a running glide and writes the gliding values. Returns false
        when no glide was running. */
    bool advanceMorph();

    int getActiveSlot() const noexcept { return activeSlot; }
    const ABSlot& getSlot (int index) const noexcept { return abSlots[(size_t) juce::jlimit (0, 1, index)]; }
    bool isMorphing() const noexcept { return morphActive; }
    float getMorphProgress() const noexcept { return morphProgress; }

    /** The smoothstep curve of the glide, for progress p in [0, 1]. */
    static constexpr float smoothstep (float p) noexcept { return p * p * (3.0f - 2.0f * p); }

private:
    void setGlideGestures (bool open);

    juce::AudioProcessorValueTreeState& parameters;
    int activeSlot = 0;
    std::array<ABSlot, 2> abSlots;
    bool morphActive = false;
    float morphProgress = 0.0f;
    int morphTick = 0;
    ABSlot morphFrom, morphTo;
    bool glideGesturesOpen = false;

    JUCE_DECLARE_NON_COPYABLE (ABCompare)
};

} // namespace ferrovox
