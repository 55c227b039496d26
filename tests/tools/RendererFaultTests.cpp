// The renderer facing damaged inputs and failing disks: it renders what a file really holds,
// says so, never reports a failed write as success and never replaces OUT with a damaged file.

#include "support/AudioFiles.h"
#include "support/ChildRun.h"
#include "support/StateBlocks.h"

#include "engine/SavedStateGuard.h"

#include <gtest/gtest.h>

namespace
{
using Run = ferrovox::testsupport::ChildRun;

Run render (const juce::StringArray& args)
{
    // Runs the built renderer as a child process and captures its exit code and output, with the
    // same limit value used by every run in these tests.
    return ferrovox::testsupport::runProgram (FERROVOX_RENDER_PATH, args, 120000);
}

// Seeded with 11, so every call with the same shape returns the same samples, each in [-0.4, 0.4).
// nextFloat's [0, 1) is mapped to [-1, 1) and then scaled.
juce::AudioBuffer<float> noise (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    juce::Random random (11);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, 0.4f * (random.nextFloat() * 2.0f - 1.0f));
    return buffer;
}

void writeAudio (const juce::File& file, const juce::AudioBuffer<float>& buffer, int bits)
{
    // An ASSERT inside a void helper returns only from the helper, so the calling test carries on
    // after a failed write. It does not stop there.
    ASSERT_TRUE (ferrovox::test::writeAudioFile (file, buffer, 44100.0, bits)) << file.getFullPathName();
}

using ferrovox::test::readAudioFile;

/** Byte offset of a chunk's identifier in a file's bytes. */
size_t findChunk (const juce::MemoryBlock& bytes, const char* id)
{
    // Copies the whole file into a string and returns the first place the identifier occurs
    // anywhere in the bytes, or std::string::npos when it does not occur.
    const auto text = std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
    return text.find (id);
}

// Overwrites the bytes in place, one per value, starting at offset. The caller must keep offset
// plus the number of values within the block.
void putBytes (juce::MemoryBlock& bytes, size_t offset, std::initializer_list<int> values)
{
    for (int v : values)
        static_cast<juce::uint8*> (bytes.getData())[offset++] = (juce::uint8) v;
}

/** A RIFF WAV header for PCM with any channel count and sample size, and `dataBytes` of zeros. */
juce::MemoryBlock handMadeWav (int channels, int bits, int dataBytes)
{
    juce::MemoryOutputStream out;
    // Bytes per frame, with each sample rounded up to whole bytes. For example, 1 channel at 12
    // bits gives (12 + 7) / 8 = 2, and 65535 channels at 16 bits give 131070. The floor of 1
    // covers zero channels.
    const int blockAlign = std::max (1, channels * ((bits + 7) / 8));
    out.write ("RIFF", 4);
    // The RIFF size counts "WAVE" (4), the fmt chunk header and body (8 + 16) and the data chunk
    // header (8), which is 36, plus the data itself.
    out.writeInt (36 + dataBytes);
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    // Format tag 1 is integer PCM, followed by the 16-byte fmt body fields in their standard
    // order.
    out.writeShort (1);
    // A count of 65535 becomes -1 as a short, but the two bytes written are the same bit pattern,
    // so a reader taking the field as unsigned sees 65535.
    out.writeShort ((short) channels);
    out.writeInt (44100);
    out.writeInt ((int) (44100u * (unsigned) blockAlign)); // wraps for absurd channel counts, as such a header would
    out.writeShort ((short) blockAlign);
    out.writeShort ((short) bits);
    out.write ("data", 4);
    out.writeInt (dataBytes);
    out.writeRepeatedByte (0, (size_t) dataBytes);
    return out.getMemoryBlock();
}

using ferrovox::test::stateBlockWithText;

