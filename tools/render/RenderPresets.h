#pragma once

#include "presets/UserPresetStore.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace ferrovox::render
{

/** The factory presets and the user's presets by name, one per line, for --list-presets. */
juce::String listPresets (const CustomPresetList& userPresets, const juce::File& presetsFile);

/** Applies the factory or user preset called `name` (factory names first) as the editor's menu
    would; "♥ " and a name, as the menu shows user presets, chooses the user preset, also when a
    factory preset has the same name. On an unknown name returns false with the valid names in
    `error`. Names are listed and quoted with control characters escaped. */
bool applyNamedPreset (juce::AudioProcessorValueTreeState& parameters, const juce::String& name,
                       const CustomPresetList& userPresets, juce::String& error);

/** Applies the preset in a .tapepatch file. */
bool applyPresetFile (juce::AudioProcessorValueTreeState& parameters, const juce::File& file, juce::String& error);

} // namespace ferrovox::render
