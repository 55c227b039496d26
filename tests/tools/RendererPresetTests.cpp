// The renderer's presets: --preset, --preset-file and --list-presets, run end to end with the
// user's presets file in a scratch home folder.

#include "support/ChildRun.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using RunResult = ferrovox::testsupport::ChildRun;

// Fixture that points HOME at a fresh scratch folder holding one user preset, "Night Drive", and a
// short noise file. The renderer started by each test therefore sees only this presets file, and
// the real user's settings are never touched.
class RendererPresets : public testing::Test
{
protected:
    // Every step uses ASSERT, so a failure here stops SetUp and gtest skips the test body.
    // TearDown still runs, so HOME is still restored.
    void SetUp() override
    {
        // createTempFile only yields an unused path; createDirectory on the next line turns that
        // path into the folder.
        home = juce::File::createTempFile ("ferrovox-render-home");
        ASSERT_TRUE (home.createDirectory());
        // getenv's pointer is copied into oldHome before setenv, because setenv may invalidate it.
        // hadHome keeps "unset" apart from "set to empty" so TearDown can put back exactly what
        // was there.
        const auto* previous = std::getenv ("HOME");
        hadHome = previous != nullptr;
        oldHome = previous != nullptr ? previous : "";
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

        // The list test expects "Night Drive", so the renderer must read user presets from this
        // path under HOME.
        const auto presets = home.getChildFile (".config/Orvendel/Ferrovox/presets.json");
        ASSERT_TRUE (presets.getParentDirectory().createDirectory());
        // The values are kept in step with the --set list in
        // NamedPresetsRenderLikeTheirValuesAndSetStillAppliesOnTop; change both together.
        ASSERT_TRUE (presets.replaceWithText (R"({"presets": [{"name": "Night Drive", "drive": 0.61, "warmth": 0.2,
            "bias": 0.1, "output": -4, "flutter": 0.05, "hiss": 0.2, "input": 3, "tapetype": 2}]})"));

        input = home.getChildFile ("in.wav");
        // Stereo noise of 6000 samples at up to 0.5. The fixed seed 7 gives the same input in
        // every run, so renders can be compared byte for byte.
        juce::AudioBuffer<float> noise (2, 6000);
        juce::Random random (7);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < noise.getNumSamples(); ++i)
                noise.setSample (ch, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));
        juce::WavAudioFormat wav;
        // This writes a 32-bit WAV at 48000 Hz. The writer is destroyed at the end of SetUp, which
        // finishes the file before any test reads it.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (input), 48000.0, 2, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (noise, 0, noise.getNumSamples()));
    }

    // Restores HOME only after the test has finished, so the renderer's child processes have all
    // seen the scratch HOME.
    void TearDown() override
    {
        if (hadHome)
            ::setenv ("HOME", oldHome.toRawUTF8(), 1);
        else
            ::unsetenv ("HOME");
        home.deleteRecursively();
    }

    // Each call starts a new renderer process and returns its exit code and captured output.
    static RunResult render (const juce::StringArray& args)
    {
        return ferrovox::testsupport::runProgram (FERROVOX_RENDER_PATH, args, 60000);
    }

    /** Renders the input with `args` (hiss off, so that runs compare sample for sample). */
    juce::MemoryBlock renderWith (juce::StringArray args, const juce::String& outName)
    {
        // The outName values differ so that two renders in one test do not overwrite each other.
        const auto out = home.getChildFile (outName);
        // --set hiss=0 is appended after the caller's arguments, so it still applies on top of any
        // preset. Without it the renders would not match sample for sample. Input and output go
        // last, as positional arguments.
        args.addArray ({ "--set", "hiss=0", input.getFullPathName(), out.getFullPathName() });
        const auto run = render (args);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        juce::MemoryBlock data;
        // If the render failed, loadFileAsData leaves data empty. The exit-code EXPECT has already
        // recorded the failure, and the comparisons that follow also fail.
        out.loadFileAsData (data);
        return data;
    }

    // Splits on spaces, so "drive=0.3 warmth=1" becomes --set drive=0.3 --set warmth=1. Values
    // must not contain spaces.
    static juce::StringArray setList (const char* values)
    {
        juce::StringArray args;
        for (const auto& pair : juce::StringArray::fromTokens (values, " ", ""))
            args.addArray ({ "--set", pair });
        return args;
    }

    juce::File home, input;
    bool hadHome = false;
    juce::String oldHome;
};

