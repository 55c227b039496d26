// The standalone application as a user runs it: on a JACK server, and ended by the desktop or a
// service manager with SIGTERM, or from a terminal with Ctrl-C (SIGINT).

#include "support/ChildProgram.h"
#include "support/ChildRun.h"
#include "support/HostTestSupport.h"
#include "support/JackServer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <csignal>
#include <gtest/gtest.h>

using namespace ferrovox::hosttest;

namespace
{
/** True once the process has a handler for the signal (it installs them last when starting). */
bool catchesSignal (pid_t pid, int signalNumber)
{
    const auto status = juce::File ("/proc/" + juce::String (pid) + "/status").loadFileAsString();
    const auto mask = status.fromFirstOccurrenceOf ("SigCgt:", false, false).trim().upToFirstOccurrenceOf ("\n", false, false);
    return mask.isNotEmpty() && ((mask.getHexValue64() >> (signalNumber - 1)) & 1) != 0;
}

bool waitUntilCatching (ChildProgram& app, int signalNumber, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (app.isRunning() && juce::Time::getMillisecondCounter() < deadline)
    {
        if (catchesSignal (app.getPid(), signalNumber))
            return true;
        juce::Thread::sleep (50);
    }
    return false;
}

/** The largest top-level window named "Ferrovox" on the display, at its place on the screen, as
    xwininfo reports it. */
juce::Rectangle<int> largestFerrovoxWindow()
{
    const auto xwininfo = ferrovox::testsupport::runProgram ("xwininfo", { "-root", "-tree" }, 10000);
    if (xwininfo.exitCode != 0)
        return {};

    juce::Rectangle<int> largest;
    for (const auto& line : juce::StringArray::fromLines (xwininfo.output))
    {
        if (! line.contains ("\"Ferrovox\""))
            continue;

        // ... "Ferrovox": ("Ferrovox" "Ferrovox")  1400x1320+0+0  +12+40
        const auto fields = juce::StringArray::fromTokens (line.fromLastOccurrenceOf (")", false, false).trim(), " ", "");
        if (fields.size() < 2)
            continue;

        // The absolute place is "+x+y", each number possibly negative ("+-64+-180").
        const auto size = fields[0].upToFirstOccurrenceOf ("+", false, false);
        const auto place = fields[1].substring (1);
        const juce::Rectangle<int> window (place.upToFirstOccurrenceOf ("+", false, false).getIntValue(),
                                           place.fromFirstOccurrenceOf ("+", false, false).getIntValue(),
                                           size.upToFirstOccurrenceOf ("x", false, false).getIntValue(),
                                           size.fromFirstOccurrenceOf ("x", false, false).getIntValue());
        if (window.getWidth() * window.getHeight() > largest.getWidth() * largest.getHeight())
            largest = window;
    }
    return largest;
}

/** The size of the display's root window. */
juce::Rectangle<int> screenSize()
{
    const auto xwininfo = ferrovox::testsupport::runProgram ("xwininfo", { "-root" }, 10000);
    if (xwininfo.exitCode != 0)
        return {};

    const auto& output = xwininfo.output;
    const auto value = [&] (const char* key)
    { return output.fromFirstOccurrenceOf (key, false, false).trim().getIntValue(); };
    return { value ("Width:"), value ("Height:") };
}

class StandaloneApp : public testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            FAIL() << "the standalone application needs a display: run the host tests under xvfb-run -a";
    }

    bool start (const juce::String& jackEnvironment)
    {
        return app.start ({ FERROVOX_STANDALONE_PATH }, { jackEnvironment, "HOME=" + home.folder.getFullPathName() });
    }

    juce::File settingsFile() const { return home.folder.getChildFile (".config/Ferrovox.settings"); }

    /** The named value of the settings file, as JUCE's properties file stores it. */
    std::unique_ptr<juce::XmlElement> settingsValue (const juce::String& name) const
    {
        const auto xml = juce::parseXML (settingsFile());
        if (xml == nullptr)
            return {};

        for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
            if (value->getStringAttribute ("name") == name)
                return std::make_unique<juce::XmlElement> (*value);

        return {};
    }

    /** The saved plug-in state's parameters, by identifier. */
    std::map<juce::String, float> savedParameters() const
    {
        std::map<juce::String, float> values;
        const auto value = settingsValue ("filterState");
        juce::MemoryBlock block;
        if (value == nullptr || ! block.fromBase64Encoding (value->getStringAttribute ("val")))
            return values;

        if (const auto state = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize()))
            for (auto* param : state->getChildWithTagNameIterator ("PARAM"))
                values[param->getStringAttribute ("id")] = (float) param->getDoubleAttribute ("value");

        return values;
    }

    void seedPluginState (const std::map<juce::String, float>& values)
    {
        settingsFile().getParentDirectory().createDirectory();
        juce::PropertiesFile settings (settingsFile(), juce::PropertiesFile::Options());
        settings.setValue ("filterState", makeStateBlock (values).toBase64Encoding());
        ASSERT_TRUE (settings.save());
    }

    ScratchFolder home;
    ChildProgram app;
};
} // namespace

