#pragma once

#include "look/TapeLookAndFeel.h"

namespace ferrovox::snapshot
{

/** Holds one component under the deck's look-and-feel, the way the editor's children inherit
    it, and sizes it to fill the holder. */
template <typename Child> class DressedComponent : public juce::Component
{
public:
    DressedComponent()
    {
        setLookAndFeel (&lookAndFeel);
        addAndMakeVisible (child);
    }

    ~DressedComponent() override { setLookAndFeel (nullptr); }

    void resized() override { child.setBounds (getLocalBounds()); }

    TapeLookAndFeel lookAndFeel;
    Child child;
};

} // namespace ferrovox::snapshot
