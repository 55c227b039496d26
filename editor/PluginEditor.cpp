/*
 * The plugin's editor: a content layer holds every control and instrument at the 1400 x 1320
 * design size, and one affine transform scales that layer to the window. The constructor builds
 * the knobs, the preset row, the switches and the instruments, then opens the window at a
 * remembered or fitted width. A timer ticks the deck model, the meters, the scope, the counter and
 * the knob readouts, and repaints only the regions that changed. The faceplate, the meter caches,
 * the scope background and the reel backgrounds are baked at the window's density of device
 * pixels. While the window is being resized they are stretched, and they are baked again once the
 * size has settled.
 */
#include "editor/PluginEditor.h"

#include "editor/EditorLayout.h"
#include "editor/PanelLabels.h"
#include "presets/PresetMenu.h"

#include "BinaryData.h"

namespace layout = ferrovox::layout;

// Parameter IDs in knob order. This order must match knobs() and the layout's knob boxes.
// readoutTexts treats indices 0 and 6 as the two dB knobs.
const std::array<const char*, 7> FerrovoxAudioProcessorEditor::kKnobParameters{
    ferrovox::ParamId::input, ferrovox::ParamId::drive, ferrovox::ParamId::warmth, ferrovox::ParamId::bias, ferrovox::ParamId::flutter, ferrovox::ParamId::hiss, ferrovox::ParamId::output};

//==============================================================================
FerrovoxAudioProcessorEditor::ContentLayer::ContentLayer (FerrovoxAudioProcessorEditor& owner) : editor (owner)
{
    // The layer paints the panel itself. setOpaque(false) only means JUCE does not take its paint
    // to cover what lies beneath it.
    setOpaque (false);
    // The layer does not take clicks itself, but its children still do. Clicks on bare panel go on
    // to the editor.
    setInterceptsMouseClicks (false, true);
}

void FerrovoxAudioProcessorEditor::ContentLayer::paint (juce::Graphics& g)
{
    // The scope is not opaque as a whole (its case has rounded corners), but its screen covers
    // the panel completely: nothing under the screen needs painting on each tick. (The meters
    // and the reels are opaque, so JUCE leaves out what lies under them.)
    if (const auto& scope = editor.scope; scope.isVisible() && scope.getParentComponent() == this)
        if (const auto covered = scope.opaqueArea(); !covered.isEmpty())
            g.excludeClipRegion (getLocalArea (&scope, covered));

    // When the scope's screen was the only dirty area, the exclusion leaves the clip empty, so the
    // whole panel paint is skipped.
    if (!g.isClipEmpty())
        editor.paintContent (g);
}

// Screws are painted after the children, so their heads sit on top of any control they overlap.
void FerrovoxAudioProcessorEditor::ContentLayer::paintOverChildren (juce::Graphics& g)
{
    kestrune::paintPanelScrews (g, editor.faceplateRenderer.screwImage);
}

//==============================================================================
FerrovoxAudioProcessorEditor::FerrovoxAudioProcessorEditor (FerrovoxAudioProcessor& p) :
    FerrovoxAudioProcessorEditor (p, ferrovox::PresetLocations::standard(), std::make_unique<ferrovox::JuceDialogs>())
{
}

