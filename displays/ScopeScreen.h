#pragma once

#include "displays/CRTScopeComponent.h"

namespace kestrune
{

/** The scope's static layer for a scope of the given logical size: the brushed case, its edges,
    the recessed glass screen with scan lines and graticule, the "Kestrune TAPE" title, the axis
    captions, the vignette, the rims, the furniture of the given mode (SCOPE divider, PHASE and
    XY circles, axes and captions; nothing for CORR) and the glass sheen. */
void paintScopeScreen (juce::Graphics&, float width, float height, CRTScopeComponent::Mode);

/** The outline of the scope's glass screen, which clips everything drawn on it. */
juce::Path scopeScreenPath (juce::Rectangle<float> screen);

} // namespace kestrune
