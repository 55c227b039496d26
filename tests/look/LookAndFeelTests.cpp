/*
 * Draws TapeLookAndFeel's controls into images and checks chosen pixels, pixel-exact matches and
 * ink centroids against its palette and geometry. The fixture wraps the rotary knob and popup menu
 * item calls around drawInto. expectedItem redraws a menu row by hand, so countDifferentPixels can
 * compare whole rows. inkCentroid finds antialiased shapes to sub-pixel accuracy without relying
 * on any single edge pixel. Every test draws with the fixture's own look-and-feel and slider.
 */
#include "support/GuiTestHelpers.h"

#include "look/TapeLookAndFeel.h"

#include <algorithm>
#include <cmath>

using namespace ferrovox::test;

namespace
{
constexpr float kPi = juce::MathConstants<float>::pi;
// The palette repeated here so drawn pixels can be compared for exact equality; any colour change
// in TapeLookAndFeel must be mirrored here.
const juce::Colour kWell (0xff100c08), kPanel (0xff1e1b14), kBorder (0xff382e1e), kAccent (0xffe09838),
    kText (0xffe8dfce), kTextDim (0xff907860);
const juce::Colour kTipHotSpot (0xffaecbf0);
const juce::Colour kHoverRow (0xff593d19);

struct LookAndFeelFixture : testing::Test
{
    // x, y, w and h place the knob's cell inside an imageWidth by imageHeight image, so a square
    // cell can sit inside a non-square image. The 1.2π to 2.8π range sweeps 1.6π centred on 2π, so
    // position 0.5 points straight up.
    juce::Image knob (int imageWidth, int imageHeight, int x, int y, int w, int h, float sliderPos)
    {
        return drawInto (imageWidth, imageHeight,
                         [&] (juce::Graphics& g)
                         { lookAndFeel.drawRotarySlider (g, x, y, w, h, sliderPos, 1.2f * kPi, 2.8f * kPi, slider); });
    }

    juce::Image menuItem (int width, int height, bool highlighted, bool ticked, const juce::String& text)
    {
        return drawInto (width, height,
                         [&] (juce::Graphics& g)
                         {
                             // Not a separator, active, no submenu, no shortcut text, icon or text
                             // colour, so only the highlight and tick vary between calls.
                             lookAndFeel.drawPopupMenuItem (g, {0, 0, width, height}, false, true, highlighted, ticked,
                                                            false, text, {}, nullptr, nullptr);
                         });
    }

    /** The item as the preset list must show it, drawn by hand from the row's rules. */
    static juce::Image expectedItem (int width, int height, bool highlighted, const juce::String& shownText, bool bold,
                                     juce::Colour colour)
    {
        return drawInto (
            width, height,
            [&] (juce::Graphics& g)
            {
                // These are the row's rules, and any layout change in the look-and-feel must be
                // made here too or the exact comparisons fail. The hover fill covers the whole
                // row, and the text is 15-point, inset 12 pixels on both sides, vertically centred
                // and on one line.
                if (highlighted)
                    g.fillAll (kHoverRow);

                g.setFont (juce::Font (15.0f, bold ? juce::Font::bold : juce::Font::plain));
                g.setColour (colour);
                g.drawFittedText (shownText, {12, 0, width - 24, height}, juce::Justification::centredLeft, 1);
            });
    }

    TapeLookAndFeel lookAndFeel;
    juce::Slider slider;
};

/** The weighted centre of the pixels that differ from `ground` in the red channel, in pixel units. */
juce::Point<double> inkCentroid (const juce::Image& image, juce::Rectangle<int> region, juce::Colour ground,
                                 juce::Colour ink)
{
    double sum = 0.0, sx = 0.0, sy = 0.0;

    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
        {
            // Weight 0 for a pixel of the ground's red, 1 for the ink's, fractions on antialiased
            // edges, so a blended edge still pulls the centroid to the shape's true centre; ground
            // and ink must differ in red.
            const auto weight =
                (double)(image.getPixelAt (x, y).getRed() - ground.getRed()) / (double)(ink.getRed() - ground.getRed());
            sum += weight;
            // Pixel centres sit at +0.5: a single full-ink pixel at (3, 4) gives (3.5, 4.5).
            sx += weight * (x + 0.5);
            sy += weight * (y + 0.5);
        }

    // With no ink at all the origin is returned, which then fails the callers' EXPECT_NEAR checks
    // instead of dividing by zero.
    return sum > 0.0 ? juce::Point<double> (sx / sum, sy / sum) : juce::Point<double>();
}
} // namespace