// The display area and the dialogs can be supplied from outside. An empty displayArea means the
// area under the mouse pointer is used to fit the first size.
FerrovoxAudioProcessorEditor::FerrovoxAudioProcessorEditor (FerrovoxAudioProcessor& p,
                                                            ferrovox::PresetLocations locations,
                                                            std::unique_ptr<ferrovox::PresetDialogs> dialogs,
                                                            juce::Rectangle<int> displayArea) :
    juce::AudioProcessorEditor (p),
    processor (p),
    contentLayer (*this),
    presets (p.apvts, std::move (locations), std::move (dialogs)),
    presetControls (presets,
                    {presetBox, buttonA, buttonB, {&tapeTypeButtons[0], &tapeTypeButtons[1], &tapeTypeButtons[2]}},
                    [this] { repaint(); }),
    inputMeter ("IN"),
    outputMeter ("OUT"),
    scope (&p),
    leftReel (1.0f, 0.0f),
    rightReel (1.12f, 1.0f),
    sizeLimits (*this, displayArea)
{
    // The look and feel is installed before any child is created, and the destructor removes it
    // again before the member is destroyed.
    setLookAndFeel (&lookAndFeel);
    setOpaque (true);
    addAndMakeVisible (contentLayer);

    productLogoImage =
        juce::ImageFileFormat::loadFrom (BinaryData::product_logo_png, (size_t)BinaryData::product_logo_pngSize);

    setUpKnobs();
    setUpPresetRow();
    setUpSwitches();
    setUpInstruments();

    // The preset callbacks are wired before the combo is first filled, so filling it runs through
    // the connected controls.
    connectPresetControls();
    presetControls.rebuildPresetCombo();

    // The constrainer keeps width and height at the layout's fixed ratio and within its limits
    // while the user drags the corner.
    sizeLimits.setSizeLimits (layout::minWidth, layout::minHeight, layout::maxWidth, layout::maxHeight);
    sizeLimits.setFixedAspectRatio (layout::aspectRatio);
    setConstrainer (&sizeLimits);
    setResizable (true, true);

    // The window opens at the size the user last chose, or at the design size, or smaller, so
    // that all of it fits the display. The cached layers are first rendered at that size, not at
    // the sizes the resize limits pass through on the way.
    rememberedSize = ferrovox::RememberedEditorSize (presets.getLocations().presetsFile.getSiblingFile ("window.json"));
    // A remembered width of 0 counts as no saved choice (see settleLayout).
    rememberedWidth = rememberedSize.load();
    openedWidth = ferrovox::firstEditorWidth (displayArea.isEmpty() ? ferrovox::userAreaUnderPointer() : displayArea,
                                              rememberedWidth);
    // Until now resized() returns before baking. Setting the limits may resize the window, and
    // those in-between sizes are never rendered.
    layersMayBake = true;
    setSize (openedWidth, openedWidth * layout::designHeight / layout::designWidth);

    // setSize lays out only when the size actually changes. If it did not change, nothing has been
    // baked yet, so the layout runs here.
    if (!faceplateRenderer.faceplate.isValid())
        resized();

    startTimer (tickIntervalMs);
}

void FerrovoxAudioProcessorEditor::setUpKnobs()
{
    auto& apvts = processor.apvts;
    const auto knobList = knobs();

    for (size_t i = 0; i < knobList.size(); ++i)
    {
        // Each knob is named after its parameter ID and parented to the content layer, so it is
        // laid out in design units and scaled by the layer's transform.
        auto& knob = *knobList[i];
        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob.setName (kKnobParameters[i]);
        knob.setOpaque (false);
        contentLayer.addAndMakeVisible (knob);
    }

    // The attachments are made only after every knob is styled. Each attachment sets its slider's
    // range and value from its parameter.
    for (size_t i = 0; i < knobList.size(); ++i)
        sliderAttachments[i] = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            apvts, kKnobParameters[i], *knobList[i]);

    // The parameters are cached for readoutTexts. An ID that is not found leaves a null pointer,
    // and that knob's readout stays empty.
    for (size_t i = 0; i < knobParameters.size(); ++i)
        knobParameters[i] = apvts.getParameter (kKnobParameters[i]);
}

void FerrovoxAudioProcessorEditor::setUpPresetRow()
{
    presetBox.setTextWhenNothingSelected (ferrovox::noPresetSelectedText());
    presetBox.setScrollWheelEnabled (true);
    presetBox.setColour (juce::ComboBox::textColourId, juce::Colour (0xfff0ead9));
    contentLayer.addAndMakeVisible (presetBox);

    const auto setUpStep = [this] (PremiumButton& button, const char* utf8Text)
    {
        // The literals are UTF-8 byte sequences. CharPointer_UTF8 makes juce::String decode them
        // as UTF-8 instead of reading each byte as a character.
        button.setButtonText (juce::String (juce::CharPointer_UTF8 (utf8Text)));
        button.setClickingTogglesState (false);
        button.cornerRadius = 5.0f;
        button.fontSize = 11.0f;
        contentLayer.addAndMakeVisible (button);
    };
    setUpStep (prevPresetButton, "\xe2\x97\x80");
    setUpStep (nextPresetButton, "\xe2\x96\xb6");

    setUpSwitch (saveButton, "SAVE", 9.0f, 9.0f);
    setUpSwitch (exportButton, "EXP", 9.0f, 9.0f);
    setUpSwitch (importButton, "IMP", 9.0f, 9.0f);
}

