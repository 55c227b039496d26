#pragma once

#include "PresetTypes.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace ferrovox
{

/** The live values of the eight preset parameters, read from the tree's raw values; the tape
    type is truncated to its integer index. */
PresetValues readLivePresetValues (juce::AudioProcessorValueTreeState& parameters);

/** Writes one plain value the way a host expects an edit from the editor: inside its own
    change gesture, normalised by the parameter (which also clamps it) and host-notified.
    An identifier missing from the tree is skipped. */
void writePlainValue (juce::AudioProcessorValueTreeState& parameters, const char* id, float plainValue);

/** Writes a preset's values in the order of kPresetFields (drive, warmth, bias, output, flutter,
    hiss, input, tape type), one gesture per parameter. Tape speed and automatic gain are left
    alone. */
void writePresetValues (juce::AudioProcessorValueTreeState& parameters, const PresetValues& values);

} // namespace ferrovox
