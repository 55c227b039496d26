/*
 * Helpers for the preset tests. ScriptedDialogs answers the preset manager's prompts at once from
 * preset values. ParameterEventLog records what a host would see of parameter changes.
 * PresetFixture owns a processor and a scratch folder, and builds a PresetManager over them.
 * makeManager hands the manager a fresh ScriptedDialogs and keeps a raw pointer to it in dialogs,
 * so a test sets typedName or chosenFile before calling into the manager. saveAs does exactly
 * that.
 */
#pragma once

#include "engine/PluginProcessor.h"
#include "presets/PresetManager.h"
#include "presets/PresetParameters.h"
#include "support/Parameters.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace ferrovox::test
{

/** Dialogs that answer at once from a script and remember what they were asked. */
struct ScriptedDialogs final : PresetDialogs
{
    struct Message
    {
        juce::String title, text;
    };

    std::vector<Message> messages;
    std::vector<NameRequest> nameRequests;
    std::vector<FileRequest> fileRequests;

    std::optional<juce::String> typedName; ///< nothing: the prompt is cancelled
    std::optional<juce::File> chosenFile;  ///< nothing: the chooser is cancelled

    void showMessage (const juce::String& title, const juce::String& text) override { messages.push_back ({ title, text }); }

    void askForName (const NameRequest& request, std::function<void (const juce::String&)> onConfirmed) override
    {
        // The request is recorded even when there is no answer. When there is one, onConfirmed
        // runs before askForName returns, so the manager's follow-up happens inside this call.
        nameRequests.push_back (request);
        if (typedName)
            onConfirmed (*typedName);
    }

    void chooseFile (const FileRequest& request, std::function<void (const juce::File&)> onChosen) override
    {
        fileRequests.push_back (request);
        if (chosenFile)
            onChosen (*chosenFile);
    }
};

/** Records every host-facing event of the processor's parameters as "begin id", "set id",
    "end id". */
struct ParameterEventLog final : juce::AudioProcessorListener
{
    explicit ParameterEventLog (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~ParameterEventLog() override { processor.removeListener (this); }

    juce::StringArray events;

    // Each event is split at its first space. For example, "begin drive" matches id "drive" and
    // yields "begin". The result keeps the order in which the events arrived.
    juce::StringArray eventsFor (const juce::String& id) const
    {
        juce::StringArray result;
        for (const auto& event : events)
            if (event.fromFirstOccurrenceOf (" ", false, false) == id)
                result.add (event.upToFirstOccurrenceOf (" ", false, false));
        return result;
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { log ("set", index); }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { log ("begin", index); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { log ("end", index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

private:
    void log (const char* what, int index)
    {
        // Only parameters that are RangedAudioParameter are logged, since those are the ones with
        // an ID to name them by.
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]))
            events.add (juce::String (what) + " " + parameter->getParameterID());
    }

    juce::AudioProcessor& processor;
};

/** A processor, a preset manager over it with scripted dialogs, and a scratch folder standing in
    for the application-data, documents and home folders. */
class PresetFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        // createTempFile only picks an unused path, which is then made into the directory.
        root = juce::File::createTempFile ("ferrovox-presets");
        ASSERT_TRUE (root.createDirectory());
        // The order is presets file, documents folder, home folder. Only the last two folders are
        // created here.
        locations = { root.getChildFile ("appdata/Orvendel/Ferrovox/presets.json"), root.getChildFile ("Documents"),
                      root.getChildFile ("home") };
        ASSERT_TRUE (locations.documentsFolder.createDirectory());
        ASSERT_TRUE (locations.homeFolder.createDirectory());
    }

    void TearDown() override
    {
        // The manager, built over these locations, is destroyed before its folder is deleted.
        manager.reset();
        root.deleteRecursively();
    }

    /** (Re)creates the manager, which loads the presets file as an opening editor does. */
    PresetManager& makeManager()
    {
        // The old manager and its dialogs go first. The dialogs pointer is then aimed at the new
        // set, which stays valid only while this manager owns it.
        manager.reset();
        auto scripted = std::make_unique<ScriptedDialogs>();
        dialogs = scripted.get();
        manager = std::make_unique<PresetManager> (processor.apvts, locations, std::move (scripted));
        return *manager;
    }

    void setPlain (const char* id, float plainValue) { ferrovox::test::setPlain (processor.apvts, id, plainValue); }

    float plain (const char* id) const { return processor.apvts.getRawParameterValue (id)->load(); }

    PresetValues live() { return readLivePresetValues (processor.apvts); }

    /** Saves the live settings under `name` through the SAVE dialog. */
    void saveAs (const juce::String& name)
    {
        // Needs makeManager to have run, because dialogs and manager are null before that.
        dialogs->typedName = name;
        manager->showSaveDialog();
    }

    FerrovoxAudioProcessor processor;
    juce::File root;
    PresetLocations locations;
    ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<PresetManager> manager;
};

// output and input get wider margins than the rest. With the default 1e-5, output allows 3e-4 and
// input allows 2.4e-4. tapeType must match exactly.
inline void expectValuesNear (const PresetValues& actual, const PresetValues& expected, float tolerance = 1.0e-5f)
{
    EXPECT_NEAR (actual.drive, expected.drive, tolerance);
    EXPECT_NEAR (actual.warmth, expected.warmth, tolerance);
    EXPECT_NEAR (actual.bias, expected.bias, tolerance);
    EXPECT_NEAR (actual.output, expected.output, tolerance * 30.0f);
    EXPECT_NEAR (actual.flutter, expected.flutter, tolerance);
    EXPECT_NEAR (actual.hiss, expected.hiss, tolerance);
    EXPECT_NEAR (actual.input, expected.input, tolerance * 24.0f);
    EXPECT_EQ (actual.tapeType, expected.tapeType);
}

} // namespace ferrovox::test
