// ferrovox-render: runs an audio file through the plug-in's own processor, offline.

#include "presets/AtomicFile.h"
#include "DemoSignal.h"
#include "InputAudio.h"
#include "OutputFile.h"
#include "RenderOptions.h"
#include "RenderPresets.h"

#include "engine/PluginProcessor.h"
#include "engine/SavedStateGuard.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ferrovox::render;

namespace
{
// What SIGINT and SIGTERM need, set up before they can matter: they end the program wherever
// it is (blocked opening a FIFO, reading a pipe, rendering), remove the temporary and say so.
char temporaryForSignal[PATH_MAX + 1] {};
volatile sig_atomic_t haveTemporary = 0;
char interruptedSuffix[PATH_MAX + 64] = "\n";
volatile sig_atomic_t progressShown = 0;

void writeAll (const char* text)
{
    for (auto length = std::strlen (text); length > 0;)
    {
        const auto written = ::write (STDERR_FILENO, text, length);
        if (written <= 0)
            return;
        text += written;
        length -= (size_t) written;
    }
}

extern "C" void onSignal (int signal)
{
    if (haveTemporary != 0)
        ::unlink (temporaryForSignal);
    writeAll (progressShown != 0 ? "\nferrovox-render: error: interrupted by " : "ferrovox-render: error: interrupted by ");
    writeAll (signal == SIGINT ? "SIGINT" : "SIGTERM");
    writeAll (interruptedSuffix);
    ::_exit (1);
}

void installSignalHandlers()
{
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset (&action.sa_mask);
    sigaddset (&action.sa_mask, SIGINT);
    sigaddset (&action.sa_mask, SIGTERM);
    action.sa_flags = 0; // no SA_RESTART: a blocked open() or read() ends with the handler
    ::sigaction (SIGINT, &action, nullptr);
    ::sigaction (SIGTERM, &action, nullptr);

    // A file size limit and a closed pipe become failed writes with a reason, not a silent death.
    std::signal (SIGXFSZ, SIG_IGN);
    std::signal (SIGPIPE, SIG_IGN);
}

void copyForSignal (char* destination, size_t capacity, const juce::String& text)
{
    const auto length = std::min (capacity - 1, (size_t) text.getNumBytesAsUTF8());
    std::memcpy (destination, text.toRawUTF8(), length);
    destination[length] = 0;
}

/** Blocks SIGINT and SIGTERM while it lives: the rename and the bookkeeping around it happen
    whole or not at all. */
struct SignalsHeld
{
    SignalsHeld()
    {
        sigset_t held;
        sigemptyset (&held);
        sigaddset (&held, SIGINT);
        sigaddset (&held, SIGTERM);
        ::sigprocmask (SIG_BLOCK, &held, &previous);
    }
    ~SignalsHeld() { ::sigprocmask (SIG_SETMASK, &previous, nullptr); }
    sigset_t previous {};
};

void printLine (const juce::String& text) { std::fprintf (stderr, "%s\n", text.toRawUTF8()); }

int fail (const juce::String& message)
{
    printLine ("ferrovox-render: error: " + message);
    return 1;
}

bool sameFile (const juce::String& a, const juce::String& b)
{
    if (a == b)
        return true;

    struct stat sa {}, sb {};
    return ::stat (a.toRawUTF8(), &sa) == 0 && ::stat (b.toRawUTF8(), &sb) == 0 && sa.st_dev == sb.st_dev
        && sa.st_ino == sb.st_ino;
}

int currentUmask()
{
    const auto mask = ::umask (0);
    ::umask (mask);
    return (int) mask;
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
        progressShown = 1;
        const int filled = percent * width / 100;
        std::fprintf (stderr, "\r[%s%s] %3d%%", juce::String::repeatedString ("#", filled).toRawUTF8(),
                      juce::String::repeatedString (" ", width - filled).toRawUTF8(), percent);
        std::fflush (stderr);
    }