TEST_F (StandaloneApp, PlaysThroughARunningJackServerAndSavesItsSettingsOnSigterm)
{
    JackServer jack;
    juce::String error;
    ASSERT_TRUE (jack.start (error)) << error;
    ASSERT_TRUE (start (jack.environment()));

    // A first start finds the JACK server and plays through it: two inputs, two outputs.
    ASSERT_TRUE (jack.waitForPorts ("Ferrovox", 4, 30000)) << app.output();
    EXPECT_EQ (jack.portsOf ("Ferrovox"),
               (juce::StringArray { "Ferrovox:in_1", "Ferrovox:in_2", "Ferrovox:out_1", "Ferrovox:out_2" }));
    ASSERT_TRUE (waitUntilCatching (app, SIGTERM, 30000)) << app.output();

    ASSERT_TRUE (app.signal (SIGTERM));
    EXPECT_EQ (describeWaitStatus (app.waitForExit (15000)), "exit 0") << app.output();

    const auto audioSetup = settingsValue ("audioSetup");
    ASSERT_NE (audioSetup, nullptr) << settingsFile().loadFileAsString();
    ASSERT_NE (audioSetup->getChildByName ("DEVICESETUP"), nullptr);
    EXPECT_EQ (audioSetup->getChildByName ("DEVICESETUP")->getStringAttribute ("deviceType"), "JACK");

    const auto saved = savedParameters();
    EXPECT_EQ (saved.size(), expectedParameters().size()) << settingsFile().loadFileAsString();
    EXPECT_FLOAT_EQ (saved.at ("drive"), 0.25f);
}

TEST_F (StandaloneApp, SavesThePluginStateWhenInterruptedFromATerminal)
{
    // Settings of an older run that stored two parameters: what the application saves on the
    // way out is its own state, with a child for every parameter and the values it restored.
    seedPluginState ({ { "drive", 0.8f }, { "tapetype", 2.0f } });
    ASSERT_TRUE (start ("JACK_DEFAULT_SERVER=ferrovox-test-no-server"));
    ASSERT_TRUE (waitUntilCatching (app, SIGTERM, 30000)) << app.output();

    ASSERT_TRUE (app.signal (SIGINT));
    EXPECT_EQ (describeWaitStatus (app.waitForExit (15000)), "exit 0") << app.output();

    const auto saved = savedParameters();
    ASSERT_EQ (saved.size(), expectedParameters().size()) << settingsFile().loadFileAsString();
    EXPECT_FLOAT_EQ (saved.at ("drive"), 0.8f);
    EXPECT_FLOAT_EQ (saved.at ("tapetype"), 2.0f);
    EXPECT_NE (settingsValue ("audioSetup"), nullptr);
}

TEST_F (StandaloneApp, ShowsTheDeckInItsWindow)
{
    ASSERT_TRUE (start ("JACK_DEFAULT_SERVER=ferrovox-test-no-server"));
    ASSERT_TRUE (waitUntilCatching (app, SIGTERM, 30000)) << app.output();

    // The deck is at least 700 x 660 and keeps its aspect ratio (JUCE's generic list of
    // parameters would be a narrow column); the window may be fitted to the display.
    juce::Rectangle<int> window;
    const auto deadline = juce::Time::getMillisecondCounter() + 15000;
    while (juce::Time::getMillisecondCounter() < deadline && window.getWidth() < 700)
    {
        window = largestFerrovoxWindow();
        juce::Thread::sleep (100);
    }

    EXPECT_GE (window.getWidth(), 700) << window.toString();
    EXPECT_GE (window.getHeight(), 660) << window.toString();
    EXPECT_NEAR ((double) window.getWidth() / window.getHeight(), 1400.0 / 1320.0, 0.06) << window.toString();

    // On a display smaller than the deck's design size (the virtual one is 1280 x 1024), the whole
    // window, title bar included, lies on the screen.
    const auto screen = screenSize();
    ASSERT_FALSE (screen.isEmpty());
    EXPECT_TRUE (screen.contains (window)) << window.toString() << " on a screen of " << screen.toString();

    ASSERT_TRUE (app.signal (SIGTERM));
    EXPECT_EQ (describeWaitStatus (app.waitForExit (15000)), "exit 0") << app.output();
}
