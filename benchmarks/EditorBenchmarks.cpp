// Cost of the editor: what a second of playback costs to watch (twenty 50 ms ticks and both
// reels' 41 ms timers at running speed, interleaved in time, each followed by painting exactly
// the areas it asked to repaint, as a window does), one step of dragging the window's corner,
// and the layout that renders the cached layers at a new density once a resize has settled; at
// the window widths and display scales the editor meets. The repaint requests are collected as
// a window would collect them and exactly those areas are painted into an offscreen image of the
// window's pixels; "device_px" counts the device pixels painted per second.
//
// Targets: a second of playback at most 30 ms of painting at 1400 wide on a scale-2 display
// (3 % of one core), 50 ms at 1750 wide; a layout at a new density at most 150 ms.

#include "editor/EditorProbe.h"
#include "editor/PluginEditor.h"
#include "support/RepaintCollector.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <cmath>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kSamplesPerTick = 2400;

/** A processor and its editor at a window width and display scale, drawing into an image. */
struct Bench
{
    Bench (int width, float displayScale) : scale (displayScale * (float)width / 1400.0f)
    {
        processor.setRateAndBufferSizeDetails (kRate, kSamplesPerTick);
        processor.prepareToPlay (kRate, kSamplesPerTick);
        editor.reset (dynamic_cast<FerrovoxAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        editor->setSize (width, juce::roundToInt (width * 1320.0 / 1400.0));
        editor->setFixedRenderScale (displayScale);
        image = juce::Image (juce::Image::ARGB, juce::roundToInt ((float)editor->getWidth() * displayScale),
                             juce::roundToInt ((float)editor->getHeight() * displayScale), true);
        deviceScale = displayScale;

        // The window: what the editor invalidates reaches the collector.
        window.setSize (editor->getWidth(), editor->getHeight());
        window.addAndMakeVisible (*editor);
        collector = new ferrovox::test::RepaintCollector();
        window.setCachedComponentImage (collector);
        window.setVisible (true);

        // The reels' own timers are driven by the benchmark, in step with the ticks; their
        // pictures at this density are painted before anything is measured.
        const EditorProbe deck (*editor);

        for (auto* reel : {&deck.leftReel, &deck.rightReel})
        {
            reel->stopTimer();
            reel->paintPicturesNow();
        }

        paint (editor->getLocalBounds());
    }

    ~Bench()
    {
        window.removeChildComponent (editor.get());
        editor.reset();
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

    /** What was asked to be repainted since the last call. */
    juce::RectangleList<int> collect()
    {
        auto regions = collector->region (editor->getLocalBounds());
        collector->clear();
        return regions;
    }

    /** Paints the invalidated areas as a window does: each rounded out to whole device pixels. */
    void paint (const juce::RectangleList<int>& regions)
    {
        if (regions.isEmpty())
            return;

        juce::Graphics g (image);
        g.reduceClipRegion (ferrovox::test::devicePixels (regions, deviceScale));
        g.addTransform (juce::AffineTransform::scale (deviceScale));
        editor->paintEntireComponent (g, false);

        for (auto area : regions)
            pixels += (double)area.getWidth() * area.getHeight() * deviceScale * deviceScale;
    }

    float scale; // device pixels per design unit
    float deviceScale = 1.0f;
    FerrovoxAudioProcessor processor;
    juce::Component window;
    ferrovox::test::RepaintCollector* collector = nullptr; // owned by the window
    std::unique_ptr<FerrovoxAudioProcessorEditor> editor;
    juce::AudioBuffer<float> buffer{2, kSamplesPerTick};
    juce::MidiBuffer midi;
    juce::Image image;
    juce::int64 position = 0;
    double pixels = 0.0;
};

void setLabel (benchmark::State& state, const char* what)
{
    state.SetLabel ((juce::String (what) + " width " + juce::String (state.range (0)) + ", display scale "
                     + juce::String (state.range (1)))
                        .toStdString());
}

/** One second of playback: the editor's twenty ticks and the reels' timers (every 41 ms) in the
    order their times fall, each followed by the painting it asks for. The audio that feeds the
    meters runs outside the timing. */
void BM_SecondOfPlayback (benchmark::State& state)
{
    Bench bench ((int)state.range (0), (float)state.range (1));

    // Let the reels run before measuring: their pictures at this density are painted already.
    bench.runAudio();
    bench.editor->tick();
    bench.paint (bench.collect());

    for (auto _ : state)
    {
        auto nextTick = 0, nextReel = 0;

        while (nextTick < 1000 || nextReel < 1000)
        {
            if (nextTick <= nextReel)
            {
                state.PauseTiming();
                bench.runAudio();
                state.ResumeTiming();
                bench.editor->tick();
                nextTick += FerrovoxAudioProcessorEditor::tickIntervalMs;
            }
            else
            {
                const EditorProbe deck (*bench.editor);
                deck.leftReel.timerCallback();
                deck.rightReel.timerCallback();
                nextReel += TapeReelComponent::timerIntervalMs;
            }

            bench.paint (bench.collect());
        }
    }

    state.counters["device_px"] = benchmark::Counter (bench.pixels, benchmark::Counter::kAvgIterations);
    setLabel (state, "a second of playback (20 ticks, the reels' timers) and its painting,");
}

/** Dragging the window's corner: a layout to another width, the layers kept until it settles.
    The display's own scale (the virtual display's) applies. */
void BM_ResizeStep (benchmark::State& state)
{
    Bench bench ((int)state.range (0), 1.0f);
    bench.editor->setFixedRenderScale (0.0f); // from the display, so that the layout waits to settle
    const auto width = (int)state.range (0);
    const auto other = width > 700 ? width - 50 : width + 50; // within the editor's limits
    auto atOther = false;

    for (auto _ : state)
    {
        atOther = !atOther;
        const auto w = atOther ? other : width;
        bench.editor->setSize (w, juce::roundToInt (w * 1320.0 / 1400.0));
    }

    state.SetLabel ("one step of a resize (the layers are kept), width " + std::to_string (width));
}

/** The layout once a resize has settled: the faceplate, the meters', scope's and step buttons'
    layers rendered at the new density (the reels' pictures follow in the background). */
void BM_SettledLayout (benchmark::State& state)
{
    Bench bench ((int)state.range (0), (float)state.range (1));
    const auto width = (int)state.range (0);
    const auto other = width > 700 ? width - 50 : width + 50;
    auto atOther = false;

    for (auto _ : state)
    {
        atOther = !atOther;
        const auto w = atOther ? other : width;
        bench.editor->setSize (w, juce::roundToInt (w * 1320.0 / 1400.0)); // drawn off screen: renders at once
    }

    setLabel (state, "the layout once a resize has settled (the cached layers at the new density),");
}

void sizes (benchmark::internal::Benchmark* b)
{
    for (int width : {700, 1400, 1750})
        for (int scale : {1, 2})
            if (!(width == 700 && scale == 2))
                b->Args ({width, scale});

    b->Unit (benchmark::kMillisecond)->UseRealTime();
}
} // namespace

BENCHMARK (BM_SecondOfPlayback)->Apply (sizes)->Iterations (20);
BENCHMARK (BM_ResizeStep)->Arg (700)->Arg (1400)->Arg (1750)->Unit (benchmark::kMicrosecond)->UseRealTime();
BENCHMARK (BM_SettledLayout)->Apply (sizes)->Iterations (5);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    std::printf ("Targets: a second of playback at most 30 ms of painting at width 1400, display scale 2, and "
                 "50 ms at width 1750; a layout at a new density at most 150 ms.\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
