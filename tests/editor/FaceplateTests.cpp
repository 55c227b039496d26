#include "support/GuiTestHelpers.h"

#include "editor/DeckDrawing.h"
#include "editor/FaceplateRenderer.h"

#include <algorithm>

using namespace ferrovox::test;

namespace
{
/** A renderer without any of its images, as when the artwork is missing. */
FaceplateRenderer bareRenderer (float scale)
{
    FaceplateRenderer renderer;
    renderer.faceplateTextureImage = renderer.sideRailImage = renderer.deckPanelImage = renderer.screwImage = {};
    renderer.renderScale = scale;
    return renderer;
}

/** The faceplate pixel under a design point, at scale 2 (the faceplate starts at (10, 10)). */
juce::Colour atDesign (const juce::Image& faceplate, float x, float y)
{
    return faceplate.getPixelAt ((int)((x - 10.0f) * 2.0f), (int)((y - 10.0f) * 2.0f));
}

} // namespace

TEST (FaceplateRenderer, ImageIsTheDesignAreaAtTheRenderScaleRoundedToNearest)
{
    const std::tuple<float, int, int> cases[] = {
        {2.0f, 2760, 2600}, {1.5f, 2070, 1950}, {1.0f, 1380, 1300}, {1.25f, 1725, 1625}, {1.33f, 1835, 1729}};

    for (const auto& [scale, width, height] : cases)
    {
        auto renderer = bareRenderer (scale);
        renderer.rebuildFaceplate();
        EXPECT_EQ (renderer.faceplate.getWidth(), width) << "scale " << scale;
        EXPECT_EQ (renderer.faceplate.getHeight(), height) << "scale " << scale;
        EXPECT_EQ (renderer.faceplate.getFormat(), juce::Image::RGB) << "an opaque image blended on every repaint";
    }
}

TEST (FaceplateRenderer, EveryRebuildIsANewImageWithTheSamePixels)
{
    FaceplateRenderer renderer;
    ASSERT_TRUE (renderer.faceplateTextureImage.isValid() && renderer.sideRailImage.isValid()
                 && renderer.deckPanelImage.isValid() && renderer.screwImage.isValid())
        << "the embedded artwork did not load";

    renderer.renderScale = 2.0f;
    renderer.rebuildFaceplate();
    const auto first = renderer.faceplate;
    renderer.rebuildFaceplate();

    EXPECT_NE (first.getPixelData(), renderer.faceplate.getPixelData()) << "the old image was drawn over";
    EXPECT_EQ (countDifferentPixels (first, renderer.faceplate), 0) << "a texture is not seeded";
}

TEST (FaceplateRenderer, WithoutImagesTheOtherLayersStillDrawOnTheGround)
{
    auto renderer = bareRenderer (2.0f);
    renderer.rebuildFaceplate();
    const auto& image = renderer.faceplate;

    struct Spot
    {
        float x, y;
        juce::uint32 colour;
        const char* what;
        int tolerance = 3;
    };

    // Points where one layer's flat fill or gradient fixes the colour.
    const Spot spots[] = {
        {40.0f, 400.0f, 0xff141414, "ground where the left rail would be"},
        {1360.0f, 800.0f, 0xff141414, "ground where the right rail would be"},
        {100.0f, 400.0f, 0xff16171a, "deck window fill"},
        {235.0f, 1096.0f, 0xff121317, "first knob well, 24 units below its gradient's start"},
        {1165.0f, 1096.0f, 0xff121317, "last knob well"},
        {381.0f, 791.0f, 0xff26282d, "input meter window, halfway down its gradient"},
        {1019.0f, 791.0f, 0xff26282d, "output meter window"},
        {697.0f, 595.6f, 0xffedeff4, "middle head at its brightest stop"},
        {600.0f, 590.5f, 0xff6a5136, "tape path, off its centre line between roller and heads"},
        // Gradients worked out at the pixel's centre (colours brightened by k: 255 - (255 - c) / (1 + k),
        // darkened: c / (1 + k)); spots in the brushed layers lie on rows or columns without texture
        // or allow for its 0x05 line.
        {12.0f, 700.0f, 0xff0d0d0d, "plate edge: the ground under black at 0x59"},
        {700.0f, 60.0f, 0xff2a2c31, "header strip, 77 % down from graphite +0.12 to graphite -0.28", 5}, // ± a texture column
        {760.0f, 630.0f, 0xff111216, "head housing, 79 % down its gradient, right of the head block"},
        {690.0f, 620.0f, 0xff2b2c32, "head block, 72 % down from graphite +0.1 to graphite -0.3"},
        {150.0f, 405.0f, 0xff9d9fa3, "left reel rim's lit arc over the rim's gradient"},
        {700.0f, 979.0f, 0xff2b2c30, "control panel just under its shade band"},
        {700.0f, 1251.0f, 0xff212327, "bottom strip between its recesses"},
        {700.0f, 791.0f, 0xff1e1f23, "divider halfway across its gradient"},
        {621.0f, 603.5f, 0xff6e5a2e, "left tape strand beside its bright core"},
        {759.0f, 603.5f, 0xff6e5a2e, "right tape strand beside its bright core"},
    };

    for (const auto& spot : spots)
        EXPECT_TRUE (coloursNear (atDesign (image, spot.x, spot.y), juce::Colour (spot.colour), spot.tolerance)) << spot.what;

    // The roller's glint, a white dot at 0xe6 over the hub.
    EXPECT_GT (atDesign (image, 575.0f, 577.6f).getBrightness(), 0.85f) << "guide roller";

    // The images' own layers are absent: the same spots with the artwork differ where the
    // plate, the rails and the deck picture lie.
    FaceplateRenderer withArt;
    withArt.renderScale = 2.0f;
    withArt.rebuildFaceplate();

    for (const auto& [x, y] : {std::pair (40.0f, 400.0f), std::pair (1360.0f, 800.0f), std::pair (100.0f, 400.0f),
                               std::pair (700.0f, 120.0f)})
        EXPECT_FALSE (coloursNear (atDesign (withArt.faceplate, x, y), atDesign (image, x, y), 3)) << x << ", " << y;
}

