// The deck's parts as the editor uses them: clean edges at the sizes and radii it gives them.

#include "displays/TransportSwitch.h"
#include "editor/Knob.h"
#include "look/TapeLookAndFeel.h"

#include "support/GuiTestHelpers.h"

#include <gtest/gtest.h>

using ferrovox::test::paintComponent;

TEST (DeckDrawing, SwitchEdgeLinesStayInsideTheRoundedKey)
{
    struct Case
    {
        int width, height;
        float radius;
    };

    // SAVE/EXP/IMP, AUTO GAIN, tape type and speed, A and B.
    const Case cases[] = {{62, 32, 9.0f}, {54, 32, 9.0f}, {77, 18, 9.0f}, {48, 30, 11.0f}, {44, 30, 5.0f}};

    for (const auto& c : cases)
        for (bool on : {false, true})
        {
            TransportSwitch button;
            button.cornerRadius = c.radius;
            button.setToggleState (on, juce::dontSendNotification);
            button.setSize (c.width, c.height);
            const auto image = paintComponent (button);

            // Pixels of the top row of the edge light that lie outside the key's corner (and its
            // shadow's): only antialiasing of the outline may reach them, never the light line.
            juce::Path key;
            key.addRoundedRectangle (1.0f, 1.0f, (float)c.width - 2.0f, (float)c.height - 2.0f, c.radius);
            juce::Path shadow;
            shadow.addRoundedRectangle (1.0f, 3.0f, (float)c.width - 2.0f, (float)c.height - 2.0f, c.radius);

            for (int x = 3; x < c.width - 3; ++x)
            {
                const juce::Point<float> centre ((float)x + 0.5f, 2.5f);

                if (key.contains (centre) || shadow.contains (centre)
                    || key.getBounds().reduced (c.radius, 0.0f).contains (centre))
                    continue;

                const auto distance = juce::jmin (centre.getDistanceFrom ({1.0f + c.radius, 1.0f + c.radius}),
                                                  centre.getDistanceFrom ({(float)c.width - 1.0f - c.radius,
                                                                           1.0f + c.radius}));

                if (distance < c.radius + 1.0f)
                    continue; // the antialiased rim of the outline itself

                // A lit switch's red glow follows the rounded outline on purpose; the white edge
                // light must not show.
                const auto pixel = image.getPixelAt (x, 2);
                EXPECT_TRUE (pixel.getAlpha() < 24 || (on && pixel.getRed() > pixel.getGreen() + 60))
                    << pixel.toDisplayString (true) << " " << c.width << " x " << c.height << " radius " << c.radius << (on ? " on" : " off") << " at x " << x;
            }
        }
}

TEST (DeckDrawing, KnobCapHasNoBrightDotAtItsCentre)
{
    TapeLookAndFeel lookAndFeel;
    Orvendel::Knob knob;
    knob.setLookAndFeel (&lookAndFeel);
    knob.setRange (0.0, 1.0);
    knob.setValue (0.5, juce::dontSendNotification);
    knob.setSize (112, 112);
    const auto image = paintComponent (knob);
    knob.setLookAndFeel (nullptr);

    // The centre is no brighter than the cap a little way out on the side away from the pointer
    // and the highlights.
    const auto centre = image.getPixelAt (56, 56).getBrightness();
    const auto around = image.getPixelAt (56, 64).getBrightness();
    EXPECT_LT (centre, around + 0.08f);
}