void FerrovoxAudioProcessorEditor::setUpSwitches()
{
    // The selectors follow automation of tape type and speed: the tick reads these.
    tapeTypeValue = processor.apvts.getRawParameterValue (ferrovox::ParamId::tapeType);
    tapeSpeedValue = processor.apvts.getRawParameterValue (ferrovox::ParamId::tapeSpeed);

    const char* tapeSpeedTexts[] = {"7.5", "15", "30"};

    for (int i = 0; i < 3; ++i)
    {
        setUpSwitch (tapeTypeButtons[(size_t)i], ferrovox::kTapeTypeNames[(size_t)i], 11.0f, 11.0f);
        setUpSwitch (tapeSpeedButtons[(size_t)i], tapeSpeedTexts[i], 11.0f, 11.0f);
        tapeTypeButtons[(size_t)i].onClick = [this, i] { selectTapeType (i); };
        tapeSpeedButtons[(size_t)i].onClick = [this, i] { selectTapeSpeed (i); };
    }

    // These are the initial lit buttons. The first tick's syncSelectors replaces them with
    // whatever the parameters hold.
    tapeTypeButtons[0].setToggleState (true, juce::dontSendNotification);
    tapeSpeedButtons[1].setToggleState (true, juce::dontSendNotification);

    setUpSwitch (buttonA, "A", 5.0f, 13.0f);
    setUpSwitch (buttonB, "B", 5.0f, 13.0f);
    buttonA.setToggleState (true, juce::dontSendNotification);

    setUpSwitch (autoGainButton, "AUTO GAIN", 9.0f, 7.5f);
    // Unlike the other switches, this one toggles on click, and its attachment ties that state to
    // the autoGain parameter.
    autoGainButton.setClickingTogglesState (true);
    autoGainAttachment =
        std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (processor.apvts, ferrovox::ParamId::autoGain, autoGainButton);

    const char* scopeModeTexts[] = {"SCOPE", "PHASE", "CORR", "XY"};

    for (int i = 0; i < 4; ++i)
    {
        auto& button = scopeModeButtons[(size_t)i];
        button.setButtonText (scopeModeTexts[i]);
        button.setClickingTogglesState (false);
        contentLayer.addAndMakeVisible (button);
        // The scope mode is editor state only. No parameter is attached, so the host never sees
        // it.
        button.onClick = [this, i] { selectScopeMode (i); };
    }

    scopeModeButtons[0].setToggleState (true, juce::dontSendNotification);
}

void FerrovoxAudioProcessorEditor::setUpInstruments()
{
    contentLayer.addAndMakeVisible (scope);
    contentLayer.addAndMakeVisible (inputMeter);
    contentLayer.addAndMakeVisible (outputMeter);
    contentLayer.addAndMakeVisible (leftReel);
    contentLayer.addAndMakeVisible (rightReel);
}

FerrovoxAudioProcessorEditor::~FerrovoxAudioProcessorEditor()
{
    // The timer stops first, so no tick runs on a half-destroyed editor. The instruments are
    // hidden before the members are destroyed.
    stopTimer();
    scope.setVisible (false);
    inputMeter.setVisible (false);
    outputMeter.setVisible (false);
    // The custom look and feel is detached before its member is destroyed, so no component is left
    // pointing at a deleted look and feel.
    setLookAndFeel (nullptr);
}

void FerrovoxAudioProcessorEditor::setUpSwitch (TransportSwitch& button, const juce::String& text, float cornerRadius,
                                                float fontSize)
{
    button.setButtonText (text);
    button.setClickingTogglesState (false);
    button.cornerRadius = cornerRadius;
    button.fontSize = fontSize;
    contentLayer.addAndMakeVisible (button);
}

std::array<Orvendel::Knob*, 7> FerrovoxAudioProcessorEditor::knobs() noexcept
{
    // This order matches kKnobParameters, kKnobNames and the layout's knob boxes index for index.
    return {&inputKnob, &driveKnob, &warmthKnob, &biasKnob, &flutterKnob, &hissKnob, &outputKnob};
}

//==============================================================================
void FerrovoxAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The content layer paints every pixel it covers; black shows only in a part row or column
    // below or right of it where the window's size rounds up.
    const auto covered = juce::Rectangle<float> ((float)layout::designWidth, (float)layout::designHeight)
                             .transformedBy (contentLayer.getTransform());
    // Only the pixels the scaled layer covers completely are excluded, rounded down. For example,
    // if the layer ends at x = 700.4, columns 0 to 699 are excluded and column 700 onward gets
    // black. At exact sizes the clip becomes empty and nothing is filled.
    g.excludeClipRegion (juce::Rectangle<int>::leftTopRightBottom (0, 0, (int)std::floor (covered.getRight()),
                                                                  (int)std::floor (covered.getBottom())));

    if (!g.isClipEmpty())
        g.fillAll (juce::Colours::black);
}

