// The renderer's inputs and outputs of every kind: encodings and containers, pipes and FIFOs,
// standard input and output, links, devices, read-only and long names, hostile state files and
// signals. A failure never touches an existing OUT and never leaves a temporary behind.

#include "support/AudioFiles.h"
#include "support/ChildRun.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The test's own environment, passed to posix_spawn so spawned renderers inherit it.
extern char** environ;

namespace
{
using ferrovox::testsupport::ChildRun;

const juce::String renderer = FERROVOX_RENDER_PATH;

// Wraps the text in single quotes and replaces each embedded quote with '\''. For example, it's
// becomes 'it'\''s', which the shell reads back as it's.
juce::String shellQuoted (const juce::String& text) { return "'" + text.replace ("'", "'\\''") + "'"; }

/** A second of a stereo sine at 44.1 kHz in any format libsndfile writes. */
bool writeSine (const juce::File& file, int format, int frames = 44100)
{
    SF_INFO info {};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = format;
    // The format argument selects the container and encoding. An unsupported combination makes
    // sf_open return null and the function return false.
    SNDFILE* out = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    if (out == nullptr)
        return false;
    std::vector<float> samples ((size_t) frames * 2);
    for (int i = 0; i < frames; ++i)
        samples[(size_t) i * 2] = samples[(size_t) i * 2 + 1] = 0.3f * std::sin ((float) i * 0.05f);
    const bool complete = sf_writef_float (out, samples.data(), frames) == frames;
    // Returns true only if every frame was written and closing also succeeded.
    return sf_close (out) == 0 && complete;
}

/** Frames and channels of an audio file as libsndfile reads it; frames -1 when it cannot. */
std::pair<juce::int64, int> shapeOf (const juce::File& file)
{
    SF_INFO info {};
    SNDFILE* in = sf_open (file.getFullPathName().toRawUTF8(), SFM_READ, &info);
    if (in == nullptr)
        return { -1, 0 };
    std::vector<float> samples (4096 * (size_t) info.channels);
    juce::int64 frames = 0;
    // Counts frames by reading to the end instead of taking info.frames from the header, so only
    // audio that actually decodes is counted.
    for (sf_count_t got; (got = sf_readf_float (in, samples.data(), 4096)) > 0;)
        frames += got;
    sf_close (in);
    return { frames, info.channels };
}

/** A WAV whose data chunk comes before its "fmt " chunk. */
juce::MemoryBlock wavWithDataFirst()
{
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    // The RIFF size is "WAVE" (4), the data chunk header (8), 2000 data bytes, then the fmt header
    // (8) and body (16), which is 2036.
    out.writeInt (4 + 8 + 2000 + 8 + 16);
    out.write ("WAVEdata", 8);
    // 1000 mono 16-bit samples take 2000 bytes.
    out.writeInt (2000);
    for (int i = 0; i < 1000; ++i)
        out.writeShort ((short) (8000 * std::sin (i * 0.1)));
    out.write ("fmt ", 4);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort (1);
    out.writeInt (44100);
    // The fmt body that follows is PCM, 1 channel, 44100 Hz, a byte rate of 88200 (44100 × 2), a
    // block align of 2 and 16 bits, which is consistent for mono 16-bit.
    out.writeInt (88200);
    out.writeShort (2);
    out.writeShort (16);
    return out.getMemoryBlock();
}

class RendererInputOutput : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile ("ferrovox-render-io");
        ASSERT_TRUE (folder.createDirectory());
        input = folder.getChildFile ("in.wav");
        // Every test starts with a one-second, 16-bit stereo WAV input and an out.wav path that
        // does not exist yet.
        ASSERT_TRUE (writeSine (input, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        output = folder.getChildFile ("out.wav");
    }

    void TearDown() override
    {
        ::chmod (output.getFullPathName().toRawUTF8(), 0644);
        // The chmod above first gives out.wav, which one test leaves read-only, a writable mode.
        folder.deleteRecursively();
    }

    /** Hidden files in the folder: the renderer's temporaries and nothing else start with '.'. */
    juce::StringArray hiddenFiles() const
    {
        juce::StringArray names;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            if (entry.getFile().getFileName().startsWith ("."))
                names.add (entry.getFile().getFileName());
        return names;
    }

    ChildRun shell (const juce::String& command) const
    {
        // Runs the command from inside the folder, so relative names such as out.wav and alaw.wav
        // refer to the test's files.
        return ferrovox::testsupport::runProgram ("/bin/sh", { "-c", "cd " + shellQuoted (folder.getFullPathName()) + " && " + command },
                                                  120000);
    }

    // argv[0] is used as the path to run, without any search of PATH. The strings live in the
    // by-value args for the duration of the call. A failed spawn is recorded, and pid stays 0.
    pid_t spawn (std::vector<std::string> args) const
    {
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back (arg.data());
        argv.push_back (nullptr);
        pid_t pid = 0;
        EXPECT_EQ (posix_spawn (&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
        return pid;
    }

    // Returns the raw wait status, so callers can use WIFEXITED and WEXITSTATUS.
    static int waitFor (pid_t pid)
    {
        int status = 0;
        ::waitpid (pid, &status, 0);
        return status;
    }

    juce::File folder, input, output;
};
} // namespace

TEST_F (RendererInputOutput, EveryKindOfInputAndOutputRendersOrIsRefusedLeavingOutAsItWas)
{
    const auto file = [&] (const char* name) { return folder.getChildFile (name); };
    ASSERT_TRUE (writeSine (file ("alaw.wav"), SF_FORMAT_WAV | SF_FORMAT_ALAW));
    ASSERT_TRUE (writeSine (file ("ulaw.wav"), SF_FORMAT_WAV | SF_FORMAT_ULAW));
    ASSERT_TRUE (writeSine (file ("double.wav"), SF_FORMAT_WAV | SF_FORMAT_DOUBLE));
    ASSERT_TRUE (writeSine (file ("float.aifc"), SF_FORMAT_AIFF | SF_FORMAT_FLOAT));
    ASSERT_TRUE (writeSine (file ("vorbis.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS));
    const auto dataFirst = wavWithDataFirst();
    ASSERT_TRUE (file ("datafirst.wav").replaceWithData (dataFirst.getData(), dataFirst.getSize()));
    // The file starts with the Ogg capture pattern but holds no valid pages, so reading it must
    // fail.
    ASSERT_TRUE (file ("empty.ogg").replaceWithText ("OggS and nothing after it"));
    // A FIFO with no writer stands in for a state file that is not a regular file.
    ASSERT_EQ (::mkfifo (file ("state.fifo").getFullPathName().toRawUTF8(), 0600), 0);
    // 2 MiB of text is more than the state-file size limit allows.
    ASSERT_TRUE (file ("big.state").replaceWithText (juce::String::repeatedString ("x", 2 << 20)));

    const auto in = shellQuoted (input.getFullPathName());
    const auto render = shellQuoted (renderer);
    // 25 components of 200 characters each make a path of more than 5000 bytes, longer than
    // Linux's usual 4096-byte limit, so opening it fails with ENAMETOOLONG.
    const auto longPath = folder.getFullPathName() + juce::String::repeatedString ("/" + juce::String::repeatedString ("d", 200), 25);

    struct Case
    {
        juce::String command; // run by /bin/sh in the folder
        int exitCode;
        juce::String expectedText;
        // At the default of -1, a successful case must produce exactly 44100 stereo frames.
        juce::int64 expectedFrames = -1; // of out.wav after a success, when not 44100
    };
    // "-" means standard input as the input argument and standard output as the output argument.
    // In the chained case, the first renderer writes to the pipe and reports "-> standard output",
    // and the second reads from that pipe. A usage error such as an empty --state value exits with
    // 2 rather than 1.
    const Case cases[] = {
        { render + " alaw.wav out.wav", 0, "1.00 s at 44100 Hz stereo" },
        { render + " ulaw.wav out.wav", 0, "1.00 s at 44100 Hz stereo" },
        { render + " double.wav out.wav", 0, "1.00 s at 44100 Hz stereo" },
        { render + " float.aifc out.wav", 0, "1.00 s at 44100 Hz stereo" },
        { render + " vorbis.ogg out.wav", 0, "1.00 s at 44100 Hz stereo" },
        { "cat vorbis.ogg | " + render + " - out.wav", 0, "1.00 s at 44100 Hz stereo" },
        { "cat " + in + " | " + render + " - out.wav", 0, "1.00 s at 44100 Hz stereo" },
        { "cat " + in + " | " + render + " /dev/stdin out.wav", 0, "1.00 s at 44100 Hz stereo" },
        { render + " " + in + " - | " + render + " - out.wav", 0, "-> standard output" },
        { render + " datafirst.wav out.wav", 1, "its audio data comes before its format chunk" },
        { render + " empty.ogg out.wav", 1, "cannot read" },
        { "cat empty.ogg | " + render + " - out.wav", 1, "cannot read standard input from a pipe" },
        { render + " " + in + " /dev/null", 1, "'/dev/null' is not a regular file" },
        { render + " " + in + " .", 1, "is a folder" },
        { render + " --state state.fifo " + in + " out.wav", 1, "is not a regular file" },
        { render + " --state /dev/zero " + in + " out.wav", 1, "'/dev/zero' is not a regular file" },
        { render + " --state big.state " + in + " out.wav", 1, "is larger than" },
        { render + " --state '' " + in + " out.wav", 2, "--state needs a file name" },
        { render + " " + shellQuoted (longPath) + " out.wav", 1, "the input path is too long for the system (File name too long)" },
        { render + " " + in + " " + shellQuoted (longPath), 1, "the output path is too long for the system (File name too long)" },
    };

    const juce::String earlier = "an earlier render";
    for (const auto& c : cases)
    {
        // Resets out.wav before each case, so a refusal can be checked as having left this exact
        // text.
        output.replaceWithText (earlier);
        const auto result = shell (c.command);
        const auto what = c.command + "\n" + result.output;
        EXPECT_EQ (result.exitCode, c.exitCode) << what;
        EXPECT_TRUE (result.output.contains (c.expectedText)) << what;
        // No case, whether it succeeds or fails, may leave a renderer temporary in the folder.
        EXPECT_TRUE (hiddenFiles().isEmpty()) << what << hiddenFiles().joinIntoString (", ");

        if (c.exitCode == 0)
            EXPECT_EQ (shapeOf (output), (std::pair<juce::int64, int> { c.expectedFrames >= 0 ? c.expectedFrames : 44100, 2 })) << what;
        else
        {
            EXPECT_TRUE (result.output.startsWith ("ferrovox-render: error: ")) << what;
            EXPECT_EQ (output.loadFileAsString(), earlier) << what;
        }
    }

    struct stat devNull {};
    ASSERT_EQ (::stat ("/dev/null", &devNull), 0);
    // Confirms that /dev/null is a character device here, so the case above really checks refusal
    // of a device as output.
    EXPECT_TRUE (S_ISCHR (devNull.st_mode));
}

TEST_F (RendererInputOutput, StandardOutputCarriesTheSameWavAFileWouldHold)
{
    const auto piped = folder.getChildFile ("piped.wav");
    // The same input and options are rendered to standard output, redirected into a file, and also
    // straight to a file. The two results must match sample for sample at 24 bits.
    const auto run = shell (shellQuoted (renderer) + " --set hiss=0 --bits 24 in.wav - > piped.wav");
    ASSERT_EQ (run.exitCode, 0) << run.output;
    ASSERT_EQ (ferrovox::testsupport::runProgram (renderer, { "--set", "hiss=0", "--bits", "24", input.getFullPathName(),
                                                             output.getFullPathName() }, 120000).exitCode, 0);

    int bits = 0;
    const auto fromPipe = ferrovox::test::readAudioFile (piped, nullptr, &bits);
    const auto fromFile = ferrovox::test::readAudioFile (output);
    EXPECT_EQ (bits, 24);
    ASSERT_EQ (fromPipe.getNumSamples(), 44100);
    ASSERT_EQ (fromFile.getNumSamples(), 44100);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 44100; ++i)
            ASSERT_EQ (fromPipe.getSample (ch, i), fromFile.getSample (ch, i)) << ch << " " << i;
}

TEST_F (RendererInputOutput, OutIsReplacedWhereItLivesAndKeepsWhatItWas)
{
    const juce::String earlier = "an earlier render";
    const auto render = [&] (const juce::File& out) {
        return ferrovox::testsupport::runProgram (renderer, { input.getFullPathName(), out.getFullPathName() }, 120000);
    };

    // A link stays a link; its target gets the render.
    const auto target = folder.getChildFile ("takes/target.wav");
    ASSERT_TRUE (target.getParentDirectory().createDirectory());
    ASSERT_TRUE (target.replaceWithText (earlier));
    const auto link = folder.getChildFile ("link.wav");
    // A relative link, resolved from the link's own folder, to a file in a subfolder.
    ASSERT_EQ (::symlink ("takes/target.wav", link.getFullPathName().toRawUTF8()), 0);
    auto run = render (link);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    struct stat linkInfo {};
    ASSERT_EQ (::lstat (link.getFullPathName().toRawUTF8(), &linkInfo), 0);
    // lstat does not follow the link, so this shows the link itself was not replaced by a regular
    // file.
    EXPECT_TRUE (S_ISLNK (linkInfo.st_mode));
    EXPECT_EQ (shapeOf (target).first, 44100);
    EXPECT_TRUE (hiddenFiles().isEmpty());

    // An existing OUT keeps its permissions.
    ASSERT_TRUE (output.replaceWithText (earlier));
    ASSERT_EQ (::chmod (output.getFullPathName().toRawUTF8(), 0640), 0);
    run = render (output);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    struct stat info {};
    ASSERT_EQ (::stat (output.getFullPathName().toRawUTF8(), &info), 0);
    // Only the permission bits are compared.
    EXPECT_EQ (info.st_mode & 07777, 0640u);

    // A read-only OUT is refused, even for the superuser, and stays as it was.
    ASSERT_TRUE (output.replaceWithText (earlier));
    ASSERT_EQ (::chmod (output.getFullPathName().toRawUTF8(), 0444), 0);
    run = render (output);
    EXPECT_EQ (run.exitCode, 1) << run.output;
    EXPECT_TRUE (run.output.contains ("is read-only; make it writable or choose another name")) << run.output;
    EXPECT_EQ (output.loadFileAsString(), earlier);
    ASSERT_EQ (::stat (output.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 07777, 0444u);

    // Names up to the file system's limit: the temporary's name must fit as well.
    for (const int length : { 250, 255 })
    {
        // The name totals exactly length characters including ".wav". 255 is the usual per-name
        // limit.
        const auto longName = folder.getChildFile (juce::String::repeatedString ("n", length - 4) + ".wav");
        run = render (longName);
        ASSERT_EQ (run.exitCode, 0) << length << "\n" << run.output;
        EXPECT_EQ (shapeOf (longName).first, 44100) << length;
        EXPECT_TRUE (hiddenFiles().isEmpty()) << length;
    }
}

TEST_F (RendererInputOutput, SignalsEndTheRenderAnywhereAndNothingIsLeftBehind)
{
    // Long enough that a signal arrives mid-render.
    const auto longInput = folder.getChildFile ("long.wav");
    // 120 seconds of float audio, so the render is still running when the signals below arrive.
    ASSERT_TRUE (writeSine (longInput, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100 * 120));
    const juce::String earlier = "an earlier render";
    ASSERT_TRUE (output.replaceWithText (earlier));

    const auto startRender = [&] {
        const auto pid = spawn ({ renderer.toStdString(), "--block", "64", longInput.getFullPathName().toStdString(),
                                  output.getFullPathName().toStdString() });
        // Polls every 10 ms, up to 3000 times, until a hidden temporary appears, which shows the
        // render has started writing its output.
        for (int i = 0; i < 3000 && hiddenFiles().isEmpty(); ++i)
            juce::Thread::sleep (10);
        return pid;
    };

    // SIGKILL leaves a temporary; the next render for the same OUT removes it.
    auto pid = startRender();
    ASSERT_EQ (hiddenFiles().size(), 1) << "the render never started writing";
    const auto leftover = hiddenFiles()[0];
    ::kill (pid, SIGKILL);
    waitFor (pid);
    ASSERT_EQ (hiddenFiles(), juce::StringArray { leftover });
    const auto next = ferrovox::testsupport::runProgram (renderer, { input.getFullPathName(), output.getFullPathName() }, 120000);
    ASSERT_EQ (next.exitCode, 0) << next.output;
    // The next render for the same output reports the leftover by name and deletes it.
    EXPECT_TRUE (next.output.contains ("note: removed '" + leftover + "'")) << next.output;
    EXPECT_TRUE (hiddenFiles().isEmpty()) << hiddenFiles().joinIntoString (", ");

    // SIGTERM mid-render: OUT as it was, no temporary.
    ASSERT_TRUE (output.replaceWithText (earlier));
    pid = startRender();
    ASSERT_FALSE (hiddenFiles().isEmpty()) << "the render never started writing";
    ::kill (pid, SIGTERM);
    auto status = waitFor (pid);
    // SIGTERM must lead to a normal exit with status 1 rather than death by signal, after the
    // temporary is removed and OUT is left as it was.
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 1);
    EXPECT_EQ (output.loadFileAsString(), earlier);
    EXPECT_TRUE (hiddenFiles().isEmpty()) << hiddenFiles().joinIntoString (", ");

    // A FIFO nobody writes to: the renderer waits in open() for a writer until SIGTERM ends it.
    const auto fifo = folder.getChildFile ("in.fifo");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    pid = spawn ({ renderer.toStdString(), fifo.getFullPathName().toStdString(), output.getFullPathName().toStdString() });
    const auto waitChannel = "/proc/" + juce::String (pid) + "/wchan";
    // On Linux, /proc/<pid>/wchan names the kernel function the process sleeps in, and
    // "wait_for_partner" is the wait inside opening a FIFO that has no writer. The loop polls up
    // to 3000 times at 10 ms.
    for (int i = 0; i < 3000 && juce::File (waitChannel).loadFileAsString() != "wait_for_partner"; ++i)
        juce::Thread::sleep (10);
    ::kill (pid, SIGTERM);
    status = waitFor (pid);
    ASSERT_TRUE (WIFEXITED (status));
    // The renderer must exit with status 1 even while blocked in open(), and it must leave out.wav
    // as it was.
    EXPECT_EQ (WEXITSTATUS (status), 1);
    EXPECT_EQ (output.loadFileAsString(), earlier);
    EXPECT_TRUE (hiddenFiles().isEmpty()) << hiddenFiles().joinIntoString (", ");
}
