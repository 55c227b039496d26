#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace ferrovox
{

/** Reads a saved state block defensively. The state is a flat list of ten parameters, about
    600 bytes of XML, so a block that nests deeper than a few levels, is far larger than any
    state could be, has far more elements than parameters, repeats an attribute or carries a
    document type declaration is refused in one pass over its bytes, before the XML parser (which
    recurses, and takes time that grows with the square of repeated attributes) sees it; a value
    that is not a finite number is dropped so that its parameter keeps its default.
*/
struct SavedStateGuard
{
    static constexpr int maxTextBytes = 64 * 1024;
    static constexpr int maxDepth = 8;
    static constexpr int maxElements = 64;
    static constexpr int maxAttributes = 16;

    /** The block's XML in the layout of juce::AudioProcessor::copyXmlToBinary, parsed only when
        it passes the checks above; otherwise null with the reason in `problem`. */
    static std::unique_ptr<juce::XmlElement> parse (const void* data, int sizeInBytes, juce::String& problem);

    /** The parameter tree a saved state block holds, as the processor accepts it: parsed as
        `parse` allows, its root of the tree's `type`, every value that is not a finite number
        dropped (one line each in `dropped`, when given). Nothing, with the reason in `problem`,
        for a block the processor leaves unused. */
    static std::optional<juce::ValueTree> acceptedState (const void* data, int sizeInBytes, const juce::Identifier& type,
                                                         juce::String& problem, juce::StringArray* dropped = nullptr);

    /** Checks nesting, element and attribute counts, repeated attributes and declarations of XML
        text without parsing it, in time proportional to its length; empty when acceptable. */
    static juce::String checkShape (const char* text, int numBytes);

    /** A plain decimal number ("-6.5", "2", "1e-3") that is finite; nothing for "abc", "",
        "nan", "inf" or "1e999". */
    static std::optional<float> parseValue (const juce::String& text);

    /** Removes every "value" of a PARAM child that is not a finite number and returns one line
        per value removed ("drive: \"nan\" is not a finite number"). */
    static juce::StringArray dropUnusableValues (juce::ValueTree& state);

    /** After replaceState: gives every PARAM child without a "value" its parameter's current
        value, so that later changes of that parameter are written into the tree and saved. */
    static void completeValues (juce::AudioProcessorValueTreeState& apvts);
};

} // namespace ferrovox
