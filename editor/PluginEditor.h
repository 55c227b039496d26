#pragma once

#include "displays/CRTScopeComponent.h"
#include "displays/PremiumButton.h"
#include "displays/TapeReelComponent.h"
#include "displays/TransportSwitch.h"
#include "displays/VuMeterComponent.h"
#include "editor/EditorTick.h"
#include "editor/FaceplateRenderer.h"
#include "editor/Knob.h"
#include "editor/PresetControls.h"
#include "editor/WindowSize.h"
#include "editor/WindowVisibility.h"
#include "engine/PluginProcessor.h"
#include "look/TapeLookAndFeel.h"

#include <array>
#include <memory>

/** The plug-in's window: the tape-deck panel.

    Holds the component tree and wires it to the processor. The panel is laid out in a fixed
    1400 x 1320 design space (EditorLayout) that the content layer scales to the window; every
    50 ms the tick (DeckTick) turns the processor's levels into meter readings, reel motion and
    the tape counter; the content layer paints the faceplate, labels, readouts and screws
    (PanelLabels) around the controls. Nothing is painted while the window cannot be seen
    (WindowVisibility), and the cached layers are rendered at the window's own density of device
    pixels. Message thread only.
*/
class FerrovoxAudioProcessorEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    /** Keeps the user presets in the standard folder and shows JUCE's own dialogs. */
    explicit FerrovoxAudioProcessorEditor (FerrovoxAudioProcessor&);

    /** Keeps the user presets and suggests exports where `locations` say (and the size the user
        gave the window beside the presets), and asks and tells the user through `dialogs`. The
        window's first size and its resizes fit `displayArea`, or when that is empty the user area
        of the display the window is on. */
    FerrovoxAudioProcessorEditor (FerrovoxAudioProcessor&, ferrovox::PresetLocations locations,
                                  std::unique_ptr<ferrovox::PresetDialogs> dialogs,
                                  juce::Rectangle<int> displayArea = {});
    ~FerrovoxAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

    /** Fixes the display's pixel scale instead of taking it from the displays, for drawing the
        editor off screen; 0 goes back to the displays. Lays the editor out again and renders the
        cached layers and the reels' pictures at once. */
    void setFixedRenderScale (float scale);

    /** What a resize does once it has settled (the editor calls it itself a moment after the
        last resize): renders the cached layers at the window's current density when it differs
        from the one they have, and remembers the width the user chose. */
    void settleLayout();

    /** One refresh tick, 50 ms after the previous one. */
    void tick() { tick (ferrovox::DeckTick::tickMs); }

    /** One refresh tick, `elapsedMs` after the previous one; the timer calls it every 50 ms with
        the time that really passed. */
    void tick (double elapsedMs);

    /** Replaces the question whether the window can be seen (for tests); empty asks the window. */
    void setVisibilityProbe (std::function<bool()> probe) { visibilityProbe = std::move (probe); }

    /** Writes a plain value to a parameter as one complete host gesture. */
    void setParameterAsGesture (const juce::String& parameterId, float plainValue);

    /** Handlers of the selector switches, index 0 to 2 (scope modes 0 to 3). */
    void selectTapeType (int index);
    void selectTapeSpeed (int index);
    void selectScopeMode (int index);

    /** The seven readouts under the knobs, from the parameters' current values. */
    std::array<juce::String, 7> readoutTexts() const;

    /** The identifier of the preset last applied, saved or imported (the menu's selection). */
    int currentPresetId() const noexcept { return presets.getCurrentPresetId(); }

    static constexpr int tickIntervalMs = 50;

    /** How long a size must hold before the layers are rendered at its density. */
    static constexpr int settleMs = 200;

