#include "support/GuiTestHelpers.h"
#include "support/ProcessorFixture.h"

#include "displays/CRTScopeComponent.h"

#include <cmath>
#include <limits>

using namespace ferrovox::test;
using ferrovox::MeterFeed;

namespace
{
constexpr int kWidth = 200, kHeight = 86; // the editor's scope
constexpr float kScale = 2.0f;
const juce::Point<float> kCentre (100.0f, 43.0f);

/** A scope of the editor's size over a feed the test writes itself. */
struct ScopeFixture
{
    explicit ScopeFixture (int mode = CRTScopeComponent::scopeMode) : scope (*feed)
    {
        scope.renderScale = kScale;
        scope.mode = mode;
        scope.setSize (kWidth, kHeight);
    }

    void setMode (int mode)
    {
        scope.mode = mode;
        scope.rebuildBg();
    }

    /** The scope as the editor shows it on a display of the render scale. */
    juce::Image paint()
    {
        return drawInto (juce::roundToInt (kWidth * kScale), juce::roundToInt (kHeight * kScale),
                         [this] (juce::Graphics& g)
                         {
                             g.addTransform (juce::AffineTransform::scale (kScale));
                             scope.paintEntireComponent (g, true);
                         });
    }

    void fillXY (const std::function<std::pair<float, float> (int)>& sample)
    {
        for (int i = 0; i < MeterFeed::xySize; ++i)
        {
            const auto [left, right] = sample (i);
            feed->xyBufferL[(size_t)i].store (left);
            feed->xyBufferR[(size_t)i].store (right);
        }
    }

    std::unique_ptr<MeterFeed> feed = std::make_unique<MeterFeed>();
    CRTScopeComponent scope;
};

/** Design-unit centres of the pixels lit by the traces and dots: only their colours are this
    bright in red; the screen, the graticule, the captions and the glass stay well below. */
std::vector<juce::Point<float>> litPoints (const juce::Image& image)
{
    std::vector<juce::Point<float>> points;

    for (int y = juce::roundToInt (9 * kScale); y < juce::roundToInt ((kHeight - 9) * kScale); ++y)
        for (int x = juce::roundToInt (9 * kScale); x < juce::roundToInt ((kWidth - 9) * kScale); ++x)
            if (image.getPixelAt (x, y).getRed() > 120)
                points.push_back ({((float)x + 0.5f) / kScale, ((float)y + 0.5f) / kScale});

    return points;
}

juce::Colour atDesign (const juce::Image& image, float x, float y)
{
    return image.getPixelAt ((int)(x * kScale), (int)(y * kScale));
}

/** True when a pixel within a unit of a design point shows nearly that colour. */
bool showsColourNear (const juce::Image& image, juce::Point<float> at, juce::Colour colour, int tolerance = 16)
{
    const auto x0 = (int)(at.x * kScale);
    const auto y0 = (int)(at.y * kScale);

    for (int y = y0 - 2; y <= y0 + 2; ++y)
        for (int x = x0 - 2; x <= x0 + 2; ++x)
            if (coloursNear (image.getPixelAt (x, y), colour, tolerance))
                return true;

    return false;
}

/** Number of differing pixels inside a design-unit rectangle of two paintings. */
int differencesIn (const juce::Image& a, const juce::Image& b, juce::Rectangle<float> area)
{
    return countDifferentPixels (a, b, (area * kScale).getSmallestIntegerContainer());
}

/** Middle of the correlation indicator's bright core along the track's middle row. */
float indicatorCentre (const juce::Image& image)
{
    const auto row = (int)((16.0f + 13.0f) * kScale);
    float sum = 0.0f;
    int count = 0;

    for (int x = 0; x < image.getWidth(); ++x)
        if (image.getPixelAt (x, row).getRed() > 200)
        {
            sum += ((float)x + 0.5f) / kScale;
            ++count;
        }

    return count > 0 ? sum / (float)count : -1.0f;
}
} // namespace

