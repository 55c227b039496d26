/*
 * Checks the VU meter display: the mapping from a level in dB to a needle angle and scale labels,
 * the layout derived from its size, what it paints, the background cache built at the render scale
 * from the faceplate, and which rectangles each level change asks to repaint. Meters get their
 * bounds and render scale before rebuildCache, since the cache is sized from both. A recorder
 * installed as the component's cached image captures every repaint request. A faceplate whose
 * pixels encode their own coordinates shows exactly which region a meter copied.
 */
#include "GuiTestHelpers.h"

#include "displays/VuMeterComponent.h"

#include <cmath>
#include <limits>
#include <vector>

using namespace ferrovox::test;

namespace
{
// Converts degrees to radians, because needleAngle returns radians.
constexpr float kDegree = 3.1415927f / 180.0f;

/** Stands in for the meter's cached component image to record what each repaint asks for. */
struct RepaintRecorder : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++wholeRepaints;
        // Returning false makes JUCE stop there, so the repaint goes no further than this recorder
        // and its counts are the whole record.
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        // Areas are kept in call order, which the repaint tests compare exactly.
        areas.push_back (area);
        return false;
    }
    void releaseResources() override {}

    void clear()
    {
        areas.clear();
        wholeRepaints = 0;
    }

    std::vector<juce::Rectangle<int>> areas;
    int wholeRepaints = 0;
};

/** A meter the size the editor gives it, with its cache built at `scale`. */
std::unique_ptr<VuMeterComponent> makeMeter (float scale, const juce::Image& faceplate = {},
                                             juce::Rectangle<int> bounds = {70, 662, 622, 258})
{
    auto meter = std::make_unique<VuMeterComponent> ("IN");
    meter->renderScale = scale;
    // Bounds come before rebuildCache, which sizes the cache from them times renderScale: 622 by
    // 258 at 1.5 gives 933 by 387.
    meter->setBounds (bounds);
    meter->rebuildCache (faceplate);
    return meter;
}

/** A faceplate whose every pixel names its own position, to see which part a meter cut out. */
juce::Image coordinateFaceplate (int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, false);

    // Red holds the low byte of x, green the low byte of y, and blue the high bits of x and of y,
    // one nibble each, so every pixel up to 4096 on a side is unique: (120, 1304) is red 120,
    // green 24, blue 5.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y,
                              juce::Colour ((juce::uint8) (x & 0xff), (juce::uint8) (y & 0xff),
                                            (juce::uint8) (((x >> 8) << 4) | (y >> 8)), (juce::uint8)0xff));

    return image;
}

// Blue must beat red by more than 60 for a pixel to count as needle.
bool isNeedleBlue (juce::Colour c) { return c.getBlue() > c.getRed() + 60; }
} // namespace

TEST (VuMeterScale, NeedleAngleIsLinearInDbAndHeldAtTheEnds)
{
    // The sweep is 120 degrees over the 23 dB from -20 to +3, so an angle is (dB + 20) / 23 * 120
    // - 60 degrees: -8.5 dB gives 11.5 / 23 * 120 - 60 = 0. Levels outside that range, and NaN,
    // are held at an end.
    const std::pair<float, float> cases[] = {
        {-20.0f, -60.0f},
        {-21.0f, -60.0f},
        {-200.0f, -60.0f},
        {3.0f, 60.0f},
        {3.5f, 60.0f},
        {40.0f, 60.0f},
        {0.0f, 20.0f / 23.0f * 120.0f - 60.0f}, // about 44.3 degrees
        {-8.5f, 0.0f},                          // the middle of the sweep
        {-10.0f, 10.0f / 23.0f * 120.0f - 60.0f},
        {std::numeric_limits<float>::quiet_NaN(), -60.0f}, // rests rather than drawing nowhere
    };

    for (const auto& [db, degrees] : cases)
        EXPECT_NEAR (VuMeterComponent::needleAngle (db), degrees * kDegree, 1.0e-5f) << db << " dB";

    // The first red mark, at 0 dB, sits where the needle shows 0 dB.
    EXPECT_FLOAT_EQ (VuMeterComponent::scaleAngle (0.0f), VuMeterComponent::needleAngle (0.0f));
}

TEST (VuMeterScale, NumbersCarryASignOnlyAboveZero)
{
    const std::pair<float, const char*> cases[] = {{-20.0f, "-20"}, {-10.0f, "-10"}, {-7.0f, "-7"}, {-5.0f, "-5"},
                                                   {-3.0f, "-3"},   {0.0f, "0"},     {3.0f, "+3"}};

    for (const auto& [value, text] : cases)
        EXPECT_EQ (VuMeterComponent::scaleNumber (value), juce::String (text));
}

