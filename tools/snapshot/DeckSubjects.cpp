/*
 * Builds the deck's snapshot subjects: a faceplate view, a VU meter placed on its cut-out of the
 * faceplate, and a CRT scope whose own processor has been fed a test signal. Each view is built by
 * the create template from the parsed SnapshotOptions and sized to its subject's width and height.
 * deckSubjects pairs each factory with a description and a gallery of named states, whose argument
 * strings are split into tokens. The faceplate helper applies the bare and scale options before
 * rebuilding, so both views that use it get the snapshot's options.
 */
#include "DeckSubjects.h"

#include "displays/CRTScopeComponent.h"
#include "displays/VuMeterComponent.h"
#include "editor/FaceplateRenderer.h"
#include "engine/PluginProcessor.h"

namespace ferrovox::snapshot
{

namespace
{
    /** A faceplate rendered at the snapshot's scale, without the images when asked. */
    void renderFaceplate (FaceplateRenderer& renderer, const SnapshotOptions& options)
    {
        // With --bare, the four image members are emptied before the rebuild below, so the rebuild
        // sees them empty.
        if (options.bare)
            renderer.faceplateTextureImage = renderer.sideRailImage = renderer.deckPanelImage =
                renderer.screwImage = {};

        // The scale is set before rebuildFaceplate so the rebuild runs at the snapshot's scale.
        renderer.renderScale = options.scale;
        renderer.rebuildFaceplate();
    }

    /** The faceplate as the panel shows it: one image over the whole component. */
    class FaceplateView : public juce::Component
    {
    public:
        explicit FaceplateView (const SnapshotOptions& options) { renderFaceplate (renderer, options); }

        void paint (juce::Graphics& g) override
        {
            // The faceplate image is stretched to the component's bounds, which need not match its
            // pixel size, so high-quality resampling is used.
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            g.drawImage (renderer.faceplate, getLocalBounds().toFloat());
        }

        // Kept as a member so the rendered faceplate outlives the constructor and paint can draw
        // it.
        FaceplateRenderer renderer;
    };

    /** A meter at its place on the panel (the input meter's, or the output meter's when named
        "OUT"), its cache cut out of a faceplate rendered at the snapshot's scale. */
    class MeterOnPanel : public juce::Component
    {
    public:
        // With no --text the meter is named "IN" at (70, 662). Only the exact text "OUT" moves it
        // to (708, 662), so "out" stays at 70.
        explicit MeterOnPanel (const SnapshotOptions& options) :
            meter (options.text.isNotEmpty() ? options.text : "IN"),
            panelPosition (options.text == "OUT" ? 708 : 70, 662)
        {
            // With --bare no faceplate is rendered, so rebuildCache below gets the renderer's
            // unrendered faceplate.
            if (!options.bare)
                renderFaceplate (renderer, options);

            meter.renderScale = options.scale;
            meter.setLevel (options.level, options.on);
            addAndMakeVisible (meter);
        }

        void resized() override
        {
            meter.setBounds (getLocalBounds());
            // Runs on every resize, after the meter has its new bounds.
            meter.rebuildCache (renderer.faceplate, panelPosition);
        }

        FaceplateRenderer renderer;
        VuMeterComponent meter;
        juce::Point<int> panelPosition;
    };

    juce::AudioBuffer<float> makeSignal (const juce::String& name, int numChannels, int numSamples, double sampleRate)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        buffer.clear();
        // A fixed seed makes the noise signal the same on every run, so snapshots compare.
        juce::Random random (7);
        // Radians per sample of a 330 Hz tone: at 48000 Hz about 0.0432, roughly 145 samples per
        // cycle.
        const auto omega = juce::MathConstants<double>::twoPi * 330.0 / sampleRate;

        for (int i = 0; i < numSamples; ++i)
        {
            for (int ch = 0; ch < numChannels; ++ch)
            {
                // The stereo signal's right channel lags the left by 60 degrees.
                const auto phase = name == "stereo" && ch == 1 ? juce::MathConstants<double>::pi / 3.0 : 0.0;
                auto sample = 0.0f;

                // "silence" and any unknown name fall through and leave the sample at 0.
                if (name == "sine" || name == "mono" || name == "stereo")
                    sample = 0.5f * (float)std::sin (omega * i - phase);
                else if (name == "noise")
                    sample = 0.3f * (2.0f * random.nextFloat() - 1.0f);

                buffer.setSample (ch, i, sample);
            }
        }

