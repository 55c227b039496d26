/*
 * Converts the tape type index to its formulation name and back, clamping the index through
 * clampTapeType before it indexes kTapeTypeNames.
 */
#include "ParameterText.h"

#include "TapeParameters.h"

namespace ferrovox
{

juce::String tapeTypeToText (int tapeType, int maximumLength)
{
    const juce::String name (kTapeTypeNames[(size_t) clampTapeType (tapeType)]);
    return maximumLength > 0 ? name.substring (0, maximumLength) : name;
}

int tapeTypeFromText (const juce::String& text)
{
    const auto trimmed = text.trim();

    for (int index = 0; index < (int) kTapeTypeNames.size(); ++index)
        if (trimmed == kTapeTypeNames[(size_t) index])
            return index;

    // Names are matched first, so "456" gives index 0; a lone digit gives its index, while "3" or
    // "01" fall through to 0.
    if (trimmed.length() == 1 && trimmed.containsOnly ("012"))
        return trimmed.getIntValue();

    return 0;
}

} // namespace ferrovox