TEST (CRTScopeMapping, DotsMapMidAndSideOrLeftAndRightAndStopAtTheRim)
{
    constexpr float r = 30.0f;
    const auto phase = CRTScopeComponent::phaseMode;
    const auto xy = CRTScopeComponent::xyMode;

    struct Case
    {
        CRTScopeComponent::Mode mode;
        float left, right;
        juce::Point<float> expected;
    };

    const Case cases[] = {
        {phase, 0.0f, 0.0f, kCentre},
        {phase, 0.3f, 0.3f, {100.0f, 43.0f - 18.0f}},      // mono: straight up
        {phase, 0.3f, -0.3f, {100.0f + 18.0f, 43.0f}},     // opposite polarity: across
        {phase, 0.6f, 0.6f, {100.0f, 43.0f - 0.97f * r}},  // beyond the rim: on it
        {phase, -1.0f, 1.0f, {100.0f - 0.97f * r, 43.0f}}, //
        {xy, 0.3f, 0.3f, {109.0f, 34.0f}},                 // mono: on the unity line
        {xy, -0.5f, 0.2f, {85.0f, 37.0f}},                 //
        {xy, 1.0f, 1.0f, {100.0f + 0.97f * r / std::sqrt (2.0f), 43.0f - 0.97f * r / std::sqrt (2.0f)}},
        {xy, 5.0f, 0.0f, {100.0f + 0.97f * r, 43.0f}},
    };

    for (const auto& c : cases)
    {
        const auto dot = CRTScopeComponent::dotPosition (c.mode, kCentre, r, c.left, c.right);
        EXPECT_NEAR (dot.x, c.expected.x, 1.0e-4f) << c.mode << ": " << c.left << ", " << c.right;
        EXPECT_NEAR (dot.y, c.expected.y, 1.0e-4f) << c.mode << ": " << c.left << ", " << c.right;
    }
}

