/*
 * Ties the preset actions together: applying and stepping through menu identifiers, adding user
 * presets and writing their file, exporting and importing through the dialogs object, and A/B
 * switching. The shared state is `currentPresetId`, which applyPreset, addPreset and startABSwitch
 * set and the owner reads back. Each dialog result arrives later in a callback that captures
 * `this`, and live values are read or files written only inside those callbacks.
 */
#include "PresetManager.h"

#include "AtomicFile.h"
#include "PresetFiles.h"
#include "PresetParameters.h"
#include "TapePatch.h"

namespace ferrovox
{

// Initialisers run in declaration order: `locations` comes before `store`, which takes its file
// from it, and `store` comes before `customPresets`, which loads from it.
PresetManager::PresetManager (juce::AudioProcessorValueTreeState& state, PresetLocations where,
                              std::unique_ptr<PresetDialogs> dialogsToUse)
    : parameters (state),
      locations (std::move (where)),
      store (locations.presetsFile),
      dialogs (std::move (dialogsToUse)),
      customPresets (store.load()),
      abCompare (state)
{
    jassert (dialogs != nullptr);
}

bool PresetManager::applyPreset (int id)
{
    // This is set before the lookup, so an identifier that names no preset still becomes current
    // and the method returns false.
    currentPresetId = id;

    const auto preset = findPreset (id, customPresets);
    if (! preset)
        return false;

    // The active A/B slot takes the preset's values and identifier before the parameters are
    // written.
    abCompare.storeInActiveSlot (preset->values, id);
    writePresetValues (parameters, preset->values);
    return true;
}

bool PresetManager::stepPreset (int shownId, bool forward)
{
    // A 0 from neighbouringPresetId means the menu has no items, and the short-circuit skips
    // applying.
    const auto id = neighbouringPresetId (getMenu(), shownId, forward);
    return id != kNoPresetId && applyPreset (id);
}

juce::String PresetManager::limitText() const
{
    return "Maximum of " + juce::String (kMaxCustomPresets) + " custom presets reached.";
}

bool PresetManager::saveCustomPresetsFile()
{
    if (store.save (customPresets))
        return true;

    dialogs->showMessage ("Preset Not Stored",
                          "Could not write the presets file \"" + store.getFile().getFullPathName()
                              + "\". The preset stays in the menu until the plug-in window is closed.");
    return false;
}

bool PresetManager::addPreset (const CustomPresetData& preset)
{
    customPresets.add (preset);
    const bool stored = saveCustomPresetsFile();
    // The new preset is last in the list, so with three presets its identifier is 3 + 100 - 1 =
    // 102, which is userPresetId (2). This is set even when the write failed, because the preset
    // stays in the in-memory list.
    currentPresetId = customPresets.size() + kFirstUserPresetId - 1;

    if (onPresetListChanged)
        onPresetListChanged();

    return stored;
}

void PresetManager::showSaveDialog()
{
    // The limit is checked only before the prompt opens, not again when the name is confirmed.
    if (customPresets.size() >= kMaxCustomPresets)
    {
        dialogs->showMessage ("Preset Limit Reached", limitText());
        return;
    }

    dialogs->askForName ({ "Save Preset", "Enter a name for this preset:", "My Preset", "Save", "Cancel" },
                         [this] (const juce::String& typed) {
                             // A name that is blank after trimming adds nothing, which keeps every
                             // user preset's name non-empty.
                             const auto name = typed.trim();
                             if (name.isNotEmpty())
                                 addPreset ({ name, readLivePresetValues (parameters) });
                         });
}

void PresetManager::doExport (int shownId)
{
    // Identifiers below 1, such as 0 for nothing selected, are refused with a message.
    if (shownId < 1)
    {
        dialogs->showMessage ("Export Preset", "Please select a preset from the dropdown first.");
        return;
    }

    const auto preset = findPreset (shownId, customPresets);
    // Identifiers that name no preset, such as a gap between factory and user identifiers, return
    // without a message.
    if (! preset)
        return;

    // What is written is fixed now, before the chooser opens.
    const auto text = TapePatch::toText (*preset);
    const auto name = preset->name;

    dialogs->chooseFile ({ "Export Preset", TapePatch::suggestedFile (locations.exchangeFolder(), name), TapePatch::pattern, true },
                         [this, text, name] (const juce::File& file) {
                             // The folder is remembered even when the write then fails.
                             rememberExchangeFolder (file);
                             if (writeTextFileAtomically (file, text))
                                 dialogs->showMessage ("Export Successful", "\"" + name + "\" exported successfully!");
                             else
                                 dialogs->showMessage ("Export Failed",
                                                       "Could not write \"" + file.getFullPathName() + "\".");
                         });
}

void PresetManager::doImport()
{
    // The limit is checked only before the chooser opens.
    if (customPresets.size() >= kMaxCustomPresets)
    {
        dialogs->showMessage ("Import Failed", limitText());
        return;
    }

    dialogs->chooseFile ({ "Import Preset", locations.exchangeFolder(), TapePatch::pattern, false }, [this] (const juce::File& file) {
        rememberExchangeFolder (file);
        const auto result = TapePatch::read (file);

        switch (result.status)
        {
            // Invalid and unreadable files get the same message.
            case TapePatch::ReadResult::Status::invalid:
            case TapePatch::ReadResult::Status::unreadable:
                dialogs->showMessage ("Import Failed", "Invalid .tapepatch file.");
                return;
            case TapePatch::ReadResult::Status::noName:
                dialogs->showMessage ("Import Failed", "Preset file has no name.");
                return;
            case TapePatch::ReadResult::Status::ok:
                break;
        }

        // A preset that could not be stored has had its own message.
        if (addPreset (result.preset))
            dialogs->showMessage ("Import Successful", "\"" + result.preset.name + "\" added to My Presets.");
    });
}

void PresetManager::rememberExchangeFolder (const juce::File& chosen)
{
    // When no folder to remember into was given, the choice is dropped.
    if (locations.lastExchangeFolder != nullptr)
        *locations.lastExchangeFolder = chosen.getParentDirectory();
}

bool PresetManager::startABSwitch (int target)
{
    // The current identifier goes to ABCompare, which refuses the switch when it would not change
    // the active slot.
    if (! abCompare.startABSwitch (target, currentPresetId))
        return false;

    // After a switch, the current preset is whatever identifier the newly active slot holds.
    currentPresetId = abCompare.getSlot (abCompare.getActiveSlot()).presetId;
    return true;
}

} // namespace ferrovox
