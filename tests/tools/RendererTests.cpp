// Runs the ferrovox-render executable end to end.

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
struct Result
{
    int exitCode = -1;
    juce::String output;
};

Result runRenderer (const juce::StringArray& args)
{
    juce::StringArray command { FERROVOX_RENDER_PATH };
    command.addArray (args);
    juce::ChildProcess process;
    Result result;
    if (process.start (command))
    {
        result.output = process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);
        result.exitCode = (int) process.getExitCode();
    }
    return result;
}

juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, int seed)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    juce::Random random (seed);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, 0.4f * (random.nextFloat() * 2.0f - 1.0f));
    return buffer;
}

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate = 44100.0)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), sampleRate, (unsigned) buffer.getNumChannels(), 32, {}, 0));
    ASSERT_NE (writer, nullptr);
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()));
}

juce::AudioBuffer<float> readAudio (const juce::File& file, double* sampleRate = nullptr, int* bits = nullptr)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    juce::AudioBuffer<float> buffer;
    if (reader != nullptr)
    {
        buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        if (sampleRate != nullptr)
            *sampleRate = reader->sampleRate;
        if (bits != nullptr)
            *bits = (int) reader->bitsPerSample;
    }
    return buffer;
}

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
    const auto compensated = readAudio (output, &rate, &bits);
    const auto kept = readAudio (raw);
    EXPECT_EQ (rate, 48000.0);
    EXPECT_EQ (bits, 32);
    ASSERT_EQ (compensated.getNumChannels(), 2);
    ASSERT_EQ (compensated.getNumSamples(), programme.getNumSamples());
    ASSERT_EQ (kept.getNumSamples(), programme.getNumSamples());

    // The compensated render is the raw stream moved 96 samples earlier, with the tail flushed.
    constexpr int latency = 96;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i + latency < programme.getNumSamples(); ++i)
            ASSERT_EQ (compensated.getSample (ch, i), kept.getSample (ch, i + latency)) << ch << " " << i;
    EXPECT_GT (compensated.getMagnitude (programme.getNumSamples() - latency, latency), 0.01f);
}

TEST_F (Renderer, CompensatedOutputLinesUpWithTheInput)
{
    // A single click: after compensation it comes out within the oversampling filters' few
    // samples of group delay, not a look-ahead later.
    juce::AudioBuffer<float> click (1, 8000);
    click.clear();
    click.setSample (0, 4000, 0.5f);
    writeWav (input, click);

    const auto run = runRenderer ({ "--set", "hiss=0", "--set", "flutter=0", "--set", "drive=0", "--bits", "24",
                                    input.getFullPathName(), output.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    int bits = 0;
    const auto out = readAudio (output, nullptr, &bits);
    EXPECT_EQ (bits, 24);
    ASSERT_EQ (out.getNumChannels(), 1);
    int peakAt = 0;
    for (int i = 0; i < out.getNumSamples(); ++i)
        if (std::abs (out.getSample (0, i)) > std::abs (out.getSample (0, peakAt)))
            peakAt = i;
    EXPECT_NEAR (peakAt, 4000, 8);
}

TEST_F (Renderer, ErrorsExitNonZeroWithOneClearLineAndKeepAnExistingOutput)
{
    writeWav (input, makeNoise (2, 4000, 2));
    writeWav (folder.getChildFile ("quad.wav"), makeNoise (4, 1000, 3));
    folder.getChildFile ("notaudio.wav").replaceWithText ("this is not audio");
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
    };

    for (const auto& c : cases)
    {
        const auto result = runRenderer (c.args);
        const auto text = result.output.trim();
        EXPECT_NE (result.exitCode, 0) << c.args.joinIntoString (" ");
        EXPECT_TRUE (text.contains (c.expectedText)) << c.args.joinIntoString (" ") << "\n" << text;
        EXPECT_TRUE (text.upToFirstOccurrenceOf ("\n", false, false).startsWith ("ferrovox-render: error: ")) << text;
        EXPECT_EQ (output.loadFileAsString(), "an earlier render");
        EXPECT_EQ (leftovers(), (juce::StringArray { "notaudio.wav", "quad.wav" })) << c.args.joinIntoString (" ");
    }
}

TEST_F (Renderer, OutOfRangeValuesAreClampedWithAWarning)
{
    writeWav (input, makeNoise (2, 2000, 4));
    const auto run = runRenderer ({ "--set", "output=12", "--set", "autogain=off", input.getFullPathName(), output.getFullPathName() });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("warning: output=12 is outside -24 .. 6; using 6")) << run.output;
}

TEST_F (Renderer, StateFileIsLoadedBeforeTheSettings)
{
    // A state with drive 0 and hiss 0 renders like the same values given with --set.
    const juce::String xml = R"(<?xml version="1.0" encoding="UTF-8"?> <Parameters><PARAM id="drive" value="0.0"/>)"
                             R"(<PARAM id="hiss" value="0.0"/><PARAM id="output" value="-6.0"/></Parameters>)";
    juce::MemoryOutputStream state;
    state.writeInt (0x21324356);
    state.writeInt ((int) xml.getNumBytesAsUTF8());
    state.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
    state.writeByte (0);
    const auto stateFile = folder.getChildFile ("keep.txt");
    stateFile.replaceWithData (state.getData(), state.getDataSize());

    writeWav (input, makeNoise (2, 6000, 5));
    const auto viaSet = folder.getChildFile ("set.wav");
    ASSERT_EQ (runRenderer ({ "--state", stateFile.getFullPathName(), "--set", "output=0", input.getFullPathName(),
                              output.getFullPathName() }).exitCode, 0);
    ASSERT_EQ (runRenderer ({ "--set", "drive=0", "--set", "hiss=0", input.getFullPathName(), viaSet.getFullPathName() })
                   .exitCode, 0);

    const auto a = readAudio (output);
    const auto b = readAudio (viaSet);
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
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
    char* argv[] = { const_cast<char*> (path.c_str()), const_cast<char*> (block.c_str()), const_cast<char*> (blockSize.c_str()),
                     const_cast<char*> (in.c_str()), const_cast<char*> (out.c_str()), nullptr };

    pid_t pid = 0;
    ASSERT_EQ (posix_spawn (&pid, path.c_str(), nullptr, nullptr, argv, environ), 0);

    // Wait until the temporary file exists, then interrupt.
    for (int i = 0; i < 500 && leftovers().isEmpty(); ++i)
        juce::Thread::sleep (10);
    ASSERT_FALSE (leftovers().isEmpty()) << "the render never started writing";
    kill (pid, SIGINT);

    int status = 0;
    waitpid (pid, &status, 0);
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_NE (WEXITSTATUS (status), 0);
    EXPECT_EQ (output.loadFileAsString(), "an earlier render");
    EXPECT_TRUE (leftovers().isEmpty()) << leftovers().joinIntoString (", ");
}
