#include "displays/CRTScopeComponent.h"
#include "displays/CachedLayer.h"

#include "displays/ScopeScreen.h"
#include "engine/PluginProcessor.h"

#include <cmath>

namespace
{
using ferrovox::MeterFeed;

const juce::Colour kTraceColour{0xffa8c8f0};

/** Index of a ring element, for any position and offset. */
int wrap (int index, int size) noexcept { return ((index % size) + size) % size; }

/** A path through the newest `count` samples of a ring, oldest first. Where several samples
    fall within one device pixel column (`pixelsPerUnit` of them per unit), the path keeps the
    lowest and the highest of them in the order they came: a stroke looks the same and costs a
    fraction of the work. */
juce::Path tracePath (const MeterFeed::Ring<MeterFeed::scopeSize>& ring, int writePos, int count, float x0, float width,
                      float centreY, float amplitude, float pixelsPerUnit)
{
    juce::Path path;
    const auto sampleAt = [&] (int i)
    {
        return ring[(size_t)wrap (writePos + MeterFeed::scopeSize - count + i, MeterFeed::scopeSize)].load (
            std::memory_order_relaxed);
    };
    const auto pointAt = [&] (int i, float sample)
    { return juce::Point<float> (x0 + (float)i / (float)(count - 1) * width, centreY - sample * amplitude); };
    auto started = false;
    const auto add = [&path, &started] (juce::Point<float> point)
    {
        if (started)
            path.lineTo (point);
        else
            path.startNewSubPath (point);

        started = true;
    };

    const auto columnsPerSample = width * pixelsPerUnit / (float)(count - 1);

    if (columnsPerSample >= 0.5f)
    {
        for (int i = 0; i < count; ++i)
            add (pointAt (i, sampleAt (i)));

        return path;
    }

    // The first and the last sample stay where they are; between them, the extremes of each column.
    add (pointAt (0, sampleAt (0)));

    for (int start = 1; start < count - 1;)
    {
        const auto column = (int)((float)start * columnsPerSample);
        auto end = start + 1;

        while (end < count - 1 && (int)((float)end * columnsPerSample) == column)
            ++end;

        auto low = start, high = start;

        for (int i = start + 1; i < end; ++i)
        {
            if (sampleAt (i) < sampleAt (low))
                low = i;
            if (sampleAt (i) > sampleAt (high))
                high = i;
        }

        add (pointAt (juce::jmin (low, high), sampleAt (juce::jmin (low, high))));

        if (low != high)
            add (pointAt (juce::jmax (low, high), sampleAt (juce::jmax (low, high))));

        start = end;
    }

    add (pointAt (count - 1, sampleAt (count - 1)));
    return path;
}

void strokeGlow (juce::Graphics& g, const juce::Path& path, float glowWidth, juce::Colour glow, float coreWidth,
                 juce::Colour core)
{
    const auto stroke = [&] (float width, juce::Colour colour)
    {
        g.setColour (colour);
        g.strokePath (path, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };

    stroke (glowWidth, glow);
    stroke (coreWidth, core);
}
} // namespace

CRTScopeComponent::CRTScopeComponent (FerrovoxAudioProcessor* processor) : CRTScopeComponent (processor->getMeterFeed())
{
}

CRTScopeComponent::CRTScopeComponent (const ferrovox::MeterFeed& meterFeed) : feed (&meterFeed) { setOpaque (false); }

CRTScopeComponent::~CRTScopeComponent() = default;

CRTScopeComponent::Mode CRTScopeComponent::drawnMode (int value) noexcept
{
    return value == scopeMode || value == phaseMode || value == xyMode ? (Mode)value : correlationMode;
}

juce::Rectangle<float> CRTScopeComponent::screenArea (float width, float height) noexcept
{
    return {8.0f, 8.0f, width - 16.0f, height - 16.0f};
}

juce::Point<float> CRTScopeComponent::dotPosition (Mode dotMode, juce::Point<float> centre, float r, float left,
                                                   float right) noexcept
{
    const auto offset = dotMode == phaseMode ? juce::Point<float> (r * (left - right), -r * (left + right))
                                             : juce::Point<float> (r * left, -r * right);
    const auto distance = offset.getDistanceFromOrigin();
    const auto rim = 0.97f * r;

    return distance > rim ? centre + offset * (rim / distance) : centre + offset;
}

float CRTScopeComponent::indicatorPosition (float correlation) noexcept
{
    return correlation > -1.0f ? (juce::jmin (correlation, 1.0f) + 1.0f) / 2.0f : 0.0f;
}

float CRTScopeComponent::bandHeight (float magnitude, float maxHeight) noexcept
{
    const auto level = (20.0f * std::log10 (magnitude + 0.000001f) + 80.0f) / 80.0f;
    return (level > 0.0f ? juce::jmin (level, 1.0f) : 0.0f) * maxHeight;
}

void CRTScopeComponent::resized() { rebuildBg(); }

void CRTScopeComponent::rebuildBg()
{
    const auto w = (float)getWidth();
    const auto h = (float)getHeight();

    if (w < 1.0f || h < 1.0f)
        return;

    juce::Image image (juce::Image::ARGB, juce::roundToInt (w * renderScale), juce::roundToInt (h * renderScale), true);

    {
        // The case's rounded corners stay transparent, so the panel shows around them.
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (renderScale));

        kestrune::paintScopeScreen (g, w, h, drawnMode (mode));
    }

