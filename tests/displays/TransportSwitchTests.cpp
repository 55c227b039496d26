/*
 * Checks the switch's colour table for each toggle state, the two geometry helpers that size the
 * lens inside the key, and what paint actually puts on screen. The drawing tests paint the switch
 * with the shared helpers, toggle it or change its text or state, and paint again. They then
 * compare images or sample chosen pixels to tell amber from red, find the label's ink, prove hover
 * and press leave the picture unchanged, and keep tiny keys from spilling outside their bounds.
 */
#include "support/GuiTestHelpers.h"

#include "displays/TransportSwitch.h"

using namespace ferrovox::test;

namespace
{
/** The pixel where a labelled switch differs most from the same switch without a label: a
    pixel fully inside a glyph stroke, which shows the label colour. */
juce::Colour labelInk (TransportSwitch& button, const juce::String& text)
{
    // Painting first without text and then with it leaves the label as the only difference between
    // the two images. The button still holds `text` when this returns.
    button.setButtonText ({});
    const auto bare = paintComponent (button);
    button.setButtonText (text);
    return strongestChange (bare, paintComponent (button));
}
} // namespace

TEST (TransportSwitchColours, AmberWhenOffRedWhenOnWithTheGlowBrightenedFromTheLamp)
{
    // One row per toggle state, holding the expected ARGB value of every field that lensColours
    // returns.
    struct Case
    {
        bool on;
        juce::uint32 lensTop, lensBottom, lamp, glowCentre, sheenStart, label;
    };

    // juce::Colour built from a uint32 reads it as ARGB, so the top byte is alpha. The first row
    // is the off state and the second the on state.
    const Case cases[] = {
        {false, 0xffc3a648, 0xff483814, 0xffe8b54b, 0x3dedc879, 0x38ffffff, 0xff3a2a08},
        {true, 0xfff26a4e, 0xff7e1710, 0xffe23a2e, 0x9ee96d64, 0x4cffffff, 0xffffede6},
    };

    for (const auto& c : cases)
    {
        const auto colours = TransportSwitch::lensColours (c.on);
        EXPECT_EQ (colours.lensTop, juce::Colour (c.lensTop)) << "on " << c.on;
        EXPECT_EQ (colours.lensBottom, juce::Colour (c.lensBottom)) << "on " << c.on;
        EXPECT_EQ (colours.lamp, juce::Colour (c.lamp)) << "on " << c.on;
        EXPECT_EQ (colours.glowCentre, juce::Colour (c.glowCentre)) << "on " << c.on;
        EXPECT_EQ (colours.sheenStart, juce::Colour (c.sheenStart)) << "on " << c.on;
        EXPECT_EQ (colours.label, juce::Colour (c.label)) << "on " << c.on;
    }
}

TEST (TransportSwitchGeometry, LensCornerIsTwoLessThanTheKeyAndAtLeastOne)
{
    // The lens radius is the key radius minus two, raised to at least one: 11 gives 9 and 3 gives
    // 1, while 2.9 gives 0.9, raised to 1, and 0 gives -2, raised to 1.
    const std::pair<float, float> cases[] = {{11.0f, 9.0f}, {9.0f, 7.0f}, {5.0f, 3.0f},
                                             {3.0f, 1.0f},  {2.9f, 1.0f}, {0.0f, 1.0f}};

    for (const auto& [key, lens] : cases)
        EXPECT_FLOAT_EQ (TransportSwitch::lensCornerRadius (key), lens) << "key corner " << key;
}

TEST (TransportSwitchGeometry, LensIsFourUnitsInsideAndEmptyNeverNegativeOnTinyKeys)
{
    // Each side is inset by 4: 48 by 30 becomes (4, 4, 40, 22) and 77 by 18 becomes (4, 4, 69,
    // 10).
    EXPECT_EQ (TransportSwitch::lensArea (48.0f, 30.0f), juce::Rectangle<float> (4.0f, 4.0f, 40.0f, 22.0f));
    EXPECT_EQ (TransportSwitch::lensArea (77.0f, 18.0f), juce::Rectangle<float> (4.0f, 4.0f, 69.0f, 10.0f));

    // Any side under 8 would go negative after the inset. A width of 7 would give -1, so the
    // result must be empty with its size clamped at zero, never negative.
    for (const auto& [w, h] : {std::pair (7.0f, 30.0f), std::pair (3.0f, 2.0f), std::pair (0.0f, 0.0f)})
    {
        const auto lens = TransportSwitch::lensArea (w, h);
        EXPECT_TRUE (lens.isEmpty()) << w << " x " << h;
        EXPECT_GE (lens.getWidth(), 0.0f);
        EXPECT_GE (lens.getHeight(), 0.0f);
    }
}

