#pragma once

#include "editor/PluginEditor.h"

/** The panel's parts, which the editor keeps to itself, for the tests and the benchmarks that
    work the controls and look at the displays as a user would. Holds references only: make one
    where it is needed, `EditorProbe (editor).presetBox`. */
struct EditorProbe
{
    explicit EditorProbe (FerrovoxAudioProcessorEditor& e) :
        lookAndFeel (e.lookAndFeel), contentLayer (e.contentLayer), inputKnob (e.inputKnob), driveKnob (e.driveKnob),

        outputKnob (e.outputKnob), presetBox (e.presetBox), prevPresetButton (e.prevPresetButton),
        nextPresetButton (e.nextPresetButton), saveButton (e.saveButton), exportButton (e.exportButton),
        importButton (e.importButton), tapeTypeButtons (e.tapeTypeButtons), tapeSpeedButtons (e.tapeSpeedButtons),
        buttonA (e.buttonA), buttonB (e.buttonB), presets (e.presets), scopeMode (e.scopeMode),
        scopeModeButtons (e.scopeModeButtons), deckTick (e.deckTick), renderScale (e.renderScale),
        faceplateRenderer (e.faceplateRenderer), inputMeter (e.inputMeter), outputMeter (e.outputMeter),
        scope (e.scope), leftReel (e.leftReel), rightReel (e.rightReel)
    {
    }

    TapeLookAndFeel& lookAndFeel;
    FerrovoxAudioProcessorEditor::ContentLayer& contentLayer;
    Orvendel::Knob &inputKnob, &driveKnob, &outputKnob;
    juce::ComboBox& presetBox;
    PremiumButton &prevPresetButton, &nextPresetButton;
    TransportSwitch &saveButton, &exportButton, &importButton;
    std::array<TransportSwitch, 3>&tapeTypeButtons, &tapeSpeedButtons;
    TransportSwitch &buttonA, &buttonB;
    ferrovox::PresetManager& presets;
    const int& scopeMode;
    std::array<TransportSwitch, 4>& scopeModeButtons;
    ferrovox::DeckTick& deckTick;
    const float& renderScale;
    FaceplateRenderer& faceplateRenderer;
    VuMeterComponent &inputMeter, &outputMeter;
    CRTScopeComponent& scope;
    TapeReelComponent &leftReel, &rightReel;
};
