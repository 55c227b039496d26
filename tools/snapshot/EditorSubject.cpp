/*
 * Builds the editor subject: a real processor and its editor, fed a made-up signal before the
 * picture is taken. createEditor clamps the width and derives the height from it. EditorView then
 * sets the bus layout, prepares the processor and creates the editor, and its constructor runs the
 * feed loop, with one processBlock and one editor tick per 50 ms block. editorSubject packs
 * createEditor and two gallery states into a Subject.
 */
#include "EditorSubject.h"

#include "editor/PluginEditor.h"

#include <cmath>

namespace ferrovox::snapshot
{

namespace
{
    constexpr double sampleRate = 48000.0;
    // 2400 samples at 48 kHz is 50 ms, which gives 20 ticks for each second of --seconds.
    constexpr int samplesPerTick = 2400; // 50 ms

    /** One tick's worth of the named signal, continuing from `position`. */
    void fillSignal (juce::AudioBuffer<float>& buffer, const juce::String& name, juce::int64 position,
                     juce::Random& random)
    {
        // Phase step per sample of a 220 Hz tone.
        const auto omega = juce::MathConstants<double>::twoPi * 220.0 / sampleRate;

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            // t counts samples from the start of the feed, not from the start of the buffer, so
            // each block continues the waveform without a jump; tick 1 starts at t = 2400.
            const auto t = (double)(position + i);
            // A slow swell, so that the meters move over the whole scale.
            const auto swell = 0.55 + 0.45 * std::sin (juce::MathConstants<double>::twoPi * t / (sampleRate * 1.7));

            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            {
                // Only "stereo" shifts channel 1 by pi/3 (60 degrees); every other signal feeds
                // the same samples to all channels.
                const auto phase = name == "stereo" && ch == 1 ? juce::MathConstants<double>::pi / 3.0 : 0.0;
                auto sample = 0.0;

                // "none", "silence" and any other name leave the sample at 0.0. For "noise", a new
                // random value is drawn for each channel and sample.
                if (name == "sine" || name == "mono" || name == "stereo")
                    sample = 0.6 * swell * std::sin (omega * t - phase);
                else if (name == "noise")
                    sample = 0.4 * swell * (2.0 * random.nextDouble() - 1.0);

                buffer.setSample (ch, i, (float)sample);
            }
        }
    }

    /** Holds a processor and its editor, fed and ticked as a host would. */
    class EditorView : public juce::Component
    {
    public:
        EditorView (const SnapshotOptions& options, int width, int height)
        {
            // Only "mono" gives one channel; every other signal, including an empty one, runs in
            // stereo.
            const auto layout = options.signal == "mono" ? juce::AudioChannelSet::mono()
                                                         : juce::AudioChannelSet::stereo();
            juce::AudioProcessor::BusesLayout buses;
            buses.inputBuses.add (layout);
            buses.outputBuses.add (layout);
            // The layout is set before prepareToPlay, so the processor prepares for the channel
            // count the buffer below will have.
            processor.setBusesLayout (buses);
            processor.setRateAndBufferSizeDetails (sampleRate, samplesPerTick);
            processor.prepareToPlay (sampleRate, samplesPerTick);

            // dynamic_cast gives null if the created editor is not a FerrovoxAudioProcessorEditor;
            // this view owns the editor from here on.
            editor.reset (dynamic_cast<FerrovoxAudioProcessorEditor*> (processor.createEditorIfNeeded()));
            editor->setFixedRenderScale (options.scale);
            editor->selectScopeMode (juce::jlimit (0, 3, options.mode));
            addAndMakeVisible (*editor);
            setSize (width, height);
            editor->setBounds (getLocalBounds());

            // Five seconds gives 100 blocks; with --seconds 0 the loop never runs and the editor
            // is drawn unfed.
            const auto ticks = juce::roundToInt (options.seconds * 20.0);
            juce::AudioBuffer<float> buffer (layout.size(), samplesPerTick);
            juce::MidiBuffer midi;
            // A fixed seed, so noise snapshots repeat exactly from run to run.
            juce::Random random (11);

            for (int tick = 0; tick < ticks; ++tick)
            {
                fillSignal (buffer, options.signal, (juce::int64)tick * samplesPerTick, random);
                processor.processBlock (buffer, midi);
                editor->tick();
            }
        }

        // Deletes the editor in the destructor body, while the processor it came from still
        // exists.
        ~EditorView() override { editor.reset(); }

        FerrovoxAudioProcessor processor;
        std::unique_ptr<FerrovoxAudioProcessorEditor> editor;
    };

    std::unique_ptr<juce::Component> createEditor (const SnapshotOptions& options, int width, int height)
    {
        // The window keeps the panel's aspect ratio: the height follows the width.
        const auto w = juce::jlimit (700, 1750, width);
        juce::ignoreUnused (height);
        // The height follows the width at 1320/1400: width 700 gives 660, and a request for 2000
        // is clamped to 1750, giving 1650.
        return std::make_unique<EditorView> (options, w, juce::roundToInt (w * 1320.0 / 1400.0));
    }

    // Splits on spaces with no quote handling, so no argument here may itself contain a space.
    GalleryState state (const char* suffix, const juce::String& arguments)
    {
        return {suffix, juce::StringArray::fromTokens (arguments, " ", "")};
    }
} // namespace

Subject editorSubject()
{
    return {"editor",
            "the whole editor window; --size sets the width (700 to 1750, the height follows), "
            "--signal and --seconds feed it first, --mode picks the scope view",
            1400,
            1320,
            createEditor,
            {state ("700-scale-1", "--size 700x660 --scale 1 --padding 0"),
             state ("1400-scale-2-playing", "--size 1400x1320 --scale 2 --padding 0 --signal stereo --seconds 3")},
            {}};
}

} // namespace ferrovox::snapshot
