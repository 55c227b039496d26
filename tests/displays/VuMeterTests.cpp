#include "support/GuiTestHelpers.h"

#include "displays/VuMeterComponent.h"
#include "support/RepaintCollector.h"

#include <cmath>
#include <limits>
#include <vector>

using namespace ferrovox::test;

namespace
{
constexpr float kDegree = 3.1415927f / 180.0f;

using RepaintRecorder = RepaintCollector;

/** A meter the size the editor gives it, with its cache built at `scale`. */
std::unique_ptr<VuMeterComponent> makeMeter (float scale, const juce::Image& faceplate = {},
                                             juce::Rectangle<int> bounds = {70, 662, 622, 258})
{
    auto meter = std::make_unique<VuMeterComponent> ("IN");
    meter->renderScale = scale;
    meter->setBounds (bounds);
    meter->rebuildCache (faceplate);
    return meter;
}

/** A faceplate whose every pixel names its own position, to see which part a meter cut out. */
juce::Image coordinateFaceplate (int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, false);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y,
                              juce::Colour ((juce::uint8) (x & 0xff), (juce::uint8) (y & 0xff),
                                            (juce::uint8) (((x >> 8) << 4) | (y >> 8)), (juce::uint8)0xff));

    return image;
}

bool isNeedleBlue (juce::Colour c) { return c.getBlue() > c.getRed() + 60; }
} // namespace

TEST (VuMeterScale, NeedleAngleIsLinearInDbAndHeldAtTheEnds)
{
    // Below -19 dB the needle falls on to its rest, 5 degrees under the first mark.
    const std::pair<float, float> cases[] = {
        {-20.0f, -65.0f},
        {-21.0f, -65.0f},
        {-200.0f, -65.0f},
        {-19.5f, 0.5f / 23.0f * 120.0f - 60.0f - 2.5f},
        {-19.0f, 1.0f / 23.0f * 120.0f - 60.0f},
        {3.0f, 60.0f},
        {3.5f, 60.0f},
        {40.0f, 60.0f},
        {0.0f, 20.0f / 23.0f * 120.0f - 60.0f}, // about 44.3 degrees
        {-8.5f, 0.0f},                          // the middle of the sweep
        {-10.0f, 10.0f / 23.0f * 120.0f - 60.0f},
        {std::numeric_limits<float>::quiet_NaN(), -65.0f}, // rests rather than drawing nowhere
    };

    for (const auto& [db, degrees] : cases)
        EXPECT_NEAR (VuMeterComponent::needleAngle (db), degrees * kDegree, 1.0e-5f) << db << " dB";

    // The first red mark, at 0 dB, sits where the needle shows 0 dB.
    EXPECT_FLOAT_EQ (VuMeterComponent::scaleAngle (0.0f), VuMeterComponent::needleAngle (0.0f));
}

TEST (VuMeterPainting, TheRestingNeedleLeavesTheFirstFigureAndItsMarkInView)
{
    // The meter at rest and with the needle at the far end of the scale: around the "-20"
    // figure and its mark not a pixel differs. Half a decibel higher the needle covers the mark.
    const auto meter = makeMeter (2.0f);
    const auto paintedAt = [&] (float db)
    {
        meter->setLevel (db, false);
        return paintComponent (*meter, 2.0f);
    };
    const auto atRest = paintedAt (-20.0f), farAway = paintedAt (3.0f), nearby = paintedAt (-19.5f);

    const auto geo = VuMeterComponent::geometry ((float) meter->getWidth(), (float) meter->getHeight());
    const auto angle = VuMeterComponent::scaleAngle (-20.0f);
    const auto figure = VuMeterComponent::pointOnScale (geo.pivot, geo.scaleRadius + 13.0f, angle);
    const auto mark = VuMeterComponent::pointOnScale (geo.pivot, geo.scaleRadius - 5.0f, angle);

    const auto differing = [&] (const juce::Image& a, const juce::Image& b, juce::Rectangle<float> area)
    {
        int count = 0;
        const auto pixels = (area * 2.0f).getSmallestIntegerContainer();
        for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
            for (int x = pixels.getX(); x < pixels.getRight(); ++x)
                count += a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB() ? 1 : 0;
        return count;
    };

    const juce::Rectangle<float> figureBox = juce::Rectangle<float> (24.0f, 13.0f).withCentre (figure);
    const juce::Rectangle<float> markBox = juce::Rectangle<float> (6.0f, 12.0f).withCentre (mark);
    EXPECT_EQ (differing (atRest, farAway, figureBox), 0);
    EXPECT_EQ (differing (atRest, farAway, markBox), 0);
    EXPECT_GT (differing (nearby, farAway, markBox), 0);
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
    const auto along = [&] (float db)
    { return VuMeterComponent::pointOnScale (geo.pivot, 0.6f * geo.needleLength, VuMeterComponent::needleAngle (db)); };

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
    const auto lampCentre = [&] { return paintComponent (*meter).getPixelAt (622 - 54, 12); };

    meter->setLevel (0.0f, false);
    EXPECT_TRUE (coloursNear (lampCentre(), juce::Colour (0xff2a2020), 8)) << "unlit";

    meter->setLevel (0.0f, true);
    EXPECT_TRUE (coloursNear (lampCentre(), juce::Colour (0xffd8433a), 8)) << "lit";
}