TEST_F (RendererPresets, ListShowsFactoryAndUserPresets)
{
    const auto run = render ({ "--list-presets" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    for (const auto* name : { "80s Warm", "Vintage Lo-Fi", "Bass", "Night Drive" })
        EXPECT_TRUE (run.output.contains (juce::String ("\n  ") + name + "\n")) << name << "\n" << run.output;
    // The factory preset Bass must come before the user preset.
    EXPECT_LT (run.output.indexOf ("Bass"), run.output.indexOf ("Night Drive"));
}

TEST_F (RendererPresets, NamedPresetsRenderLikeTheirValuesAndSetStillAppliesOnTop)
{
    // A factory preset sets input 0 even when a state says otherwise; --set comes last.
    const auto factory = renderWith ({ "--preset", "Vintage Lo-Fi", "--set", "output=-3" }, "factory.wav");
    // The same values spelled out as --set, in the same order, with output=-3 last as in the
    // factory render.
    const auto factorySet = renderWith (setList ("drive=0.3 warmth=1 bias=-0.08 output=-3 flutter=0.1 input=0 tapetype=0"),
                                        "factory-set.wav");
    // 6000 frames × 2 channels × 4 bytes is 48000 bytes of samples. A size above 40000 therefore
    // rules out two empty results comparing equal.
    EXPECT_GT (factory.getSize(), 40000u);
    // Whole file bytes are compared, so even a header difference would fail.
    EXPECT_TRUE (factory == factorySet);

    const auto user = renderWith ({ "--preset", "Night Drive" }, "user.wav");
    const auto userSet = renderWith (setList ("drive=0.61 warmth=0.2 bias=0.1 output=-4 flutter=0.05 input=3 tapetype=2"),
                                     "user-set.wav");
    EXPECT_TRUE (user == userSet);
    // The user render differing from the factory one shows that --preset actually changed the
    // sound.
    EXPECT_FALSE (user == factory);
}

TEST_F (RendererPresets, PresetFilesRenderLikeTheirValues)
{
    const auto patch = home.getChildFile ("warm.tapepatch");
    // The name, version and author keys carry no sound settings. The file's hiss=0.3 is overridden
    // by renderWith's hiss=0.
    ASSERT_TRUE (patch.replaceWithText (R"({"name": "Warm", "version": "1.3", "author": "", "drive": 0.4,
        "warmth": 0.9, "bias": 0.02, "output": -2, "input": -1.5, "flutter": 0.0, "hiss": 0.3, "tapetype": 1})"));

    const auto viaFile = renderWith ({ "--preset-file", patch.getFullPathName() }, "file.wav");
    const auto viaSet = renderWith (setList ("drive=0.4 warmth=0.9 bias=0.02 output=-2 input=-1.5 flutter=0 tapetype=1"),
                                    "file-set.wav");
    EXPECT_TRUE (viaFile == viaSet);
}

// The user preset here shares its name with the factory preset Bass. A second user preset has only
// a name, made of control characters.
TEST_F (RendererPresets, AUserPresetNamedLikeAFactoryPresetIsChosenAsTheMenuShowsItAndNamesPrintSafely)
{
    const auto presets = home.getChildFile (".config/Orvendel/Ferrovox/presets.json");
    // This overwrites the presets file from SetUp, so "Night Drive" is not present in this test.
    ASSERT_TRUE (presets.replaceWithText (R"({"presets": [{"name": "Bass", "drive": 0.61, "warmth": 0.2, "bias": 0.1,
        "output": -4, "flutter": 0.05, "hiss": 0.2, "input": 3, "tapetype": 2}, {"name": "Bell\u0007\u001b[2J"}]})"));

    const auto list = render ({ "--list-presets" });
    ASSERT_EQ (list.exitCode, 0) << list.output;
    // The colliding user preset is listed with a prefix before its name, and that prefixed name is
    // what --preset accepts below.
    EXPECT_TRUE (list.output.contains (juce::String::fromUTF8 ("\n  \xe2\x99\xa5 Bass\n"))) << list.output;
    // Control characters in a name are printed as \xNN text.
    EXPECT_TRUE (list.output.contains ("\n  Bell\\x07\\x1b[2J\n")) << list.output;
    EXPECT_FALSE (list.output.containsChar ((juce::juce_wchar) 0x1b));

    // The prefixed name selects the user preset and the plain name selects the factory one, shown
    // by comparing each with the user preset's values.
    const auto users = renderWith ({ "--preset", juce::String::fromUTF8 ("\xe2\x99\xa5 Bass") }, "user.wav");
    const auto factory = renderWith ({ "--preset", "Bass" }, "factory.wav");
    const auto userSet = renderWith (setList ("drive=0.61 warmth=0.2 bias=0.1 output=-4 flutter=0.05 input=3 tapetype=2"),
                                     "user-set.wav");
    EXPECT_TRUE (users == userSet);
    EXPECT_FALSE (users == factory);

    // Lookup fails before any audio is read. The message must quote the name with its control
    // character escaped, and no raw byte 7 may reach the output.
    const auto unknown = render ({ "--preset", "Nope\x07", input.getFullPathName(), home.getChildFile ("x.wav").getFullPathName() });
    EXPECT_NE (unknown.exitCode, 0);
    EXPECT_TRUE (unknown.output.contains ("unknown preset 'Nope\\x07'")) << unknown.output;
    EXPECT_FALSE (unknown.output.containsChar ((juce::juce_wchar) 7));
}

