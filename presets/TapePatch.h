#pragma once

#include "PresetTypes.h"

namespace ferrovox
{

/** The .tapepatch exchange file: one preset as a JSON object. */
namespace TapePatch
{
    inline constexpr const char* extension = ".tapepatch";
    inline constexpr const char* pattern = "*.tapepatch";
    inline constexpr const char* formatVersion = "1.3";

    /** The file's text: name, version, author (empty), then the values. */
    juce::String toText (const CustomPresetData& preset);

    struct ReadResult
    {
        enum class Status
        {
            ok,
            invalid,    ///< not JSON, or not a JSON object
            noName,     ///< an object whose "name" is missing or empty
            unreadable  ///< missing, not a regular file, not readable, or oversized
        };

        Status status = Status::invalid;
        CustomPresetData preset; ///< valid only when status is ok
        juce::String problem;    ///< why a file is invalid or unreadable, as readJsonFile says it
    };

    /** Reads a file, whatever its extension (see readJsonFile for which files are read); missing
        values read as 0. The name is kept as it stands (not trimmed). */
    ReadResult read (const juce::File& file);
    ReadResult parse (const juce::var& root);

    /** The suggested file name for exporting a preset: its name with spaces as underscores and
        the extension. Path separators, control and reserved characters become underscores and
        dot runs are broken up, so the result is always one plain file name. */
    juce::String fileNameFor (const juce::String& presetName);

    /** The suggested export file: `fileNameFor` inside `folder`, never outside it. */
    juce::File suggestedFile (const juce::File& folder, const juce::String& presetName);
} // namespace TapePatch

} // namespace ferrovox
