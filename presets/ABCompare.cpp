/*
 * Keeps two settings slots and glides the live parameters between them when the active slot
 * changes. startABSwitch captures the current settings, swaps slots and opens one change gesture
 * per gliding parameter. The editor's timer then calls advanceMorph, which writes interpolated
 * values on each tick and closes the gestures on the last one. The gesture flag is shared by both
 * paths and the destructor.
 */
#include "ABCompare.h"

#include "PresetParameters.h"

#include "engine/TapeParameters.h"

namespace ferrovox
{

namespace
{
    // This order must match the values array built in advanceMorph.
    constexpr std::array<const char*, 5> glidingIds { ParamId::drive, ParamId::warmth, ParamId::bias,
                                                      ParamId::output, ParamId::input };
}

ABCompare::ABCompare (juce::AudioProcessorValueTreeState& state) : parameters (state)
{
    abSlots[0] = abSlots[1] = ABSlot { kPresets[0].values(), 1 };
    morphFrom = morphTo = abSlots[0];
}

ABCompare::~ABCompare()
{
    // A glide cut short (the editor closing) still ends the gestures it began.
    setGlideGestures (false);
}

void ABCompare::storeInActiveSlot (const PresetValues& values, int presetId)
{
    abSlots[(size_t) activeSlot] = { values, presetId };
}

bool ABCompare::startABSwitch (int target, int currentPresetId)
{
    target = juce::jlimit (0, 1, target);
    // Stored before the target check, so even a switch to the slot already active refreshes it
    // with the live settings.
    storeInActiveSlot (readLivePresetValues (parameters), currentPresetId);

    if (target == activeSlot)
        return false;

    // When a glide is still running, the slot just stored holds the values that glide had reached,
    // so the new glide starts from there.
    morphFrom = abSlots[(size_t) activeSlot];
    morphTo = abSlots[(size_t) target];
    activeSlot = target;

    writePlainValue (parameters, ParamId::flutter, morphTo.values.flutter);
    writePlainValue (parameters, ParamId::hiss, morphTo.values.hiss);
    writePlainValue (parameters, ParamId::tapeType, (float) morphTo.values.tapeType);

    morphTick = 0;
    morphProgress = 0.0f;
    morphActive = true;
    setGlideGestures (true);
    return true;
}

bool ABCompare::advanceMorph()
{
    if (! morphActive)
        return false;

    ++morphTick;
    // Ticks run from 1 to 10, so progress goes from 0.1 to 1.0. At tick 2 the curve gives 0.104,
    // so a drive gliding from 0 to 10 is written as 1.04. The last tick writes the target exactly.
    morphProgress = juce::jmin (1.0f, (float) morphTick / (float) glideTicks);
    if (morphTick >= glideTicks)
        morphActive = false;

    const auto m = smoothstep (morphProgress);
    const auto& from = morphFrom.values;
    const auto& to = morphTo.values;
    const std::array<float, 5> values { from.drive + (to.drive - from.drive) * m,
                                        from.warmth + (to.warmth - from.warmth) * m,
                                        from.bias + (to.bias - from.bias) * m,
                                        from.output + (to.output - from.output) * m,
                                        from.input + (to.input - from.input) * m };

    for (size_t i = 0; i < glidingIds.size(); ++i)
        if (auto* parameter = parameters.getParameter (glidingIds[i]))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (values[i]));

    if (! morphActive)
        setGlideGestures (false);

    return true;
}

void ABCompare::setGlideGestures (bool open)
{
    // Makes repeated calls harmless: a switch during a glide keeps the gestures already open, and
    // the destructor does nothing once they are closed.
    if (open == glideGesturesOpen)
        return;

    glideGesturesOpen = open;
    for (const auto* id : glidingIds)
        if (auto* parameter = parameters.getParameter (id))
            open ? parameter->beginChangeGesture() : parameter->endChangeGesture();
}

} // namespace ferrovox
