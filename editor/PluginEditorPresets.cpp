#include "editor/PluginEditor.h"

// The editor's preset menu, user presets, exchange files and A/B compare. Until the preset
// logic is wired in, the controls sit in place and do nothing beyond showing their state.

void FerrovoxAudioProcessorEditor::rebuildPresetCombo() {}

void FerrovoxAudioProcessorEditor::applyPreset (int) {}

void FerrovoxAudioProcessorEditor::stepPreset (int) {}

void FerrovoxAudioProcessorEditor::showSaveDialog() {}

void FerrovoxAudioProcessorEditor::doExport() {}

void FerrovoxAudioProcessorEditor::doImport() {}

void FerrovoxAudioProcessorEditor::startABSwitch (int target)
{
    buttonA.setToggleState (target == 0, juce::dontSendNotification);
    buttonB.setToggleState (target == 1, juce::dontSendNotification);
}

void FerrovoxAudioProcessorEditor::advanceABGlide() {}
