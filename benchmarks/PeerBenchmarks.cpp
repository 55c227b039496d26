// Ferrovox against a peer tape plug-in, both hosted as LV2 through JUCE's own hosting, on the
// same generated signal, stereo: at 48 kHz with blocks of 512, 44.1 kHz with blocks of 64 and
// 96 kHz with blocks of 256. Prints each one's speed as a multiple of real time and the ratios,
// and Ferrovox's cost per second of audio at other rates relative to 48 kHz (blocks of 512).

#include <juce_audio_processors/juce_audio_processors.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr int kBlock = 512;

/** The rates and block sizes at which Ferrovox and the peer are compared. */
struct Setting
{
    double rate;
    int block;
};
constexpr Setting kPeerSettings[] = { { 48000.0, 512 }, { 44100.0, 64 }, { 96000.0, 256 } };

std::string settingName (const Setting& setting)
{
    return std::to_string ((int) setting.rate) + "Hz/" + std::to_string (setting.block);
}
constexpr const char* kPeerUri = "http://calf.sourceforge.net/plugins/TapeSimulator";

struct Hosted
{
    std::unique_ptr<juce::LV2PluginFormat> format;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error;
};

Hosted load (const juce::String& uri, double rate, int blockSize)
{
    Hosted hosted;
    hosted.format = std::make_unique<juce::LV2PluginFormat>();
    hosted.format->searchPathsForPlugins (juce::FileSearchPath (juce::File (FERROVOX_LV2_BUNDLE).getParentDirectory().getFullPathName()),
                                          false, false);
    juce::OwnedArray<juce::PluginDescription> types;
    hosted.format->findAllTypesForFile (types, uri);
    if (types.isEmpty())
    {
        hosted.error = "not found: " + uri;
        return hosted;
    }

    hosted.instance = hosted.format->createInstanceFromDescription (*types[0], rate, blockSize, hosted.error);
    if (hosted.instance != nullptr)
    {
        hosted.instance->enableAllBuses();
        hosted.instance->prepareToPlay (rate, blockSize);
    }
    return hosted;
}

/** A few seconds of music-like stereo material. */
juce::AudioBuffer<float> programme (double rate)
{
    const int numSamples = kBlock * 64;
    juce::AudioBuffer<float> buffer (2, numSamples);
    juce::Random random (3);
    for (int i = 0; i < numSamples; ++i)
    {
        const double t = i / rate;
        const double envelope = std::exp (-std::fmod (t, 0.25) * 8.0);
        for (int ch = 0; ch < 2; ++ch)
            buffer.setSample (ch, i, (float) (envelope * (0.35 * std::sin (juce::MathConstants<double>::twoPi * (196.0 + 2.0 * ch) * t)
                                                          + 0.15 * std::sin (juce::MathConstants<double>::twoPi * 1568.0 * t)))
                                         + 0.03f * (random.nextFloat() - 0.5f));
    }
    return buffer;
}

void run (benchmark::State& state, const juce::String& uri, double rate, int blockSize = kBlock)
{
    auto hosted = load (uri, rate, blockSize);
    if (hosted.instance == nullptr)
    {
        state.SkipWithError (hosted.error.toRawUTF8());
        return;
    }

    // JUCE's LV2 host rebuilds the plug-in when preparing: one block settles everything.
    const auto source = programme (rate);
    juce::AudioBuffer<float> block (juce::jmax (2, hosted.instance->getTotalNumInputChannels(),
                                                hosted.instance->getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;
    block.clear();
    hosted.instance->processBlock (block, midi);
    int position = 0;

    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, source, ch, position, blockSize);
        position = (position + blockSize) % source.getNumSamples();
        midi.clear();
        hosted.instance->processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0)[0]);
    }

    const auto frames = (double) state.iterations() * blockSize;
    state.counters["x_realtime"] = benchmark::Counter (frames / rate, benchmark::Counter::kIsRate);
    state.counters["ns_per_frame"] = benchmark::Counter (frames * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    hosted.instance->releaseResources();
}