TEST (TransportSwitchDrawing, LensGlowsAmberOffAndRedOnWithAHaloOnlyWhenOn)
{
    TransportSwitch button;
    button.cornerRadius = 11.0f;
    button.setSize (48, 30);

    // The off picture is painted first, because setToggleState changes the lens colours for every
    // later paint.
    const auto off = paintComponent (button);
    button.setToggleState (true, juce::dontSendNotification);
    const auto on = paintComponent (button);

    // Mid-height in the lens, left of any label.
    const auto offLens = off.getPixelAt (9, 15);
    const auto onLens = on.getPixelAt (9, 15);
    // Amber means red and green both well above blue. Red means red far above green, with green
    // and blue close together.
    EXPECT_GT (offLens.getRed(), offLens.getBlue() + 60) << offLens.toDisplayString (true);
    EXPECT_GT (offLens.getGreen(), offLens.getBlue() + 40) << "amber: " << offLens.toDisplayString (true);
    EXPECT_GT (onLens.getRed(), onLens.getGreen() + 80) << "red: " << onLens.toDisplayString (true);
    EXPECT_LT (std::abs (onLens.getGreen() - onLens.getBlue()), 25) << onLens.toDisplayString (true);

    // At the key's left edge the off switch shows only its dark outline; the lit one its red halo.
    const auto offEdge = off.getPixelAt (0, 15);
    const auto onEdge = on.getPixelAt (0, 15);
    // A near-grey outline has red and blue within 8 of each other. The lit halo pushes red at
    // least 60 above blue.
    EXPECT_LT (std::abs (offEdge.getRed() - offEdge.getBlue()), 8) << offEdge.toDisplayString (true);
    EXPECT_GT (onEdge.getRed(), onEdge.getBlue() + 60) << onEdge.toDisplayString (true);
}

TEST (TransportSwitchDrawing, LabelIsDarkOnAmberAndNearWhiteOnRed)
{
    TransportSwitch button;
    button.cornerRadius = 11.0f;
    button.setSize (48, 30);

    // "HIH" is made of vertical strokes, so some pixel lies wholly inside ink. The expected
    // colours are the label entries of the colour table tested above.
    EXPECT_TRUE (coloursNear (labelInk (button, "HIH"), juce::Colour (0xff3a2a08), 3));
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (coloursNear (labelInk (button, "HIH"), juce::Colour (0xffffede6), 3));
}

TEST (TransportSwitchDrawing, HoverAndPressDoNotChangeTheLook)
{
    TransportSwitch button;
    button.setButtonText ("SAVE");
    button.setSize (62, 32);
    const auto normal = paintComponent (button);

    button.setState (juce::Button::buttonOver);
    // Both buttonOver and buttonDown must paint pixel for pixel the same as buttonNormal.
    EXPECT_EQ (countDifferentPixels (paintComponent (button), normal), 0);
    button.setState (juce::Button::buttonDown);
    EXPECT_EQ (countDifferentPixels (paintComponent (button), normal), 0);
}

TEST (TransportSwitchDrawing, TinyKeysDrawNothingOutsideTheirBounds)
{
    // Every width here is under 8, so each of these keys has an empty lens.
    for (const auto width : {0, 2, 5, 7})
    {
        TransportSwitch button;
        button.setButtonText ("X");
        button.setSize (width, 30);

        // Painted at (20, 20) in a larger image: anything drawn with a negative size would spill left.
        const auto image = drawInto (60, 70,
                                     [&] (juce::Graphics& g)
                                     {
                                         g.setOrigin (20, 20);
                                         button.paint (g);
                                     });

        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                // Only columns are checked. Everything left of the origin and right of the key
                // must stay transparent. For width 0, one column at x = 20 is still allowed.
                if (x < 20 || x >= 20 + juce::jmax (width, 1))
                {
                    // ASSERT stops at the first stray pixel rather than reporting thousands.
                    ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << "width " << width << " at " << x << ", " << y;
                }
            }
        }
    }
}
