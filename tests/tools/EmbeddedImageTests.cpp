/*
 * Checks the images embedded in the build against a table of expected names, sizes and pixel
 * formats, then checks chosen regions of some images for full transparency or full opacity.
 * embedded() finds each image by name in embeddedImages() and decodes it. The allOpaque,
 * allAlphaAtMost, compare and quarterTurnCounterClockwise helpers from the support header then
 * examine rectangles of the decoded image. The reel atlas is read through cell() as an 8-by-8 grid
 * of 256-pixel cells, and its tests cover frames 0 to 59 and the spare cells 60 to 63.
 */
#include "support/ImageChecks.h"

#include <gtest/gtest.h>

using namespace ferrovox::test;

namespace
{
// How each entry's pixel format is checked. Only rgb asserts the stored format; opaque reads every
// pixel's alpha; translucent only requires an alpha channel.
enum class Pixels
{
    rgb,        // stored without alpha
    opaque,     // every pixel fully opaque, with or without an alpha channel
    translucent // stored with alpha
};

struct ExpectedImage
{
    const char* fileName;
    int width, height;
    Pixels pixels;
};

// The first test requires the embedded set to have exactly this many entries, so any image added
// to or removed from the build needs a matching row here.
const ExpectedImage kExpectedImages[] = {
    {"deck_panel.png", 2520, 968, Pixels::opaque},       {"faceplate_anodized.png", 1600, 1600, Pixels::rgb},
    {"side_rail.png", 420, 1600, Pixels::translucent},   {"screw_silver.png", 166, 166, Pixels::translucent},
    {"reel_atlas.png", 2048, 2048, Pixels::translucent}, {"meter_plate.png", 1200, 300, Pixels::translucent},
    {"product_logo.png", 377, 238, Pixels::translucent},
};

// A linear search on the exact file name. An unknown name returns a default-constructed image,
// which is invalid, so every caller asserts isValid() before using the result.
juce::Image embedded (const char* fileName)
{
    for (const auto& image : embeddedImages())
        if (juce::String (image.fileName) == fileName)
            return decode (image.data, (size_t)image.size);
    return {};
}

constexpr int cellSize = 256;

// Cells run left to right, eight to a row, because 2048 / 256 = 8. For example, index 13 gives x =
// (13 % 8) × 256 = 1280 and y = (13 / 8) × 256 = 256.
juce::Rectangle<int> cell (int index) { return {(index % 8) * cellSize, (index / 8) * cellSize, cellSize, cellSize}; }
} // namespace

TEST (EmbeddedImages, EachHasItsSizeAndPixelFormat)
{
    // Matching the count here and finding each name below together mean the table and the embedded
    // set hold the same names, provided the table has no duplicates.
    ASSERT_EQ (embeddedImages().size(), std::size (kExpectedImages));

    for (const auto& expected : kExpectedImages)
    {
        SCOPED_TRACE (expected.fileName);
        const auto image = embedded (expected.fileName);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), expected.width);
        EXPECT_EQ (image.getHeight(), expected.height);

        switch (expected.pixels)
        {
            case Pixels::rgb:
                EXPECT_EQ (image.getFormat(), juce::Image::RGB);
                break;
            case Pixels::opaque:
                // Checks every pixel of the whole image, so it passes whether or not the image
                // stores an alpha channel.
                EXPECT_TRUE (allOpaque (image, image.getBounds()));
                break;
            case Pixels::translucent:
                EXPECT_TRUE (image.hasAlphaChannel());
                break;
        }
    }
}

TEST (EmbeddedImages, SideRailIsOpaqueOnlyOverColumns121To298)
{
    const auto rail = embedded ("side_rail.png");
    ASSERT_TRUE (rail.isValid());
    const auto h = rail.getHeight();

    // The three rectangles tile the full width: columns 0–120 are transparent, 121 + 178 covers
    // 121–298 as opaque, and 299 to the right edge (121 columns of 420) is transparent.
    EXPECT_TRUE (allAlphaAtMost (rail, {0, 0, 121, h}, 0));
    EXPECT_TRUE (allOpaque (rail, {121, 0, 178, h}));
    EXPECT_TRUE (allAlphaAtMost (rail, {299, 0, rail.getWidth() - 299, h}, 0));
}

