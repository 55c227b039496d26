// Loads the built plug-ins the way a host does and checks what a host sees.

#include "support/AudioFiles.h"
#include "support/ChildRun.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

using ferrovox::test::readAudioFile;
using ferrovox::test::writeAudioFile;

namespace
{
// Which built binary a parameterised test loads; each TEST_P below runs once for each value given
// to INSTANTIATE_TEST_SUITE_P.
enum class Format
{
    vst3,
    lv2
};

// Gives each instantiation a readable suffix, so results read HostedPlugin.Name/VST3 and /LV2
// rather than a numeric index.
std::string formatName (const testing::TestParamInfo<Format>& info)
{
    return info.param == Format::vst3 ? "VST3" : "LV2";
}

/** A hosted instance together with the format object that loaded it. */
struct Hosted
{
    // Kept next to the instance because it created it; members are destroyed in reverse order, so
    // the instance goes before its format.
    std::unique_ptr<juce::AudioPluginFormat> format;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

// Scans the built binary for the chosen format and instantiates the first type found; if the scan
// finds nothing it returns with a null instance, which every test checks with ASSERT_NE before
// use.
Hosted load (Format which, double sampleRate, int blockSize)
{
    Hosted hosted;
    juce::OwnedArray<juce::PluginDescription> types;

    if (which == Format::vst3)
    {
        hosted.format = std::make_unique<juce::VST3PluginFormat>();
        hosted.format->findAllTypesForFile (types, FERROVOX_VST3_PATH);
    }
    else
    {
        hosted.format = std::make_unique<juce::LV2PluginFormat>();
        // LV2 plug-ins are located by URI on a search path, so the folder holding the bundle is
        // registered first and the lookup then passes the URI instead of a file path.
        const auto bundleFolder = juce::File (FERROVOX_LV2_BUNDLE).getParentDirectory();
        hosted.format->searchPathsForPlugins (juce::FileSearchPath (bundleFolder.getFullPathName()), false, false);
        hosted.format->findAllTypesForFile (types, FERROVOX_LV2_URI);
    }

    if (types.isEmpty())
        return hosted;

    juce::String error;
    // A failed creation is recorded as a non-fatal failure here, but the function still returns so
    // the caller's null check stops the test.
    hosted.instance = hosted.format->createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return hosted;
}

// Display names in the processor's declaration order; index i matches kSettings[i], and the tests
// pair them by index.
const char* const kNames[] = { "Input", "Drive",     "Bias", "Output",    "Warmth",
                               "Flutter", "Tape Type", "Hiss", "Auto Gain", "Tape Speed" };

/** Plain values whose normalised forms are exact binary fractions, so the host and the renderer
    hand the processor bit-identical values; every one differs from its default. */
struct Setting
{
    const char* id;
    // What the renderer receives through --set, in the parameter's own units.
    float plain;
    // What the host sets through setValueNotifyingHost, in the 0 to 1 range.
    float normalised;
};

// Order must stay in step with kNames, because the loops below set kNames[i] from kSettings[i].
const Setting kSettings[] = {
    { "input", 3.0f, 0.625f },  { "drive", 0.5f, 0.5f },   { "bias", 0.25f, 0.75f },  { "output", -1.5f, 0.75f },
    { "warmth", 0.75f, 0.75f }, { "flutter", 0.25f, 0.25f }, { "tapetype", 2.0f, 1.0f }, { "hiss", 0.0f, 0.0f },
    { "autogain", 0.0f, 0.0f }, { "tapespeed", 0.0f, 0.0f },
};

// Matches on the name truncated to 100 characters and returns the first match, or nullptr when no
// parameter has that name.
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (100) == name)
            return parameter;
    return nullptr;
}

// Builds a deterministic stereo signal: sines at 220 Hz and 3300 Hz plus a little noise from a
// fixed seed, so the renderer and the hosted plug-in get identical input on every run.
juce::AudioBuffer<float> makeProgramme (double sampleRate, int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    juce::Random random (99);
    for (int i = 0; i < numSamples; ++i)
    {
        const double t = i / sampleRate;
        const float tone = (float) (0.4 * std::sin (juce::MathConstants<double>::twoPi * 220.0 * t)
                                    + 0.2 * std::sin (juce::MathConstants<double>::twoPi * 3300.0 * t));
        // The noise spans about plus or minus 0.025; the right channel draws its own noise sample
        // and subtracts it, so the two channels never carry the same signal.
        buffer.setSample (0, i, tone + 0.05f * (random.nextFloat() - 0.5f));
        buffer.setSample (1, i, 0.7f * tone - 0.05f * (random.nextFloat() - 0.5f));
    }
    return buffer;
}

