#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>


namespace ferrovox
{

/** The texts of a dialog that asks for a name. */
struct NameRequest
{
    juce::String title, message, initialText, confirmButton, cancelButton;
};

/** What a file chooser is opened with. */
struct FileRequest
{
    juce::String title;
    juce::File initialFile; ///< a suggested file, or none
    juce::String pattern;
    bool saving = false;
};

/** Everything the preset actions show the user: message boxes, the name prompt and the file
    choosers. The standard implementation uses JUCE's own asynchronous dialogs; tests put a
    scripted one in its place. */
class PresetDialogs
{
public:
    virtual ~PresetDialogs() = default;

    /** An information message box. */
    virtual void showMessage (const juce::String& title, const juce::String& text) = 0;

    /** Asks for a name; `onConfirmed` receives the text as typed when the user confirms, and is
        not called on cancel. */
    virtual void askForName (const NameRequest& request, std::function<void (const juce::String&)> onConfirmed) = 0;

    /** Opens a chooser; `onChosen` receives the chosen file, and is not called on cancel. */
    virtual void chooseFile (const FileRequest& request, std::function<void (const juce::File&)> onChosen) = 0;
};

/** JUCE's asynchronous message boxes, alert window and file chooser. The chooser is kept until
    the next one replaces it; neither it nor the name window calls back after this object is gone. */
class JuceDialogs final : public PresetDialogs
{
public:
    JuceDialogs();
    ~JuceDialogs() override;

    void showMessage (const juce::String& title, const juce::String& text) override;
    void askForName (const NameRequest& request, std::function<void (const juce::String&)> onConfirmed) override;
    void chooseFile (const FileRequest& request, std::function<void (const juce::File&)> onChosen) override;

private:
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::Component::SafePointer<juce::AlertWindow> nameWindow;
    std::shared_ptr<bool> alive;
};

} // namespace ferrovox
