#pragma once

#include "look/OrvendelLookAndFeel.h"

/** The deck's look-and-feel: the house palette plus the rotary knob, a black knurled knob
    with a spun-metal cap, a cream pointer and a blue tip light.

    Installed once on the editor, so every child inherits it; it must outlive the components
    that use it.
*/
class TapeLookAndFeel : public Orvendel::LookAndFeel
{
public:
    TapeLookAndFeel();
    ~TapeLookAndFeel() override;

    /** Draws the knob centred in the cell, sized by the cell's smaller side. Uses only the
        geometry, the proportional position and the rotary angles. */
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapeLookAndFeel)
};
