/*
 * Tests the panel-drawing helpers by painting them into offscreen images with drawInto and then
 * measuring pixels: which columns carry ink, the alpha at chosen points, and counts of bright
 * pixels. The text helpers are checked as plain strings. Tracked lines are compared for spread and
 * centring against JUCE's own centred drawText. Tape-counter tests check that the digits light
 * their window and that a 0 and an 8 stay distinguishable at half scale. The geometry test keeps
 * the screws apart from each other and clear of the version text and the VU meters' captions from
 * the editor layout.
 */
#include "editor/PanelLabels.h"

#include "displays/VuMeterComponent.h"
#include "editor/EditorLayout.h"

#include "support/GuiTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>

using ferrovox::test::drawInto;
using ferrovox::test::isFullyTransparent;

namespace
{
/** Columns [first, last] that hold any opaque pixel; {-1, -1} when none does. */
std::pair<int, int> inkColumns (const juce::Image& image)
{
    // first is set once, at the first inked column; last is overwritten by every later inked
    // column.
    int first = -1, last = -1;

    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getAlpha() > 0)
            {
                if (first < 0)
                    first = x;

                last = x;
                // One opaque pixel is enough to mark a column as inked, so the rest of that column
                // is skipped.
                break;
            }

    return {first, last};
}

// Draws 20-point bold white text into an image 40 high and, by default, 200 wide, so that ink
// columns can be compared with plain drawText.
juce::Image trackedLine (const juce::String& text, juce::Rectangle<float> area, float tracking, int width = 200)
{
    return drawInto (width, 40,
                     [&] (juce::Graphics& g)
                     {
                         g.setFont (juce::Font (20.0f, juce::Font::bold));
                         g.setColour (juce::Colours::white);
                         kestrune::drawTrackedLine (g, text, area, juce::Justification::centred, tracking);
                     });
}
} // namespace

TEST (PanelLabels, CounterShowsFourDigitsOfTheWholePart)
{
    // The whole part is truncated, not rounded: 42.9 gives 0042, and values just below 10000 still
    // give 9999.
    EXPECT_EQ (kestrune::counterText (0.0), "0000");
    EXPECT_EQ (kestrune::counterText (42.9), "0042");
    EXPECT_EQ (kestrune::counterText (9999.999), "9999");
    EXPECT_EQ (kestrune::counterText (std::nextafter (10000.0, 0.0)), "9999");
    EXPECT_EQ (kestrune::counterText (1234.5), "1234");
}

TEST (PanelLabels, ReadoutTexts)
{
    // Decibels are rounded to one decimal, so -0.04 gives "0.0" with no minus sign and 11.96 gives
    // 12.0. Percentages are rounded to whole numbers, so 0.126 gives 13%.
    EXPECT_EQ (kestrune::decibelReadout (-6.0f), "-6.0 dB");
    EXPECT_EQ (kestrune::decibelReadout (0.0f), "0.0 dB");
    EXPECT_EQ (kestrune::decibelReadout (-0.04f), "0.0 dB");
    EXPECT_EQ (kestrune::decibelReadout (11.96f), "12.0 dB");
    EXPECT_EQ (kestrune::percentReadout (0.25f), "25%");
    EXPECT_EQ (kestrune::percentReadout (0.0f), "0%");
    EXPECT_EQ (kestrune::percentReadout (1.0f), "100%");
    EXPECT_EQ (kestrune::percentReadout (0.126f), "13%");
}

TEST (PanelLabels, TrackedLineWithEmptyTextDrawsNothing)
{
    EXPECT_TRUE (isFullyTransparent (trackedLine ({}, {0, 0, 200, 40}, 3.0f)));
}

TEST (PanelLabels, TrackedLineWithoutTrackingIsThePlainTextCentred)
{
    const auto tracked = trackedLine ("WARMTH", {0, 0, 200, 40}, 0.0f);
    const auto plain = drawInto (200, 40,
                                 [] (juce::Graphics& g)
                                 {
                                     g.setFont (juce::Font (20.0f, juce::Font::bold));
                                     g.setColour (juce::Colours::white);
                                     g.drawText ("WARMTH", juce::Rectangle<float> (0, 0, 200, 40),
                                                 juce::Justification::centred, false);
                                 });

    const auto [first, last] = inkColumns (tracked);
    const auto [plainFirst, plainLast] = inkColumns (plain);
    ASSERT_GE (first, 0);
    EXPECT_NEAR (first, plainFirst, 1);
    EXPECT_NEAR (last, plainLast, 1);
    // The midpoint of the ink should fall within 2 px of the 200-wide image's centre at x 100.
    EXPECT_NEAR ((first + last) * 0.5, 100.0, 2.0);
}