    background = image;
    opaqueBackground = image.convertedToFormat (juce::Image::RGB);
}

juce::Rectangle<int> CRTScopeComponent::screenBounds() const noexcept
{
    return screenArea ((float)getWidth(), (float)getHeight()).getSmallestIntegerContainer().getIntersection (getLocalBounds());
}

void CRTScopeComponent::repaintScreen()
{
    // Silence, or a signal too faint to move the trace by a fraction of a pixel (the tape hiss
    // when the music stops), draws the same screen again: nothing to repaint.
    if (const auto shown = screenFingerprint(); shown != paintedFingerprint || !hasFingerprint)
    {
        paintedFingerprint = shown;
        hasFingerprint = true;
        repaint (screenBounds());
    }
}

juce::uint64 CRTScopeComponent::screenFingerprint() const
{
    // What the screen shows, rounded to an eighth of a device pixel: the samples or dots in view,
    // the correlation and the spectrum.
    const auto step = 1.0f / (8.0f * juce::jmax (0.25f, renderScale));
    const auto height = (float)getHeight() - 16.0f;
    juce::uint64 hash = 14695981039346656037ull;
    const auto mix = [&hash, step, height] (float value)
    {
        const auto units = std::isfinite (value) ? juce::jlimit (-4.0f, 4.0f, value) * height : 0.0f;
        hash = (hash ^ (juce::uint64)(juce::int64)std::lround (units / step)) * 1099511628211ull;
    };

    mix ((float)drawnMode (mode));

    switch (drawnMode (mode))
    {
        case scopeMode:
        {
            const auto writePos = feed->scopeWritePos.load();

            for (const auto* ring : {&feed->scopeInput, &feed->scopeOutput})
                for (int i = 0; i < tracePoints; ++i)
                    mix ((*ring)[(size_t)wrap (writePos + MeterFeed::scopeSize - tracePoints + i, MeterFeed::scopeSize)]
                             .load (std::memory_order_relaxed));
            break;
        }
        case phaseMode:
        case xyMode:
        {
            for (const auto* ring : {&feed->xyBufferL, &feed->xyBufferR})
                for (const auto& value : *ring)
                    mix (value.load (std::memory_order_relaxed));
            break;
        }
        case correlationMode:
        {
            mix (feed->correlation.load());
            mix (feed->spectrumReady.load() ? 1.0f : 0.0f);

            for (int k = 0; k < numBands; ++k)
                mix (bandHeight (feed->spectrum[(size_t)(4 * k)].load (std::memory_order_relaxed), 1.0f));
            break;
        }
    }

    return hash;
}

