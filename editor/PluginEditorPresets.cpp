#include "editor/PluginEditor.h"

// The editor's preset menu, user presets, exchange files and A/B compare: each control hands
// over to the preset controls, which act through the preset manager and keep the menu, the lamps
// and the tape type switches in step with it.

void FerrovoxAudioProcessorEditor::connectPresetControls()
{
    presetBox.onChange = [this] { presetControls.presetChosen (presetBox.getSelectedId()); };
    prevPresetButton.onClick = [this] { presetControls.stepPreset (-1); };
    nextPresetButton.onClick = [this] { presetControls.stepPreset (1); };
    saveButton.onClick = [this] { presetControls.showSaveDialog(); };
    exportButton.onClick = [this] { presetControls.doExport(); };
    importButton.onClick = [this] { presetControls.doImport(); };
    buttonA.onClick = [this] { presetControls.startABSwitch (0); repaint(); };
    buttonB.onClick = [this] { presetControls.startABSwitch (1); repaint(); };
}