/** Runs one silent block and lets the host deliver what the plug-in reported (JUCE's hosts pass
    latency and parameter changes on while processing or through the message loop). */
void settle (juce::AudioPluginInstance& plugin, int blockSize)
{
    // Two channels to match the stereo layout the plug-in loads with.
    juce::AudioBuffer<float> silence (2, blockSize);
    silence.clear();
    juce::MidiBuffer midi;
    plugin.processBlock (silence, midi);
    // Gives updates posted to the message thread 50 ms to arrive before the caller reads values
    // back.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

// Empty fixture that only binds the Format parameter to the tests.
class HostedPlugin : public testing::TestWithParam<Format>
{
};
} // namespace

TEST_P (HostedPlugin, DescribesItselfAsFerrovox)
{
    auto hosted = load (GetParam(), 48000.0, 512);
    ASSERT_NE (hosted.instance, nullptr);
    auto& plugin = *hosted.instance;

    EXPECT_EQ (plugin.getName(), "Ferrovox");
    EXPECT_EQ (plugin.getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin.getTotalNumOutputChannels(), 2);

    // Our ten parameters; the wrapper may add its own bypass switch.
    juce::StringArray names;
    for (auto* parameter : plugin.getParameters())
        if (! parameter->getName (100).equalsIgnoreCase ("bypass"))
            names.add (parameter->getName (100));

    // All ten names; they are compared exactly for VST3 and as a sorted set for LV2.
    const juce::StringArray expected (kNames, 10);

    if (GetParam() == Format::vst3)
    {
        // VST3 keeps the processor's parameter order.
        EXPECT_EQ (names, expected);
    }
    else
    {
        // An LV2 host reads the parameters as RDF statements, which carry no order: check the
        // set here and the declaration order in the bundle's description.
        names.sort (false);
        auto sorted = expected;
        sorted.sort (false);
        EXPECT_EQ (names, sorted);

        const auto ttl = juce::File (FERROVOX_LV2_BUNDLE).getChildFile ("dsp.ttl").loadFileAsString();
        int previous = -1;
        for (const char* id : { "input", "drive", "bias", "output", "warmth", "flutter", "tapetype", "hiss",
                                "autogain", "tapespeed" })
        {
            // Each parameter block in dsp.ttl starts with its subject followed by a tab-indented
            // "a lv2:Parameter" line; a missing block gives -1, which can never exceed previous,
            // so an absent or out-of-order block fails.
            const int at = ttl.indexOf ("plug:" + juce::String (id) + "\n\ta lv2:Parameter");
            EXPECT_GT (at, previous) << id;
            previous = at;
        }
    }

    // getValue is normalised, so these check the defaults as the host sees them in the 0 to 1
    // range.
    EXPECT_NEAR (findParameter (plugin, "Drive")->getValue(), 0.25f, 1.0e-6f);
    EXPECT_NEAR (findParameter (plugin, "Tape Speed")->getValue(), 0.5f, 1.0e-6f);

    EXPECT_EQ (findParameter (plugin, "Tape Speed")->getCurrentValueAsText(), "15 ips");
}

TEST_P (HostedPlugin, NamesTheTapeTypesAndReadsTheNamesBack)
{
    auto hosted = load (GetParam(), 48000.0, 512);
    ASSERT_NE (hosted.instance, nullptr);
    auto& plugin = *hosted.instance;
    plugin.prepareToPlay (48000.0, 512);
    auto* type = findParameter (plugin, "Tape Type");
    ASSERT_NE (type, nullptr);

    const char* const names[] = { "456", "499", "911" };
    for (int index = 0; index < 3; ++index)
    {
        // Three choices sit at normalised index / 2: 0, 0.5 and 1.0 for the names in order.
        const float normalised = (float) index / 2.0f;
        EXPECT_EQ (type->getText (normalised, 100), names[index]);
        EXPECT_NEAR (type->getValueForText (names[index]), normalised, 1.0e-6f) << names[index];

        // Goes through the host path, then settle lets the change reach the plug-in before its
        // text is read back.
        type->setValueNotifyingHost (normalised);
        settle (plugin, 512);
        EXPECT_EQ (type->getCurrentValueAsText(), names[index]);
    }
    plugin.releaseResources();
}