    void finish()
    {
        if (enabled && lastPercent >= 0)
            std::fprintf (stderr, "\r%s\r", juce::String::repeatedString (" ", width + 8).toRawUTF8());
        progressShown = 0;
    }

private:
    static constexpr int width = 40;
    juce::int64 total;
    bool enabled;
    int lastPercent = -1;
};

/** The audio to render, front to back: an input or the built-in demo. */
struct Source
{
    std::unique_ptr<InputAudio> file;
    juce::AudioBuffer<float> demo;
    double sampleRate = 44100.0;
    int numChannels = 0;
    juce::int64 demoPosition = 0;

    /** Fills the block from its start, silence after the end; returns the frames it got. */
    int read (juce::AudioBuffer<float>& block, int numSamples)
    {
        if (file != nullptr)
            return file->read (block, numSamples);

        block.clear();
        const auto available = (int) std::max<juce::int64> (0, std::min<juce::int64> (numSamples, demo.getNumSamples() - demoPosition));
        for (int ch = 0; ch < numChannels && available > 0; ++ch)
            block.copyFrom (ch, 0, demo, ch, (int) demoPosition, available);
        demoPosition += available;
        return available;
    }

    /** Frames expected in all, or -1 when only the end will tell. */
    juce::int64 expectedLength() const { return file != nullptr ? file->getExpectedLength() : demo.getNumSamples(); }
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