TEST (VuMeterScale, GeometryFollowsTheHeight)
{
    // Worked from 622 by 258: the pivot is centred across and 5 above the bottom, the needle is
    // 0.76 of the height (196.08), and the scale radius is 0.87 of the needle (170.5896).
    const auto geo = VuMeterComponent::geometry (622.0f, 258.0f);
    EXPECT_NEAR (geo.face.getX(), 13.76f, 1.0e-4f);
    EXPECT_NEAR (geo.face.getWidth(), 622.0f - 27.52f, 1.0e-3f);
    EXPECT_EQ (geo.pivot, juce::Point<float> (311.0f, 253.0f));
    EXPECT_NEAR (geo.needleLength, 196.08f, 1.0e-3f);
    EXPECT_NEAR (geo.scaleRadius, 170.5896f, 1.0e-3f);
}

TEST (VuMeterPainting, NeedlePointsAlongItsAngle)
{
    const auto meter = makeMeter (1.0f);
    const auto geo = VuMeterComponent::geometry (622.0f, 258.0f);
    // Gives a point partway out along the needle's line for a given dB.
    const auto along = [&] (float db)
    { return VuMeterComponent::pointOnScale (geo.pivot, 0.6f * geo.needleLength, VuMeterComponent::needleAngle (db)); };

    // Each row holds a level, where the needle should show (a -35 level is held at -20) and the
    // opposite end of the scale, where no needle may be.
    for (const auto& [level, shownAt, emptyAt] : {std::tuple (-20.0f, -20.0f, 3.0f), std::tuple (-35.0f, -20.0f, 3.0f),
                                                  std::tuple (3.0f, 3.0f, -20.0f), std::tuple (0.0f, 0.0f, -20.0f)})
    {
        meter->setLevel (level, false);
        const auto image = paintComponent (*meter);
        const auto on = along (shownAt);
        const auto off = along (emptyAt);
        EXPECT_TRUE (isNeedleBlue (image.getPixelAt ((int)on.x, (int)on.y))) << level << " dB";
        EXPECT_FALSE (isNeedleBlue (image.getPixelAt ((int)off.x, (int)off.y))) << level << " dB";
    }
}

TEST (VuMeterPainting, LitLampShowsRedOverTheDarkHousing)
{
    const auto meter = makeMeter (2.0f);
    // 622 - 14 is the middle of the lamp area, which runs from 594 to 622 in the meter's own
    // units.
    const auto lampCentre = [&] { return paintComponent (*meter).getPixelAt (622 - 14, 12); };

    meter->setLevel (0.0f, false);
    EXPECT_TRUE (coloursNear (lampCentre(), juce::Colour (0xff2a2020), 8)) << "unlit";

    meter->setLevel (0.0f, true);
    EXPECT_TRUE (coloursNear (lampCentre(), juce::Colour (0xffd8433a), 8)) << "lit";
}

TEST (VuMeterCache, IsBuiltAtTheRenderScaleAndDroppedOnResize)
{
    // The cache size is the bounds times the scale, so 622 by 258 at 2 gives 1244 by 516.
    const std::tuple<float, int, int> cases[] = {{1.0f, 622, 258}, {2.0f, 1244, 516}, {1.5f, 933, 387}};

    for (const auto& [scale, width, height] : cases)
    {
        const auto meter = makeMeter (scale);
        ASSERT_TRUE (meter->getCache().isValid());
        EXPECT_EQ (meter->getCache().getWidth(), width) << "scale " << scale;
        EXPECT_EQ (meter->getCache().getHeight(), height) << "scale " << scale;
        EXPECT_EQ (meter->getCache().getFormat(), juce::Image::ARGB);

        meter->setSize (600, 250);
        EXPECT_FALSE (meter->getCache().isValid()) << "a resize keeps a cache of the old size";
    }

    // A meter never given a size or rebuilt has no cache.
    EXPECT_FALSE (VuMeterComponent ("OUT").getCache().isValid());
}

TEST (VuMeterCache, CornersShowTheFaceplateUnderTheMeterOrCreamWithoutOne)
{
    // Without a faceplate: flat cream where the plate's rounded corners are transparent.
    for (auto scale : {1.0f, 2.0f})
    {
        const auto meter = makeMeter (scale);
        const auto& cache = meter->getCache();
        const auto right = cache.getWidth() - 1;
        const auto bottom = cache.getHeight() - 1;

        for (const auto& [x, y] :
             {std::pair (0, 0), std::pair (right, 0), std::pair (0, bottom), std::pair (right, bottom)})
            EXPECT_EQ (cache.getPixelAt (x, y), juce::Colour (0xfff0ead9))
                << "scale " << scale << " at " << x << ", " << y;
    }

    // With one: the faceplate's own pixels from the meter's place, ((x - 10) s, (y - 10) s).
    const auto faceplate = coordinateFaceplate (2760, 2600);

    // At scale 2 the left meter copies from ((70 - 10) * 2, (662 - 10) * 2) = (120, 1304) and the
    // right one from (1396, 1304); (1243, 515) is the cache's last pixel, so both corners of the
    // copied region are checked.
    for (const auto& [bounds, scale] : {std::pair (juce::Rectangle<int> (70, 662, 622, 258), 2.0f),
                                        std::pair (juce::Rectangle<int> (708, 662, 622, 258), 2.0f)})
    {
        const auto meter = makeMeter (scale, faceplate, bounds);
        const auto sourceX = (bounds.getX() - 10) * 2;
        const auto sourceY = (bounds.getY() - 10) * 2;
        EXPECT_EQ (meter->getCache().getPixelAt (0, 0), faceplate.getPixelAt (sourceX, sourceY)) << bounds.getX();
        EXPECT_EQ (meter->getCache().getPixelAt (1243, 515), faceplate.getPixelAt (sourceX + 1243, sourceY + 515))
            << bounds.getX();
    }
}