// Each test gets a fresh empty temporary folder. The output path is only named here and never
// created, so its existence after a run shows the renderer made it.
class RendererFaults : public testing::Test
{
protected:
    void SetUp() override
    {
        // createTempFile only picks an unused name, and the next line makes the folder itself.
        folder = juce::File::createTempFile ("ferrovox-render-faults");
        ASSERT_TRUE (folder.createDirectory());
        output = folder.getChildFile ("out.wav");
    }

    void TearDown() override { folder.deleteRecursively(); }

    // Lists names directly inside dir, without recursion, including hidden ones. They are sorted
    // case-sensitively so a comparison with a fixed list does not depend on directory order.
    juce::StringArray filesIn (const juce::File& dir) const
    {
        juce::StringArray names;
        for (const auto& entry : juce::RangedDirectoryIterator (dir, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());
        names.sort (false);
        return names;
    }

    juce::File folder, output;
};
} // namespace

TEST_F (RendererFaults, EveryInputProblemGetsAMessageThatTellsTheTruth)
{
    const auto manyChannels = folder.getChildFile ("many.wav");
    // A header claiming 65535 channels with an empty data chunk, which the renderer must reject
    // for its channel count.
    manyChannels.replaceWithData (handMadeWav (65535, 16, 0).getData(), handMadeWav (65535, 16, 0).getSize());
    const auto twelveBit = folder.getChildFile ("twelve.wav");
    // A mono header declaring 12-bit samples, followed by 4000 zero bytes.
    const auto twelve = handMadeWav (1, 12, 4000);
    twelveBit.replaceWithData (twelve.getData(), twelve.getSize());
    const auto good = folder.getChildFile ("good.wav");
    writeAudio (good, noise (2, 2000), 16);

    juce::String deep = "<Parameters>";
    // Twenty nested elements inside Parameters make the text 21 levels deep, well past the 8-level
    // limit named in the expected message.
    deep << juce::String::repeatedString ("<a>", 20) << juce::String::repeatedString ("</a>", 20) << "</Parameters>";
    const auto deepState = folder.getChildFile ("deep.state");
    deepState.replaceWithData (stateBlockWithText (deep).getData(), stateBlockWithText (deep).getSize());
    const auto hugeState = folder.getChildFile ("huge.state");
    // 2 << 20 is 2,097,152 'x' characters in a single attribute. The expected message quotes
    // SavedStateGuard::maxTextBytes + 8 as the limit.
    const auto huge = stateBlockWithText ("<Parameters pad=\"" + juce::String::repeatedString ("x", 2 << 20) + "\"/>");
    hugeState.replaceWithData (huge.getData(), huge.getSize());

    struct Case
    {
        juce::StringArray args;
        juce::String expectedText;
    };
    const auto out = output.getFullPathName();
    const Case cases[] = {
        { { folder.getFullPathName(), out }, "is a folder, not an audio file" },
        { { manyChannels.getFullPathName(), out }, "has 65535 channels; only mono and stereo" },
        { { twelveBit.getFullPathName(), out }, "stores 12-bit samples" },
        { { "--state", deepState.getFullPathName(), good.getFullPathName(), out }, "nests deeper than 8 levels" },
        { { "--state", hugeState.getFullPathName(), good.getFullPathName(), out },
          "is larger than " + juce::String (ferrovox::SavedStateGuard::maxTextBytes + 8) + " bytes" },
    };

    // Every bad input must fail with exit code 1 and the common prefix, name the exact problem,
    // and leave no output file behind.
    for (const auto& c : cases)
    {
        const auto result = render (c.args);
        const auto what = c.args.joinIntoString (" ") + "\n" + result.output;
        EXPECT_EQ (result.exitCode, 1) << what;
        EXPECT_TRUE (result.output.startsWith ("ferrovox-render: error: ")) << what;
        EXPECT_TRUE (result.output.contains (c.expectedText)) << what;
        EXPECT_FALSE (output.exists()) << what;
    }
}

