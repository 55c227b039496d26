#include "editor/PluginEditor.h"

// The editor's preset menu, user presets, exchange files and A/B compare: each entry point hands
// over to the preset controls, which act through the preset manager and keep the menu, the lamps
// and the tape type switches in step with it.

void FerrovoxAudioProcessorEditor::connectPresetControls()
{
    presetBox.onChange = [this] { presetControls.presetChosen (presetBox.getSelectedId()); };
    prevPresetButton.onClick = [this] { stepPreset (-1); };
    nextPresetButton.onClick = [this] { stepPreset (1); };
    saveButton.onClick = [this] { showSaveDialog(); };
    exportButton.onClick = [this] { doExport(); };
    importButton.onClick = [this] { doImport(); };
    buttonA.onClick = [this] { startABSwitch (0); repaint(); };
    buttonB.onClick = [this] { startABSwitch (1); repaint(); };
}

void FerrovoxAudioProcessorEditor::rebuildPresetCombo() { presetControls.rebuildPresetCombo(); }

void FerrovoxAudioProcessorEditor::applyPreset (int presetId) { presetControls.applyPreset (presetId); }

void FerrovoxAudioProcessorEditor::stepPreset (int delta) { presetControls.stepPreset (delta); }

void FerrovoxAudioProcessorEditor::showSaveDialog() { presetControls.showSaveDialog(); }

void FerrovoxAudioProcessorEditor::doExport() { presetControls.doExport(); }

void FerrovoxAudioProcessorEditor::doImport() { presetControls.doImport(); }

void FerrovoxAudioProcessorEditor::startABSwitch (int target) { presetControls.startABSwitch (target); }

void FerrovoxAudioProcessorEditor::advanceABGlide() { presetControls.advanceABGlide(); }