juce::Rectangle<int> CRTScopeComponent::opaqueArea() const noexcept
{
    return background.isValid() ? screenBounds() : juce::Rectangle<int>();
}

void CRTScopeComponent::paint (juce::Graphics& g)
{
    const auto w = (float)getWidth();
    const auto h = (float)getHeight();

    // The case with its rounded corners is blended over the panel; the screen, which is all the
    // tick repaints, is opaque and copied.
    {
        juce::Graphics::ScopedSaveState caseOnly (g);
        g.excludeClipRegion (screenBounds());

        if (!g.isClipEmpty())
            kestrune::drawCachedLayer (g, background, getLocalBounds().toFloat());
    }

    {
        juce::Graphics::ScopedSaveState screenOnly (g);
        g.reduceClipRegion (screenBounds());
        kestrune::drawCachedLayer (g, opaqueBackground, getLocalBounds().toFloat());
    }

    // Whatever the modes draw stays clear of the screen's rounded corners: the screen's rectangle
    // clips it as well as its outline would, for less work.
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (screenArea (w, h).getSmallestIntegerContainer());

    switch (const auto shown = drawnMode (mode))
    {
        case scopeMode:
            drawScope (g, w, h);
            break;
        case phaseMode:
        case xyMode:
            drawDots (g, shown, w, h);
            break;
        case correlationMode:
            drawCorrelation (g, w, h);
            break;
    }
}

void CRTScopeComponent::drawScope (juce::Graphics& g, float w, float h) const
{
    const auto sw = w - 16.0f;
    const auto sh = h - 16.0f;
    const auto cx = w / 2.0f;
    const auto cy = h / 2.0f;
    const auto amplitude = 0.42f * sh;
    const auto half = sw / 2.0f - 4.0f;
    const auto writePos = feed->scopeWritePos.load();

    g.setColour (juce::Colour (0x224a7cc0));
    g.drawLine (10.0f, cy, cx - 2.0f, cy, 5.0f);
    g.drawLine (cx + 2.0f, cy, w - 10.0f, cy, 5.0f);
    g.setColour (juce::Colour (0x335088c8));
    g.drawLine (10.0f, cy, cx - 2.0f, cy, 1.2f);
    g.drawLine (cx + 2.0f, cy, w - 10.0f, cy, 1.2f);

    strokeGlow (g, tracePath (feed->scopeInput, writePos, tracePoints, 10.0f, half, cy, amplitude, renderScale), 3.5f,
                juce::Colour (0x504a7cc0), 1.2f, kTraceColour);
    strokeGlow (g, tracePath (feed->scopeOutput, writePos, tracePoints, cx + 2.0f, half, cy, amplitude, renderScale),
                4.0f,
                juce::Colour (0x604a7cc0), 1.4f, juce::Colour (0xffc4dcf8));

    g.setFont (juce::Font (8.0f));
    g.setColour (juce::Colour (0x804a7cc0));
    const auto captionY = (int)(h - 8.0f) - 13;
    // Clear of the "-1" amplitude caption in the corner.
    g.drawText ("INPUT", juce::Rectangle<int> (24, captionY, 52, 11), juce::Justification::centredLeft, true);
    g.drawText ("OUTPUT", juce::Rectangle<int> ((int)cx + 4, captionY, 52, 11), juce::Justification::centredLeft, true);
}

void CRTScopeComponent::drawDots (juce::Graphics& g, Mode dotMode, float w, float h) const
{
    const juce::Point<float> centre (w / 2.0f, h / 2.0f);
    const auto r = juce::jmin (w - 16.0f, h - 16.0f) * (dotMode == phaseMode ? 0.46f : 0.42f);
    const auto writePos = feed->xyWritePos.load();
    juce::RectangleList<float> dots;
    dots.ensureStorageAllocated (MeterFeed::xySize);

    for (int i = 0; i < MeterFeed::xySize; ++i)
    {
        const auto index = (size_t)wrap (writePos + i, MeterFeed::xySize);
        const auto left = feed->xyBufferL[index].load (std::memory_order_relaxed);
        const auto right = feed->xyBufferR[index].load (std::memory_order_relaxed);
        const auto dot = dotPosition (dotMode, centre, r, left, right);
        dots.addWithoutMerging ({dot.x - 1.0f, dot.y - 1.0f, 2.0f, 2.0f});
    }

    g.setColour (kTraceColour);
    g.fillRectList (dots);
}

