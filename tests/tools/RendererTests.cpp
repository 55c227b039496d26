// Runs the ferrovox-render executable end to end.

#include "support/AudioFiles.h"
#include "support/ChildRun.h"
#include "support/Signals.h"
#include "support/StateBlocks.h"

#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

// Declared so that posix_spawn can pass the test's own environment to the renderer.
extern char** environ;

namespace
{
using Result = ferrovox::testsupport::ChildRun;

Result runRenderer (const juce::StringArray& args)
{
    return ferrovox::testsupport::runProgram (FERROVOX_RENDER_PATH, args, 60000);
}

// Uniform noise of up to 0.4 from a seeded generator, so calls with the same arguments give
// identical buffers.
juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, int seed)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    juce::Random random (seed);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, 0.4f * (random.nextFloat() * 2.0f - 1.0f));
    return buffer;
}

// An ASSERT in a void helper only returns from the helper. The calling test carries on, with the
// failure recorded.
void writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate = 44100.0)
{
    ASSERT_TRUE (ferrovox::test::writeAudioFile (file, buffer, sampleRate)) << file.getFullPathName();
}

using ferrovox::test::readAudioFile;

/** Number of samples in which two renders differ; -1 when their shapes differ. */
int samplesThatDiffer (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Samples are compared exactly, with no tolerance, since the tests expect reproducible
    // renders. -1 marks a channel-count or length mismatch, which a caller checking for 0 or for
    // more than 1000 will treat as a failure.
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return -1;
    int different = 0;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            different += a.getSample (ch, i) != b.getSample (ch, i) ? 1 : 0;
    return different;
}

// Fixture with a scratch folder and fixed in.wav and out.wav paths. Each test writes its own
// input.
class Renderer : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile ("ferrovox-render-test");
        ASSERT_TRUE (folder.createDirectory());
        input = folder.getChildFile ("in.wav");
        output = folder.getChildFile ("out.wav");
    }

    void TearDown() override { folder.deleteRecursively(); }

    /** Anything the renderer left behind besides the files the test made. */
    juce::StringArray leftovers() const
    {
        juce::StringArray names;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());
        names.removeString ("in.wav");
        names.removeString ("out.wav");
        names.removeString ("keep.txt");
        names.sort (false);
        return names;
    }

    juce::File folder, input, output;
};
} // namespace

TEST_F (Renderer, CompensatedAndRawStreamsKeepTheInputLengthAndDifferByTheLatency)
{
    const auto programme = makeNoise (2, 20000, 1);
    writeWav (input, programme, 48000.0);
    const auto raw = folder.getChildFile ("raw.wav");
    // The same settings for both runs, so the only difference is --raw.
    const juce::StringArray common { "--set", "hiss=0", "--block", "300" };

    auto compensatedArgs = common;
    compensatedArgs.addArray ({ input.getFullPathName(), output.getFullPathName() });
    auto compensatedRun = runRenderer (compensatedArgs);
    ASSERT_EQ (compensatedRun.exitCode, 0) << compensatedRun.output;
    auto rawArgs = common;
    rawArgs.addArray ({ "--raw", input.getFullPathName(), raw.getFullPathName() });
    auto rawRun = runRenderer (rawArgs);
    ASSERT_EQ (rawRun.exitCode, 0) << rawRun.output;

    // The summary line names the latency and the speed.
    EXPECT_TRUE (compensatedRun.output.contains ("latency 96 samples")) << compensatedRun.output;
    EXPECT_TRUE (compensatedRun.output.contains ("x real time")) << compensatedRun.output;

    double rate = 0.0;
    int bits = 0;
    // The out-parameters report the rate and bit depth of the file as written. With no --bits, the
    // output is 32-bit.
    const auto compensated = readAudioFile (output, &rate, &bits);
    const auto kept = readAudioFile (raw);
    EXPECT_EQ (rate, 48000.0);
    EXPECT_EQ (bits, 32);
    ASSERT_EQ (compensated.getNumChannels(), 2);
    ASSERT_EQ (compensated.getNumSamples(), programme.getNumSamples());
    ASSERT_EQ (kept.getNumSamples(), programme.getNumSamples());

    // The compensated render is the raw stream moved 96 samples earlier, with the tail flushed.
    constexpr int latency = 96;
    // The limit i + 96 < 20000 keeps reads inside the raw buffer, so samples 0 to 19903 are
    // compared.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i + latency < programme.getNumSamples(); ++i)
            ASSERT_EQ (compensated.getSample (ch, i), kept.getSample (ch, i + latency)) << ch << " " << i;
    // The last 96 compensated samples have no raw counterpart. They must hold real signal, not
    // silence, which shows the renderer flushed the tail instead of padding with zeros.
    EXPECT_GT (compensated.getMagnitude (programme.getNumSamples() - latency, latency), 0.01f);
}