TEST (VuMeterCache, IsBuiltAtTheRenderScaleAndDroppedOnResize)
{
    const std::tuple<float, int, int> cases[] = {{1.0f, 622, 258}, {2.0f, 1244, 516}, {1.5f, 933, 387}};

    for (const auto& [scale, width, height] : cases)
    {
        const auto meter = makeMeter (scale);
        ASSERT_TRUE (meter->getCache().isValid());
        EXPECT_EQ (meter->getCache().getWidth(), width) << "scale " << scale;
        EXPECT_EQ (meter->getCache().getHeight(), height) << "scale " << scale;
        EXPECT_EQ (meter->getCache().getFormat(), juce::Image::RGB) << "an opaque layer blended on every repaint";

        meter->setSize (600, 250);
        EXPECT_FALSE (meter->getCache().isValid()) << "a resize keeps a cache of the old size";
    }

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

    meter.rebuildCache (coordinateFaceplate (64, 64));
    EXPECT_FALSE (meter.getCache().isValid()) << "built a cache for a meter of no size";

    recorder->clear();
    meter.setLevel (-3.0f, true);
    EXPECT_EQ (recorder->wholeRepaints, 1);
    EXPECT_TRUE (recorder->areas.empty());
    EXPECT_FLOAT_EQ (meter.getLevel(), -3.0f);
    EXPECT_TRUE (meter.isClipLampOn());

    // A meter shrunk to nothing keeps what the resize left (no cache) and draws without one.
    meter.setBounds (0, 0, 622, 258);
    meter.rebuildCache ({});
    ASSERT_TRUE (meter.getCache().isValid());
    meter.setBounds (0, 0, 0, 258);
    meter.rebuildCache ({});
    EXPECT_FALSE (meter.getCache().isValid());
    recorder->clear();
    meter.setLevel (-20.0f, false);
    EXPECT_EQ (recorder->wholeRepaints, 1);
    EXPECT_TRUE (recorder->areas.empty());
}

