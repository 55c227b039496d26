#include "GuiTestHelpers.h"

#include "editor/FaceplateRenderer.h"

#include <cstring>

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

bool sameBytes (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
        return false;

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t)(a.getWidth() * da.pixelStride)) != 0)
            return false;

    return true;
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
        EXPECT_EQ (renderer.faceplate.getFormat(), juce::Image::ARGB);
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
    EXPECT_TRUE (sameBytes (first, renderer.faceplate)) << "a texture is not seeded";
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
        {515.0f, 560.75f, 0xff6a5136, "tape path, off its centre line"},
    };

    for (const auto& spot : spots)
        EXPECT_TRUE (coloursNear (atDesign (image, spot.x, spot.y), juce::Colour (spot.colour), 3)) << spot.what;

    // The images' own layers are absent: the same spots with the artwork differ where the
    // plate, the rails and the deck picture lie.
    FaceplateRenderer withArt;
    withArt.renderScale = 2.0f;
    withArt.rebuildFaceplate();

    for (const auto& [x, y] : {std::pair (40.0f, 400.0f), std::pair (1360.0f, 800.0f), std::pair (100.0f, 400.0f)})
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
