// Cost of the editor: one 50 ms tick including the painting it causes, while audio runs into the
// meters and the scope, one resize at the same render scale (dragging the window's corner), and
// one layout at a new render scale (the faceplate and the meter and scope caches rendered
// again), at the window widths and render scales the editor meets. The tick's repaint requests are collected as a window would
// collect them, and exactly those areas are painted into an offscreen image of the window's
// pixels; "device_px" is the number of device pixels a tick repaints.
//
// Targets: a tick and its painting at most 2 ms at 1400 wide and render scale 2 (under 5 % of one
// core at 20 ticks per second); a layout, even one that renders the caches again, at most 150 ms.

#include "editor/PluginEditor.h"
#include "support/RepaintCollector.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <cmath>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kSamplesPerTick = 2400;

/** A processor and its editor at a window width and render scale, drawing into an image. */
struct Bench
{
    Bench (int width, float renderScale) : scale (renderScale)
    {
        processor.setRateAndBufferSizeDetails (kRate, kSamplesPerTick);
        processor.prepareToPlay (kRate, kSamplesPerTick);
        editor.reset (dynamic_cast<FerrovoxAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        editor->setFixedRenderScale (renderScale);
        editor->setSize (width, juce::roundToInt (width * 1320.0 / 1400.0));
        image = juce::Image (juce::Image::ARGB, juce::roundToInt ((float)editor->getWidth() * renderScale),
                             juce::roundToInt ((float)editor->getHeight() * renderScale), true);

        // The window: what the editor invalidates reaches the collector.
        window.setSize (editor->getWidth(), editor->getHeight());
        window.addAndMakeVisible (*editor);
        collector = new ferrovox::test::RepaintCollector();
        window.setCachedComponentImage (collector);
        window.setVisible (true);
    }

    ~Bench()
    {
        window.removeChildComponent (editor.get());
        editor.reset();
    }

    /** One tick; returns what it invalidated, with both reels' own repaint when withReels is
        set (they repaint from their own timers, about 24 times per second while running). */
    juce::RectangleList<int> tick (bool withReels)
    {
        collector->clear();
        editor->tick();

        auto regions = collector->region (editor->getLocalBounds());

        if (withReels)
            for (auto* reel : {&editor->leftReel, &editor->rightReel})
                regions.add (editor->getLocalArea (reel, reel->getLocalBounds()));

        return regions;
    }

    /** One tick's worth of a swelling stereo tone into the processor. */
    void runAudio()
    {
        for (int i = 0; i < kSamplesPerTick; ++i, ++position)
        {
            const auto t = (double)position;
            const auto swell = 0.5 + 0.45 * std::sin (juce::MathConstants<double>::twoPi * t / (kRate * 1.3));
            buffer.setSample (0, i, (float)(0.6 * swell * std::sin (0.0288 * t)));
            buffer.setSample (1, i, (float)(0.6 * swell * std::sin (0.0288 * t - 1.0)));
        }

        processor.processBlock (buffer, midi);
    }

    /** Paints the invalidated areas as a window does: each rounded out to whole device pixels. */
    void paint (const juce::RectangleList<int>& regions)
    {
        juce::Graphics g (image);
        g.reduceClipRegion (ferrovox::test::devicePixels (regions, scale));
        g.addTransform (juce::AffineTransform::scale (scale));
        editor->paintEntireComponent (g, false);
    }

    float scale;
    FerrovoxAudioProcessor processor;
    juce::Component window;
    ferrovox::test::RepaintCollector* collector = nullptr; // owned by the window
    std::unique_ptr<FerrovoxAudioProcessorEditor> editor;
    juce::AudioBuffer<float> buffer{2, kSamplesPerTick};
    juce::MidiBuffer midi;
    juce::Image image;
    juce::int64 position = 0;
};

void setLabel (benchmark::State& state, const char* what)
{
    state.SetLabel ((juce::String (what) + " width " + juce::String (state.range (0)) + ", render scale "
                     + juce::String (state.range (1)))
                        .toStdString());
}

/** Ticks with audio running and paints what the tick invalidates, plus both reels' own
    repaint when withReels is set. */
void tickAndPaint (benchmark::State& state, bool withReels)
{
    Bench bench ((int)state.range (0), (float)state.range (1));
    double pixels = 0.0;

    for (auto _ : state)
    {
        state.PauseTiming();
        bench.runAudio();
        state.ResumeTiming();

        const auto regions = bench.tick (withReels);
        bench.paint (regions);

        state.PauseTiming();
        for (auto area : regions)
            pixels += (double)area.getWidth() * area.getHeight() * bench.scale * bench.scale;
        state.ResumeTiming();
    }

    state.counters["device_px"] = benchmark::Counter (pixels, benchmark::Counter::kAvgIterations);
    setLabel (state, withReels ? "tick + its painting + both reels' own repaint," : "tick + its painting,");
}

void BM_TickAndPaint (benchmark::State& state) { tickAndPaint (state, false); }

void BM_TickAndPaintWithReels (benchmark::State& state) { tickAndPaint (state, true); }

/** Dragging the window's corner: a layout to another width at the same render scale. */
void BM_Resize (benchmark::State& state)
{
    Bench bench ((int)state.range (0), (float)state.range (1));
    const auto width = (int)state.range (0);
    const auto other = width > 700 ? width - 50 : width + 50; // within the editor's limits
    auto atOther = false;

    for (auto _ : state)
    {
        atOther = ! atOther;
        const auto w = atOther ? other : width;
        bench.editor->setSize (w, juce::roundToInt (w * 1320.0 / 1400.0));
    }

    setLabel (state, "one resize at the same render scale (the caches are kept),");
}

/** The window moved to a display of another density: a layout that renders the faceplate, the
    meters' backgrounds and the scope's background at the new scale. */
void BM_RenderScaleChange (benchmark::State& state)
{
    Bench bench ((int)state.range (0), (float)state.range (1));
    const auto scale = (float)state.range (1);

    for (auto _ : state)
    {
        state.PauseTiming();
        bench.editor->setFixedRenderScale (scale + 0.5f);
        state.ResumeTiming();

        bench.editor->setFixedRenderScale (scale);
    }

    setLabel (state, "one layout at a new render scale (faceplate, meter and scope caches),");
}

void sizes (benchmark::internal::Benchmark* b)
{
    for (int width : {700, 1400, 1750})
        for (int scale : {1, 2})
            b->Args ({width, scale});

    b->Unit (benchmark::kMicrosecond)->UseRealTime();
}
} // namespace

BENCHMARK (BM_TickAndPaint)->Apply (sizes);
BENCHMARK (BM_TickAndPaintWithReels)->Apply (sizes);
BENCHMARK (BM_Resize)->Apply (sizes);
BENCHMARK (BM_RenderScaleChange)->Apply (sizes)->Iterations (5)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    std::printf ("Targets: a tick and its painting at most 2000 us at width 1400, render scale 2; "
                 "a layout, even at a new render scale, at most 150 ms.\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