/** Prints the usual table and keeps, for the summary, the CPU seconds per iteration of each
    benchmark: the median when it was repeated, else its single run. */
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    SummaryReporter() : ConsoleReporter (OO_Tabular) {}

    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& r : runs)
        {
            if (r.error_occurred)
                continue;

            const double cpuSeconds = r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier (r.time_unit);
            const auto name = r.run_name.function_name;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                medians[name] = cpuSeconds;
            else if (r.run_type == Run::RT_Iteration)
                singles[name] = cpuSeconds;
        }
    }

    double secondsFor (const std::string& name) const
    {
        if (const auto it = medians.find (name); it != medians.end())
            return it->second;
        if (const auto it = singles.find (name); it != singles.end())
            return it->second;
        return 0.0;
    }

    std::map<std::string, double> medians, singles;
};
} // namespace

int main (int argc, char** argv)
{
    // JUCE's LV2 host always searches ~/.lv2 first, and a Ferrovox installed there has the same
    // URI as the bundle just built: the first one found is the one hosted. A home without one
    // makes sure the bundle just built is measured.
    const auto bundleFolder = juce::File (FERROVOX_LV2_BUNDLE).getParentDirectory().getFullPathName();
    setenv ("HOME", bundleFolder.toRawUTF8(), 1);

    juce::ScopedJuceInitialiser_GUI juceRuntime;

    for (const auto& setting : kPeerSettings)
    {
        benchmark::RegisterBenchmark (("Peer/Ferrovox/" + settingName (setting)).c_str(),
                                      [setting] (benchmark::State& s) { run (s, FERROVOX_LV2_URI, setting.rate, setting.block); });
        benchmark::RegisterBenchmark (("Peer/CalfTapeSimulator/" + settingName (setting)).c_str(),
                                      [setting] (benchmark::State& s) { run (s, kPeerUri, setting.rate, setting.block); });
    }
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        benchmark::RegisterBenchmark (("Rate/Ferrovox/" + std::to_string ((int) rate) + "Hz").c_str(),
                                      [rate] (benchmark::State& s) { run (s, FERROVOX_LV2_URI, rate); });

    // Repeated in random order and summarised by the median: this machine's speed drifts, and a
    // ratio is only fair when both sides saw the same drift. Arguments given later override.
    std::vector<char*> arguments { argv[0] };
    std::string defaults[] = { "--benchmark_repetitions=7", "--benchmark_enable_random_interleaving=true",
                               "--benchmark_report_aggregates_only=true", "--benchmark_min_time=0.5" };
    for (auto& d : defaults)
        arguments.push_back (d.data());
    for (int i = 1; i < argc; ++i)
        arguments.push_back (argv[i]);
    int count = (int) arguments.size();

    benchmark::Initialize (&count, arguments.data());
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();

    // Time per iteration / block duration is the cost per second of audio.
    auto costPerAudioSecond = [&] (const std::string& name, double rate, int blockSize = kBlock) {
        return reporter.secondsFor (name) / (blockSize / rate);
    };

    for (const auto& setting : kPeerSettings)
    {
        const double ours = costPerAudioSecond ("Peer/Ferrovox/" + settingName (setting), setting.rate, setting.block);
        const double peer = costPerAudioSecond ("Peer/CalfTapeSimulator/" + settingName (setting), setting.rate, setting.block);
        std::printf ("\nstereo, %.1f kHz, block %d, default parameters\n", setting.rate / 1000.0, setting.block);
        if (ours > 0.0)
            std::printf ("  Ferrovox               %8.1fx real time\n", 1.0 / ours);
        if (peer > 0.0)
            std::printf ("  Calf Tape Simulator    %8.1fx real time\n", 1.0 / peer);
        if (ours > 0.0 && peer > 0.0)
            std::printf ("  Ferrovox is %.2fx as fast as Calf Tape Simulator\n", peer / ours);
    }

    const double ours = costPerAudioSecond ("Rate/Ferrovox/48000Hz", 48000.0);

    if (ours > 0.0)
    {
        std::printf ("\nFerrovox cost per second of audio relative to 48 kHz\n");
        for (double rate : { 44100.0, 96000.0, 192000.0 })
        {
            const double cost = costPerAudioSecond ("Rate/Ferrovox/" + std::to_string ((int) rate) + "Hz", rate);
            if (cost > 0.0)
                std::printf ("  %6.0f Hz   %5.2fx   (rate ratio %.2fx)\n", rate, cost / ours, rate / 48000.0);
        }
    }
    return 0;
}
