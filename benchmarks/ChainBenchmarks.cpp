// Speed of each tape-chain stage alone and of the whole chain: nanoseconds per sample frame and
// seconds of audio per second of computation (x real time), block 512.

#include "engine/DcBlocker.h"
#include "engine/LookAheadLimiter.h"
#include "engine/MeterFeed.h"
#include "engine/Oversampler.h"
#include "engine/PluginProcessor.h"
#include "engine/TapeHiss.h"
#include "engine/TapeSaturation.h"
#include "engine/ToneStage.h"
#include "engine/WowFlutter.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

namespace
{
// Samples per processed block; each iteration's frame count for the rates comes from this, even
// for the saturation stage, which is fed four times as many samples.
constexpr int kBlock = 512;

// One named parameter corner, in plain parameter units; the chain sets all three values, single
// stages read only the one they take, and oversampling, DC blocker, limiter and feed ignore it.
struct Setting
{
    const char* name;
    float drive, flutter, hiss;
};

// The defaults, and the most expensive corner: drive, flutter and hiss all at 1.
const Setting kSettings[] = { { "default", 0.25f, 0.03f, 0.05f }, { "drive1_flutter1_hiss1", 1.0f, 1.0f, 1.0f } };

/** A block of music-like material, different in each channel. */
juce::AudioBuffer<float> programme (int channels, int numSamples, double rate)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);
    // A fixed seed gives every benchmark and every run the same noise, so results stay comparable.
    juce::Random random (1);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < numSamples; ++i)
        {
            const double t = i / rate;
            // Channel 0 gets 220 Hz, channel 1 330 Hz, both over a shared 1760 Hz tone and noise
            // of ±0.025, so a peak stays at or below 0.3 + 0.2 + 0.025 = 0.525.
            buffer.setSample (ch, i, (float) (0.3 * std::sin (juce::MathConstants<double>::twoPi * (220.0 + 110.0 * ch) * t)
                                              + 0.2 * std::sin (juce::MathConstants<double>::twoPi * 1760.0 * t))
                                         + 0.05f * (random.nextFloat() - 0.5f));
        }
    return buffer;
}