private:
    friend struct EditorProbe;

    /** The transparent child on which the whole panel is laid out in design units. */
    class ContentLayer : public juce::Component
    {
    public:
        explicit ContentLayer (FerrovoxAudioProcessorEditor& owner);

        void paint (juce::Graphics&) override;
        void paintOverChildren (juce::Graphics&) override;

        /** Window width / 1400, written by the editor's layout. */
        float scale = 1.0f;

    private:
        FerrovoxAudioProcessorEditor& editor;
    };

    /** Paints everything the content layer shows under its children. */
    void paintContent (juce::Graphics&);

    /** Renders the faceplate at the current render scale. */
    void rebuildFaceplate();

    /** The knobs in panel order. */
    std::array<Orvendel::Knob*, 7> knobs() noexcept;

    /** The parameter identifiers of the knobs, in panel order. */
    static const std::array<const char*, 7> kKnobParameters;

    // The panel's parts (the tests reach them through EditorProbe).
    FerrovoxAudioProcessor& processor;
    TapeLookAndFeel lookAndFeel;
    ContentLayer contentLayer;

    Orvendel::Knob inputKnob, driveKnob, warmthKnob, biasKnob, flutterKnob, hissKnob, outputKnob;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, 7> sliderAttachments;

    juce::ComboBox presetBox;
    PremiumButton prevPresetButton, nextPresetButton;
    TransportSwitch saveButton, exportButton, importButton;

    std::array<TransportSwitch, 3> tapeTypeButtons, tapeSpeedButtons;
    TransportSwitch autoGainButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> autoGainAttachment;
    TransportSwitch buttonA, buttonB;

    /** The user presets, the preset in force and A/B compare; the menu, the step buttons, SAVE,
        EXP, IMP and the A and B switches act through it. */
    ferrovox::PresetManager presets;
    PresetControls presetControls;

    int scopeMode = 0;
    std::array<TransportSwitch, 4> scopeModeButtons;

    /** Meter smoothing, clip hold, reel state and the tape counter. */
    ferrovox::DeckTick deckTick;

    /** Device pixels per design unit (the display's scale times width / 1400) at which the
        cached layers were rendered. */
    float renderScale = 1.0f;

    /** The faceplate, its four source images and the rendered image. */
    FaceplateRenderer faceplateRenderer;
    juce::Image productLogoImage;

    VuMeterComponent inputMeter, outputMeter;
    CRTScopeComponent scope;
    TapeReelComponent leftReel, rightReel;

    void timerCallback() override;

    // The constructor's parts, in the order the controls are added to the panel.
    void setUpKnobs();
    void setUpPresetRow();
    void setUpSwitches();
    void setUpInstruments();

    void bakeLayers (float density);
    float currentDensity();
    void showAgain();
    void syncSelectors();
    void connectPresetControls();
    void setUpSwitch (TransportSwitch&, const juce::String& text, float cornerRadius, float fontSize);

    /** The size limits, the aspect ratio and the display's bound on resizes. */
    ferrovox::DisplayBoundConstrainer sizeLimits;
    ferrovox::RememberedEditorSize rememberedSize;
    int rememberedWidth = 0, openedWidth = 0;

    float fixedRenderScale = 0.0f;
    bool layersMayBake = false;

    /** Calls settleLayout once a resize has held for settleMs. */
    struct LayoutSettler : juce::Timer
    {
        explicit LayoutSettler (FerrovoxAudioProcessorEditor& e) : editor (e) {}
        void timerCallback() override { editor.settleLayout(); }
        FerrovoxAudioProcessorEditor& editor;
    } layoutSettler{*this};

    WindowVisibility windowVisibility;
    std::function<bool()> visibilityProbe;
    bool windowSeen = true;
    double lastTickMs = 0.0;
    std::array<juce::RangedAudioParameter*, 7> knobParameters{};
    std::atomic<float>* tapeTypeValue = nullptr;
    std::atomic<float>* tapeSpeedValue = nullptr;

    // What the counter window and the readout row showed when the tick last repainted them.
    juce::String shownCounterText;
    std::array<juce::String, 7> shownReadouts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FerrovoxAudioProcessorEditor)
};
