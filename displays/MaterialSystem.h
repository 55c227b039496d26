#pragma once

#include <juce_graphics/juce_graphics.h>

/** Drawing shared by the instruments' glass: the sheen over the meter faces and the scope
    screen. Stateless. */
struct MaterialSystem
{
    MaterialSystem() = delete;

    /** A faint sheen from the top-left of `area`: two soft diagonal washes and a bright strip
        along the top edge, clipped to the area's rounded rectangle when cornerRadius > 0. Leaves
        the graphics state as it found it. */
    static void glassReflection (juce::Graphics&, juce::Rectangle<float> area, float cornerRadius);
};