TEST_F (LookAndFeelFixture, PointerTipLightFollowsTheSliderPosition)
{
    // 112 x 112 knob: centre (56, 56), body radius 50, tip at 0.9 x 50 = 45 from the centre.
    struct Case
    {
        float sliderPos;
        float tipX, tipY; // worked out from the rotary range 1.2 pi to 2.8 pi
    };

    // The tip is centre + 45 × (sin a, −cos a), with a = 1.2π + sliderPos × 1.6π. For 0, sin 1.2π
    // ≈ −0.588 and cos 1.2π ≈ −0.809, giving (56 − 26.45, 56 + 36.41). For 0.5, a = 2π gives (56,
    // 11), and 1 mirrors 0.
    const Case cases[] = {
        {0.0f, 29.55f, 92.41f}, // about seven o'clock
        {0.5f, 56.0f, 11.0f},   // straight up
        {1.0f, 82.45f, 92.41f}, // about five o'clock
    };

    for (const auto& c : cases)
    {
        const auto image = knob (112, 112, 0, 0, 112, 112, c.sliderPos);
        const auto tip = image.getPixelAt ((int)c.tipX, (int)c.tipY);
        // The point reflected through the centre (56, 56); for sliderPos 0 that is (int)82.45,
        // (int)19.59 = (82, 19).
        const auto opposite = image.getPixelAt ((int)(112.0f - c.tipX), (int)(112.0f - c.tipY));

        EXPECT_TRUE (coloursNear (tip, kTipHotSpot)) << "sliderPos " << c.sliderPos;
        EXPECT_LT (opposite.getBlue(), 0x80) << "sliderPos " << c.sliderPos << ": no light across the knob";
    }
}

TEST_F (LookAndFeelFixture, PointerIsCreamBetweenTheCapCentreAndTheTip)
{
    const auto image = knob (112, 112, 0, 0, 112, 112, 0.5f);

    // Straight up, the 2.6-wide pointer covers x 54.7 to 57.3 from 4.5 above the centre to the tip.
    EXPECT_TRUE (coloursNear (image.getPixelAt (55, 40), juce::Colour (0xffede7d6)));
    // Column 55 lies inside 54.7 to 57.3, and rows 25 and 40 lie between the tip at y 11 and y
    // 51.5, 4.5 above the centre.
    EXPECT_TRUE (coloursNear (image.getPixelAt (55, 25), juce::Colour (0xffede7d6)));
}

TEST_F (LookAndFeelFixture, NonSquareCellsDrawTheSameKnobCentredOnTheSmallerSide)
{
    // A 200 by 112 cell uses the 112 side, centred at x (200 − 112) / 2 = 44. A 112 by 180 cell
    // centres vertically at y (180 − 112) / 2 = 34.
    const auto square = knob (200, 112, 44, 0, 112, 112, 0.3f);
    const auto wide = knob (200, 112, 0, 0, 200, 112, 0.3f);
    EXPECT_EQ (countDifferentPixels (wide, square), 0);

    const auto squareInTall = knob (112, 180, 0, 34, 112, 112, 0.3f);
    const auto tall = knob (112, 180, 0, 0, 112, 180, 0.3f);
    EXPECT_EQ (countDifferentPixels (tall, squareInTall), 0);

    // The body of radius 50 leaves the cell's sides empty (the shadow falls right and down).
    EXPECT_EQ (wide.getPixelAt (48, 56).getAlpha(), 0);
    // Centre x is 100, so the body spans x 50 to 150 and starts at y 6. x 48 is outside the body
    // and x 51 inside it, and y 4 is above the top.
    EXPECT_EQ (wide.getPixelAt (100, 4).getAlpha(), 0);
    EXPECT_EQ (wide.getPixelAt (51, 56).getAlpha(), 255);
}