void CRTScopeComponent::drawCorrelation (juce::Graphics& g, float w, float h) const
{
    const auto sw = w - 16.0f;
    const auto sh = h - 16.0f;
    const auto bh = (int)(0.38f * sh);
    const auto bw = (int)sw - 20;
    const juce::Rectangle<float> track (18.0f, 16.0f, (float)bw, (float)bh);
    const auto third = bw / 3;

    g.setColour (juce::Colour (0xff05081a));
    g.fillRoundedRectangle (track, 2.0f);
    g.setColour (juce::Colour (0x4ce74c3c));
    g.fillRect (18, 16, third, bh);
    g.setColour (juce::Colour (0x4c4a7cc0));
    g.fillRect (18 + third, 16, third, bh);
    g.fillRect (18 + 2 * third, 16, bw - 2 * third, bh);

    // The indicator's glow stays on the track at its ends.
    const auto x = juce::jlimit (21.0f, 15.0f + (float)bw,
                                 18.0f + indicatorPosition (feed->correlation.load()) * (float)bw);
    g.setColour (juce::Colour (0x664a7cc0));
    g.fillRect (juce::Rectangle<float> (x - 3.0f, 16.0f, 6.0f, (float)bh));
    g.setColour (juce::Colour (0xffeaf2fc));
    g.fillRect (juce::Rectangle<float> (x - 1.5f, 16.0f, 3.0f, (float)bh));

    g.setColour (juce::Colour (0xff2a3a5e));
    g.drawRoundedRectangle (track, 2.0f, 0.8f);

    g.setFont (juce::Font (7.0f));
    g.setColour (juce::Colour (0x804a7cc0));
    g.drawText ("-1", juce::Rectangle<int> (18, bh + 17, 16, 9), juce::Justification::centredLeft, true);
    // Beside the screen's centre line, which would run through it.
    g.drawText ("0", juce::Rectangle<int> ((int)(w / 2.0f) + 2, bh + 17, 10, 9), juce::Justification::centredLeft, true);
    g.drawText ("+1", juce::Rectangle<int> ((int)sw - 18, bh + 17, 16, 9), juce::Justification::centredRight, true);
    // The heading lies on the red third of the track: a light ink keeps it legible there.
    g.setColour (juce::Colour (0x99a8c8f0));
    g.drawText ("CORRELATION", juce::Rectangle<int> (18, 16, 80, 10), juce::Justification::centredLeft, true);

    if (feed->spectrumReady.load())
    {
        // The bars stand on the screen's bottom edge, so that the quietest bands (down to the
        // -80 dB floor) show, and reach no higher than the captions under the track.
        const auto maxHeight = (float)((int)sh - bh - 16);
        const auto base = (float)((int)sh + 8);
        const auto band = (float)bw / (float)numBands;

        for (int k = 0; k < numBands; ++k)
        {
            const auto height =
                bandHeight (feed->spectrum[(size_t)(4 * k)].load (std::memory_order_relaxed), maxHeight);
            const auto left = 18.0f + (float)k * band;
            g.setColour (juce::Colour (0x404a7cc0));
            g.fillRect (juce::Rectangle<float> (left, base - height, 0.8f * band + 1.0f, height));
            g.setColour (juce::Colour (0xbf4a7cc0));
            g.fillRect (juce::Rectangle<float> (left, base - height, 0.75f * band, height));
        }
    }

    g.setColour (juce::Colour (0x614a7cc0));
    g.drawText ("SPECTRUM", juce::Rectangle<int> (18, bh + 24, 60, 10), juce::Justification::centredLeft, true);
}
