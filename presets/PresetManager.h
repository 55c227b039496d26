#pragma once

#include "ABCompare.h"
#include "PresetDialogs.h"
#include "PresetMenu.h"
#include "UserPresetStore.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace ferrovox
{

/** Everything behind the editor's preset controls, without the controls: the user's presets and
    their file, the identifier of the preset in force, applying and stepping, the save, export and
    import actions with their messages, and A/B compare.

    The owner shows the results: it rebuilds the menu from `getMenu()` whenever `onPresetListChanged`
    fires and shows `getCurrentPresetId()` as the selection after applying, stepping and switching.
    Message thread only.
*/
class PresetManager
{
public:
    explicit PresetManager (juce::AudioProcessorValueTreeState& parameters,
                            PresetLocations locations = PresetLocations::standard(),
                            std::unique_ptr<PresetDialogs> dialogs = std::make_unique<JuceDialogs>());

    /** Called after a preset was saved or imported: the menu has a new entry, now selected. */
    std::function<void()> onPresetListChanged;

    //==============================================================================
    int getCurrentPresetId() const noexcept { return currentPresetId; }
    const CustomPresetList& getCustomPresets() const noexcept { return customPresets; }
    std::vector<PresetMenuEntry> getMenu() const { return buildPresetMenu (customPresets); }
    const PresetLocations& getLocations() const noexcept { return locations; }

    /** Makes `id` the current preset and, when it names one, stores it in the active A/B slot and
        writes its values. Returns whether a preset was applied. */
    bool applyPreset (int id);

    /** Applies the menu item before (`forward` false) or after the one shown (`shownId`),
        wrapping around. */
    bool stepPreset (int shownId, bool forward);

    //==============================================================================
    /** "SAVE": asks for a name and adds the live settings as a user preset. */
    void showSaveDialog();

    /** "EXP": writes the preset shown in the menu to a chosen .tapepatch file. */
    void doExport (int shownId);

    /** "IMP": reads a chosen .tapepatch file into the user presets (selected, not applied). */
    void doImport();

    /** Writes the user presets to their file; reports a failed write to the user. */
    bool saveCustomPresetsFile();

    //==============================================================================
    /** "A" (0) or "B" (1). Returns whether the active slot changed; the current preset is then the
        target slot's. */
    bool startABSwitch (int target);

    /** The editor's tick: one step of a running A/B glide. */
    bool advanceMorph() { return abCompare.advanceMorph(); }

    const ABCompare& getABCompare() const noexcept { return abCompare; }

private:
    bool addPreset (const CustomPresetData& preset);
    void rememberExchangeFolder (const juce::File& chosen);
    juce::String limitText() const;

    juce::AudioProcessorValueTreeState& parameters;
    PresetLocations locations;
    UserPresetStore store;
    std::unique_ptr<PresetDialogs> dialogs;
    CustomPresetList customPresets;
    int currentPresetId = 1;
    ABCompare abCompare;

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};

} // namespace ferrovox
