#pragma once

#include "PresetTypes.h"

#include <juce_core/juce_core.h>

namespace ferrovox
{

/** Preset files are a few hundred bytes; anything past this is not one of ours and is not read. */
inline constexpr juce::int64 kMaxPresetFileBytes = 1 << 20;

/** Nesting deeper than this is refused before parsing: the JSON parser recurses once per level. */
inline constexpr int kMaxJsonNesting = 64;

/** Parses a JSON text; an invalid text, or one nested deeper than `kMaxJsonNesting`, gives a
    void var. Characters escaped as UTF-16 pairs read as the characters they stand for. */
juce::var parseJsonText (const juce::String& text);

/** Parses the bytes of a JSON file: at most `kMaxPresetFileBytes` of UTF-8. Anything else, or
    an invalid text, gives a void var. */
juce::var parseJsonBytes (const void* data, size_t numBytes);

/** Why a JSON file gave no value: `text` ends a sentence about the file ("does not exist", "is a
    folder, not a file", "is not a regular file", "cannot be read (Permission denied)", "is larger
    than 1048576 bytes (1 MiB), the limit for a preset file" when it could not be read; "is not UTF-8 text", "is
    not JSON" when what it holds is not JSON). */
struct JsonFileProblem
{
    bool unreadable = false;
    juce::String text;
};

/** Reads and parses a JSON file of at most `kMaxPresetFileBytes`; a missing, unreadable,
    oversized, non-UTF-8 or invalid file gives a void var, and `problem` (when given) says why.
    Only a regular file is read, opened without waiting (a FIFO in its place is refused, not
    waited on), and never past the limit. */
juce::var readJsonFile (const juce::File& file, JsonFileProblem* problem = nullptr);

/** A name as it can be shown on one line of a terminal: control characters written as \xNN. */
juce::String printableName (const juce::String& name);

/** A preset's values from a JSON object with one property per field, keyed by the parameter
    identifiers; missing or unusable values read as 0 (see jsonToFloat and jsonToTapeType). */
PresetValues presetValuesFromJson (const juce::var& object);

/** Adds a preset's values to a JSON object, one property per field, in the given field order
    (indices into kPresetFields). */
void addPresetValuesToJson (juce::DynamicObject& object, const PresetValues& values, const std::array<int, 8>& order);

/** kPresetFields' own order. */
inline constexpr std::array<int, 8> kPresetFieldOrder { 0, 1, 2, 3, 4, 5, 6, 7 };

/** A preset's "name" value: strings as they stand, numbers and booleans as they read; objects,
    arrays and missing values give an empty name. */
juce::String jsonToName (const juce::var& value);

/** A JSON number (or anything else) as a float: missing or non-numeric values read as 0, values
    beyond a float's range are held at its largest finite value. */
float jsonToFloat (const juce::var& value);

/** A JSON number as a tape type index, truncated towards zero ("tapetype": 1.7 reads 1);
    missing values read as 0. Out-of-range indices are kept (applying a preset clamps them). */
int jsonToTapeType (const juce::var& value);



} // namespace ferrovox
