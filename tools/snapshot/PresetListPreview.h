#pragma once

#include "look/TapeLookAndFeel.h"

namespace ferrovox::snapshot
{

/** The preset list as the combo box opens it, drawn row by row through the deck's
    look-and-feel: the section heading, then the factory presets with one ticked (the current
    preset) and one under the mouse. A still picture of the open menu, which otherwise lives in
    its own window. */
class PresetListPreview : public juce::Component
{
public:
    PresetListPreview (int tickedRow, int highlightedRow);
    ~PresetListPreview() override;

    void paint (juce::Graphics&) override;

    /** Total height for the heading and the rows, border included. */
    static int preferredHeight();

    static constexpr int rowHeight = 30;

private:
    TapeLookAndFeel lookAndFeel;
    int ticked;
    int highlighted;
};

} // namespace ferrovox::snapshot
