#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The deck's illuminated push-button: a grey metal key with a lamp lens that glows amber when
    off and red when on.

    Only the toggle state and the text decide the look; there is no hover or pressed look.
    What a click does is configured through the Button interface by the owner.
*/
class TransportSwitch : public juce::TextButton
{
public:
    /** The colours that change with the switch state. */
    struct LensColours
    {
        juce::Colour lensTop, lensBottom, lamp, glowCentre, sheenStart, label;
    };

    explicit TransportSwitch (const juce::String& name = {});
    ~TransportSwitch() override;

    void paint (juce::Graphics&) override;

    /** The lens colours for the off (amber) or on (red) state. */
    static LensColours lensColours (bool on);

    /** The corner radius of the lens for a key corner radius r: two less, at least 1. */
    static float lensCornerRadius (float keyCornerRadius);

    /** The lens rectangle of a W x H key, 4 units inside each edge; empty, never negative, for
        keys of 8 units or less. */
    static juce::Rectangle<float> lensArea (float width, float height);

    /** Corner radius of the key; set by the owner before the first paint. */
    float cornerRadius = 5.0f;

    /** Label size; the label is drawn bold one unit larger. */
    float fontSize = 11.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransportSwitch)
};
