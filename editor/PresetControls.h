#pragma once

#include "presets/PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

/** The editor's preset controls driven by the preset manager: the preset menu, the step buttons,
    SAVE, EXP and IMP, the A and B switches and what they show on the tape type switches.

    The editor installs the click and change handlers and calls the matching method here; this
    class keeps the controls in step with the manager (menu contents and selection, lamps).
    Message thread only.
*/
class PresetControls
{
public:
    struct Controls
    {
        juce::ComboBox& presetBox;
        juce::Button& buttonA;
        juce::Button& buttonB;
        std::array<juce::Button*, 3> tapeTypeButtons;
    };

    /** `repaintEditor` is called after a save or an import has changed the menu. */
    PresetControls (ferrovox::PresetManager& manager, Controls controls, std::function<void()> repaintEditor);

    /** Refills the menu from the factory and user presets and selects the current preset. */
    void rebuildPresetCombo();

    /** The menu's change handler: applies the chosen preset (identifiers 1 and up). */
    void presetChosen (int id);

    /** Applies a preset and shows it on the menu and the tape type switches. */
    void applyPreset (int id);

    /** "◀" (negative) and "▶" (positive). */
    void stepPreset (int delta);

    void showSaveDialog() { manager.showSaveDialog(); }
    void doExport() { manager.doExport (controls.presetBox.getSelectedId()); }
    void doImport() { manager.doImport(); }

    /** "A" (0) and "B" (1). */
    void startABSwitch (int target);

    /** First step of the editor's tick. */
    void advanceABGlide() { manager.advanceMorph(); }

    int getCurrentPresetId() const noexcept { return manager.getCurrentPresetId(); }

private:
    void showPreset (int id, int tapeType);

    /** Shows the preset the manager has just applied. */
    void showAppliedPreset();

    ferrovox::PresetManager& manager;
    Controls controls;
    std::function<void()> repaintEditor;
};