TEST (EmbeddedImages, RoundThingsHaveTransparentCornersAndSolidMiddles)
{
    struct Case
    {
        const char* fileName;
        int corner;             // side of the square at each corner that must be fully transparent
        juce::Point<int> solid; // a pixel that must be fully opaque
    };

    const Case cases[] = {
        {"screw_silver.png", 14, {83, 40}},
        {"meter_plate.png", 2, {600, 150}},
        {"product_logo.png", 4, {188, 119}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        const auto image = embedded (c.fileName);
        ASSERT_TRUE (image.isValid());
        const auto w = image.getWidth(), h = image.getHeight(), k = c.corner;

        // One k-by-k square in each corner. For the 166-pixel screw with k = 14, these squares
        // start at x and y values of 0 and 152.
        for (const auto& corner : {juce::Rectangle<int> (0, 0, k, k), juce::Rectangle<int> (w - k, 0, k, k),
                                   juce::Rectangle<int> (0, h - k, k, k), juce::Rectangle<int> (w - k, h - k, k, k)})
            EXPECT_TRUE (allAlphaAtMost (image, corner, 0)) << corner.toString();

        EXPECT_EQ (image.getPixelAt (c.solid.x, c.solid.y).getAlpha(), 255);
    }

    // The plate's frame runs right out to its edges between the rounded corners.
    const auto plate = embedded ("meter_plate.png");
    // These are the midpoints of the top edge and the left edge of the 1200×300 plate.
    EXPECT_EQ (plate.getPixelAt (600, 0).getAlpha(), 255);
    EXPECT_EQ (plate.getPixelAt (0, 150).getAlpha(), 255);
}

TEST (ReelAtlas, CellsAfterTheLastFrameAreEmpty)
{
    const auto atlas = embedded ("reel_atlas.png");
    ASSERT_TRUE (atlas.isValid());

    // Sixty frames fill cells 0–59, so the last four of the 64 grid cells must hold nothing.
    for (int k = 60; k < 64; ++k)
        EXPECT_TRUE (allAlphaAtMost (atlas, cell (k), 0)) << "cell " << k;
}

TEST (ReelAtlas, EveryFrameShowsTheReelOnATransparentGround)
{
    const auto atlas = embedded ("reel_atlas.png");
    ASSERT_TRUE (atlas.isValid());

    for (int k = 0; k < 60; ++k)
    {
        SCOPED_TRACE ("cell " + std::to_string (k));
        const auto c = cell (k);
        EXPECT_TRUE (allAlphaAtMost (atlas, c.withSize (20, 20), 0));
        // Trimming 236 from the left and top of a cell leaves its bottom-right 20×20 square, the
        // mirror of the top-left square checked above.
        EXPECT_TRUE (allAlphaAtMost (atlas, c.withTrimmedLeft (cellSize - 20).withTrimmedTop (cellSize - 20), 0));
        EXPECT_TRUE (allOpaque (atlas, c.withSizeKeepingCentre (60, 60)));
    }
}

TEST (ReelAtlas, AThirdOfATurnShowsTheSamePicture)
{
    const auto atlas = embedded ("reel_atlas.png");
    ASSERT_TRUE (atlas.isValid());

    // At 6 degrees per cell, cells 20 and 40 are 120° and 240° on, so they should match cell 0
    // within the small tolerances below.
    for (const auto k : {20, 40})
    {
        SCOPED_TRACE ("cell " + std::to_string (k));
        const auto d = compare (atlas, cell (k), atlas, cell (0));
        EXPECT_LE (d.largest, 48);
        EXPECT_LT (d.mean, 0.5);
        EXPECT_LT (d.shareAbove8, 0.001);
    }

    // ...while a sixth of a turn does not: the reel really has three-fold, not six-fold, symmetry.
    EXPECT_GT (compare (atlas, cell (10), atlas, cell (0)).mean, 5.0);
}

TEST (ReelAtlas, EachCellIsTurnedSixDegreesCounterClockwise)
{
    const auto atlas = embedded ("reel_atlas.png");
    ASSERT_TRUE (atlas.isValid());

    // The light stays put while the reel turns, so only the outline (alpha) turns with it. A
    // quarter turn is 15 cells; turning the other way would be cell 45.
    const auto outline = atlas.convertedToFormat (juce::Image::SingleChannel);
    // Converting to SingleChannel keeps only alpha, which turns with the reel. This way the
    // rotated cell 0 can be compared with cell 15, which is 15 × 6° = 90° on, while the lighting
    // is ignored.
    const auto turned = quarterTurnCounterClockwise (outline, cell (0)).convertedToFormat (juce::Image::SingleChannel);

    EXPECT_LT (compare (outline, cell (15), turned, turned.getBounds()).mean, 1.0);
    EXPECT_GT (compare (outline, cell (45), turned, turned.getBounds()).mean, 5.0);
}
