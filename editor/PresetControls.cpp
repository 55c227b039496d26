/*
 * Keeps the preset menu, the A and B lamps and the tape type switches in step with the preset
 * manager. Each handler asks the manager to act, and only when the manager reports success does it
 * show the resulting preset id and tape type. The controls are updated with notifications off, so
 * setting the menu never calls presetChosen again.
 */
#include "editor/PresetControls.h"

#include "engine/TapeParameters.h"

PresetControls::PresetControls (ferrovox::PresetManager& m, Controls c, std::function<void()> repaint)
    : manager (m), controls (c), repaintEditor (std::move (repaint))
{
    // Set once, here. Whenever the manager's list changes, the menu is refilled before the editor
    // is repainted.
    manager.onPresetListChanged = [this] {
        rebuildPresetCombo();
        if (repaintEditor)
            repaintEditor();
    };
}

void PresetControls::rebuildPresetCombo()
{
    auto& box = controls.presetBox;
    box.clear (juce::dontSendNotification);

    for (const auto& entry : manager.getMenu())
    {
        if (entry.isHeading())
            box.addSectionHeading (entry.text);
        else
            box.addItem (entry.text, entry.id);
    }

    // A current id below kNoPresetId is raised to it before being selected.
    box.setSelectedId (juce::jmax (ferrovox::kNoPresetId, manager.getCurrentPresetId()), juce::dontSendNotification);
}

void PresetControls::presetChosen (int id)
{
    // A ComboBox reports 0 when nothing is selected, and the menu is also cleared while it is
    // rebuilt, so ids below 1 are ignored.
    if (id >= 1)
        applyPreset (id);
}

void PresetControls::applyPreset (int id)
{
    if (manager.applyPreset (id))
        showAppliedPreset();
}

void PresetControls::stepPreset (int delta)
{
    // Steps from the id the menu shows. Only the sign of delta counts, so any positive value is
    // one step forward.
    if (manager.stepPreset (controls.presetBox.getSelectedId(), delta > 0))
        showAppliedPreset();
}

void PresetControls::showAppliedPreset()
{
    const auto id = manager.getCurrentPresetId();
    const auto preset = ferrovox::findPreset (id, manager.getCustomPresets());
    // If the id is not found among the presets, this falls back to tape type 0.
    showPreset (id, ferrovox::clampTapeType (preset ? preset->values.tapeType : 0));
}

void PresetControls::startABSwitch (int target)
{
    if (! manager.startABSwitch (target))
        return;

    const auto& slot = manager.getABCompare().getSlot (target);
    // The slot's preset id is raised to kNoPresetId, as in the menu rebuild.
    showPreset (juce::jmax (ferrovox::kNoPresetId, slot.presetId), ferrovox::clampTapeType (slot.values.tapeType));
    controls.buttonA.setToggleState (target == 0, juce::dontSendNotification);
    controls.buttonB.setToggleState (target == 1, juce::dontSendNotification);
}

void PresetControls::showPreset (int id, int tapeType)
{
    for (size_t i = 0; i < controls.tapeTypeButtons.size(); ++i)
        if (auto* button = controls.tapeTypeButtons[i])
            button->setToggleState ((int) i == tapeType, juce::dontSendNotification);

    controls.presetBox.setSelectedId (id, juce::dontSendNotification);
}
