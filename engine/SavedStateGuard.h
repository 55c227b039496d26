#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace ferrovox
{

/** Reads a saved state block defensively. The state is a flat list of parameters, so a block
    that nests deeper than a few levels, is larger than any state could be, or carries a document
    type declaration is refused before the (recursive) XML parser sees it; a value that is not a
    finite number is dropped so that its parameter keeps its default.
*/
struct SavedStateGuard
{
    static constexpr int maxTextBytes = 1 << 20;
    static constexpr int maxDepth = 8;

    /** The block's XML in the layout of juce::AudioProcessor::copyXmlToBinary, parsed only when
        it passes the checks above; otherwise null with the reason in `problem`. */
    static std::unique_ptr<juce::XmlElement> parse (const void* data, int sizeInBytes, juce::String& problem);

    /** Checks nesting and declarations of XML text without parsing it; empty when acceptable. */
    static juce::String checkShape (const char* text, int numBytes);

    /** A plain decimal number ("-6.5", "2", "1e-3") that is finite; nothing for "abc", "",
        "nan", "inf" or "1e999". */
    static std::optional<float> parseValue (const juce::String& text);

    /** Removes every "value" of a PARAM child that is not a finite number and returns one line
        per value removed. */
    static juce::StringArray dropUnusableValues (juce::ValueTree& state);

    /** After replaceState: gives every PARAM child without a "value" its parameter's current
        value, so that later changes of that parameter are written into the tree and saved. */
    static void completeValues (juce::AudioProcessorValueTreeState& apvts);
};

} // namespace ferrovox
