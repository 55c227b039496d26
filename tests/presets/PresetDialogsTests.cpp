// The real dialogs behind the preset actions: JUCE's alert windows, driven as a user would.

#include "presets/PresetDialogs.h"
#include "support/GuiTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
// Pumps the message loop for 20 ms so the alert, which opens asynchronously, is on screen. It then
// takes the topmost modal component (index 0) and returns it only if it is an AlertWindow. The
// result is nullptr when nothing modal opened or when the top component is of another kind.
juce::AlertWindow* openAlert()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0);
    return dynamic_cast<juce::AlertWindow*> (modal);
}

/** The window's buttons in the order they were added. */
juce::Array<juce::TextButton*> buttonsOf (juce::AlertWindow& window)
{
    // The dynamic_cast skips every child that is not a TextButton, such as the text editor. Index
    // 0 is therefore the first button, for example Save in the name prompt, and index 1 is Cancel.
    juce::Array<juce::TextButton*> buttons;
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            buttons.add (button);
    return buttons;
}

/** The alert's message as its accessible description carries it ("title. message"). */
juce::String messageOf (juce::AlertWindow& window) { return window.getDescription().fromFirstOccurrenceOf (". ", false, false); }

// Runs the loop for 50 ms so a click's callback and the window's removal from the modal stack both
// happen before the test checks them.
void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil (50); }

// The typed text comes back exactly as typed, spaces included, because the prompt itself does no
// trimming.
TEST (JuceDialogs, TheNamePromptShowsItsTextsAndHandsBackWhatWasTyped)
{
    ferrovox::JuceDialogs dialogs;
    juce::StringArray received;
    dialogs.askForName ({ "Save Preset", "Enter a name for this preset:", "My Preset", "Save", "Cancel" },
                        [&] (const juce::String& name) { received.add (name); });

    auto* window = openAlert();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Save Preset");
    EXPECT_EQ (messageOf (*window), "Enter a name for this preset:");
    EXPECT_EQ (window->getTextEditorContents ("name"), "My Preset");
    const auto buttons = buttonsOf (*window);
    ASSERT_EQ (buttons.size(), 2);
    EXPECT_EQ (buttons[0]->getButtonText(), "Save");
    EXPECT_EQ (buttons[1]->getButtonText(), "Cancel");

    // Writes into the editor named "name" directly instead of typing, then confirms with the first
    // button.
    window->getTextEditor ("name")->setText ("  Typed  ");
    buttons[0]->triggerClick();
    settle();
    EXPECT_EQ (received, juce::StringArray ("  Typed  "));
    // No modal component may remain, so the next openAlert finds the second prompt and not a
    // leftover first one.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    dialogs.askForName ({ "Save Preset", "m", "x", "Save", "Cancel" }, [&] (const juce::String& name) { received.add (name); });
    window = openAlert();
    ASSERT_NE (window, nullptr);
    // Button index 1 is Cancel, so the callback must not run and received keeps its single entry.
    buttonsOf (*window)[1]->triggerClick();
    settle();
    EXPECT_EQ (received.size(), 1); // cancel hands back nothing
}

TEST (JuceDialogs, TypingReplacesTheSuggestedNameAndReturnSavesIt)
{
    // The field has the focus with its text selected: what is typed replaces the suggestion,
    // Return confirms, Escape cancels.
    ferrovox::JuceDialogs dialogs;
    juce::StringArray received;
    // Each call opens a fresh prompt with the same suggestion and returns its window, so the
    // Return half and the Escape half start alike.
    const auto ask = [&]
    {
        dialogs.askForName ({ "Save Preset", "Enter a name for this preset:", "My Preset", "Save", "Cancel" },
                            [&] (const juce::String& name) { received.add (name); });
        return openAlert();
    };

    auto* window = ask();
    ASSERT_NE (window, nullptr);
    // Key presses go to the focused component, so the window must hold the focus before anything
    // is typed.
    ASSERT_TRUE (ferrovox::test::giveWindowTheFocus (*window));
    EXPECT_TRUE (window->getTextEditor ("name")->hasKeyboardFocus (false));
    ASSERT_TRUE (ferrovox::test::typeIntoWindow (*window, "Warm Bus", juce::KeyPress (juce::KeyPress::returnKey)));
    settle();
    EXPECT_EQ (received, juce::StringArray ("Warm Bus"));
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    window = ask();
    ASSERT_NE (window, nullptr);
    ASSERT_TRUE (ferrovox::test::giveWindowTheFocus (*window));
    ASSERT_TRUE (ferrovox::test::typeIntoWindow (*window, "Gone", juce::KeyPress (juce::KeyPress::escapeKey)));
    settle();
    // Only the name from the Return half is present, so the text typed before Escape never reached
    // the callback.
    EXPECT_EQ (received, juce::StringArray ("Warm Bus")) << "Escape saved";
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

// The prompt outlives the JuceDialogs object that opened it. Once the scope ends and the loop
// runs, the callback must stay uncalled and the window must be closed.
TEST (JuceDialogs, APromptStillOpenWhenTheOwnerGoesAwayClosesWithoutCallingBack)
{
    bool called = false;
    {
        ferrovox::JuceDialogs dialogs;
        dialogs.askForName ({ "Save Preset", "m", "x", "Save", "Cancel" }, [&] (const juce::String&) { called = true; });
        // Asserted inside the scope, so the prompt is known to be open before its owner is
        // destroyed.
        ASSERT_NE (openAlert(), nullptr);
    }
    settle();
    EXPECT_FALSE (called);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

// A message shows the info icon and a single button at index 0, and clicking that button closes
// it.
TEST (JuceDialogs, MessagesAreInformationBoxesWithTheirTitleAndText)
{
    ferrovox::JuceDialogs dialogs;
    dialogs.showMessage ("Import Failed", "Invalid .tapepatch file.");

    auto* window = openAlert();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Import Failed");
    EXPECT_EQ (messageOf (*window), "Invalid .tapepatch file.");
    EXPECT_EQ (window->getAlertType(), juce::MessageBoxIconType::InfoIcon);
    buttonsOf (*window)[0]->triggerClick();
    settle();
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

} // namespace
