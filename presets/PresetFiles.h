#pragma once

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

/** Reads and parses a JSON file of at most `kMaxPresetFileBytes`; a missing, unreadable,
    oversized, non-UTF-8 or invalid file gives a void var. */
juce::var readJsonFile (const juce::File& file);

/** A preset's "name" value: strings as they stand, numbers and booleans as they read; objects,
    arrays and missing values give an empty name. */
juce::String jsonToName (const juce::var& value);

/** A JSON number (or anything else) as a float: missing or non-numeric values read as 0, values
    beyond a float's range are held at its largest finite value. */
float jsonToFloat (const juce::var& value);

/** A JSON number as a tape type index, truncated towards zero ("tapetype": 1.7 reads 1);
    missing values read as 0. Out-of-range indices are kept (applying a preset clamps them). */
int jsonToTapeType (const juce::var& value);

/** Replaces `file` with `text` without ever leaving a partial file behind: the text goes to a
    temporary file beside it, is read back and compared, and only then renamed over the target.
    Returns false (and leaves the target as it was) when any step fails. */
bool writeTextFileSafely (const juce::File& file, const juce::String& text);

} // namespace ferrovox