// Clicks on bare panel fall through the content layer and end here, doing nothing.
void FerrovoxAudioProcessorEditor::mouseDown (const juce::MouseEvent&) {}

void FerrovoxAudioProcessorEditor::resized()
{
    const auto scale = layout::contentScale (getWidth());
    contentLayer.scale = scale;
    // The layer's bounds stay at the design size, and only its transform changes. Every child
    // bound below is therefore in design units.
    contentLayer.setBounds (0, 0, layout::designWidth, layout::designHeight);
    contentLayer.setTransform (juce::AffineTransform::scale (scale));

    const auto& b = layout::deckBounds();
    buttonA.setBounds (b.buttonA);
    buttonB.setBounds (b.buttonB);
    prevPresetButton.setBounds (b.previousPreset);
    presetBox.setBounds (b.presetBox);
    nextPresetButton.setBounds (b.nextPreset);
    saveButton.setBounds (b.save);
    exportButton.setBounds (b.exportPreset);
    importButton.setBounds (b.importPreset);

    for (size_t i = 0; i < scopeModeButtons.size(); ++i)
        scopeModeButtons[i].setBounds (b.scopeModes[i]);

    leftReel.setBounds (b.leftReel);
    rightReel.setBounds (b.rightReel);
    scope.setBounds (b.scope);
    autoGainButton.setBounds (b.autoGain);
    inputMeter.setBounds (b.inputMeter);
    outputMeter.setBounds (b.outputMeter);

    const auto knobList = knobs();

    for (size_t i = 0; i < knobList.size(); ++i)
        knobList[i]->setBounds (b.knobs[i]);

    for (size_t i = 0; i < 3; ++i)
    {
        tapeTypeButtons[i].setBounds (b.tapeTypes[i]);
        tapeSpeedButtons[i].setBounds (b.tapeSpeeds[i]);
    }

    // The cached layers are rendered at the window's density of device pixels, so that each
    // repaint copies them pixel for pixel. The first layout, and a window drawn off screen,
    // render them at once; while the user drags the window's corner the layers are stretched
    // to the new size, and rendered again only when the size has held for a moment.
    if (!layersMayBake)
        return;

    // Three cases follow. Without a faceplate, the layers are baked at once. With a fixed render
    // scale and a changed density, they are also baked at once, because nothing drags. Otherwise a
    // changed density only starts the settle timer, and the stretched layers are shown until it
    // fires.
    const auto density = currentDensity();

    if (!faceplateRenderer.faceplate.isValid()
        || (fixedRenderScale > 0.0f && !juce::approximatelyEqual (density, renderScale)))
        bakeLayers (density);
    else if (!juce::approximatelyEqual (density, renderScale))
        layoutSettler.startTimer (settleMs);
}

float FerrovoxAudioProcessorEditor::currentDensity()
{
    // A positive fixed scale replaces the display's own scale, for drawing off screen.
    const auto displayScale = fixedRenderScale > 0.0f
                                  ? fixedRenderScale
                                  : layout::renderScale (getScreenBounds(), layout::currentDisplays());
    return layout::devicePixelsPerUnit (displayScale, getWidth());
}

void FerrovoxAudioProcessorEditor::settleLayout()
{
    layoutSettler.stopTimer();

    // A width the user chose is kept for the next window; the first size is not a choice.
    if (const auto width = getWidth(); width != rememberedWidth && (rememberedWidth != 0 || width != openedWidth))
        if (rememberedSize.save (width))
            rememberedWidth = width;

    if (const auto density = currentDensity(); !juce::approximatelyEqual (density, renderScale))
    {
        bakeLayers (density);
        repaint();
    }
}

