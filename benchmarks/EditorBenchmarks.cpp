// Cost of the editor: one 50 ms tick including the painting it causes, while audio runs into the
// meters and the scope, and one layout (the faceplate and meter caches), at the window widths and
// render scales the editor meets. Drawing goes into an offscreen image of the window's pixels.
//
// Targets: a tick and its painting at most 2 ms at 1400 wide and render scale 2 (under 5 % of one
// core at 20 ticks per second); a layout at most 150 ms.

#include "editor/PluginEditor.h"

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
    }

    ~Bench() { editor.reset(); }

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

    /** What one tick invalidates, in window coordinates: the meters' needle bands and lamp
        corners, the scope, and the counter, tape band and readout row of the content layer. */
    juce::RectangleList<int> tickRegions() const
    {
        juce::RectangleList<int> regions;
        const auto& layer = editor->contentLayer;

        for (auto* meter : {&editor->inputMeter, &editor->outputMeter})
        {
            regions.add (editor->getLocalArea (meter, VuMeterComponent::faceBand (meter->getWidth(), meter->getHeight())));
            regions.add (editor->getLocalArea (meter, VuMeterComponent::lampArea (meter->getWidth(), meter->getHeight())));
        }

        regions.add (editor->getLocalArea (&editor->scope, editor->scope.getLocalBounds()));

        for (auto r : {juce::Rectangle<int> (620, 453, 148, 34), juce::Rectangle<int> (565, 589, 260, 15),
                       juce::Rectangle<int> (196, 1152, 1008, 30)})
            regions.add (editor->getLocalArea (&layer, r));

        return regions;
    }

    void paint (const juce::RectangleList<int>& regions)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.reduceClipRegion (regions);
        editor->paintEntireComponent (g, false);
    }

    float scale;
    FerrovoxAudioProcessor processor;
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
    auto regions = bench.tickRegions();

    if (withReels)
        for (auto* reel : {&bench.editor->leftReel, &bench.editor->rightReel})
            regions.add (bench.editor->getLocalArea (reel, reel->getLocalBounds()));

    for (auto _ : state)
    {
        state.PauseTiming();
        bench.runAudio();
        state.ResumeTiming();

        bench.editor->tick();
        bench.paint (regions);
    }

    setLabel (state, withReels ? "tick + its painting + both reels' own repaint," : "tick + its painting,");
}

void BM_TickAndPaint (benchmark::State& state) { tickAndPaint (state, false); }

void BM_TickAndPaintWithReels (benchmark::State& state) { tickAndPaint (state, true); }

void BM_Layout (benchmark::State& state)
{
    Bench bench ((int)state.range (0), (float)state.range (1));

    for (auto _ : state)
        bench.editor->resized();

    setLabel (state, "one layout (faceplate and meter caches),");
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
BENCHMARK (BM_Layout)->Apply (sizes)->Iterations (5)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    std::printf ("Targets: a tick and its painting at most 2000 us at width 1400, render scale 2; "
                 "a layout at most 150 ms.\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
