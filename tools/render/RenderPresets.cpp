#include "RenderPresets.h"

#include "presets/PresetParameters.h"
#include "presets/TapePatch.h"

namespace ferrovox::render
{

namespace
{
    juce::StringArray allNames (const CustomPresetList& userPresets)
    {
        juce::StringArray names;
        for (const auto& row : kPresets)
            names.add (row.name);
        for (const auto& preset : userPresets)
            names.add (preset.name);
        return names;
    }
} // namespace

juce::String listPresets (const CustomPresetList& userPresets, const juce::File& presetsFile)
{
    juce::String text = "Factory presets:\n";
    for (const auto& row : kPresets)
        text << "  " << row.name << "\n";

    text << "User presets (" << presetsFile.getFullPathName() << "):\n";
    if (userPresets.isEmpty())
        text << "  (none)\n";
    for (const auto& preset : userPresets)
        text << "  " << preset.name << "\n";

    return text;
}

bool applyNamedPreset (juce::AudioProcessorValueTreeState& parameters, const juce::String& name,
                       const CustomPresetList& userPresets, juce::String& error)
{
    for (const auto& row : kPresets)
        if (name == row.name)
        {
            writePresetValues (parameters, row.values());
            return true;
        }

    for (const auto& preset : userPresets)
        if (name == preset.name)
        {
            writePresetValues (parameters, preset.values);
            return true;
        }

    error = "unknown preset '" + name + "' (valid: " + allNames (userPresets).joinIntoString (", ") + ")";
    return false;
}

bool applyPresetFile (juce::AudioProcessorValueTreeState& parameters, const juce::File& file, juce::String& error)
{
    const auto result = TapePatch::read (file);

    switch (result.status)
    {
        case TapePatch::ReadResult::Status::ok:
            writePresetValues (parameters, result.preset.values);
            return true;

        case TapePatch::ReadResult::Status::noName:
            error = "'" + file.getFullPathName() + "': preset file has no name";
            return false;

        case TapePatch::ReadResult::Status::invalid:
            break;
    }

    error = file.existsAsFile() ? "'" + file.getFullPathName() + "' is not a valid .tapepatch file"
                                : "preset file '" + file.getFullPathName() + "' does not exist";
    return false;
}

} // namespace ferrovox::render
