// ferrovox-render: runs an audio file through the plug-in's own processor, offline.

#include "CheckedFileOutput.h"
#include "DemoSignal.h"
#include "InputAudio.h"
#include "RenderOptions.h"
#include "RenderPresets.h"

#include "engine/PluginProcessor.h"
#include "engine/SavedStateGuard.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace ferrovox::render;

namespace
{
std::atomic<bool> interrupted { false };

extern "C" void onSignal (int) { interrupted = true; }

void printLine (const juce::String& text) { std::fprintf (stderr, "%s\n", text.toRawUTF8()); }

int fail (const juce::String& message)
{
    printLine ("ferrovox-render: error: " + message);
    return 1;
}

bool sameFile (const juce::File& a, const juce::File& b)
{
    if (a == b)
        return true;

    struct stat sa {}, sb {};
    return ::stat (a.getFullPathName().toRawUTF8(), &sa) == 0 && ::stat (b.getFullPathName().toRawUTF8(), &sb) == 0
        && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

juce::String dbfs (float linear)
{
    if (linear <= 0.0f)
        return "-inf dBFS";
    return juce::String (juce::Decibels::gainToDecibels (linear, -200.0f), 1) + " dBFS";
}

/** Peak and RMS over everything that passes through; NaN and infinite samples count as
    silence (as the processor treats them) and are counted apart. */
struct LevelMeter
{
    float peak = 0.0f;
    double sumSquares = 0.0;
    juce::int64 count = 0;
    juce::int64 nonFinite = 0;

    void add (const juce::AudioBuffer<float>& buffer, int start, int numSamples)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            const auto* samples = buffer.getReadPointer (ch, start);
            for (int i = 0; i < numSamples; ++i)
            {
                if (! std::isfinite (samples[i]))
                {
                    ++nonFinite;
                    continue;
                }
                peak = std::max (peak, std::abs (samples[i]));
                sumSquares += (double) samples[i] * samples[i];
            }
        }
        count += (juce::int64) numSamples * buffer.getNumChannels();
    }

    float rms() const { return count > 0 ? (float) std::sqrt (sumSquares / (double) count) : 0.0f; }
};

class ProgressBar
{
public:
    explicit ProgressBar (juce::int64 totalSamples) : total (totalSamples), enabled (::isatty (STDERR_FILENO) != 0) {}

    void update (juce::int64 done)
    {
        if (! enabled || total <= 0)
            return;

        const int percent = (int) (100 * done / total);
        if (percent == lastPercent)
            return;

        lastPercent = percent;
        const int filled = percent * width / 100;
        std::fprintf (stderr, "\r[%s%s] %3d%%", juce::String::repeatedString ("#", filled).toRawUTF8(),
                      juce::String::repeatedString (" ", width - filled).toRawUTF8(), percent);
        std::fflush (stderr);
    }

    void finish()
    {
        if (enabled && lastPercent >= 0)
            std::fprintf (stderr, "\r%s\r", juce::String::repeatedString (" ", width + 8).toRawUTF8());
    }

private:
    static constexpr int width = 40;
    juce::int64 total;
    bool enabled;
    int lastPercent = -1;
};

/** The audio to render: an input file or the built-in demo. */
struct Source
{
    std::unique_ptr<InputAudio> file;
    juce::AudioBuffer<float> demo;
    double sampleRate = 44100.0;
    int numChannels = 0;
    juce::int64 length = 0;

    /** Fills the block; `length` shrinks when a file turns out to end early. */
    void read (juce::AudioBuffer<float>& block, juce::int64 position, int numSamples)
    {
        if (file != nullptr)
        {
            file->read (block, position, numSamples);
            length = file->getLength();
            return;
        }

        block.clear();
        const auto available = (int) std::max<juce::int64> (0, std::min<juce::int64> (numSamples, length - position));
        for (int ch = 0; ch < numChannels && available > 0; ++ch)
            block.copyFrom (ch, 0, demo, ch, (int) position, available);
    }
};

bool applySettings (FerrovoxAudioProcessor& processor, const RenderOptions& options, juce::String& error)
{
    for (const auto& setting : options.settings)
    {
        auto* parameter = processor.apvts.getParameter (setting.id);
        if (parameter == nullptr)
        {
            error = "unknown parameter '" + setting.id + "' (known: "
                  + juce::StringArray (ferrovox::kParameterIds.data(), (int) ferrovox::kParameterIds.size()).joinIntoString (", ")
                  + ")";
            return false;
        }

        const auto value = parsePlainValue (setting.id, setting.valueText);
        if (! value)
        {
            error = "value for '" + setting.id + "' is not a number: '" + setting.valueText + "'";
            return false;
        }

        const auto& range = parameter->getNormalisableRange();
        if (*value < range.start || *value > range.end)
            printLine ("ferrovox-render: warning: " + setting.id + "=" + setting.valueText + " is outside "
                       + juce::String (range.start) + " .. " + juce::String (range.end) + "; using "
                       + juce::String (juce::jlimit (range.start, range.end, *value)));

        parameter->setValueNotifyingHost (parameter->convertTo0to1 (juce::jlimit (range.start, range.end, *value)));
    }

    return true;
}