TEST_F (RendererFaults, StateValuesThatAreNotNumbersKeepTheDefaultWithAWarning)
{
    const auto in = folder.getChildFile ("in.wav");
    writeAudio (in, noise (2, 3000), 16);

    const auto stateFile = folder.getChildFile ("odd.state");
    // drive and output hold text that is not a finite number, while hiss holds a valid 0.0. The
    // warning must count only the first two and name them in document order.
    const auto state = stateBlockWithText (R"(<?xml version="1.0" encoding="UTF-8"?> <Parameters><PARAM id="drive" value="abc"/>)"
                                   R"(<PARAM id="output" value=""/><PARAM id="hiss" value="0.0"/></Parameters>)");
    stateFile.replaceWithData (state.getData(), state.getSize());
    // This reference is rendered with no state and only hiss set to 0, so it matches the state run
    // only if drive and output fell back to their defaults.
    const auto withDefaults = folder.getChildFile ("defaults.wav");

    const auto odd = render ({ "--state", stateFile.getFullPathName(), in.getFullPathName(), output.getFullPathName() });
    ASSERT_EQ (odd.exitCode, 0) << odd.output;
    // One line for all of them.
    EXPECT_TRUE (odd.output.contains ("warning: state file: 2 values are not finite numbers (drive, output); "
                                      "those parameters keep their defaults\n")) << odd.output;
    // The bad values are reported only in the combined line above, with no separate message for
    // each value.
    EXPECT_EQ (odd.output.indexOf ("not a finite number"), -1) << odd.output;

    // The same as no state at all, hiss aside.
    ASSERT_EQ (render ({ "--set", "hiss=0", in.getFullPathName(), withDefaults.getFullPathName() }).exitCode, 0);
    const auto a = readAudioFile (output), b = readAudioFile (withDefaults);
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
    // Channel 1 of the two renders is compared sample for sample, and exact equality is required.
    for (int i = 0; i < a.getNumSamples(); ++i)
        ASSERT_EQ (a.getSample (1, i), b.getSample (1, i)) << i;
}