TEST_P (HostedPlugin, ReportsTheLookAheadAsLatency)
{
    // The expected latency follows the rate, 88 samples at 44.1 kHz and 96 at 48 kHz, both close
    // to 2 ms.
    for (const auto [rate, expected] : { std::pair { 44100.0, 88 }, std::pair { 48000.0, 96 } })
    {
        auto hosted = load (GetParam(), rate, 256);
        ASSERT_NE (hosted.instance, nullptr);
        // Latency is only checked after prepareToPlay and a processed block, because the host
        // passes the reported value on while processing.
        hosted.instance->prepareToPlay (rate, 256);
        settle (*hosted.instance, 256);
        EXPECT_EQ (hosted.instance->getLatencySamples(), expected) << rate;
        hosted.instance->releaseResources();
    }
}

TEST_P (HostedPlugin, StateRoundTripsThroughTheHost)
{
    // Two separate instances, so the value read back can come only from the restored state.
    auto first = load (GetParam(), 48000.0, 512);
    auto second = load (GetParam(), 48000.0, 512);
    ASSERT_NE (first.instance, nullptr);
    ASSERT_NE (second.instance, nullptr);
    first.instance->prepareToPlay (48000.0, 512);
    second.instance->prepareToPlay (48000.0, 512);

    for (int i = 0; i < 10; ++i)
        findParameter (*first.instance, kNames[i])->setValueNotifyingHost (kSettings[i].normalised);
    settle (*first.instance, 512);

    juce::MemoryBlock state;
    first.instance->getStateInformation (state);
    // A state block of a few bytes could not hold ten parameters, so anything that small fails
    // before the restore.
    ASSERT_GT (state.getSize(), 8u);
    second.instance->setStateInformation (state.getData(), (int) state.getSize());
    settle (*second.instance, 512);

    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR (findParameter (*second.instance, kNames[i])->getValue(), kSettings[i].normalised, 1.0e-6f)
            << kNames[i];
}

namespace
{
/** The programme rendered by the renderer, which runs the processor class itself on the same
    blocks with the same settings, latency kept. */
juce::AudioBuffer<float> renderedByTheRenderer (const juce::AudioBuffer<float>& programme, double rate, int block)
{
    // The unique temp-file name is used as a directory name; the folder is removed after the
    // output has been read.
    const auto folder = juce::File::createTempFile ("ferrovox-host");
    folder.createDirectory();
    const auto inFile = folder.getChildFile ("in.wav");
    const auto outFile = folder.getChildFile ("out.wav");
    EXPECT_TRUE (writeAudioFile (inFile, programme, rate));

    // The renderer uses the same block size as processInBlocks, so both sides see the same block
    // boundaries.
    juce::StringArray args { "--raw", "--block", juce::String (block) };
    for (const auto& setting : kSettings)
        args.addArray ({ "--set", juce::String (setting.id) + "=" + juce::String (setting.plain) });
    args.addArray ({ inFile.getFullPathName(), outFile.getFullPathName() });

    const auto renderer = ferrovox::testsupport::runProgram (FERROVOX_RENDER_PATH, args, 60000);
    EXPECT_EQ (renderer.exitCode, 0) << renderer.output;
    // Read before deleting the folder, since the output file lives inside it.
    auto rendered = readAudioFile (outFile);
    folder.deleteRecursively();
    return rendered;
}

/** Runs the buffer through the hosted plug-in in place, in blocks. */
void processInBlocks (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& buffer, int block)
{
    juce::MidiBuffer midi;
    // The last block may be short: 48000 samples at 512 give 93 full blocks and a final one of
    // 384.
    for (int start = 0; start < buffer.getNumSamples(); start += block)
    {
        // This buffer refers to the caller's channel data from offset start and does not copy it,
        // so processing writes the result back in place.
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                       std::min (block, buffer.getNumSamples() - start));
        plugin.processBlock (view, midi);
    }
}
} // namespace

