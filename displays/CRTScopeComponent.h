#pragma once

#include "engine/MeterFeed.h"

#include <juce_gui_basics/juce_gui_basics.h>

class FerrovoxAudioProcessor;

/** The small cathode-ray display of the deck.

    Shows the processor's signal in one of four modes: SCOPE (input and output waveforms side
    by side), PHASE (a mid/side goniometer of the output), CORR (the left/right correlation and
    a 64-band spectrum of the output) and XY (the output's left channel against its right).
    The bezel, glass, graticule, title and the current mode's captions are rendered into a
    cached background at device resolution; paint blits it and draws only the live trace. The
    scope reads the processor's feed without locks and has no timer: its owner repaints it.
*/
class CRTScopeComponent : public juce::Component
{
public:
    enum Mode
    {
        scopeMode = 0,
        phaseMode = 1,
        correlationMode = 2,
        xyMode = 3
    };

    /** A scope showing the processor's feed; the processor must outlive the scope. */
    explicit CRTScopeComponent (FerrovoxAudioProcessor* processor);

    /** A scope showing any feed; the feed must outlive the scope. */
    explicit CRTScopeComponent (const ferrovox::MeterFeed& feed);

    ~CRTScopeComponent() override;

    /** Re-renders the background for the new size. */
    void resized() override;
    void paint (juce::Graphics&) override;

    /** Repaints the screen, the only part that the live data changes (the case and its glass
        are in the background), when what it shows has moved since it was last asked to. */
    void repaintScreen();

    /** The part of the scope that its painting covers completely, over an opaque background:
        the screen. The panel behind the scope need not paint there. Empty until the
        background exists. */
    juce::Rectangle<int> opaqueArea() const noexcept;

    /** Renders the background for the current size, scale and mode; does nothing without area. */
    void rebuildBg();

    /** The cached background; null until the first rebuild. */
    const juce::Image& getBackground() const noexcept { return background; }

    /** 0 SCOPE, 1 PHASE, 2 CORR, 3 XY; any other value shows as CORR. Call rebuildBg() and
        repaint() after changing it. */
    int mode = scopeMode;

    /** Device pixels per logical pixel; set before the scope receives its size. */
    float renderScale = 1.0f;

    /** The mode a mode value is drawn as: 0, 1 and 3 as themselves, anything else as CORR. */
    static Mode drawnMode (int mode) noexcept;

    /** The screen rectangle of a scope of the given size: 8 units inside the case. */
    static juce::Rectangle<float> screenArea (float width, float height) noexcept;

    /** Where a PHASE (mid up, side across) or XY (left across, right up) dot lands for a
        circle of radius r about `centre`, pulled in along its ray to 0.97 r when it lies
        further out. */
    static juce::Point<float> dotPosition (Mode, juce::Point<float> centre, float r, float left, float right) noexcept;

    /** Position of the correlation indicator along the track, 0 at -1 to 1 at +1, held at the
        ends beyond them. */
    static float indicatorPosition (float correlation) noexcept;

    /** Height of a spectrum band of magnitude m for a full height of maxHeight: -80 dB and below
        at 0, 0 dB and above at full height. */
    static float bandHeight (float magnitude, float maxHeight) noexcept;

    static constexpr int numBands = 64;
    static constexpr int tracePoints = 512;

private:
    /** The screen in whole units of the scope. */
    juce::Rectangle<int> screenBounds() const noexcept;

    void drawScope (juce::Graphics&, float w, float h) const;
    void drawDots (juce::Graphics&, Mode, float w, float h) const;
    void drawCorrelation (juce::Graphics&, float w, float h) const;

    /** A digest of what the screen shows now, to tell whether it changed. */
    juce::uint64 screenFingerprint() const;

    const ferrovox::MeterFeed* feed;
    juce::uint64 paintedFingerprint = 0;
    bool hasFingerprint = false;
    juce::Image background;
    juce::Image opaqueBackground; // the same without alpha: the screen is opaque, and copies cost less than blends

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRTScopeComponent)
};