TEST (VuMeterRepaint, NeedleMovesRepaintWhereItWasAndWhereItGoesAndALampChangeTheLampCorner)
{
    struct Step
    {
        float level;
        bool lamp;
        bool needleMoved;
        bool lampRepainted;
    };

    const Step steps[] = {
        {-10.0f, false, true, false}, // from the rest position, lamp stays off
        {0.0f, true, true, true},     // lamp comes on
        {-1.0f, true, true, false},   // stays on
        {-5.0f, false, true, true},   // goes out
        {-5.0f, false, false, false}, // the same level repaints nothing
        {3.0f, false, true, false},
        {9.0f, false, false, false},  // beyond the scale: the needle stays at its end
        {-20.0f, false, true, false},
        {-40.0f, false, false, false},
    };

    for (const auto& [width, height, lamp] :
         {std::tuple (622, 258, juce::Rectangle<int> (554, 5, 28, 20)),
          std::tuple (20, 40, juce::Rectangle<int>()) /* the lamp lies left of so small a meter */,
          std::tuple (100, 18, juce::Rectangle<int> (32, 5, 28, 13))})
    {
        EXPECT_EQ (VuMeterComponent::lampArea (width, height), lamp);

        VuMeterComponent meter ("OUT");
        meter.setSize (width, height);
        auto* recorder = new RepaintRecorder();
        meter.setCachedComponentImage (recorder);
        meter.setVisible (true);
        auto previous = meter.getLevel();

        for (const auto& step : steps)
        {
            recorder->clear();
            meter.setLevel (step.level, step.lamp);

            juce::RectangleList<int> repainted;
            for (auto area : recorder->areas)
                repainted.add (area);

            juce::RectangleList<int> expected;
            if (step.needleMoved)
                expected = VuMeterComponent::needleAreas (width, height, previous, step.level);
            if (step.lampRepainted)
                expected.add (lamp);

            const auto where = juce::String (width) + " x " + juce::String (height) + " at "
                             + juce::String (step.level) + " dB";
            EXPECT_EQ (repainted.getBounds(), expected.getBounds()) << where;
            for (auto area : expected)
                EXPECT_TRUE (repainted.containsRectangle (area)) << where;
            for (auto area : repainted)
                EXPECT_TRUE (expected.containsRectangle (area)) << where;
            EXPECT_EQ (recorder->wholeRepaints, 0);
            previous = step.level;
        }
    }

    // At the size the editor uses, the needle's areas are a small part of the face, also when
    // it is slanted.
    const auto face = VuMeterComponent::faceBand (622, 258);
    for (auto level : {-20.0f, -14.0f, -8.5f, 0.0f, 3.0f})
    {
        juce::int64 covered = 0;
        for (auto area : VuMeterComponent::needleAreas (622, 258, level, level))
            covered += area.getWidth() * area.getHeight();
        EXPECT_LT (covered, face.getWidth() * face.getHeight() / 12) << level << " dB";
    }
}

TEST (VuMeterRepaint, RepaintingOnlyTheNeedleAreasGivesTheWholeMeterAtTheNewLevel)
{
    // What a window shows after a level change, when only the repainted areas are drawn over the
    // old picture, must equal a complete painting of the meter at the new level: at every scale
    // from window units to device pixels the editor meets (window width over 1400 times the
    // display's density).
    const std::pair<float, float> moves[] = {
        {-20.0f, -5.0f}, {-5.0f, 0.0f}, {0.0f, 3.0f}, {3.0f, -20.0f}, {-8.5f, -8.4f}, {-12.0f, -10.0f}};

    for (auto deviceScale : {0.5f, 1.0f, 1.25f, 2.0f, 2.5f})
    {
        const auto meter = makeMeter (juce::jmax (1.0f, deviceScale));
        auto* recorder = new RepaintRecorder();
        meter->setCachedComponentImage (recorder);
        meter->setVisible (true);

        const auto width = juce::roundToInt (622.0f * deviceScale);
        const auto height = juce::roundToInt (258.0f * deviceScale);
        const auto paintMeter = [&] (juce::Image& image, const juce::RectangleList<int>& deviceClip)
        {
            juce::Graphics g (image);
            g.reduceClipRegion (deviceClip);
            g.addTransform (juce::AffineTransform::scale (deviceScale));
            meter->paintEntireComponent (g, true);
        };
        const juce::RectangleList<int> everything (juce::Rectangle<int> (width, height));

        for (const auto& [from, to] : moves)
        {
            meter->setLevel (from, false);
            juce::Image shown (juce::Image::ARGB, width, height, true);
            paintMeter (shown, everything);

            recorder->clear();
            meter->setLevel (to, false);
            paintMeter (shown, devicePixels (recorder->region (meter->getLocalBounds()), deviceScale));

            juce::Image whole (juce::Image::ARGB, width, height, true);
            paintMeter (whole, everything);

            // Shrunk images are resampled along each painted span, so a span that starts elsewhere
            // may round a channel the other way: one step is allowed, nothing more.
            EXPECT_EQ (countDifferentPixels (shown, whole, {}, {}, 1), 0)
                << "from " << from << " dB to " << to << " dB at " << deviceScale << " pixels per unit";
        }
    }
}
