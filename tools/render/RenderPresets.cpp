#include "RenderPresets.h"

#include "presets/PresetFiles.h"
#include "presets/PresetMenu.h"
#include "presets/PresetParameters.h"
#include "presets/TapePatch.h"

namespace ferrovox::render
{

namespace
{
    bool isFactoryName (const juce::String& name)
    {
        for (const auto& row : kPresets)
            if (name == row.name)
                return true;
        return false;
    }

    /** How a user preset is chosen by name: as it is called, or with the menu's mark before it
        when a factory preset has the same name. */
    juce::String nameToChoose (const CustomPresetData& preset)
    {
        return (isFactoryName (preset.name) ? userPresetMark() : juce::String()) + preset.name;
    }

    juce::StringArray allNames (const CustomPresetList& userPresets)
    {
        juce::StringArray names;
        for (const auto& row : kPresets)
            names.add (row.name);
        for (const auto& preset : userPresets)
            names.add (printableName (nameToChoose (preset)));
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
        text << "  " << printableName (nameToChoose (preset)) << "\n";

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

    // A user preset by its name, or by the name the menu shows ("♥ " and its name), which is
    // the way to a user preset named like a factory preset.
    for (const auto& preset : userPresets)
        if (name == preset.name || name == userPresetMark() + preset.name)
        {
            writePresetValues (parameters, preset.values);
            return true;
        }

    error = "unknown preset '" + printableName (name) + "' (valid: " + allNames (userPresets).joinIntoString (", ") + ")";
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

        case TapePatch::ReadResult::Status::unreadable:
            error = "preset file '" + file.getFullPathName() + "' " + result.problem;
            return false;

        case TapePatch::ReadResult::Status::invalid:
            break;
    }

    error = "'" + file.getFullPathName() + "' is not a valid .tapepatch file: it " + result.problem;
    return false;
}

} // namespace ferrovox::render