TEST (CRTScopeMapping, IndicatorRunsAlongTheTrackAndHoldsAtItsEnds)
{
    const std::pair<float, float> cases[] = {
        {-1.0f, 0.0f}, {0.0f, 0.5f}, {1.0f, 1.0f},  {0.5f, 0.75f},
        {-1.5f, 0.0f}, {2.0f, 1.0f}, {-0.2f, 0.4f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };

    for (const auto& [correlation, position] : cases)
        EXPECT_FLOAT_EQ (CRTScopeComponent::indicatorPosition (correlation), position) << correlation;
}

TEST (CRTScopeMapping, BandHeightSpansMinus80To0Db)
{
    const std::pair<float, float> cases[] = {
        {0.0f, 0.0f}, {1.0f, 36.0f}, {10.0f, 36.0f}, {0.01f, 18.0f}, {0.00005f, 0.0f}, {-1.0f, 0.0f},
    };

    for (const auto& [magnitude, height] : cases)
        EXPECT_NEAR (CRTScopeComponent::bandHeight (magnitude, 36.0f), height, 0.01f) << magnitude;
}

TEST (CRTScopeMapping, ModesOtherThanScopePhaseAndXYShowAsCorrelation)
{
    const std::pair<int, CRTScopeComponent::Mode> cases[] = {
        {0, CRTScopeComponent::scopeMode},       {1, CRTScopeComponent::phaseMode},
        {2, CRTScopeComponent::correlationMode}, {3, CRTScopeComponent::xyMode},
        {4, CRTScopeComponent::correlationMode}, {-1, CRTScopeComponent::correlationMode},
        {99, CRTScopeComponent::correlationMode}};

    for (const auto& [mode, drawn] : cases)
        EXPECT_EQ (CRTScopeComponent::drawnMode (mode), drawn) << mode;
}

TEST (CRTScopeBackground, IsBuiltAtTheRenderScaleOnEveryResize)
{
    ScopeFixture fixture;
    EXPECT_EQ (fixture.scope.getBackground().getBounds(), juce::Rectangle<int> (0, 0, 400, 172));

    fixture.scope.renderScale = 1.5f;
    fixture.scope.setSize (101, 61);
    EXPECT_EQ (fixture.scope.getBackground().getBounds(), juce::Rectangle<int> (0, 0, 152, 92));

    const auto before = fixture.scope.getBackground();
    fixture.scope.setSize (0, 0);
    EXPECT_EQ (fixture.scope.getBackground(), before) << "a scope without area rebuilt its background";
}

TEST (CRTScopeBackground, EachModeHasItsOwnFurnitureAndOtherValuesHaveNone)
{
    ScopeFixture fixture;
    std::vector<juce::Image> backgrounds;

    for (int mode = 0; mode < 4; ++mode)
    {
        fixture.setMode (mode);
        backgrounds.push_back (fixture.scope.getBackground());
    }

    for (size_t a = 0; a < backgrounds.size(); ++a)
        for (size_t b = a + 1; b < backgrounds.size(); ++b)
            EXPECT_GT (countDifferentPixels (backgrounds[a], backgrounds[b]), 0) << "modes " << a << " and " << b;

    for (auto other : {4, -1, 42})
    {
        fixture.setMode (other);
        EXPECT_EQ (countDifferentPixels (fixture.scope.getBackground(), backgrounds[2]), 0) << "mode " << other;
    }

    // Furniture at points clear of the graticule: it shows in its mode's colour there (within
    // the softening of a thin line) and is absent from the CORR background.
    struct Furniture
    {
        int mode;
        juce::Point<float> at;
        juce::uint32 colour;
        const char* what;
    };

    const Furniture furniture[] = {
        {1, {111.01f, 12.74f}, 0xff2a4a6e, "PHASE circle, 20 degrees right of its top"},
        {1, {100.0f, 58.0f}, 0xff2a4a6e, "PHASE vertical axis below the centre"},
        {3, {124.0f, 19.0f}, 0xff2a3a5e, "XY unity line beyond the diagonals"},
        {3, {129.4f, 43.0f}, 0xff2a4a6e, "XY circle on the horizontal axis"},
    };

    for (const auto& item : furniture)
    {
        EXPECT_TRUE (showsColourNear (backgrounds[(size_t)item.mode], item.at, juce::Colour (item.colour)))
            << item.what;
        EXPECT_FALSE (showsColourNear (backgrounds[2], item.at, juce::Colour (item.colour))) << item.what << " in CORR";
    }
}

TEST (CRTScopeViews, SilenceDrawsFlatTracesAndCentredDots)
{
    ScopeFixture fixture; // a fresh feed holds nothing but zeros

    const auto traces = litPoints (fixture.paint());
    ASSERT_FALSE (traces.empty());

    for (const auto& point : traces)
        EXPECT_NEAR (point.y, kCentre.y, 1.0f) << "at x " << point.x;

    for (auto x : {12.0f, 50.0f, 96.0f, 104.0f, 150.0f, 188.0f})
        EXPECT_GT (atDesign (fixture.paint(), x, kCentre.y).getRed(), 120) << "no trace at x " << x;

    for (auto mode : {CRTScopeComponent::phaseMode, CRTScopeComponent::xyMode})
    {
        fixture.setMode (mode);
        const auto dots = litPoints (fixture.paint());
        ASSERT_FALSE (dots.empty()) << "mode " << mode;

        for (const auto& point : dots)
            EXPECT_LE (point.getDistanceFrom (kCentre), 1.5f) << "mode " << mode;
    }
}

TEST (CRTScopeViews, MonoSignalLiesOnThePhaseAxisAndTheUnityLine)
{
    auto processor = makePrepared (48000.0, 512, 1);
    setNeutral (*processor);
    render (*processor, makeSine (1, 8192, 48000.0, 220.0, 0.5f), 512);

    CRTScopeComponent scope (processor.get());
    scope.renderScale = kScale;
    scope.setSize (kWidth, kHeight);

    const auto paintMode = [&] (int mode)
    {
        scope.mode = mode;
        scope.rebuildBg();
        return litPoints (drawInto (400, 172,
                                    [&] (juce::Graphics& g)
                                    {
                                        g.addTransform (juce::AffineTransform::scale (kScale));
                                        scope.paintEntireComponent (g, true);
                                    }));
    };

    const auto phase = paintMode (CRTScopeComponent::phaseMode);
    float highest = 0.0f;

    for (const auto& point : phase)
    {
        EXPECT_NEAR (point.x, kCentre.x, 1.5f) << "off the vertical axis at y " << point.y;
        highest = juce::jmax (highest, kCentre.y - point.y);
    }

    EXPECT_GT (highest, 15.0f) << "the dots did not spread along the axis";

    const auto xy = paintMode (CRTScopeComponent::xyMode);
    float furthest = 0.0f;

    for (const auto& point : xy)
    {
        // The rising unity line: as far right of the centre as above it.
        EXPECT_NEAR (point.x - kCentre.x, kCentre.y - point.y, 2.5f) << "off the unity line";
        furthest = juce::jmax (furthest, point.x - kCentre.x);
    }

    EXPECT_GT (furthest, 8.0f) << "the dots did not spread along the line";
}

TEST (CRTScopeViews, NoDotLiesBeyondTheRim)
{
    ScopeFixture fixture;
    juce::Random random (11);
    fixture.fillXY ([&] (int)
                    { return std::pair (8.0f * random.nextFloat() - 4.0f, 8.0f * random.nextFloat() - 4.0f); });

    for (const auto& [mode, radius] : {std::pair (CRTScopeComponent::phaseMode, 0.46f * 70.0f),
                                       std::pair (CRTScopeComponent::xyMode, 0.42f * 70.0f)})
    {
        fixture.setMode (mode);
        const auto dots = litPoints (fixture.paint());
        float furthest = 0.0f;

        for (const auto& point : dots)
            furthest = juce::jmax (furthest, point.getDistanceFrom (kCentre));

        // A dot is a 2 x 2 square about its point; a pixel it mostly covers lies at most about
        // 1.2 units from the point, a little more where dots overlap.
        EXPECT_LE (furthest, 0.97f * radius + 1.8f) << "mode " << mode;
        EXPECT_GE (furthest, 0.97f * radius - 1.0f) << "mode " << mode << ": nothing reached the rim";
    }
}

TEST (CRTScopeViews, CorrelationIndicatorSitsAtTheEndsAndTheMiddle)
{
    ScopeFixture fixture (CRTScopeComponent::correlationMode);
    constexpr float left = 18.0f, width = 164.0f; // the track for a screen 184 wide

    // At the ends the indicator stops half its glow (3 units) inside the track, so it never
    // pokes past the track's rounded ends.
    const std::pair<float, float> cases[] = {{-1.0f, left + 3.0f},
                                             {-0.95f, left + 0.025f * width},
                                             {0.0f, left + width / 2.0f},
                                             {1.0f, left + width - 3.0f},
                                             {-4.0f, left + 3.0f},
                                             {1.7f, left + width - 3.0f}};

    for (const auto& [correlation, x] : cases)
    {
        fixture.feed->correlation.store (correlation);
        EXPECT_NEAR (indicatorCentre (fixture.paint()), x, 0.75f) << "correlation " << correlation;
    }
}

TEST (CRTScopeViews, TheCorrelationHeadingReadsOnTheRedThirdOfTheTrack)
{
    ScopeFixture fixture (CRTScopeComponent::correlationMode);
    fixture.feed->correlation.store (1.0f); // the indicator far from the heading
    const auto image = fixture.paint();

    // The heading's ink is the brightest colour in its box; the red third shows just below it.
    juce::Colour ink;
    for (int y = juce::roundToInt (16 * kScale); y < juce::roundToInt (26 * kScale); ++y)
        for (int x = juce::roundToInt (18 * kScale); x < juce::roundToInt (70 * kScale); ++x)
            if (image.getPixelAt (x, y).getBrightness() > ink.getBrightness())
                ink = image.getPixelAt (x, y);

    const auto redThird = image.getPixelAt (juce::roundToInt (40 * kScale), juce::roundToInt (34 * kScale));
    EXPECT_GT (redThird.getRed(), redThird.getBlue() + 20) << redThird.toDisplayString (true);
    EXPECT_GE (contrastRatio (ink, redThird), 3.0) << ink.toDisplayString (true) << " on " << redThird.toDisplayString (true);
}

TEST (CRTScopeViews, SpectrumBarsStandOnTheScreensFloorSoThatQuietBandsShow)
{
    ScopeFixture fixture (CRTScopeComponent::correlationMode);
    fixture.feed->spectrumReady.store (true);
    const auto withEvery = [&] (float magnitude)
    {
        for (auto& bin : fixture.feed->spectrum)
            bin.store (magnitude);
        return fixture.paint();
    };

    const auto empty = withEvery (0.0f);
    const auto quiet = withEvery (std::pow (10.0f, -70.0f / 20.0f)); // 10 dB above the floor
    const auto full = withEvery (1.0f);

    // A band 70 dB down is a low bar on the screen's floor (the screen ends at 78).
    EXPECT_GT (differencesIn (quiet, empty, {18.0f, 74.0f, 164.0f, 4.0f}), 200) << "quiet bands do not show";

    // A full band reaches up to the captions under the correlation track and no further.
    EXPECT_GT (differencesIn (full, empty, {18.0f, 50.0f, 164.0f, 2.0f}), 200);
    EXPECT_EQ (differencesIn (full, empty, {18.0f, 40.0f, 164.0f, 9.5f}), 0) << "bars reach into the track";
}

TEST (CRTScopeViews, SpectrumBarsWaitForTheFirstSpectrumButTheHeadingDoesNot)
{
    ScopeFixture fixture (CRTScopeComponent::correlationMode);
    const juce::Rectangle<float> barArea (18.0f, 52.0f, 164.0f, 26.0f);

    for (auto& bin : fixture.feed->spectrum)
        bin.store (0.0f);

    fixture.feed->spectrumReady.store (true);
    const auto empty = fixture.paint();

    for (auto& bin : fixture.feed->spectrum)
        bin.store (0.5f);

    fixture.feed->spectrumReady.store (false);
    const auto notReady = fixture.paint();
    EXPECT_EQ (differencesIn (notReady, empty, barArea), 0) << "bars before the first spectrum";

    fixture.feed->spectrumReady.store (true);
    EXPECT_GT (differencesIn (fixture.paint(), empty, barArea), 1000) << "no bars for a full spectrum";

    // The heading is drawn either way: its box differs from the background alone.
    const auto background =
        drawInto (400, 172, [&] (juce::Graphics& g) { g.drawImageAt (fixture.scope.getBackground(), 0, 0); });
    EXPECT_GT (differencesIn (notReady, background, {36.0f, 51.0f, 20.0f, 8.0f}), 10) << "no SPECTRUM heading";
}

TEST (CRTScopeViews, ModeOutsideTheFourDrawsAsCorrelation)
{
    ScopeFixture fixture (CRTScopeComponent::correlationMode);
    fixture.feed->correlation.store (0.3f);
    fixture.feed->spectrumReady.store (true);

    for (int k = 0; k < MeterFeed::spectrumSize; ++k)
        fixture.feed->spectrum[(size_t)k].store (0.002f * (float)(k % 7));

    const auto correlation = fixture.paint();

    for (auto mode : {5, -2})
    {
        fixture.setMode (mode);
        EXPECT_EQ (countDifferentPixels (fixture.paint(), correlation), 0) << "mode " << mode;
    }
}

TEST (CRTScopeViews, ScopeTracesShowTheNewest512SamplesOfEachRingInItsOwnHalf)
{
    // With the write position at 300, the newest 512 samples sit at 812 .. 1023 and 0 .. 299.
    // Their first 256 are a and their last 256 b; the older half holds c, which must not show.
    ScopeFixture fixture;
    fixture.feed->scopeWritePos.store (300);

    const auto fill = [] (MeterFeed::Ring<MeterFeed::scopeSize>& ring, float a, float b, float c)
    {
        for (int i = 0; i < 1024; ++i)
            ring[(size_t)((812 + i) % 1024)].store (i < 256 ? a : (i < 512 ? b : c));
    };
    fill (fixture.feed->scopeInput, 0.5f, -0.25f, 0.9f);
    fill (fixture.feed->scopeOutput, -0.5f, 0.25f, -0.9f);

    // A sample s lies at 43 - 29.4 s (0.42 of the 70-unit screen height per unit); each trace
    // spans 88 units, from x = 10 (input) and x = 102 (output), so the step between the two
    // halves of the newest samples comes at x = 54 and x = 146.
    struct Stretch
    {
        float fromX, toX, y;
        const char* what;
    };
    const Stretch stretches[] = {
        {10.0f, 52.0f, 43.0f - 14.7f, "input 0.5"},   {56.0f, 98.5f, 43.0f + 7.35f, "input -0.25"},
        {102.0f, 144.0f, 43.0f + 14.7f, "output -0.5"}, {148.0f, 190.0f, 43.0f - 7.35f, "output 0.25"},
    };

    const auto points = litPoints (fixture.paint());
    for (const auto& stretch : stretches)
    {
        int count = 0;
        for (const auto& point : points)
            if (point.x >= stretch.fromX && point.x <= stretch.toX)
            {
                EXPECT_NEAR (point.y, stretch.y, 1.0f) << stretch.what << " at x " << point.x;
                ++count;
            }
        EXPECT_GT (count, 40) << stretch.what << ": no trace";
    }
}

TEST (CRTScopeViews, ASingleSpectrumBinLightsOnlyItsOwnBand)
{
    // Band k shows bin 4k in the 164-unit track from x = 18: 2.5625 units per band, each bar
    // 0.8 of that plus one unit wide. Bins between the multiples of four show nowhere.
    ScopeFixture fixture (CRTScopeComponent::correlationMode);
    fixture.feed->spectrumReady.store (true);
    const auto empty = fixture.paint();
    constexpr float bandWidth = 164.0f / 64.0f;

    const std::pair<int, int> cases[] = {{40, 10}, {0, 0}, {252, 63}, {41, -1}, {2, -1}};
    for (const auto& [bin, band] : cases)
    {
        fixture.feed->spectrum[(size_t)bin].store (0.5f);
        const auto lit = fixture.paint();
        fixture.feed->spectrum[(size_t)bin].store (0.0f);

        // The band's column, with half a unit either side for the bars' soft edges.
        const float left = 18.0f + (float)juce::jmax (band, 0) * bandWidth;
        const auto column = differencesIn (lit, empty, {left - 0.5f, 0.0f, 0.8f * bandWidth + 2.0f, (float)kHeight});
        const int inside = band >= 0 ? column : 0;
        const int outside = countDifferentPixels (lit, empty) - inside;

        EXPECT_EQ (outside, 0) << "bin " << bin;
        // 0.5 is -6 dB: a bar of 74/80 of the 36-unit height, 3 units wide.
        if (band >= 0)
        {
            EXPECT_GT (inside, 300) << "bin " << bin << " lit nothing in band " << band;
        }
    }
}

TEST (CRTScopeViews, LiveDataChangesOnlyTheScreenThatTheTickRepaints)
{
    // The tick repaints only the screen; whatever the data, every pixel outside it must stay as
    // the background left it, in each view.
    const juce::Rectangle<int> screen (8, 8, 184, 70);
    EXPECT_EQ (CRTScopeComponent::screenArea ((float)kWidth, (float)kHeight).getSmallestIntegerContainer(), screen);

    const auto outsideScreenDiffers = [screen] (const juce::Image& a, const juce::Image& b)
    {
        const auto inside = (screen.toFloat() * kScale).getSmallestIntegerContainer();
        int differing = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (!inside.contains (x, y) && a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    ++differing;
        return differing;
    };

    for (int mode = 0; mode < 4; ++mode)
    {
        ScopeFixture fixture (mode);
        fixture.setMode (mode);
        const auto quiet = fixture.paint();

        // Full-scale data in every ring, at the rims and beyond.
        for (int i = 0; i < MeterFeed::scopeSize; ++i)
        {
            fixture.feed->scopeInput[(size_t)i].store (i % 2 == 0 ? 1.5f : -1.5f);
            fixture.feed->scopeOutput[(size_t)i].store (i % 3 == 0 ? -1.5f : 1.5f);
        }
        fixture.fillXY ([] (int i) { return std::pair (i % 2 == 0 ? 1.5f : -1.5f, i % 4 < 2 ? 1.5f : -1.5f); });
        fixture.feed->correlation.store (-1.0f);
        for (int k = 0; k < MeterFeed::spectrumSize; ++k)
            fixture.feed->spectrum[(size_t)k].store (4.0f);
        fixture.feed->spectrumReady.store (true);

        EXPECT_EQ (outsideScreenDiffers (quiet, fixture.paint()), 0) << "mode " << mode;
    }
}

TEST (CRTScopeBackground, CoversItsOpaqueAreaInEveryMode)
{
    // The panel behind the scope skips what lies under the opaque area, so every background
    // pixel there must be fully opaque, at any scale.
    for (auto scale : {1.0f, 1.5f, 2.0f})
        for (int mode = 0; mode < 4; ++mode)
        {
            ScopeFixture fixture (mode);
            fixture.scope.renderScale = scale;
            fixture.scope.setSize (kWidth + 1, kHeight); // rebuilds at this scale
            fixture.scope.setSize (kWidth, kHeight);
            fixture.setMode (mode);

            const auto area = fixture.scope.opaqueArea();
            ASSERT_FALSE (area.isEmpty());
            const auto& background = fixture.scope.getBackground();
            const auto pixels = (area.toFloat() * scale).getSmallestIntegerContainer();
            int seeThrough = 0;
            for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
                for (int x = pixels.getX(); x < pixels.getRight(); ++x)
                    seeThrough += background.getPixelAt (x, y).getAlpha() < 255 ? 1 : 0;

            EXPECT_EQ (seeThrough, 0) << "mode " << mode << ", scale " << scale;
        }

    ScopeFixture unbuilt;
    unbuilt.scope.setSize (0, 0);
    CRTScopeComponent bare (*unbuilt.feed);
    EXPECT_TRUE (bare.opaqueArea().isEmpty()) << "no background yet: nothing covered";
}