bool loadState (FerrovoxAudioProcessor& processor, const juce::File& file, juce::String& error)
{
    juce::MemoryBlock data;
    if (! file.existsAsFile() || ! file.loadFileAsData (data))
    {
        error = "cannot read state file '" + file.getFullPathName() + "'";
        return false;
    }

    // The processor ignores a block it cannot use; on the command line that is an error.
    juce::String problem;
    const auto xml = ferrovox::SavedStateGuard::parse (data.getData(), (int) data.getSize(), problem);
    if (xml == nullptr || ! xml->hasTagName (processor.apvts.state.getType()))
    {
        error = "'" + file.getFullPathName() + "' is not a saved Ferrovox state"
              + (problem.isNotEmpty() ? ": " + problem : juce::String());
        return false;
    }

    // The processor keeps the default for a value it cannot use; say which.
    auto state = juce::ValueTree::fromXml (*xml);
    for (const auto& dropped : ferrovox::SavedStateGuard::dropUnusableValues (state))
        printLine ("ferrovox-render: warning: state file: " + dropped + "; that parameter keeps its default");

    processor.setStateInformation (data.getData(), (int) data.getSize());
    return true;
}

bool applyPreset (FerrovoxAudioProcessor& processor, const RenderOptions& options, juce::String& error)
{
    if (options.presetFile.isNotEmpty())
        return applyPresetFile (processor.apvts, juce::File::getCurrentWorkingDirectory().getChildFile (options.presetFile), error);

    if (options.presetName.isNotEmpty())
        return applyNamedPreset (processor.apvts, options.presetName,
                                 ferrovox::UserPresetStore (ferrovox::PresetLocations::standard().presetsFile).load(), error);

    return true;
}