TEST (PanelLabels, TrackingSpreadsTheLineAndOverflowsBothSidesEqually)
{
    const auto narrow = inkColumns (trackedLine ("OUTPUT", {0, 0, 200, 40}, 0.0f));
    const auto wide = inkColumns (trackedLine ("OUTPUT", {0, 0, 200, 40}, 4.0f));
    // Six letters have five gaps, and tracking 4 widens each gap, so the ink grows by about 5 x 4
    // = 20 px.
    EXPECT_NEAR (wide.second - wide.first, narrow.second - narrow.first + 5 * 4, 2);

    // Twelve wide letters in a 40-unit box centred at x = 150 of a 300-wide image.
    const auto overflow = inkColumns (trackedLine ("MMMMMMMMMMMM", {130, 0, 40, 40}, 2.0f, 300));
    // The text is far wider than the 130-to-170 box; it has to spill past both edges, and by about
    // the same amount on each side of 150.
    EXPECT_LT (overflow.first, 130);
    EXPECT_GT (overflow.second, 170);
    EXPECT_NEAR (150 - overflow.first, overflow.second - 150, 3);
}

TEST (PanelLabels, ScrewAnglesDifferAndStayInOneTurn)
{
    // The angle is computed from the screw's position; two screws at the same height must still
    // differ.
    const auto a = kestrune::screwAngle (84.0f, 36.0f);
    const auto b = kestrune::screwAngle (1316.0f, 36.0f);
    EXPECT_NE (a, b);

    for (auto angle : {a, b, kestrune::screwAngle (90.0f, 886.0f)})
    {
        EXPECT_GE (angle, 0.0f);
        // 6.2832 is just above 2π, so every angle has to stay within one turn.
        EXPECT_LT (angle, 6.2832f);
    }
}

TEST (PanelLabels, MissingImagesDrawNothingInTheirPlace)
{
    // A null screw image must leave the whole panel transparent.
    EXPECT_TRUE (isFullyTransparent (drawInto (1400, 1320, [] (juce::Graphics& g)
                                               { kestrune::paintPanelScrews (g, juce::Image()); })));

    // Without a faceplate and logo, the logo's place shows only the window background.
    kestrune::PanelContent content;
    // A default PanelContent has no faceplate or logo. The corner pixel at (5, 5) serves as the
    // background that the logo area, sampled every 3 px, must match.
    const auto image = drawInto (1400, 1320, [&] (juce::Graphics& g) { kestrune::paintPanelContent (g, content); });
    const auto background = image.getPixelAt (5, 5);

    for (int y = 229; y < 289; y += 3)
        for (int x = 600; x < 780; x += 3)
            ASSERT_EQ (image.getPixelAt (x, y).getARGB(), background.getARGB()) << x << ", " << y;

    // The screws themselves, with an image, cover their centres.
    juce::Image screw (juce::Image::ARGB, 16, 16, true);
    screw.clear (screw.getBounds(), juce::Colours::white);
    const auto screws = drawInto (1400, 1320, [&] (juce::Graphics& g) { kestrune::paintPanelScrews (g, screw); });
    EXPECT_EQ (screws.getPixelAt (90, 886).getAlpha(), 255);
    EXPECT_EQ (screws.getPixelAt (1308, 1276).getAlpha(), 255);
    // (700, 600) is expected to lie away from every screw and stay transparent.
    EXPECT_EQ (screws.getPixelAt (700, 600).getAlpha(), 0);
}

TEST (PanelLabels, CounterDigitsLightTheWindow)
{
    const auto counter = drawInto (1400, 520, [] (juce::Graphics& g) { kestrune::paintTapeCounter (g, 1888.0); });
    // The digit 1 lights fewer segments than 8, so 1111 serves as the dimmer reference.
    const auto blank = drawInto (1400, 520, [] (juce::Graphics& g) { kestrune::paintTapeCounter (g, 1111.0); });

    // A bright digit pixel exists, and "8" lights more of the window than "1".
    int brightEight = 0, brightOne = 0;

    // Samples the counter window only; a pixel brighter than 0.8 counts as lit.
    for (int y = 453; y < 487; ++y)
        for (int x = 620; x < 768; ++x)
        {
            brightEight += counter.getPixelAt (x, y).getBrightness() > 0.8f;
            brightOne += blank.getPixelAt (x, y).getBrightness() > 0.8f;
        }

    EXPECT_GT (brightOne, 20);
    EXPECT_GT (brightEight, brightOne);
    // (600, 470) is outside the counter window and must stay untouched.
    EXPECT_EQ (counter.getPixelAt (600, 470).getAlpha(), 0); // nothing outside the window
}