void FerrovoxAudioProcessorEditor::bakeLayers (float density)
{
    // A bake replaces any pending settle, so the timer is stopped to avoid a second bake.
    layoutSettler.stopTimer();
    renderScale = density;

    for (auto* meter : {&inputMeter, &outputMeter})
    {
        meter->renderScale = renderScale;
        // Each meter gets its scale and the faceplate's origin before rebuildCache below cuts its
        // part out of the faceplate.
        meter->faceplateOrigin = layout::faceplateArea.getPosition();
    }

    scope.renderScale = renderScale;
    // The scope's background is rebuilt at the new scale. selectScopeMode rebuilds it too, when
    // the mode changes.
    scope.rebuildBg();

    // The step buttons keep their size, so their own layout does not render them again.
    for (auto* button : {&prevPresetButton, &nextPresetButton})
    {
        button->renderScale = renderScale;
        button->resized();
    }

    // The faceplate must be rebuilt before the meter caches and the reel backgrounds, because all
    // of them copy pixels from it.
    rebuildFaceplate();
    const auto& faceplate = faceplateRenderer.faceplate;
    inputMeter.rebuildCache (faceplate);
    outputMeter.rebuildCache (faceplate);

    // The reels draw the panel behind them themselves, and paint their pictures over it.
    for (auto* reel : {&leftReel, &rightReel})
    {
        const auto bounds = reel->getBounds();
        // The background is sized in device pixels and is at least 1 x 1. For example, a reel 200
        // units wide at scale 2 gives 400 pixels.
        juce::Image behind (juce::Image::RGB, juce::jmax (1, juce::roundToInt ((float)bounds.getWidth() * renderScale)),
                            juce::jmax (1, juce::roundToInt ((float)bounds.getHeight() * renderScale)), true);

        if (faceplate.isValid())
            juce::Graphics (behind).drawImageAt (
                faceplate, -juce::roundToInt ((float)(bounds.getX() - layout::faceplateArea.getX()) * renderScale),
                -juce::roundToInt ((float)(bounds.getY() - layout::faceplateArea.getY()) * renderScale));

        reel->setRenderScale (renderScale);
        reel->setBackground (behind);
    }
}

void FerrovoxAudioProcessorEditor::setFixedRenderScale (float scale)
{
    // Zero or any negative value turns the fixed scale off, and the display's scale is used again.
    fixedRenderScale = juce::jmax (0.0f, scale);

    // Drawn off screen, nothing waits for the reels' pictures to be painted in the background.
    for (auto* reel : {&leftReel, &rightReel})
        reel->setPaintsPicturesAtOnce (fixedRenderScale > 0.0f);

    // The layout runs again so a changed fixed scale is baked at once, by the second case in
    // resized().
    resized();
}

void FerrovoxAudioProcessorEditor::rebuildFaceplate()
{
    faceplateRenderer.renderScale = renderScale;
    faceplateRenderer.rebuildFaceplate();
}

//==============================================================================
void FerrovoxAudioProcessorEditor::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounterHiRes();
    // The first tick has no previous time, so it counts as one nominal interval.
    const auto elapsed = lastTickMs > 0.0 ? now - lastTickMs : (double)tickIntervalMs;
    lastTickMs = now;
    tick (elapsed);
}

void FerrovoxAudioProcessorEditor::tick (double elapsedMs)
{
    // The A/B glide and the selector sync run even while the window is hidden.
    presetControls.advanceABGlide();
    syncSelectors();

    const auto& feed = processor.getMeterFeed();
    const auto inputRms = feed.inputLevel.load();
    const auto outputRms = feed.outputLevel.load();
    const auto speed = tapeSpeedValue != nullptr ? (int)tapeSpeedValue->load() : 1;
    // The deck model advances from the audio levels, the speed index and the real elapsed time,
    // and reports whether the tape is moving.
    const auto running = deckTick.advance (inputRms, outputRms, speed, elapsedMs);

    leftReel.setRunning (running);
    rightReel.setRunning (running);

    // While the window cannot be seen the deck keeps time but paints nothing.
    const auto seen = visibilityProbe ? visibilityProbe() : windowVisibility.canBeSeen (*this);

    for (auto* reel : {&leftReel, &rightReel})
        reel->setShowing (seen);

    if (!seen)
    {
        windowSeen = false;
        return;
    }

    // On the first tick the window is visible again, a full refresh replaces the per-region
    // update, and this tick paints nothing else.
    if (!windowSeen)
    {
        showAgain();
        return;
    }

    inputMeter.setLevel (deckTick.input.displayedDb, deckTick.input.clipLampOn());
    outputMeter.setLevel (deckTick.output.displayedDb, deckTick.output.clipLampOn());

    scope.repaintScreen();

    auto counterText = kestrune::counterText (deckTick.tapeCounter);
    auto readouts = readoutTexts();
    // The regions depend on whether the counter's text changed and whether any readout changed.
    // The clip test in ContentLayer::paint keeps each repaint small.
    const auto regions = layout::tickRepaintRegions (contentLayer.getLocalBounds(), shownCounterText, counterText,
                                                     readouts != shownReadouts);
    shownCounterText = std::move (counterText);
    shownReadouts = std::move (readouts);

    for (auto region : regions)
        contentLayer.repaint (region);
}