        return buffer;
    }

    /** Runs a quarter of a second of the named signal through the processor in blocks. */
    void feedProcessor (FerrovoxAudioProcessor& processor, const juce::String& signal)
    {
        // An empty or "none" signal returns before the layout is set and before prepareToPlay, so
        // the scope shows an unfed processor.
        if (signal.isEmpty() || signal == "none")
            return;

        constexpr double sampleRate = 48000.0;
        constexpr int blockSize = 512;
        // Only "mono" gets one channel. Every other signal, noise and silence included, runs in
        // stereo.
        const auto layout = signal == "mono" ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout buses;
        buses.inputBuses.add (layout);
        buses.outputBuses.add (layout);
        processor.setBusesLayout (buses);
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        // 24 blocks of 512 give 12288 samples, 0.256 s at 48 kHz. As a multiple of blockSize, it
        // fills every block below.
        auto audio = makeSignal (signal, layout.size(), 24 * blockSize, sampleRate);
        juce::MidiBuffer midi;

        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
        {
            // The block refers to the channels of audio at offset start without copying, so the
            // processor works on audio's memory.
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, blockSize);
            processor.processBlock (block, midi);
        }
    }

    /** The scope over the feed of its own processor. */
    class ScopeOnFeed : public juce::Component
    {
    public:
        // processor is declared before scope, so it exists when scope takes its address.
        explicit ScopeOnFeed (const SnapshotOptions& options) : scope (&processor)
        {
            feedProcessor (processor, options.signal);
            scope.mode = options.mode;
            scope.renderScale = options.scale;
            addAndMakeVisible (scope);
        }

        void resized() override { scope.setBounds (getLocalBounds()); }

        FerrovoxAudioProcessor processor;
        CRTScopeComponent scope;
    };

    // One factory per view type: the view is built from the options and given the subject's size.
    template <typename View>
    std::unique_ptr<juce::Component> create (const SnapshotOptions& options, int width, int height)
    {
        auto view = std::make_unique<View> (options);
        view->setSize (width, height);
        return view;
    }

    GalleryState state (const char* suffix, const juce::String& arguments)
    {
        // Splits on spaces with no quote characters, so "--scale 1 --bare" becomes three tokens.
        return {suffix, juce::StringArray::fromTokens (arguments, " ", "")};
    }

    std::vector<GalleryState> scopeGallery()
    {
        std::vector<GalleryState> states;
        // The index doubles as the --mode value: 0 scope, 1 phase, 2 corr, 3 xy. The loop gives 12
        // states such as "corr-noise" with --mode 2 --signal noise, and four more follow.
        const char* modes[] = {"scope", "phase", "corr", "xy"};

        for (auto signal : {"sine", "stereo", "noise"})
            for (int mode = 0; mode < 4; ++mode)
                states.push_back (
                    {juce::String (modes[mode]) + "-" + signal, {"--mode", juce::String (mode), "--signal", signal}});

        states.push_back (state ("phase-mono", "--mode 1 --signal mono"));
        states.push_back (state ("xy-mono", "--mode 3 --signal mono"));
        states.push_back (state ("corr-unfed", "--mode 2 --signal none"));
        states.push_back (state ("scope-silence", "--mode 0 --signal silence"));
        return states;
    }
} // namespace

std::vector<Subject> deckSubjects()
{
    return {
        {"faceplate",
         "the static deck (--bare: without the embedded images)",
         1380,
         1300,
         create<FaceplateView>,
         {state ("scale-1", "--scale 1"), state ("bare", "--scale 1 --bare")},
         {}},
        {"meter",
         "VU meter on its cut-out of the faceplate (--level dB, --on clip lamp, --text IN|OUT, --bare)",
         622,
         258,
         create<MeterOnPanel>,
         {state ("rest", "--level -20"), state ("minus-7", "--level -7"), state ("zero-lamp", "--level 0 --on"),
          state ("plus-3-lamp", "--level 3 --on"), state ("minus-3", "--level -3 --off"),
          state ("out-minus-10", "--level -10 --text OUT"), state ("bare-minus-5", "--level -5 --bare")},
         {}},
        {"scope",
         "CRT scope after feeding a processor (--mode 0-3, --signal none|silence|sine|mono|stereo|noise)",
         200,
         86,
         create<ScopeOnFeed>,
         scopeGallery(),
         {}},
    };
}

} // namespace ferrovox::snapshot