TEST (PanelLabels, AtHalfDensityAZeroStaysOpenAndDoesNotReadAsAnEight)
{
    // The deck 700 wide on a scale-1 display: half a device pixel per unit, digits about seven
    // pixels high. Across the middle rows of a zero the glass shows between its two sides; an
    // eight closes its waist there.
    const auto paintAtHalf = [] (double counter)
    {
        return drawInto (700, 260,
                         [counter] (juce::Graphics& g)
                         {
                             // Halves every coordinate, so 1400 design units fit the 700-wide
                             // image.
                             g.addTransform (juce::AffineTransform::scale (0.5f));
                             kestrune::paintTapeCounter (g, counter);
                         });
    };

    const auto openAcrossTheMiddle = [] (const juce::Image& image, int digit)
    {
        // Digit centres lie 30 design units apart starting at 649, then are halved for the scale;
        // digit 1, for example, sits at 679 units, about pixel 340.
        const auto cx = juce::roundToInt ((649.0f + 30.0f * (float)digit) * 0.5f);
        const auto bright = [&] (int x, int y) { return image.getPixelAt (x, y).getBrightness() > 0.6f; };

        // top and bottom become the first and last rows holding a lit pixel within 5 px of the
        // digit's centre column; if no row is lit, the digit counts as closed.
        int top = -1, bottom = -1;
        for (int y = 215; y < 255; ++y)
            for (int x = cx - 5; x <= cx + 5; ++x)
                if (bright (x, y))
                {
                    top = top < 0 ? y : top;
                    bottom = y;
                }

        if (top < 0)
            return false;

        // Every middle row has a dark pixel with lit strokes on both sides of it.
        const auto middle = (top + bottom) / 2;
        for (int y = middle - 1; y <= middle + 1; ++y)
        {
            auto enclosed = false;
            for (int x = cx - 4; x <= cx + 4 && !enclosed; ++x)
            {
                if (image.getPixelAt (x, y).getBrightness() >= 0.3f)
                    continue;
                auto left = false, right = false;
                for (int d = 1; d <= 4; ++d)
                {
                    left = left || bright (x - d, y);
                    right = right || bright (x + d, y);
                }
                enclosed = left && right;
            }
            if (!enclosed)
                return false;
        }
        return true;
    };

    const auto zeros = paintAtHalf (0.0);
    const auto eights = paintAtHalf (8888.0);

    for (int digit = 0; digit < 4; ++digit)
    {
        EXPECT_TRUE (openAcrossTheMiddle (zeros, digit)) << "digit " << digit << " of 0000 reads closed";
        EXPECT_FALSE (openAcrossTheMiddle (eights, digit)) << "digit " << digit << " of 8888 reads open";
    }
}

TEST (PanelLabels, ScrewsStandApartAndClearOfTheTextsAndLampsBesideThem)
{
    // What a screw covers: its head and its shadow, offset down and to the right.
    struct Disc
    {
        juce::Point<float> centre;
        float radius;
    };
    std::vector<Disc> screws;
    // Each disc is centred one unit right and two down to take in the shadow, with radius 0.55 x
    // diameter, a little over the head's radius.
    for (const auto& screw : kestrune::panelScrews())
        screws.push_back ({screw.centre + juce::Point<float> (1.0f, 2.0f), 0.55f * screw.diameter});

    // Every pair of discs has to be at least 4 units further apart than the sum of their radii.
    for (size_t i = 0; i < screws.size(); ++i)
        for (size_t j = i + 1; j < screws.size(); ++j)
            EXPECT_GE (screws[i].centre.getDistanceFrom (screws[j].centre), screws[i].radius + screws[j].radius + 4.0f)
                << "screws at " << screws[i].centre.toString() << " and " << screws[j].centre.toString();

    // The texts and lamps beside screws, in design units.
    std::vector<std::pair<juce::String, juce::Rectangle<float>>> boxes{{"version", kestrune::versionArea}};
    const auto& deck = ferrovox::layout::deckBounds();
    for (const auto& [meterName, meter] : {std::pair ("IN meter", deck.inputMeter), std::pair ("OUT meter", deck.outputMeter)})
    {
        // The caption areas are relative to the meter, so each one is shifted by the meter's
        // origin before being compared in design units.
        const auto areas = VuMeterComponent::captionAreas ((float) meter.getWidth(), (float) meter.getHeight());
        const auto origin = meter.getPosition().toFloat();
        for (const auto& [name, area] : {std::pair ("CLIP", areas.clipCaption), std::pair ("lamp", areas.lamp),
                                         std::pair ("badge", areas.badge), std::pair ("0 VU", areas.reference)})
        {
            EXPECT_TRUE (meter.toFloat().contains (area + origin)) << meterName << " " << name;
            boxes.push_back ({juce::String (meterName) + " " + name, area + origin});
        }
    }

    for (const auto& [name, box] : boxes)
        for (const auto& screw : screws)
        {
            // getConstrainedPoint gives the point of the box nearest the screw centre, or the
            // centre itself when it lies inside the box, which then fails the check.
            const auto nearest = box.getConstrainedPoint (screw.centre);
            EXPECT_GE (nearest.getDistanceFrom (screw.centre), screw.radius + 2.0f)
                << name << " " << box.toString() << " and the screw at " << screw.centre.toString();
        }
}
