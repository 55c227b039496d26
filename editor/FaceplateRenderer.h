#pragma once

#include "editor/EditorLayout.h"

#include <juce_graphics/juce_graphics.h>

/** Renders the static deck, everything on the panel that never moves, into one image.

    The faceplate covers the design rectangle (10, 10, 1380, 1300) of the 1400 x 1320 panel
    and is rendered at `renderScale` pixels per design unit, so that the panel's paint only
    copies it and the meters cut their backgrounds out of it. Its inputs are the scale and the
    four images below; a missing (null) image only drops the layers that use it. The textures
    come from fixed seeds: every rebuild at the same scale gives the same pixels.
*/
class FaceplateRenderer
{
public:
    /** Loads the plate, rail, deck and screw images from the embedded artwork. */
    FaceplateRenderer();

    /** Replaces `faceplate` with a new image of round (1380 * renderScale) x
        round (1300 * renderScale) pixels; the previous image stays valid for whoever holds it.
        Call on the message thread. */
    void rebuildFaceplate();

    /** The part of the design space the faceplate covers. */
    static juce::Rectangle<int> designArea() noexcept { return ferrovox::layout::faceplateArea; }

    /** The rendered faceplate, opaque (RGB); null until the first rebuild. */
    juce::Image faceplate;

    /** Device pixels per design unit, at least 1 (the owner sets it from the display). */
    float renderScale = 1.0f;

    /** Brushed anodized plate, stretched over the whole faceplate upside down. */
    juce::Image faceplateTextureImage;

    /** Steel side rail; its opaque band of 184 columns from column 118 is drawn twice. */
    juce::Image sideRailImage;

    /** The deck window's plate with the two reel recesses, at twice design resolution. */
    juce::Image deckPanelImage;

    /** Silver screw head on a transparent ground, for the head block. */
    juce::Image screwImage;
};