TEST_F (RendererPresets, BadPresetsFailWithAClearLine)
{
    const auto text = home.getChildFile ("notes.tapepatch");
    ASSERT_TRUE (text.replaceWithText ("just words"));
    const auto large = home.getChildFile ("large.tapepatch");
    // 2 << 20 is 2097152 spaces before "{}", so the file is over the 1048576-byte limit even
    // though it would parse. The size check must reject it before parsing.
    ASSERT_TRUE (large.replaceWithText (juce::String::repeatedString (" ", 2 << 20) + "{}"));
    const auto out = home.getChildFile ("never.wav");

    struct Case
    {
        juce::StringArray args;
        const char* expected;
    };

    const Case cases[] = {
        { { "--preset", "Nope" }, "unknown preset 'Nope' (valid: 80s Warm, Hot Tape," },
        { { "--preset", "bass" }, "Bass, Night Drive)" },
        { { "--preset-file", text.getFullPathName() }, "is not a valid .tapepatch file" },
        { { "--preset-file", home.getChildFile ("gone.tapepatch").getFullPathName() }, "does not exist" },
        { { "--preset-file", home.getFullPathName() }, "is a folder, not a file" },
        { { "--preset-file", large.getFullPathName() }, "is larger than 1048576 bytes (1 MiB), the limit for a preset file" },
        { { "--preset", "Bass", "--preset-file", text.getFullPathName() }, "cannot be combined" },
    };

    for (const auto& c : cases)
    {
        auto args = c.args;
        args.addArray ({ input.getFullPathName(), out.getFullPathName() });
        // Input and output are appended last, so each case fails on its preset and not on missing
        // arguments.
        const auto run = render (args);
        EXPECT_NE (run.exitCode, 0) << c.expected;
        EXPECT_TRUE (run.output.contains (c.expected)) << run.output;
        // No case may create the output file.
        EXPECT_FALSE (out.exists());
    }
}

} // namespace