TEST_F (Renderer, CompensatedOutputLinesUpWithTheInput)
{
    // A single click: after compensation it comes out within the oversampling filters' few
    // samples of group delay, not a look-ahead later.
    juce::AudioBuffer<float> click (1, 8000);
    // The buffer starts cleared, so the single sample at 4000 is the only non-zero one.
    click.clear();
    click.setSample (0, 4000, 0.5f);
    writeWav (input, click);

    // With hiss, flutter and drive off, the loudest output sample should stay at the click.
    const auto run = runRenderer ({ "--set", "hiss=0", "--set", "flutter=0", "--set", "drive=0", "--bits", "24",
                                    input.getFullPathName(), output.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    int bits = 0;
    const auto out = readAudioFile (output, nullptr, &bits);
    EXPECT_EQ (bits, 24);
    ASSERT_EQ (out.getNumChannels(), 1);
    // Ties keep the earlier index, since only a strictly larger magnitude moves peakAt.
    int peakAt = 0;
    for (int i = 0; i < out.getNumSamples(); ++i)
        if (std::abs (out.getSample (0, i)) > std::abs (out.getSample (0, peakAt)))
            peakAt = i;
    // A tolerance of 8 samples allows for filter delay but not for an uncompensated look-ahead.
    EXPECT_NEAR (peakAt, 4000, 8);
}

TEST_F (Renderer, ErrorsExitNonZeroWithOneClearLineAndKeepAnExistingOutput)
{
    writeWav (input, makeNoise (2, 4000, 2));
    writeWav (folder.getChildFile ("quad.wav"), makeNoise (4, 1000, 3));
    writeWav (folder.getChildFile ("rate4000.wav"), makeNoise (1, 1000, 3), 4000.0);
    folder.getChildFile ("notaudio.wav").replaceWithText ("this is not audio");
    // Every case must leave this text in place, so a failed render must never replace an existing
    // output.
    output.replaceWithText ("an earlier render");

    const auto in = input.getFullPathName();
    const auto out = output.getFullPathName();

    struct Case
    {
        juce::StringArray args;
        const char* expectedText;
    };

    const Case cases[] = {
        { { folder.getChildFile ("missing.wav").getFullPathName(), out }, "does not exist" },
        { { folder.getChildFile ("notaudio.wav").getFullPathName(), out }, "cannot read" },
        { { folder.getChildFile ("quad.wav").getFullPathName(), out }, "only mono and stereo" },
        { { "--set", "warp=1", in, out }, "unknown parameter 'warp'" },
        { { "--set", "drive=lots", in, out }, "not a number" },
        { { "--set", "drive", in, out }, "id=value" },
        { { in, in }, "is the input file" },
        { { in, folder.getChildFile ("./in.wav").getFullPathName() }, "is the input file" },
        { { "--bits", "12", in, out }, "16, 24 or 32" },
        { { "--block", "0", in, out }, "--block" },
        { { "--state", folder.getChildFile ("notaudio.wav").getFullPathName(), in, out }, "not a saved Ferrovox state" },
        { { in }, "expected an input and an output" },
        { { folder.getChildFile ("rate4000.wav").getFullPathName(), out }, "unsupported sample rate of 4000 Hz" },
        { { in, folder.getChildFile ("no-such-folder/out.wav").getFullPathName() }, "output folder '" },
        { { in, folder.getFullPathName() }, "is a folder" },
    };

    for (const auto& c : cases)
    {
        const auto result = runRenderer (c.args);
        // Trimmed so that the first-line check below is not thrown off by leading whitespace.
        const auto text = result.output.trim();
        EXPECT_NE (result.exitCode, 0) << c.args.joinIntoString (" ");
        EXPECT_TRUE (text.contains (c.expectedText)) << c.args.joinIntoString (" ") << "\n" << text;
        EXPECT_TRUE (text.upToFirstOccurrenceOf ("\n", false, false).startsWith ("ferrovox-render: error: ")) << text;
        EXPECT_EQ (output.loadFileAsString(), "an earlier render");
        // Only the fixture files may remain. A failed render must leave no temporary or partial
        // file behind.
        EXPECT_EQ (leftovers(), (juce::StringArray { "notaudio.wav", "quad.wav", "rate4000.wav" })) << c.args.joinIntoString (" ");
    }
}

TEST_F (Renderer, OptionValuesShowInTheOutput)
{
    // Each pair of settings must render the very same samples (a clamped value like the range's
    // end, a switch's words like its numbers, a default like the value itself) or different ones.
    // Hiss off keeps the renders reproducible; a quiet output gives auto gain work to do.
    writeWav (input, makeNoise (2, 44100, 4));

    struct Case
    {
        juce::StringArray a, b;
        bool same;
        const char* warning;
    };
    const Case cases[] = {
        { { "output=12" }, { "output=6" }, true, "warning: output=12 is outside -24 .. 6; using 6" },
        { { "output=6" }, { "output=0" }, false, nullptr },
        { { "input=-40" }, { "input=-12" }, true, "warning: input=-40 is outside -12 .. 12; using -12" },
        { { "drive=1.5" }, { "drive=1" }, true, "warning: drive=1.5 is outside 0 .. 1; using 1" },
        { { "tapespeed=7" }, { "tapespeed=2" }, true, "warning: tapespeed=7 is outside 0 .. 2; using 2" },
        { { "output=-12", "autogain=off" }, { "output=-12", "autogain=0" }, true, nullptr },
        { { "output=-12", "autogain=on" }, { "output=-12", "autogain=1" }, true, nullptr },
        { { "output=-12", "autogain=true" }, { "output=-12" }, true, nullptr },
        { { "output=-12", "autogain=off" }, { "output=-12", "autogain=on" }, false, nullptr },
        { { "output=-12", "autogain=false" }, { "output=-12" }, false, nullptr },
    };

    // hiss=0 always comes first, then the case's settings in order, then input and output.
    const auto renderWith = [&] (const juce::StringArray& settings, const juce::File& file, juce::String* messages)
    {
        juce::StringArray args { "--set", "hiss=0" };
        for (const auto& setting : settings)
            args.addArray ({ "--set", setting });
        args.addArray ({ input.getFullPathName(), file.getFullPathName() });
        const auto run = runRenderer (args);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        if (messages != nullptr)
            *messages = run.output;
        return readAudioFile (file);
    };

    const auto other = folder.getChildFile ("other.wav");
    for (const auto& c : cases)
    {
        const auto what = c.a.joinIntoString (" ") + " against " + c.b.joinIntoString (" ");
        juce::String messages;
        const auto first = renderWith (c.a, output, &messages);
        const auto second = renderWith (c.b, other, nullptr);
        // The first render must keep the 44100-sample length of the input.
        ASSERT_EQ (first.getNumSamples(), 44100) << what;

        const int differing = samplesThatDiffer (first, second);
        // "Different" needs more than 1000 of the 88200 samples to differ, so a handful of changed
        // samples does not count.
        EXPECT_TRUE (c.same ? differing == 0 : differing > 1000) << what << ": " << differing << " samples differ";
        // Cases with a warning check the first render's output, which is where an out-of-range
        // value is given.
        EXPECT_TRUE (c.warning == nullptr || messages.contains (c.warning)) << messages;
    }
}

TEST_F (Renderer, SixteenBitOutputIsTheFloatRenderRounded)
{
    // No --bits on the first run, so float.wav is the reference.
    writeWav (input, makeNoise (2, 8000, 7));
    const auto wide = folder.getChildFile ("float.wav");
    ASSERT_EQ (runRenderer ({ "--set", "hiss=0", input.getFullPathName(), wide.getFullPathName() }).exitCode, 0);
    ASSERT_EQ (runRenderer ({ "--set", "hiss=0", "--bits", "16", input.getFullPathName(), output.getFullPathName() })
                   .exitCode, 0);

    int bits = 0;
    const auto narrow = readAudioFile (output, nullptr, &bits);
    const auto reference = readAudioFile (wide);
    EXPECT_EQ (bits, 16);
    ASSERT_EQ (narrow.getNumSamples(), reference.getNumSamples());

    // Every sample a whole number of 1/32768 steps, within a step of the float render.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < narrow.getNumSamples(); ++i)
        {
            // A 16-bit sample read back as a float is a whole number of steps; for example, 0.25 ×
            // 32768 = 8192.
            const float steps = narrow.getSample (ch, i) * 32768.0f;
            ASSERT_EQ (steps, std::round (steps)) << ch << " " << i;
            // Rounding to 16 bits moves a sample by at most one step from the float render.
            ASSERT_NEAR (narrow.getSample (ch, i), reference.getSample (ch, i), 1.0f / 32768.0f) << ch << " " << i;
        }
}

TEST_F (Renderer, DemoRendersEightSecondsOfStereoAt48kHz)
{
    const auto run = runRenderer ({ "--demo", output.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // The summary line must give the demo's length, rate and channel layout.
    EXPECT_TRUE (run.output.contains ("8.00 s at 48000 Hz stereo")) << run.output;

    double rate = 0.0;
    const auto demo = readAudioFile (output, &rate);
    EXPECT_EQ (rate, 48000.0);
    ASSERT_EQ (demo.getNumChannels(), 2);
    EXPECT_EQ (demo.getNumSamples(), 8 * 48000);
    // The peak must be above 0.25 and at most 0.95: loud, but short of full scale.
    EXPECT_GT (demo.getMagnitude (0, demo.getNumSamples()), 0.25f);
    EXPECT_LE (demo.getMagnitude (0, demo.getNumSamples()), 0.95f);
    // Each whole second of the 8 must have an RMS above 0.01, so no part of the demo is silent.
    for (int second = 0; second < 8; ++second)
        EXPECT_GT (demo.getRMSLevel (0, second * 48000, 48000), 0.01f) << "silent in second " << second;
}

TEST_F (Renderer, AiffAndFlacInputRenderLikeTheSameSamplesInWav)
{
    // 24-bit files hold the noise rounded; the WAV holds those same rounded samples as floats.
    for (const auto& [name, channels] : { std::pair { "in.aiff", 2 }, std::pair { "in.flac", 1 } })
    {
        const auto coded = folder.getChildFile (name);
        ASSERT_TRUE (ferrovox::test::writeAudioFile (coded, makeNoise (channels, 6000, 8), 48000.0, 24)) << name;
        // Reading the coded file back gives the rounded samples, and these are what in.wav
        // receives. Both renders therefore start from the same values.
        const auto samples = readAudioFile (coded);
        ASSERT_EQ (samples.getNumChannels(), channels) << name;
        writeWav (input, samples, 48000.0);

        const auto fromCoded = folder.getChildFile ("coded-out.wav");
        ASSERT_EQ (runRenderer ({ "--set", "hiss=0", coded.getFullPathName(), fromCoded.getFullPathName() }).exitCode, 0)
            << name;
        ASSERT_EQ (runRenderer ({ "--set", "hiss=0", input.getFullPathName(), output.getFullPathName() }).exitCode, 0);

        double rate = 0.0;
        const auto rendered = readAudioFile (fromCoded, &rate);
        EXPECT_EQ (rate, 48000.0) << name;
        // The output begins with "RIFF", so the renderer writes WAV whatever the input format.
        EXPECT_EQ (fromCoded.loadFileAsString().substring (0, 4), "RIFF") << name << " did not become a WAV";
        EXPECT_EQ (samplesThatDiffer (rendered, readAudioFile (output)), 0) << name;
        EXPECT_GT (rendered.getMagnitude (0, rendered.getNumSamples()), 0.1f) << name;
        // Both files are deleted so the next format starts from a clean folder.
        coded.deleteFile();
        fromCoded.deleteFile();
    }
}

TEST_F (Renderer, SummaryGivesThePeakAndRmsOfWhatWentInAndCameOut)
{
    // A 1 kHz sine of 0.5 at 48 kHz peaks on its 12th sample: -6.0 dBFS peak, -9.0 dBFS RMS.
    writeWav (input, ferrovox::test::makeSine (2, 48000, 48000.0, 1000.0, 0.5f), 48000.0);
    // --set output=-6 is there so that the output figures differ from the input's.
    const auto run = runRenderer ({ "--set", "hiss=0", "--set", "output=-6", input.getFullPathName(), output.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("| in peak -6.0 dBFS, rms -9.0 dBFS |")) << run.output;

    // The output's figures are those of the file written, over both channels.
    const auto out = readAudioFile (output);
    // The sum is kept in double over both channels, matching the renderer's RMS over all samples.
    double sum = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < out.getNumSamples(); ++i)
            sum += (double) out.getSample (ch, i) * out.getSample (ch, i);
    // The -200 floor makes silence print as -200.0 instead of minus infinity. One decimal place
    // matches the summary's format.
    const auto db = [] (double linear) { return juce::String (juce::Decibels::gainToDecibels (linear, -200.0), 1); };
    const auto peak = db (out.getMagnitude (0, out.getNumSamples()));
    // The mean is taken over 2 × N squared samples, one set for each channel.
    const auto rms = db (std::sqrt (sum / (2.0 * out.getNumSamples())));
    EXPECT_TRUE (run.output.contains ("| out peak " + peak + " dBFS, rms " + rms + " dBFS |")) << run.output;
    // This checks that the "out" figures come from the written file and do not repeat the input's
    // -6.0.
    EXPECT_NE (peak, "-6.0") << "the output gain did not reach the figures";
}

TEST_F (Renderer, StateFileIsLoadedBeforeTheSettings)
{
    // A state with drive 0 and hiss 0 renders like the same values given with --set.
    const auto state = ferrovox::test::makeStateBlock ({ { "drive", 0.0f }, { "hiss", 0.0f }, { "output", -6.0f } });
    // The name keep.txt is filtered out by leftovers(), and the state is read from it whatever its
    // extension.
    const auto stateFile = folder.getChildFile ("keep.txt");
    stateFile.replaceWithData (state.getData(), state.getSize());

    writeWav (input, makeNoise (2, 6000, 5));
    const auto viaSet = folder.getChildFile ("set.wav");
    ASSERT_EQ (runRenderer ({ "--state", stateFile.getFullPathName(), "--set", "output=0", input.getFullPathName(),
                              output.getFullPathName() }).exitCode, 0);
    ASSERT_EQ (runRenderer ({ "--set", "drive=0", "--set", "hiss=0", input.getFullPathName(), viaSet.getFullPathName() })
                   .exitCode, 0);

    const auto a = readAudioFile (output);
    const auto b = readAudioFile (viaSet);
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
    // Only channel 0 is compared.
    for (int i = 0; i < a.getNumSamples(); ++i)
        ASSERT_EQ (a.getSample (0, i), b.getSample (0, i)) << i;
}

TEST_F (Renderer, InterruptedRenderLeavesTheOldOutputAndNoTemporaryFile)
{
    // Long enough that the signal arrives mid-render.
    writeWav (input, makeNoise (2, 44100 * 60, 6));
    output.replaceWithText ("an earlier render");

    const std::string path = FERROVOX_RENDER_PATH;
    const std::string in = input.getFullPathName().toStdString();
    const std::string out = output.getFullPathName().toStdString();
    const std::string block = "--block";
    const std::string blockSize = "64";
    // posix_spawn takes non-const char*. The std::string objects own the text and outlive the
    // spawn.
    char* argv[] = { const_cast<char*> (path.c_str()), const_cast<char*> (block.c_str()), const_cast<char*> (blockSize.c_str()),
                     const_cast<char*> (in.c_str()), const_cast<char*> (out.c_str()), nullptr };

    pid_t pid = 0;
    // The process is started directly, not through runProgram, so the test has its pid and can
    // signal it.
    ASSERT_EQ (posix_spawn (&pid, path.c_str(), nullptr, nullptr, argv, environ), 0);

    // Wait until the temporary file exists, then interrupt.
    for (int i = 0; i < 500 && leftovers().isEmpty(); ++i)
        juce::Thread::sleep (10);
    ASSERT_FALSE (leftovers().isEmpty()) << "the render never started writing";
    // SIGINT is sent only once writing has begun, so the interruption happens mid-render.
    kill (pid, SIGINT);

    int status = 0;
    waitpid (pid, &status, 0);
    // WIFEXITED means the renderer handled SIGINT and exited itself, instead of being killed by
    // the signal.
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_NE (WEXITSTATUS (status), 0);
    EXPECT_EQ (output.loadFileAsString(), "an earlier render");
    // The temporary file must be gone after the interrupt, and out.wav must still hold the earlier
    // text.
    EXPECT_TRUE (leftovers().isEmpty()) << leftovers().joinIntoString (", ");
}