TEST_F (RendererFaults, NonFiniteInputIsRenderedAsSilenceAndCounted)
{
    auto programme = noise (2, 48000);
    // Three non-finite samples in total: one NaN in channel 0 and both infinities side by side in
    // channel 1. That is the count the report must state.
    programme.setSample (0, 1000, std::numeric_limits<float>::quiet_NaN());
    programme.setSample (1, 2000, std::numeric_limits<float>::infinity());
    programme.setSample (1, 2001, -std::numeric_limits<float>::infinity());
    const auto in = folder.getChildFile ("nan.wav");
    writeAudio (in, programme, 32);

    const auto result = render ({ in.getFullPathName(), output.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("3 non-finite samples rendered as silence")) << result.output;
    EXPECT_FALSE (result.output.contains ("-200")) << result.output;

    const auto out = readAudioFile (output);
    ASSERT_EQ (out.getNumSamples(), 48000);
    // Every output sample, including those around the replaced positions, must be finite and no
    // larger in magnitude than 0.95.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (out.getSample (ch, i)) && std::abs (out.getSample (ch, i)) <= 0.95f) << ch << " " << i;
}

TEST_F (RendererFaults, FilesShorterThanTheirHeaderDeclaresRenderWhatTheyHold)
{
    constexpr int frames = 20000;
    const auto programme = noise (2, frames);

    struct Case
    {
        const char* what;
        const char* extension;
        std::function<void (juce::MemoryBlock&)> damage;
        int expectedFrames; // -1: whatever whole FLAC frames survive
        const char* expectedWarning;
    };

    // Finds the chunk, skips its 8-byte identifier and size plus headerExtra (the 8-byte offset
    // and block-size fields at the start of an AIFF SSND chunk), and keeps keptFrames × 4 bytes,
    // since 16-bit stereo uses 4 bytes per frame. For example, 12345.5 frames keeps 49382 bytes,
    // which is half a frame more than 12345 whole frames.
    const auto cutToFrames = [] (const char* dataChunk, int headerExtra, double keptFrames) {
        return [=] (juce::MemoryBlock& bytes) {
            const auto start = findChunk (bytes, dataChunk) + 8 + (size_t) headerExtra;
            bytes.setSize (start + (size_t) (keptFrames * 4));
        };
    };

    // The second WAV case overwrites the data chunk's size field, 4 bytes after its identifier.
    // The second AIFF case writes at COMM + 10, past the identifier, the size and the 2-byte
    // channel count, which is the frame-count field. Both headers then claim far more than the
    // 20000 frames stored.
    const Case cases[] = {
        { "WAV cut mid-frame", ".wav", cutToFrames ("data", 0, 12345.5), 12345, "ends after 12345 of its 20000 declared frames" },
        { "WAV declaring 4 GB", ".wav",
          [] (juce::MemoryBlock& bytes) { putBytes (bytes, findChunk (bytes, "data") + 4, { 0xf0, 0xff, 0xff, 0xf0 }); },
          frames, "ends after 20000 of its" },
        { "AIFF cut", ".aif", cutToFrames ("SSND", 8, 7000), 7000, "ends after 7000 of its 20000 declared frames" },
        { "AIFF declaring 0xFFFFFFFF frames", ".aif",
          [] (juce::MemoryBlock& bytes) { putBytes (bytes, findChunk (bytes, "COMM") + 10, { 0xff, 0xff, 0xff, 0xff }); },
          frames, "declares an impossible length; rendered the 20000 frames it holds" },
        { "FLAC cut in half", ".flac", [] (juce::MemoryBlock& bytes) { bytes.setSize (bytes.getSize() / 2); }, -1,
          "of its 20000 declared frames" },
    };

    for (const auto& c : cases)
    {
        // The same two names are reused by every case with the same extension, so each case
        // overwrites the files of the previous one.
        const auto intact = folder.getChildFile (juce::String ("intact") + c.extension);
        const auto damaged = folder.getChildFile (juce::String ("damaged") + c.extension);
        writeAudio (intact, programme, 16);
        juce::MemoryBlock bytes;
        ASSERT_TRUE (intact.loadFileAsData (bytes));
        c.damage (bytes);
        damaged.replaceWithData (bytes.getData(), bytes.getSize());

        const auto reference = folder.getChildFile ("reference.wav");
        // Both renders turn hiss off, so the damaged render can be compared sample for sample with
        // the intact one.
        ASSERT_EQ (render ({ "--set", "hiss=0", intact.getFullPathName(), reference.getFullPathName() }).exitCode, 0);
        const auto result = render ({ "--set", "hiss=0", damaged.getFullPathName(), output.getFullPathName() });
        ASSERT_EQ (result.exitCode, 0) << c.what << "\n" << result.output;
        // The warning must name the damaged file in quotes, followed by a space.
        EXPECT_TRUE (result.output.contains ("warning: '" + damaged.getFileName() + "' " )) << c.what << "\n" << result.output;
        EXPECT_TRUE (result.output.contains (c.expectedWarning)) << c.what << "\n" << result.output;
        // Caps the output size, so a render sized from an inflated declared length instead of the
        // data actually present fails here.
        EXPECT_LT (output.getSize(), 200000) << c.what;

        const auto out = readAudioFile (output);
        const auto expected = readAudioFile (reference);
        // When a case gives an exact count it is checked. For the FLAC case, a length strictly
        // between 5000 and 20000 frames is accepted.
        if (c.expectedFrames >= 0)
            EXPECT_EQ (out.getNumSamples(), c.expectedFrames) << c.what;
        else
            EXPECT_TRUE (out.getNumSamples() > frames / 4 && out.getNumSamples() < frames) << c.what << ": " << out.getNumSamples();

        // Up to where the damage begins to matter (the look-ahead before the end), the render
        // is the intact file's render.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i + 200 < out.getNumSamples(); ++i)
                ASSERT_EQ (out.getSample (ch, i), expected.getSample (ch, i)) << c.what << " channel " << ch << " sample " << i;
    }
}

TEST_F (RendererFaults, AFailingWriteLeavesTheOldOutputAndSaysWhy)
{
    // The file size limit makes a write fail part-way, like a full disk would.
    const auto in = folder.getChildFile ("in.wav");
    writeAudio (in, noise (2, 44100 * 2), 16);
    output.replaceWithText ("an earlier render");

    // SIGXFSZ is ignored so that exceeding the limit makes write() fail with "File too large"
    // instead of killing the process. ulimit -f 100 caps any file the shell's children write, and
    // two seconds of stereo input renders past that cap. exec makes the renderer's exit code the
    // shell's exit code.
    const auto command = "trap '' XFSZ; ulimit -f 100; exec '" + juce::String (FERROVOX_RENDER_PATH) + "' '"
                       + in.getFullPathName() + "' '" + output.getFullPathName() + "'";
    // The shell is used only to set the trap and the limit; the renderer is started through it.
    const auto result = ferrovox::testsupport::runProgram ("/bin/sh", { "-c", command }, 120000);
    EXPECT_EQ (result.exitCode, 1) << result.output;
    EXPECT_TRUE (result.output.startsWith ("ferrovox-render: error: writing 'out.wav' failed (write failed: File too large)"))
        << result.output;
    EXPECT_TRUE (result.output.contains ("'out.wav' was left as it was")) << result.output;
    EXPECT_EQ (output.loadFileAsString(), "an earlier render");
    // After the failure only the input and the untouched old output remain, with no temporary file
    // from the failed write left behind.
    EXPECT_EQ (filesIn (folder), (juce::StringArray { "in.wav", "out.wav" }));
}

TEST_F (RendererFaults, AFullDiskLeavesTheOldOutputAndSaysWhy)
{
    // A tmpfs of 256 KiB in a mount namespace of its own; needs the right to mount one.
    const auto in = folder.getChildFile ("in.wav");
    writeAudio (in, noise (2, 44100 * 2), 16);
    const auto disk = folder.getChildFile ("disk");
    ASSERT_TRUE (disk.createDirectory());

    const auto diskPath = disk.getFullPathName();
    // If mount fails, the script exits 77 before printing "exit=", which sends the test to the
    // skip below. On success it prints the renderer's exit code, the old output's content and the
    // space-separated list that ls -A gives for the small disk.
    const auto script = "mount -t tmpfs -o size=256k ferrovox-test '" + diskPath + "' || exit 77; "
                      + "printf 'an earlier render' > '" + diskPath + "/out.wav'; '" + juce::String (FERROVOX_RENDER_PATH) + "' '"
                      + in.getFullPathName() + "' '" + diskPath + "/out.wav'; echo \"exit=$?\"; "
                      + "echo \"kept=$(cat '" + diskPath + "/out.wav')\"; echo \"files=$(ls -A '" + diskPath + "' | tr '\\n' ' ')\"";
    // unshare -m runs the script in a private mount namespace, so the tmpfs cannot be seen from
    // outside it.
    const auto result = ferrovox::testsupport::runProgram ("unshare", { "-m", "/bin/sh", "-c", script }, 120000);
    // No "exit=" line means the mount, or unshare itself, did not succeed, so the test skips
    // instead of failing.
    if (! result.output.contains ("exit="))
        GTEST_SKIP() << "cannot mount a tmpfs in a private namespace here: " << result.output;

    EXPECT_TRUE (result.output.contains ("ferrovox-render: error: writing 'out.wav' failed (")) << result.output;
    EXPECT_TRUE (result.output.contains ("No space left on device")) << result.output;
    EXPECT_TRUE (result.output.contains ("exit=1")) << result.output;
    EXPECT_TRUE (result.output.contains ("kept=an earlier render")) << result.output;
    // ls -A prints one name per line, and tr turns each newline into a space. The only name,
    // out.wav, therefore appears followed by a space, then echo's own newline.
    EXPECT_TRUE (result.output.contains ("files=out.wav \n")) << result.output;
}