void FerrovoxAudioProcessorEditor::showAgain()
{
    // Everything moved on while the window could not be seen: bring all of it up to date.
    windowSeen = true;
    inputMeter.setLevel (deckTick.input.displayedDb, deckTick.input.clipLampOn());
    outputMeter.setLevel (deckTick.output.displayedDb, deckTick.output.clipLampOn());
    shownCounterText = kestrune::counterText (deckTick.tapeCounter);
    shownReadouts = readoutTexts();
    repaint();
}

void FerrovoxAudioProcessorEditor::syncSelectors()
{
    const auto sync = [] (std::array<TransportSwitch, 3>& buttons, std::atomic<float>* value)
    {
        if (value == nullptr)
            return;

        // The float is truncated to an index. An index outside 0 to 2 leaves every button unlit.
        const auto index = (int)value->load();

        for (size_t i = 0; i < buttons.size(); ++i)
            buttons[i].setToggleState ((int)i == index, juce::dontSendNotification);
    };

    sync (tapeTypeButtons, tapeTypeValue);
    sync (tapeSpeedButtons, tapeSpeedValue);
}

//==============================================================================
void FerrovoxAudioProcessorEditor::setParameterAsGesture (const juce::String& parameterId, float plainValue)
{
    if (auto* parameter = processor.apvts.getParameter (parameterId))
    {
        parameter->beginChangeGesture();
        // The plain index is mapped to 0 to 1, and the change is wrapped in a gesture so the host
        // records one edit.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
        parameter->endChangeGesture();
    }
}

void FerrovoxAudioProcessorEditor::selectTapeType (int index)
{
    setParameterAsGesture (ferrovox::ParamId::tapeType, (float)index);

    // The buttons are lit at once rather than waiting for the next tick's syncSelectors.
    for (size_t i = 0; i < tapeTypeButtons.size(); ++i)
        tapeTypeButtons[i].setToggleState ((int)i == index, juce::dontSendNotification);
}

void FerrovoxAudioProcessorEditor::selectTapeSpeed (int index)
{
    setParameterAsGesture (ferrovox::ParamId::tapeSpeed, (float)index);

    for (size_t i = 0; i < tapeSpeedButtons.size(); ++i)
        tapeSpeedButtons[i].setToggleState ((int)i == index, juce::dontSendNotification);
}

void FerrovoxAudioProcessorEditor::selectScopeMode (int index)
{
    // The mode is stored in the editor and in the scope, and the scope's background is rebuilt for
    // the new mode before it repaints.
    scopeMode = index;
    scope.mode = index;
    scope.rebuildBg();
    scope.repaint();

    for (size_t i = 0; i < scopeModeButtons.size(); ++i)
        scopeModeButtons[i].setToggleState ((int)i == index, juce::dontSendNotification);
}

//==============================================================================
std::array<juce::String, 7> FerrovoxAudioProcessorEditor::readoutTexts() const
{
    std::array<juce::String, 7> texts;

    for (size_t i = 0; i < texts.size(); ++i)
    {
        auto* parameter = knobParameters[i];

        if (parameter == nullptr)
            continue;

        // Input and output read in dB, the others in percent of their range.
        texts[i] = (i == 0 || i == 6) ? kestrune::decibelReadout (parameter->convertFrom0to1 (parameter->getValue()))
                                      : kestrune::percentReadout (parameter->getValue());
    }

    return texts;
}

void FerrovoxAudioProcessorEditor::paintContent (juce::Graphics& g)
{
    kestrune::PanelContent content;
    // The content holds pointers to members of the editor, and they are valid only for this call.
    content.faceplate = &faceplateRenderer.faceplate;
    content.productLogo = &productLogoImage;
    content.tapeCounter = deckTick.tapeCounter;
    content.readouts = readoutTexts();
    kestrune::paintPanelContent (g, content);
}
