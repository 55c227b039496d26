#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kestrune
{

/** The deck's metal and panel colours: the faceplate draws its aluminium, graphite and panel
    parts in them, and the panel's labels and readouts use the mid tone, the accent blue and the
    muted text. */
inline const juce::Colour kAlHi{0xffd2d4d8};       // aluminium highlight
inline const juce::Colour kAlMid{0xffacaeb3};      // aluminium mid tone
inline const juce::Colour kAlLo{0xff7a7c82};       // aluminium shadow
inline const juce::Colour kGraphite{0xff2e3036};   // graphite metal
inline const juce::Colour kPanelBlack{0xff131418}; // control-panel black
inline const juce::Colour kBlueLt{0xff4a7cc0};     // light accent blue
inline const juce::Colour kTextMut{0xff787a80};    // muted text

} // namespace kestrune