TEST (VuMeterCache, MeterWithoutAreaRepaintsWholeAndKeepsItsCache)
{
    VuMeterComponent meter ("IN");
    auto* recorder = new RepaintRecorder();
    meter.setCachedComponentImage (recorder);
    meter.setVisible (true);

    // A meter with no size builds no cache, even when given a faceplate.
    meter.rebuildCache (coordinateFaceplate (64, 64));
    EXPECT_FALSE (meter.getCache().isValid()) << "built a cache for a meter of no size";

    recorder->clear();
    meter.setLevel (-3.0f, true);
    // With no area to split into bands, a level change asks for one whole repaint and no
    // rectangles, and the level and lamp are still stored.
    EXPECT_EQ (recorder->wholeRepaints, 1);
    EXPECT_TRUE (recorder->areas.empty());
    EXPECT_FLOAT_EQ (meter.getLevel(), -3.0f);
    EXPECT_TRUE (meter.isClipLampOn());

    // A meter shrunk to nothing keeps what the resize left (no cache) and draws without one.
    meter.setBounds (0, 0, 622, 258);
    meter.rebuildCache ({});
    ASSERT_TRUE (meter.getCache().isValid());
    // Shrinking to zero width drops the cache built at full size, and the rebuild at that width
    // leaves none.
    meter.setBounds (0, 0, 0, 258);
    meter.rebuildCache ({});
    EXPECT_FALSE (meter.getCache().isValid());
    recorder->clear();
    meter.setLevel (-20.0f, false);
    EXPECT_EQ (recorder->wholeRepaints, 1);
    EXPECT_TRUE (recorder->areas.empty());
}

TEST (VuMeterRepaint, LevelRepaintsTheFaceBandAndALampChangeTheLampCorner)
{
    struct Step
    {
        float level;
        bool lamp;
        bool lampRepainted;
    };

    // A step's lampRepainted is true only where its lamp flag differs from the step before; the
    // band and hub are repainted on every call, even at an unchanged level.
    const Step steps[] = {
        {-10.0f, false, false}, // lamp stays off
        {0.0f, true, true},     // lamp comes on
        {-1.0f, true, false},   // stays on
        {-5.0f, false, true},   // goes out
        {-5.0f, false, false},  // the same level still repaints the band
    };

    // A level change repaints the face band and the slot below it down to the hub, where the
    // needle's foot shows.
    for (const auto& [width, height, band, hub, lamp] :
         {std::tuple (622, 258, juce::Rectangle<int> (0, 13, 622, 232), juce::Rectangle<int> (287, 243, 48, 15),
                      juce::Rectangle<int> (594, 5, 28, 20)),
          std::tuple (20, 40, juce::Rectangle<int> (0, 2, 20, 36), juce::Rectangle<int> (0, 36, 20, 4),
                      juce::Rectangle<int> (0, 5, 20, 20)),
          std::tuple (100, 18, juce::Rectangle<int> (0, 0, 100, 18), juce::Rectangle<int> (26, 16, 48, 2),
                      juce::Rectangle<int> (72, 5, 28, 13))})
    {
        // For 622 by 258 the hub slot is 48 wide and centred at (622 - 48) / 2 = 287, running from
        // 243 to the bottom; the lamp is 28 wide at the right edge. Smaller meters clip these: at
        // 100 by 18 the lamp keeps only 13 of its 20 rows.
        EXPECT_EQ (VuMeterComponent::faceBand (width, height), band);
        EXPECT_EQ (VuMeterComponent::hubSlot (width, height), hub);
        EXPECT_EQ (VuMeterComponent::lampArea (width, height), lamp);

        VuMeterComponent meter ("OUT");
        meter.setSize (width, height);
        // The meter owns the recorder once it is installed, and it must be visible for repaints to
        // reach the recorder.
        auto* recorder = new RepaintRecorder();
        meter.setCachedComponentImage (recorder);
        meter.setVisible (true);

        for (const auto& step : steps)
        {
            recorder->clear();
            meter.setLevel (step.level, step.lamp);

            std::vector<juce::Rectangle<int>> expected{band, hub};
            if (step.lampRepainted)
                expected.push_back (lamp);

            // The order is fixed: band, then hub, then the lamp if it changed, and never a whole
            // repaint.
            EXPECT_EQ (recorder->areas, expected) << width << " x " << height << " at " << step.level << " dB";
            EXPECT_EQ (recorder->wholeRepaints, 0);
        }
    }
}