int run (const RenderOptions& options)
{
    if (options.listPresets)
    {
        const auto file = ferrovox::PresetLocations::standard().presetsFile;
        std::fputs (listPresets (ferrovox::UserPresetStore (file).load(), file).toRawUTF8(), stdout);
        return 0;
    }

    const auto outFile = juce::File::getCurrentWorkingDirectory().getChildFile (options.output);
    Source source;

    if (options.demo)
    {
        source.sampleRate = 48000.0;
        source.demo = makeDemoSignal (source.sampleRate);
        source.numChannels = source.demo.getNumChannels();
        source.length = source.demo.getNumSamples();
    }
    else
    {
        const auto inFile = juce::File::getCurrentWorkingDirectory().getChildFile (options.input);

        if (sameFile (inFile, outFile))
            return fail ("the output file is the input file; choose another name for OUT");

        source.file = std::make_unique<InputAudio>();
        juce::String error;
        if (! source.file->open (inFile, error))
            return fail (error);

        source.sampleRate = source.file->getSampleRate();
        source.numChannels = source.file->getNumChannels();
        source.length = source.file->getLength();
    }

    if (outFile.isDirectory())
        return fail ("output '" + outFile.getFullPathName() + "' is a folder");
    if (! outFile.getParentDirectory().isDirectory())
        return fail ("output folder '" + outFile.getParentDirectory().getFullPathName() + "' does not exist");

    FerrovoxAudioProcessor processor;
    const auto set = source.numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    processor.setBusesLayout (layout);

    juce::String error;
    if (options.stateFile.isNotEmpty()
        && ! loadState (processor, juce::File::getCurrentWorkingDirectory().getChildFile (options.stateFile), error))
        return fail (error);
    if (! applyPreset (processor, options, error))
        return fail (error);
    if (! applySettings (processor, options, error))
        return fail (error);

    processor.setRateAndBufferSizeDetails (source.sampleRate, options.blockSize);
    processor.prepareToPlay (source.sampleRate, options.blockSize);
    const int latency = options.raw ? 0 : processor.getLatencySamples();

    // Everything goes to a temporary file beside OUT, renamed into place only when complete.
    const auto tempFile = outFile.getSiblingFile ("." + outFile.getFileName() + ".partial").getNonexistentSibling (false);
    CheckedFileOutput file;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    if (! file.open (tempFile))
        return fail ("cannot write to '" + outFile.getParentDirectory().getFullPathName() + "': " + file.getError());
    {
        auto stream = file.makeForwarder();
        juce::WavAudioFormat wav;
        writer.reset (wav.createWriterFor (stream.get(), source.sampleRate, (unsigned int) source.numChannels,
                                           options.bits, {}, 0));
        if (writer == nullptr)
        {
            tempFile.deleteFile();
            return fail ("cannot create a " + juce::String (options.bits) + "-bit WAV writer");
        }
        stream.release(); // the writer owns it now
    }

    // OUT stays as it was unless the whole new file has reached the disk.
    auto abandon = [&] (const juce::String& message) {
        writer.reset();
        file.finish();
        tempFile.deleteFile();
        return fail (message + "; '" + outFile.getFileName() + "' was left as it was");
    };
    auto writeFailure = [&] {
        return "writing '" + outFile.getFileName() + "' failed (" + file.getError() + ")";
    };

    LevelMeter inputMeter, outputMeter;
    ProgressBar progress (source.length);
    juce::AudioBuffer<float> block (source.numChannels, options.blockSize);
    juce::MidiBuffer midi;
    juce::int64 processed = 0, written = 0;
    const auto started = juce::Time::getMillisecondCounterHiRes();

    while (processed < source.length + latency)
    {
        if (interrupted)
            return abandon ("interrupted");

        const int n = (int) std::min<juce::int64> (options.blockSize, source.length + latency - processed);
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), source.numChannels, n);
        source.read (view, processed, n);
        inputMeter.add (view, 0, (int) std::max<juce::int64> (0, std::min<juce::int64> (n, source.length - processed)));

        processor.processBlock (view, midi);
        processed += n;

        // Drop the first `latency` samples so the output lines up with the input.
        const int skip = (int) std::clamp<juce::int64> (latency - (processed - n), 0, n);
        const int keep = (int) std::min<juce::int64> (n - skip, source.length - written);

        if (keep > 0)
        {
            outputMeter.add (view, skip, keep);
            if (! writer->writeFromAudioSampleBuffer (view, skip, keep))
                return abandon (writeFailure());
            written += keep;
        }

        progress.update (std::min (processed, source.length));
    }

    writer.reset(); // writes the final header
    progress.finish();
    if (! file.finish())
    {
        tempFile.deleteFile();
        return fail (writeFailure() + "; '" + outFile.getFileName() + "' was left as it was");
    }

    // rename() replaces an existing OUT in one step: it is either the old file or the new one.
    if (std::rename (tempFile.getFullPathName().toRawUTF8(), outFile.getFullPathName().toRawUTF8()) != 0)
    {
        tempFile.deleteFile();
        return fail ("cannot move the finished render into '" + outFile.getFullPathName() + "'");
    }
    if (! syncFolder (outFile.getParentDirectory()))
        printLine ("ferrovox-render: warning: could not sync the folder of '" + outFile.getFileName() + "' to the disk");

    if (source.file != nullptr && source.file->describeShortfall().isNotEmpty())
        printLine ("ferrovox-render: warning: " + source.file->describeShortfall());
    const auto nonFinite = inputMeter.nonFinite > 0
                             ? ", " + juce::String (inputMeter.nonFinite)
                                   + (inputMeter.nonFinite == 1 ? " non-finite sample" : " non-finite samples")
                                   + " rendered as silence"
                             : juce::String();

    const double seconds = (double) source.length / source.sampleRate;
    const double elapsed = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    printLine ("ferrovox-render: " + juce::String (seconds, 2) + " s at " + juce::String ((int) source.sampleRate) + " Hz "
               + (source.numChannels == 1 ? "mono" : "stereo") + " | in peak " + dbfs (inputMeter.peak) + ", rms "
               + dbfs (inputMeter.rms()) + nonFinite + " | out peak " + dbfs (outputMeter.peak) + ", rms " + dbfs (outputMeter.rms())
               + " | latency " + juce::String (processor.getLatencySamples()) + " samples"
               + (options.raw ? " (kept)" : " (compensated)") + " | "
               + juce::String (elapsed > 0.0 ? seconds / elapsed : 0.0, 1) + "x real time -> "
               + outFile.getFullPathName());
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    juce::String error;
    const auto options = parseArguments (args, error);
    if (! options)
    {
        printLine ("ferrovox-render: error: " + error);
        printLine ("run 'ferrovox-render --help' for usage");
        return 2;
    }

    if (options->help)
    {
        std::fputs (usage().toRawUTF8(), stdout);
        return 0;
    }

    std::signal (SIGINT, onSignal);
    std::signal (SIGTERM, onSignal);

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    return run (*options);
}