        juce::String problem;
        const auto value = parsePlainValue (setting.id, setting.valueText, &problem);
        if (! value)
        {
            error = problem;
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

/** Reads a state file, never more than a saved state can be: the file must be a regular file
    (opened without waiting, so a FIFO cannot hold the program) and is read up to the limit. */
bool readStateFile (const juce::String& path, juce::MemoryBlock& data, juce::String& error)
{
    // The header (magic number and length) and the XML; the text may end in its zero byte.
    constexpr juce::int64 limit = (juce::int64) ferrovox::SavedStateGuard::maxTextBytes + 8;
    const auto quoted = "'" + path + "'";
    const auto tooLarge = [&] {
        error = "state file " + quoted + " is larger than " + juce::String (limit) + " bytes, the most a saved state takes "
              + "(a saved state is at most " + juce::String (ferrovox::SavedStateGuard::maxTextBytes)
              + " bytes of XML after an 8-byte header)";
        return false;
    };

    const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
    {
        const int code = errno;
        if (code == ENOENT)
            error = "state file " + quoted + " does not exist";
        else if (code == ENAMETOOLONG)
            error = "the state file's path is too long for the system (" + juce::String (std::strerror (code)) + "): " + quoted;
        else
            error = "cannot read state file " + quoted + ": " + juce::String (std::strerror (code));
        return false;
    }

    struct Closer
    {
        int fd;
        ~Closer() { ::close (fd); }
    } closer { fd };

    struct stat info {};
    if (::fstat (fd, &info) != 0)
        return (error = "cannot read state file " + quoted + ": " + juce::String (std::strerror (errno))), false;
    if (S_ISDIR (info.st_mode))
        return (error = "state file " + quoted + " is a folder"), false;
    if (! S_ISREG (info.st_mode))
        return (error = "state file " + quoted + " is not a regular file (a device, FIFO or socket)"), false;
    if (info.st_size > limit + 1)
        return tooLarge();

    // One byte more than the limit plus its zero, to see a file that grew since fstat.
    data.setSize ((size_t) limit + 2);
    size_t got = 0;
    while (got < data.getSize())
    {
        const auto n = ::read (fd, static_cast<char*> (data.getData()) + got, data.getSize() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return (error = "cannot read state file " + quoted + ": " + juce::String (std::strerror (errno))), false;
        if (n == 0)
            break;
        got += (size_t) n;
    }

    if ((juce::int64) got > limit + 1 || ((juce::int64) got == limit + 1 && static_cast<const char*> (data.getData())[got - 1] != 0))
        return tooLarge();
    data.setSize (got);
    return true;
}

/** One line for every value the state file holds that is not a finite number. */
juce::String describeDroppedValues (const juce::StringArray& dropped)
{
    if (dropped.isEmpty())
        return {};
    if (dropped.size() == 1)
        return "state file: " + dropped[0] + "; that parameter keeps its default";

    juce::StringArray ids;
    for (const auto& line : dropped)
        ids.add (line.upToFirstOccurrenceOf (":", false, false));
    return "state file: " + juce::String (dropped.size()) + " values are not finite numbers (" + ids.joinIntoString (", ")
         + "); those parameters keep their defaults";
}

bool loadState (FerrovoxAudioProcessor& processor, const juce::String& path, juce::String& error)
{
    juce::MemoryBlock data;
    if (! readStateFile (path, data, error))
        return false;

    // The processor ignores a block it cannot use; on the command line that is an error.
    juce::String problem;
    juce::StringArray droppedValues;
    if (! ferrovox::SavedStateGuard::acceptedState (data.getData(), (int) data.getSize(), processor.apvts.state.getType(),
                                                    problem, &droppedValues))
    {
        error = "'" + path + "' is not a saved Ferrovox state: " + problem;
        return false;
    }

    // The processor keeps the default for a value it cannot use; say which.
    const auto dropped = describeDroppedValues (droppedValues);
    if (dropped.isNotEmpty())
        printLine ("ferrovox-render: warning: " + dropped);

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

juce::String absolutePath (const juce::String& path)
{
    return path == "-" ? path : juce::File::getCurrentWorkingDirectory().getChildFile (path).getFullPathName();
}

/** Where OUT is and how it is named in messages. */
struct Destination
{
    OutputTarget target;
    juce::String path, name, keptNote;
};

bool checkDestination (const RenderOptions& options, Destination& out, juce::String& error)
{
    // OUT first: nothing is read, rendered or written unless the result can be put there.
    out.path = absolutePath (options.output);
    if (! out.target.prepare (out.path, error))
        return false;

    out.name = out.target.toStandardOutput ? juce::String ("standard output") : out.path.fromLastOccurrenceOf ("/", false, false);
    out.keptNote = out.target.toStandardOutput ? juce::String() : "; '" + out.name + "' was left as it was";
    copyForSignal (interruptedSuffix, sizeof (interruptedSuffix), out.keptNote + "\n");
    return true;
}

bool openSource (const RenderOptions& options, const Destination& out, Source& source, juce::String& error)
{
    if (options.demo)
    {
        source.sampleRate = 48000.0;
        source.demo = makeDemoSignal (source.sampleRate);
        source.numChannels = source.demo.getNumChannels();
        return true;
    }

    const auto inPath = absolutePath (options.input);
    if (inPath != "-" && ! out.target.toStandardOutput && (sameFile (inPath, out.target.path) || sameFile (inPath, out.path)))
    {
        error = "the output file is the input file; choose another name for OUT";
        return false;
    }

    source.file = std::make_unique<InputAudio>();
    if (! source.file->open (inPath, error))
        return false;

    source.sampleRate = source.file->getSampleRate();
    source.numChannels = source.file->getNumChannels();
    return true;
}

/** The processor with the source's channel layout, the state, preset and settings applied in
    that order, prepared for the source's rate. */
bool prepareProcessor (FerrovoxAudioProcessor& processor, const RenderOptions& options, const Source& source,
                       juce::String& error)
{
    const auto set = source.numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    processor.setBusesLayout (layout);

    if (options.stateFile.isNotEmpty() && ! loadState (processor, absolutePath (options.stateFile), error))
        return false;
    if (! applyPreset (processor, options, error) || ! applySettings (processor, options, error))
        return false;

    processor.setRateAndBufferSizeDetails (source.sampleRate, options.blockSize);
    processor.prepareToPlay (source.sampleRate, options.blockSize);
    return true;
}

/** The encoded output on its way to OUT: a temporary file beside OUT (beside a link's target),
    renamed into place only when complete, or standard output, which gets the stream as it comes.
    Until `commit` succeeds, `abandon` (and every failure) removes the temporary. */
struct OutputWriter
{
    ferrovox::CheckedFileOutput file;
    OutputAudio encoder;
    juce::String tempPath;

    bool open (const Destination& out, const Source& source, int requestedBits, juce::String& error)
    {
        const auto& target = out.target;
        const auto container = target.toStandardOutput ? OutputAudio::Container::wav : OutputAudio::containerFor (out.name);
        int bits = requestedBits;
        if (container == OutputAudio::Container::flac && bits == 32)
        {
            printLine ("ferrovox-render: note: FLAC holds integer samples of at most 24 bits; writing 24-bit FLAC");
            bits = 24;
        }

        if (target.toStandardOutput)
        {
            file.adopt (STDOUT_FILENO);
            if (encoder.openStream (file, source.sampleRate, source.numChannels, bits, source.expectedLength()))
                return true;
            error = "writing to standard output failed (" + file.getError() + ")";
            return false;
        }

        for (const auto& stale : target.removeStaleTemporaries())
            printLine ("ferrovox-render: note: removed '" + stale + "', left behind by an earlier render that was stopped");

        tempPath = target.temporaryPath();
        copyForSignal (temporaryForSignal, sizeof (temporaryForSignal), tempPath);
        haveTemporary = 1;
        if (! file.open (juce::File (tempPath), 0600)
            || ! file.copyOwnership (target.exists ? target.permissions : 0644 & ~currentUmask(), target.owner, target.group))
        {
            error = "cannot write to '" + target.folder + "': " + file.getError();
            removeTemporary();
            return false;
        }

        if (! encoder.openFile (file, container, source.sampleRate, source.numChannels, bits, error))
        {
            encoder.close();
            file.finish();
            error += out.keptNote;
            removeTemporary();
            return false;
        }

        return true;
    }

    juce::String writeFailure (const Destination& out) const { return "writing '" + out.name + "' failed (" + file.getError() + ")"; }

    /** OUT stays as it was unless the whole new file has reached the disk. */
    int abandon (const Destination& out, const juce::String& message)
    {
        encoder.close();
        file.finish();
        {
            SignalsHeld held;
            removeTemporary();
        }
        progressShown = 0;
        return fail (message + out.keptNote);
    }

    /** Finishes the encoding, syncs the file and renames it over OUT; 0, or the failure's exit code. */
    int commit (const Destination& out)
    {
        if (! encoder.close() || file.getError().isNotEmpty() || ! file.finish())
            return abandon (out, writeFailure (out));

        if (out.target.toStandardOutput)
            return 0;

        bool folderSynced = false;
        {
            SignalsHeld held;
            juce::String reason;
            const auto moved = ferrovox::moveIntoPlace (juce::File (tempPath), juce::File (out.target.path), reason, &folderSynced);
            haveTemporary = 0;
            if (! moved)
                return fail ("cannot move the finished render into '" + out.target.path + "' (" + reason + ")" + out.keptNote);
            copyForSignal (interruptedSuffix, sizeof (interruptedSuffix), "\n");
        }

        if (! folderSynced)
            printLine ("ferrovox-render: warning: could not sync the folder of '" + out.name + "' to the disk");
        return 0;
    }

    void removeTemporary()
    {
        if (tempPath.isNotEmpty())
            ::unlink (tempPath.toRawUTF8());
        haveTemporary = 0;
    }
};

/** What went in and came out of a render. */
struct RenderTotals
{
    LevelMeter input, output;
    juce::int64 inputFrames = 0;
    double seconds = 0.0;
};

/** Runs the whole source through the processor into the writer, latency compensated unless raw;
    0, or the failure's exit code (after abandoning the output). */
int renderAll (FerrovoxAudioProcessor& processor, Source& source, OutputWriter& writer, const Destination& out,
               const RenderOptions& options, RenderTotals& totals)
{
    const int latency = options.raw ? 0 : processor.getLatencySamples();
    const auto expected = source.expectedLength();
    ProgressBar progress (expected);
    juce::AudioBuffer<float> block (source.numChannels, options.blockSize);
    juce::MidiBuffer midi;
    juce::int64 processed = 0, written = 0;
    auto& inputFrames = totals.inputFrames;
    bool ended = false;
    const auto started = juce::Time::getMillisecondCounterHiRes();

    for (;;)
    {
        int n = options.blockSize;
        if (ended)
            n = (int) std::min<juce::int64> (n, inputFrames + latency - processed);
        if (n <= 0)
            break;

        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), source.numChannels, n);
        int got = 0;
        if (ended)
            view.clear();
        else
        {
            got = source.read (view, n);
            inputFrames += got;
            if (got < n)
            {
                // The input ended inside this block: the rest is the latency's tail of silence.
                ended = true;
                n = (int) std::min<juce::int64> (n, inputFrames + latency - processed);
                if (n <= 0)
                    break;
                view.setDataToReferTo (block.getArrayOfWritePointers(), source.numChannels, n);
            }
        }
        totals.input.add (view, 0, std::min (got, n));

        processor.processBlock (view, midi);
        processed += n;

        // Drop the first `latency` samples so the output lines up with the input.
        const int skip = (int) std::clamp<juce::int64> (latency - (processed - n), 0, n);
        const int keep = (int) std::min<juce::int64> (n - skip, inputFrames - written);

        if (keep > 0)
        {
            totals.output.add (view, skip, keep);
            if (! writer.encoder.write (view, skip, keep) || writer.file.getError().isNotEmpty())
                return writer.abandon (out, writer.writeFailure (out));
            written += keep;
        }

        progress.update (std::min (processed, expected));
    }
    progress.finish();
    totals.seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;

    // A decoder that delivers nothing from a file that is not empty has failed, whatever it says.
    if (source.file != nullptr && inputFrames == 0)
        return writer.abandon (out, source.file->getDisplayName() + " gave no audio to render (no frames could be decoded)");

    return 0;
}

void printSummary (const Source& source, const RenderTotals& totals, const FerrovoxAudioProcessor& processor,
                   const RenderOptions& options, const Destination& out)
{
    if (source.file != nullptr && source.file->describeShortfall().isNotEmpty())
        printLine ("ferrovox-render: warning: " + source.file->describeShortfall());
    const auto nonFinite = totals.input.nonFinite > 0
                             ? ", " + juce::String (totals.input.nonFinite)
                                   + (totals.input.nonFinite == 1 ? " non-finite sample" : " non-finite samples")
                                   + " rendered as silence"
                             : juce::String();

    const double seconds = (double) totals.inputFrames / source.sampleRate;
    printLine ("ferrovox-render: " + juce::String (seconds, 2) + " s at " + juce::String ((int) source.sampleRate) + " Hz "
               + (source.numChannels == 1 ? "mono" : "stereo") + " | in peak " + dbfs (totals.input.peak) + ", rms "
               + dbfs (totals.input.rms()) + nonFinite + " | out peak " + dbfs (totals.output.peak) + ", rms "
               + dbfs (totals.output.rms()) + " | latency " + juce::String (processor.getLatencySamples()) + " samples"
               + (options.raw ? " (kept)" : " (compensated)") + " | "
               + juce::String (totals.seconds > 0.0 ? seconds / totals.seconds : 0.0, 1) + "x real time -> "
               + (out.target.toStandardOutput ? juce::String ("standard output") : out.path));
}

int run (const RenderOptions& options)
{
    if (options.listPresets)
    {
        const auto file = ferrovox::PresetLocations::standard().presetsFile;
        std::fputs (listPresets (ferrovox::UserPresetStore (file).load(), file).toRawUTF8(), stdout);
        return 0;
    }

    juce::String error;
    Destination out;
    Source source;
    FerrovoxAudioProcessor processor;

    if (! checkDestination (options, out, error) || ! openSource (options, out, source, error)
        || ! prepareProcessor (processor, options, source, error))
        return fail (error);

    OutputWriter writer;
    if (! writer.open (out, source, options.bits, error))
        return fail (error);

    RenderTotals totals;
    if (const auto failed = renderAll (processor, source, writer, out, options, totals); failed != 0)
        return failed;
    if (const auto failed = writer.commit (out); failed != 0)
        return failed;

    printSummary (source, totals, processor, options, out);
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    installSignalHandlers();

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

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    return run (*options);
}
