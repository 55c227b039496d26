// The standalone application: JUCE's standalone window around the plug-in, with the audio
// device types of the build (ALSA and JACK on Linux), JACK chosen on a first start when a JACK
// server is running, and a clean quit on SIGTERM and SIGINT.

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_plugin_client/utility/juce_CheckSettingMacros.h>
#include <juce_audio_plugin_client/utility/juce_IncludeModuleHeaders.h>

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "QuitOnSignal.h"

#include <cmath>

namespace ferrovox
{

class FerrovoxStandaloneApp : public juce::JUCEApplication
{
public:
    FerrovoxStandaloneApp()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
        options.folderName = "~/.config";
        properties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        auto* settings = properties.getUserSettings();
        preferJackOnFirstStart (*settings);

        window = std::make_unique<juce::StandaloneFilterWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            settings, false);
        fitToDisplay (*window);
        window->setVisible (true);

        quitOnSignal = std::make_unique<QuitOnSignal> ([] {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
    }

    void shutdown() override
    {
        quitOnSignal.reset();
        window.reset();
        properties.saveIfNeeded();
    }

    /** Saves the plug-in's state and quits; the device setup and the window position are saved
        as the window closes.
    */
    void systemRequestedQuit() override
    {
        if (window != nullptr)
            window->pluginHolder->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, [] {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        }
        else
        {
            quit();
        }
    }

private:
    /** The deck opens at its design size; on a display too small for that (a laptop, a 1080p
        screen), the deck is made smaller, keeping its proportions and never below its smallest
        size, so that the whole window with its title bar fits the display's free area, and the
        window is moved onto it. */
    static void fitToDisplay (juce::StandaloneFilterWindow& window)
    {
        auto* processor = window.getAudioProcessor();
        auto* editor = processor != nullptr ? processor->getActiveEditor() : nullptr;
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window.getScreenBounds());

        if (editor == nullptr || display == nullptr || editor->getWidth() <= 0 || editor->getHeight() <= 0)
            return;

        const auto free = display->userArea;
        const auto frameWidth = window.getWidth() - editor->getWidth();
        const auto frameHeight = window.getHeight() - editor->getHeight();
        const auto fits = juce::jmin ((double) (free.getWidth() - frameWidth) / editor->getWidth(),
                                      (double) (free.getHeight() - frameHeight) / editor->getHeight());

        if (fits < 1.0)
        {
            const auto* limits = editor->getConstrainer();
            const auto smallest = limits != nullptr ? limits->getMinimumWidth() : 0;
            const auto width = juce::jmax (smallest, (int) std::floor (editor->getWidth() * fits));
            const auto height = (int) std::floor ((double) width * editor->getHeight() / editor->getWidth());
            editor->setSize (width, height);
        }

        window.setBounds (window.getBounds().constrainedWithin (free));
    }

    /** With no saved audio setup yet, a running JACK server is what the user listens through. */
    static void preferJackOnFirstStart (juce::PropertySet& settings)
    {
        if (settings.containsKey ("audioSetup"))
            return;

        std::unique_ptr<juce::AudioIODeviceType> jack (juce::AudioIODeviceType::createAudioIODeviceType_JACK());

        if (jack == nullptr)
            return;

        jack->scanForDevices();

        const auto outputs = jack->getDeviceNames (false);
        const auto inputs = jack->getDeviceNames (true);

        if (outputs.isEmpty())
            return;

        juce::XmlElement setup ("DEVICESETUP");
        setup.setAttribute ("deviceType", jack->getTypeName());
        setup.setAttribute ("audioOutputDeviceName", outputs[juce::jmax (0, jack->getDefaultDeviceIndex (false))]);

        if (! inputs.isEmpty())
            setup.setAttribute ("audioInputDeviceName", inputs[juce::jmax (0, jack->getDefaultDeviceIndex (true))]);

        settings.setValue ("audioSetup", &setup);
    }

    juce::ApplicationProperties properties;
    std::unique_ptr<juce::StandaloneFilterWindow> window;
    std::unique_ptr<QuitOnSignal> quitOnSignal;
};

} // namespace ferrovox

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new ferrovox::FerrovoxStandaloneApp(); }
