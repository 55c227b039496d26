/*
 * Shows the preset dialogs with JUCE's alert windows and file chooser, all asynchronously. A
 * shared flag, true until the destructor runs, is copied into each callback. A reply that arrives
 * after the dialogs object is gone is therefore dropped instead of reaching what it would save
 * into.
 */
#include "PresetDialogs.h"

#include "look/DialogFocus.h"

namespace ferrovox
{

JuceDialogs::JuceDialogs() : alive (std::make_shared<bool> (true)) {}

JuceDialogs::~JuceDialogs()
{
    *alive = false;
    nameWindow.deleteAndZero(); // a prompt left open must not outlive what it would save into
}

void JuceDialogs::showMessage (const juce::String& title, const juce::String& text)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, title, text);
}

void JuceDialogs::askForName (const NameRequest& request, std::function<void (const juce::String&)> onConfirmed)
{
    auto* window = new juce::AlertWindow (request.title, request.message, juce::MessageBoxIconType::NoIcon);
    window->addTextEditor ("name", request.initialText);
    window->addButton (request.confirmButton, 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton (request.cancelButton, 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // Only one name prompt exists at a time: an earlier one is deleted before the new one is kept.
    nameWindow.deleteAndZero();
    nameWindow = window;
    juce::Component::SafePointer<juce::AlertWindow> safeWindow (window);
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [safeWindow, flag = alive, onConfirmed = std::move (onConfirmed)] (int result) {
                                     // Result 1 comes from the confirm button, which Return also
                                     // triggers; cancel and Escape give 0.
                                     if (result != 1 || ! *flag || safeWindow == nullptr)
                                         return;
                                     onConfirmed (safeWindow->getTextEditorContents ("name"));
                                 }),
                             true);
    // Called after enterModalState, as focusTextField requires.
    kestrune::focusTextField (*window, "name");
}

void JuceDialogs::chooseFile (const FileRequest& request, std::function<void (const juce::File&)> onChosen)
{
    // Kept as a member, so the chooser lives while its asynchronous dialog is open; a new request
    // replaces the old chooser.
    fileChooser = std::make_unique<juce::FileChooser> (request.title, request.initialFile, request.pattern);

    const auto flags = (request.saving ? juce::FileBrowserComponent::saveMode : juce::FileBrowserComponent::openMode)
                     | juce::FileBrowserComponent::canSelectFiles;

    fileChooser->launchAsync (flags, [flag = alive, onChosen = std::move (onChosen)] (const juce::FileChooser& chooser) {
        const auto file = chooser.getResult();
        // A cancelled chooser gives an empty path, which is not passed on.
        if (*flag && file.getFullPathName().isNotEmpty())
            onChosen (file);
    });
}

} // namespace ferrovox