TEST_F (LookAndFeelFixture, TickedPresetShowsACheckMarkInBoldAmberAlsoWhenHighlighted)
{
    // The prefix a ticked item must show before its name.
    const juce::String check (juce::CharPointer_UTF8 ("\xe2\x9c\x93 "));

    struct Case
    {
        bool highlighted, ticked;
        juce::String shown;
        bool bold;
        juce::Colour colour;
    };

    // Ticked rows are bold in the accent colour whether highlighted or not; unticked rows are
    // plain in the text colour.
    const Case cases[] = {
        {false, true, check + "80s Warm", true, kAccent},
        {true, true, check + "80s Warm", true, kAccent},
        {false, false, "80s Warm", false, kText},
        {true, false, "80s Warm", false, kText},
    };

    for (const auto& c : cases)
    {
        const auto drawn = menuItem (230, 30, c.highlighted, c.ticked, "80s Warm");
        EXPECT_EQ (countDifferentPixels (drawn, expectedItem (230, 30, c.highlighted, c.shown, c.bold, c.colour)), 0)
            << "highlighted " << c.highlighted << ", ticked " << c.ticked;
        // (2, 2) lies in the 12-pixel text margin, so it shows only the row fill: the hover
        // colour, or nothing at all.
        EXPECT_EQ (drawn.getPixelAt (2, 2), c.highlighted ? kHoverRow : juce::Colours::transparentBlack);
    }

    // The check mark really is drawn: the ticked text starts further left than the name alone would.
    EXPECT_GT (countDifferentPixels (menuItem (230, 30, false, true, "80s Warm"),
                                     expectedItem (230, 30, false, "80s Warm", true, kAccent)),
               0);
}

TEST_F (LookAndFeelFixture, TheRowUnderTheMouseStandsOutFromTheListAndKeepsItsTextsClear)
{
    // The fill is sampled from the margin, then checked against the list background and both text
    // colours drawn on it.
    const auto row = menuItem (230, 30, true, false, "80s Warm").getPixelAt (2, 2);
    EXPECT_GE (contrastRatio (row, kWell), 1.8) << row.toDisplayString (true);
    EXPECT_GE (contrastRatio (kText, row), 4.5);
    EXPECT_GE (contrastRatio (kAccent, row), 3.0); // the ticked preset, bold
}

TEST_F (LookAndFeelFixture, PopupListIsAWellInsideAOnePixelBorder)
{
    const auto image =
        drawInto (120, 90, [&] (juce::Graphics& g) { lookAndFeel.drawPopupMenuBackground (g, 120, 90); });

    // Corners and mid-edges are border while one pixel inward is already the well, which agrees
    // with a border size of 1.
    EXPECT_EQ (image.getPixelAt (0, 0), kBorder);
    EXPECT_EQ (image.getPixelAt (119, 45), kBorder);
    EXPECT_EQ (image.getPixelAt (60, 89), kBorder);
    EXPECT_EQ (image.getPixelAt (1, 1), kWell);
    EXPECT_EQ (image.getPixelAt (60, 45), kWell);
    EXPECT_EQ (lookAndFeel.getPopupMenuBorderSize(), 1);
}

TEST_F (LookAndFeelFixture, ComboArrowTipStaysThirteenUnitsFromTheRightEdge)
{
    juce::ComboBox box;
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colours::red); // ignored by the look-and-feel
    // The arrow colour is overridden as well: the centroid and pixel checks below expect kTextDim,
    // not red.
    box.setColour (juce::ComboBox::arrowColourId, juce::Colours::red);

    // The arrow's position is fixed relative to the right edge, so it must land the same in wide
    // boxes and in the narrow 64-wide one.
    for (const auto width : {230, 120, 64})
    {
        const int height = 32;
        const auto image = drawInto (width, height,
                                     [&] (juce::Graphics& g)
                                     { lookAndFeel.drawComboBox (g, width, height, false, 0, 0, width, height, box); });

        // The arrow, (w - 17, 13) (w - 9, 13) (w - 13, 19), is symmetric about x = w - 13 and
        // has its centroid a third of the way up from the tip, at y = 15.
        const auto centroid = inkCentroid (image, {width - 22, 8, 18, 16}, kWell, kTextDim);
        EXPECT_NEAR (centroid.x, width - 13.0, 0.05) << "width " << width;
        EXPECT_NEAR (centroid.y, 15.0, 0.15) << "width " << width;

        // (w − 14, 14) lies inside the triangle just below its wide top edge.
        EXPECT_TRUE (coloursNear (image.getPixelAt (width - 14, 14), kTextDim)) << "width " << width;
        // The centre and x w − 20 stay background: an empty box draws no text there, and the arrow
        // starts at w − 17.
        EXPECT_EQ (image.getPixelAt (width / 2, height / 2), kWell) << "width " << width;
        EXPECT_EQ (image.getPixelAt (width - 20, height / 2), kWell) << "width " << width;
    }

    EXPECT_TRUE (lookAndFeel.getComboBoxFont (box).isBold());
    EXPECT_FLOAT_EQ (lookAndFeel.getComboBoxFont (box).getHeight(), 18.0f);
}