TEST_P (HostedPlugin, ProcessesExactlyLikeTheProcessorInTheRenderer)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;

    // Stereo, and mono where the format lets the host choose it.
    for (const int channels : { 2, 1 })
    {
        // One second at 48 kHz.
        auto programme = makeProgramme (rate, 48000);
        // Keeping the existing content when shrinking to one channel keeps the left channel as the
        // mono input.
        programme.setSize (channels, programme.getNumSamples(), true);
        const auto expected = renderedByTheRenderer (programme, rate, block);
        ASSERT_EQ (expected.getNumSamples(), programme.getNumSamples());
        ASSERT_EQ (expected.getNumChannels(), channels);

        auto hosted = load (GetParam(), rate, block);
        ASSERT_NE (hosted.instance, nullptr);
        auto& plugin = *hosted.instance;
        if (channels == 1)
        {
            const auto mono = juce::AudioChannelSet::mono();
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (mono);
            layout.outputBuses.add (mono);
            const bool accepted = plugin.setBusesLayout (layout);
            if (GetParam() == Format::lv2)
            {
                // An LV2 plug-in's ports are fixed in its description: the stereo pair.
                EXPECT_FALSE (accepted);
                continue;
            }
            ASSERT_TRUE (accepted);
            ASSERT_EQ (plugin.getTotalNumInputChannels(), 1);
        }

        // Rate and block size are set before prepareToPlay so the plug-in is prepared with the
        // same details the renderer uses.
        plugin.setRateAndBufferSizeDetails (rate, block);
        plugin.prepareToPlay (rate, block);
        // The settings are applied after prepareToPlay and without settle, so they must take
        // effect from the first processed block.
        for (int i = 0; i < 10; ++i)
            findParameter (plugin, kNames[i])->setValueNotifyingHost (kSettings[i].normalised);

        juce::AudioBuffer<float> actual (programme);
        processInBlocks (plugin, actual, block);
        plugin.releaseResources();

        // Exact equality: the settings were picked so both paths get bit-identical values, and
        // ASSERT stops at the first sample that differs.
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < actual.getNumSamples(); ++i)
                ASSERT_EQ (actual.getSample (ch, i), expected.getSample (ch, i))
                    << channels << " channels: channel " << ch << " sample " << i;
    }
}

TEST_P (HostedPlugin, HostBypassPassesTheInputDelayedByTheLatency)
{
    constexpr double rate = 48000.0;
    // 96 is the latency ReportsTheLookAheadAsLatency expects at 48 kHz.
    constexpr int block = 256, latency = 96;
    auto hosted = load (GetParam(), rate, block);
    ASSERT_NE (hosted.instance, nullptr);
    auto& plugin = *hosted.instance;
    plugin.setRateAndBufferSizeDetails (rate, block);
    plugin.prepareToPlay (rate, block);

    // The bypass the host exposes for the instance; the test needs one to exist.
    auto* bypass = plugin.getBypassParameter();
    ASSERT_NE (bypass, nullptr) << "the host offers no bypass";
    // Heavy settings, so that anything but the bypass path shows.
    findParameter (plugin, "Drive")->setValueNotifyingHost (1.0f);
    findParameter (plugin, "Hiss")->setValueNotifyingHost (1.0f);
    bypass->setValueNotifyingHost (1.0f);

    // 12000 samples give 46 full blocks of 256 and a final one of 224.
    const auto programme = makeProgramme (rate, 12000);
    juce::AudioBuffer<float> actual (programme);
    processInBlocks (plugin, actual, block);
    plugin.releaseResources();

    // While bypassed the plug-in keeps its latency: the input comes out whole, 96 samples later.
    for (int ch = 0; ch < 2; ++ch)
    {
        // The first 96 output samples come from the delay line before any input reaches it, so
        // they must be exactly zero.
        for (int i = 0; i < latency; ++i)
            ASSERT_EQ (actual.getSample (ch, i), 0.0f) << "channel " << ch << " sample " << i;
        // Output sample i must equal input sample i minus 96; the last 96 input samples never
        // reach the output.
        for (int i = latency; i < actual.getNumSamples(); ++i)
            ASSERT_EQ (actual.getSample (ch, i), programme.getSample (ch, i - latency)) << "channel " << ch << " sample " << i;
    }
}

// gtest instantiates every TEST_P of the suite, including the one defined after this line.
INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, testing::Values (Format::vst3, Format::lv2), formatName);

TEST_P (HostedPlugin, OpensAndClosesTheDeckEditor)
{
    auto hosted = load (GetParam(), 48000.0, 512);
    ASSERT_NE (hosted.instance, nullptr);
    hosted.instance->prepareToPlay (48000.0, 512);
    settle (*hosted.instance, 512);
    ASSERT_TRUE (hosted.instance->hasEditor());

    // A second round checks that an editor can be created again after the first one has been
    // deleted.
    for (int round = 0; round < 2; ++round)
    {
        // The unique_ptr deletes the editor at the end of each round, before the next is created.
        std::unique_ptr<juce::AudioProcessorEditor> editor (hosted.instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        // The deck opens at its design size (the generic parameter list would be far smaller).
        EXPECT_EQ (editor->getWidth(), 1400) << round;
        EXPECT_EQ (editor->getHeight(), 1320) << round;
        // Lets messages posted while the editor was built run before it is destroyed.
        settle (*hosted.instance, 512);
    }

    hosted.instance->releaseResources();
}