TEST (FaceplateRenderer, RightRailIsTheLeftRailMirrored)
{
    FaceplateRenderer renderer;
    renderer.renderScale = 2.0f;
    renderer.rebuildFaceplate();
    const auto& image = renderer.faceplate;

    // Design column x of the left rail mirrors to 1400 - x, which at scale 2 is pixel column
    // 2759 - i. Columns 17 to 56 lie inside the rail's opaque band and clear of its shadow and of
    // the header bezel; all rows of the rail are compared.
    int compared = 0, different = 0;

    for (int i = (17 - 10) * 2; i < (56 - 10) * 2; ++i)
        for (int j = (20 - 10) * 2; j < (1300 - 10) * 2; ++j, ++compared)
            if (image.getPixelAt (i, j) != image.getPixelAt (image.getWidth() - 1 - i, j))
                ++different;

    EXPECT_EQ (different, 0) << "of " << compared << " rail pixels";

    // The rail is really there: it is light steel, unlike the dark plate beside it.
    EXPECT_GT (atDesign (image, 38.0f, 700.0f).getBrightness(), 0.4f);
    EXPECT_GT (atDesign (image, 1362.0f, 700.0f).getBrightness(), 0.4f);
}

TEST (FaceplateRenderer, RepeatedElementsAreExactCopiesOfTheFirst)
{
    // Without the artwork everything under these elements is flat or changes only from row to
    // row, so each copy is the first one moved sideways, pixel for pixel (at scale 2 every step
    // is a whole number of pixels). A missing or misplaced copy differs over its whole box.
    auto renderer = bareRenderer (2.0f);
    renderer.rebuildFaceplate();
    const auto& image = renderer.faceplate;

    struct Copies
    {
        juce::Rectangle<float> first; // design units
        float step;
        int count;
        const char* what;
    };

    const Copies copies[] = {
        {{174.0f, 1035.0f, 122.0f, 124.0f}, 155.0f, 7, "knob wells"},
        {{123.0f, 165.0f, 480.0f, 350.0f}, 664.0f, 2, "reel rims with their shadows, above the tape"},
        {{568.0f, 571.0f, 14.0f, 14.0f}, 230.0f, 2, "guide rollers, inside their rims"},
        {{650.0f, 592.0f, 24.0f, 18.0f}, 28.0f, 3, "tape heads"},
        {{69.0f, 659.0f, 624.0f, 264.0f}, 638.0f, 2, "meter windows"},
        {{162.0f, 1231.0f, 176.0f, 42.0f}, 900.0f, 2, "bottom strip recesses"},
    };

    for (const auto& item : copies)
    {
        const auto box = ((item.first - juce::Point<float> (10.0f, 10.0f)) * 2.0f).toNearestInt();
        for (int k = 1; k < item.count; ++k)
            EXPECT_EQ (countDifferentPixels (image, image, box, {juce::roundToInt (2.0f * item.step * (float)k), 0}, 1),
                       0)
                << item.what << ", copy " << k;

        // The first box is not one plain colour: the element is really drawn there.
        juce::Image plain (juce::Image::ARGB, box.getWidth(), box.getHeight(), false);
        plain.clear (plain.getBounds(), image.getPixelAt (box.getX(), box.getY()));
        EXPECT_GT (countDifferentPixels (image, plain, box, -box.getPosition(), 3), box.getWidth() * box.getHeight() / 5)
            << item.what;
    }
}

TEST (FaceplateRenderer, TheTapeComesFromUnderTheReelsAndWrapsTheRollersOnTheirLowerSide)
{
    using namespace kestrune;
    const auto tape = tapePath();
    juce::Path::Iterator segment (tape);
    ASSERT_TRUE (segment.next());
    const juce::Point<float> start (segment.x1, segment.y1);
    juce::Point<float> end = start;
    juce::PathFlatteningIterator points (tape, {}, 0.05f);
    std::vector<juce::Point<float>> line;
    while (points.next())
    {
        line.push_back ({points.x1, points.y1});
        end = {points.x2, points.y2};
    }
    line.push_back (end);

    // Both ends lie under a reel's flange (radius 202), not in the air beside it.
    EXPECT_LT (start.getDistanceFrom (reelCentres[0]), 195.0f) << start.toString();
    EXPECT_LT (end.getDistanceFrom (reelCentres[1]), 195.0f) << end.toString();

    // Round each roller the tape keeps just outside its rim, and lies under it there.
    for (const auto x : guideRollerXs)
    {
        const juce::Point<float> roller (x, guideRollerY);
        const auto nearest = *std::min_element (line.begin(), line.end(), [&] (auto a, auto b)
                                                { return a.getDistanceFrom (roller) < b.getDistanceFrom (roller); });
        EXPECT_NEAR (nearest.getDistanceFrom (roller), guideRollerRadius + 2.0f, 0.2f) << x;
        EXPECT_GT (nearest.y, roller.y + guideRollerRadius) << x;
    }

    // Over the heads it runs level across their tops.
    for (const auto& p : line)
        if (p.x > 640.0f && p.x < 740.0f)
            EXPECT_NEAR (p.y, 592.0f, 0.01f) << p.toString();
}
