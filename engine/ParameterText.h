#pragma once

#include <juce_core/juce_core.h>

namespace ferrovox
{

/** The tape type's value text: the formulation's name ("456", "499", "911") for the stored
    index 0, 1, 2; indices outside that range show the nearest end.
*/
juce::String tapeTypeToText (int tapeType, int maximumLength);

/** Reads a tape type typed or sent by a host: a formulation's name, or its index 0, 1 or 2
    (as older sessions and scripts write it). Anything else gives the default type, index 0.
*/
int tapeTypeFromText (const juce::String& text);

} // namespace ferrovox
