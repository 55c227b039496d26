#pragma once

#include "support/HostTestSupport.h"

namespace ferrovox::hosttest
{

/** The LV2 bundle this build made, its plug-in URI and a parameter's URI in it. */
inline juce::File lv2Bundle() { return juce::File (FERROVOX_LV2_BUNDLE); }
inline juce::String lv2Uri() { return FERROVOX_LV2_URI; }
inline juce::String parameterUri (const juce::String& id) { return lv2Uri() + ":" + id; }

} // namespace ferrovox::hosttest