void reportRate (benchmark::State& state, double rate, int samplesPerIteration)
{
    // Frames processed in the whole run; kIsRate divides a counter by elapsed seconds.
    const auto frames = (double) state.iterations() * samplesPerIteration;
    // Inverted rate: seconds / (frames·1e-9) is nanoseconds per frame, e.g. 512000 frames in 0.01
    // s gives about 19.5 ns.
    state.counters["ns_per_sample"] = benchmark::Counter (frames * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Audio seconds per computed second: 512000 frames at 48 kHz is 10.67 s of audio, in 0.01 s
    // about 1067x.
    state.counters["x_realtime"] = benchmark::Counter (frames / rate, benchmark::Counter::kIsRate);
}

void setParameter (FerrovoxAudioProcessor& processor, const char* id, float plain)
{
    auto* parameter = processor.apvts.getParameter (id);
    // Parameters take normalised values, so the plain value is converted through the parameter's
    // own range; the id must name an existing parameter.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

void chain (benchmark::State& state, double rate, int channels, Setting setting)
{
    FerrovoxAudioProcessor processor;
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    // The layout is set before prepareToPlay so the processor is prepared for this channel count.
    processor.setBusesLayout (layout);
    processor.prepareToPlay (rate, kBlock);
    setParameter (processor, "drive", setting.drive);
    setParameter (processor, "flutter", setting.flutter);
    setParameter (processor, "hiss", setting.hiss);

    // Sixteen blocks of material, cycled through so the chain does not see one repeated block.
    const auto source = programme (channels, kBlock * 16, rate);
    juce::AudioBuffer<float> block (channels, kBlock);
    juce::MidiBuffer midi;
    int position = 0;

    for (auto _ : state)
    {
        for (int ch = 0; ch < channels; ++ch)
            block.copyFrom (ch, 0, source, ch, position, kBlock);
        // The source is a whole number of blocks, so each copy stays inside it and position
        // returns to 0 every 16 iterations.
        position = (position + kBlock) % source.getNumSamples();
        processor.processBlock (block, midi);
        // Reading the output keeps the compiler from discarding the processing.
        benchmark::DoNotOptimize (block.getReadPointer (0)[0]);
    }

    reportRate (state, rate, kBlock);
}

void saturation (benchmark::State& state, double rate, int channels, Setting setting)
{
    ferrovox::TapeSaturation stage;
    // Prepared at four times the rate and block, yet reported as kBlock frames at the base rate,
    // so its figures are per base-rate frame.
    stage.prepare (rate * 4, kBlock * 4);
    stage.designEmphasis (ferrovox::kTapeParams[0], 0.5f, setting.drive);
    auto source = programme (channels, kBlock * 4, rate * 4);
    juce::AudioBuffer<float> buffer (channels, kBlock * 4);

    for (auto _ : state)
    {
        // Restored every iteration so the stage always sees the same input rather than its own
        // previous output.
        buffer.makeCopyOf (source, true);
        juce::dsp::AudioBlock<float> block (buffer);
        stage.process (block, { setting.drive, 0.0f, 0, 1.0f });
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
    }

    reportRate (state, rate, kBlock);
}

void oversampling (benchmark::State& state, double rate, int channels, Setting)
{
    ferrovox::Oversampler oversampler;
    oversampler.prepare (channels, kBlock);
    auto buffer = programme (channels, kBlock, rate);

    for (auto _ : state)
    {
        juce::dsp::AudioBlock<float> block (buffer);
        oversampler.processSamplesUp (block);
        oversampler.processSamplesDown (block);
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
    }

    reportRate (state, rate, kBlock);
}

void dcBlocker (benchmark::State& state, double rate, int channels, Setting)
{
    ferrovox::DcBlocker stage;
    stage.prepare (rate);
    auto buffer = programme (channels, kBlock, rate);

    for (auto _ : state)
    {
        // Mono passes nullptr for the right channel; the stage works in place on the buffer.
        stage.process (buffer.getWritePointer (0), channels > 1 ? buffer.getWritePointer (1) : nullptr, kBlock);
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
    }

    reportRate (state, rate, kBlock);
}

void tone (benchmark::State& state, double rate, int channels, Setting setting)
{
    ferrovox::ToneStage stage;
    stage.prepare (rate);
    stage.designTapeFilters (ferrovox::kTapeParams[2]);
    stage.updateWarmthShelf (0.7f, 1, 1.0f);
    auto buffer = programme (channels, kBlock, rate);

    for (auto _ : state)
    {
        // The flag is true for both settings, since 0.25 and 1.0 are each at least 0.01.
        stage.process (buffer.getWritePointer (0), channels > 1 ? buffer.getWritePointer (1) : nullptr, kBlock,
                       setting.drive >= 0.01f, 0.999f);
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
    }

    reportRate (state, rate, kBlock);
}

void wowFlutter (benchmark::State& state, double rate, int channels, Setting setting)
{
    ferrovox::WowFlutter stage;
    stage.prepare (rate);
    auto buffer = programme (channels, kBlock, rate);

    for (auto _ : state)
    {
        stage.process (buffer.getWritePointer (0), channels > 1 ? buffer.getWritePointer (1) : nullptr, kBlock,
                       setting.flutter, 1.0f);
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
    }

    reportRate (state, rate, kBlock);
}

void hiss (benchmark::State& state, double rate, int channels, Setting setting)
{
    ferrovox::TapeHiss stage;
    stage.prepare (rate);
    // Fixed seeds make the generated noise repeat from run to run.
    stage.seed (1, 2);
    juce::AudioBuffer<float> buffer (channels, kBlock);
    // The hiss stage is measured on silent input.
    buffer.clear();

    for (auto _ : state)
    {
        stage.process (buffer.getWritePointer (0), channels > 1 ? buffer.getWritePointer (1) : nullptr, kBlock,
                       setting.hiss, 1.0f);
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
    }

    reportRate (state, rate, kBlock);
}

/** The limiter on the programme at a gain: three times over the ceiling it limits all the way;
    at unit gain the material stays below its ceiling, as most programme does at the defaults, so
    the gain rests and whole blocks pass through the look-ahead line. */
void runLimiter (benchmark::State& state, double rate, int channels, float gain)
{
    ferrovox::LookAheadLimiter stage;
    stage.prepare (rate);
    auto source = programme (channels, kBlock, rate);
    // With the programme's peak of at most 0.525, a gain of 3 gives peaks up to 1.575; a gain of 1
    // keeps them at 0.525.
    source.applyGain (gain);
    juce::AudioBuffer<float> buffer (channels, kBlock);

    for (auto _ : state)
    {
        // The limiter's input is restored each iteration, so every block holds the same peaks.
        buffer.makeCopyOf (source, true);
        stage.process (buffer.getWritePointer (0), channels > 1 ? buffer.getWritePointer (1) : nullptr, kBlock);
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
    }

    reportRate (state, rate, kBlock);
}

void limiter (benchmark::State& state, double rate, int channels, Setting) { runLimiter (state, rate, channels, 3.0f); }

void limiterBelowCeiling (benchmark::State& state, double rate, int channels, Setting)
{
    runLimiter (state, rate, channels, 1.0f);
}

void feed (benchmark::State& state, double rate, int channels, Setting)
{
    // The input and output writers are fed the same channels, so the feed's cost is measured
    // without a processor.
    auto meterFeed = std::make_unique<ferrovox::MeterFeed>();
    auto buffer = programme (channels, kBlock, rate);
    const float* right = channels > 1 ? buffer.getReadPointer (1) : nullptr;

    for (auto _ : state)
    {
        meterFeed->writeInput (buffer.getReadPointer (0), right, kBlock);
        meterFeed->writeOutput (buffer.getReadPointer (0), right, kBlock);
    }

    reportRate (state, rate, kBlock);
}

/** Restoring a damaged or hostile saved state: one PARAM that repeats its value attribute,
    1 MiB or 60 KB of it, as a host hands it to the plug-in. It must be refused at once. */
void hostileState (benchmark::State& state, int copies)
{
    // The stored layout: a magic number, the text's length, the text and its terminating zero.
    const auto text = "<Parameters><PARAM id=\"drive\" " + juce::String::repeatedString ("value=\"0.5\" ", copies)
                    + "/></Parameters>";
    // One more than the UTF-8 bytes, so the terminating zero is stored and counted.
    const auto length = (juce::uint32) text.getNumBytesAsUTF8() + 1;
    juce::MemoryOutputStream stream;
    stream.writeInt (0x21324356);
    // The stored length includes the terminating zero, matching the bytes written next.
    stream.writeInt ((int) length);
    stream.write (text.toRawUTF8(), length);
    const auto block = stream.getMemoryBlock();

    // One processor restores the same block in every iteration; only setStateInformation is timed.
    FerrovoxAudioProcessor processor;
    for (auto _ : state)
        processor.setStateInformation (block.getData(), (int) block.getSize());

    // The label reports the block's real size, which grows with the number of copies.
    state.SetLabel ((juce::String (block.getSize()) + " bytes, " + juce::String (copies) + " copies of the attribute").toStdString());
}

using Body = void (*) (benchmark::State&, double, int, Setting);

void registerAll()
{
    // Every body shares the Body signature, so one loop registers all of them alike.
    const std::pair<const char*, Body> bodies[] = {
        { "Chain", chain },           { "Stage/Oversampling", oversampling }, { "Stage/Saturation", saturation },
        { "Stage/DcBlocker", dcBlocker }, { "Stage/Tone", tone }, { "Stage/WowFlutter", wowFlutter },
        { "Stage/Hiss", hiss },           { "Stage/Limiter", limiter }, { "Stage/LimiterBelowCeiling", limiterBelowCeiling },
        { "Stage/Feed", feed },
    };

    // 10 bodies × 2 settings × 3 rates × 2 channel counts register 120 benchmarks.
    for (const auto& [name, body] : bodies)
        for (const auto& setting : kSettings)
            for (double rate : { 44100.0, 48000.0, 96000.0 })
                for (int channels : { 1, 2 })
                {
                    const auto label = juce::String (name) + "/" + setting.name + "/" + juce::String ((int) rate) + "Hz/"
                                     + (channels == 1 ? "mono" : "stereo");
                    // The lambda captures by value, so each registered benchmark keeps its own
                    // rate, channel count and setting after the loop moves on.
                    benchmark::RegisterBenchmark (label.toRawUTF8(), [=] (benchmark::State& state) {
                        body (state, rate, channels, setting);
                    });
                }

    // The state benchmarks take no setting or rate and are timed in microseconds.
    for (int copies : { 116000, 5000 })
        benchmark::RegisterBenchmark (("HostileState/" + std::to_string (copies)).c_str(),
                                      [=] (benchmark::State& state) { hostileState (state, copies); })
            ->Unit (benchmark::kMicrosecond);
}
} // namespace

int main (int argc, char** argv)
{
    // Kept alive for the whole of main, so every processor is created and used while JUCE is
    // initialised.
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    // Registration comes before Initialize so that filters given on the command line can select
    // these names.
    registerAll();
    benchmark::Initialize (&argc, argv);
    // An unknown flag ends the program with 1 before any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
