#include "editor/WindowVisibility.h"

#include "support/GuiTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
/** A plain window of its own on the desktop. */
struct Window : juce::Component
{
    explicit Window (juce::Rectangle<int> bounds)
    {
        setOpaque (true);
        setBounds (bounds);
        addToDesktop (juce::ComponentPeer::windowIsTemporary);
        setVisible (true);
    }

    ~Window() override { removeFromDesktop(); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::grey); }
};

/** Asks until the answer is `expected` (the server's news arrives with the event loop), at most
    for about ten seconds (a loaded machine's X server can take a while); returns the last answer. */
bool settlesTo (WindowVisibility& visibility, juce::Component& component, bool expected)
{
    auto answer = !expected;

    for (int i = 0; i < 200 && answer != expected; ++i)
    {
        ferrovox::test::runMessageLoop (50);
        answer = visibility.canBeSeen (component);
    }

    return answer;
}
} // namespace

TEST (WindowVisibility, AWindowCoveredByAnotherOrHiddenCannotBeSeen)
{
    WindowVisibility visibility;

    // Drawn off screen (no window of its own): whoever holds it decides.
    juce::Component offScreen;
    EXPECT_TRUE (visibility.canBeSeen (offScreen));

    Window deck ({100, 100, 300, 200});
    EXPECT_TRUE (settlesTo (visibility, deck, true));

    {
        // Another window over all of it: the X server reports it fully obscured.
        Window cover ({50, 50, 400, 300});
        cover.toFront (false);
        EXPECT_FALSE (settlesTo (visibility, deck, false));
    }

    EXPECT_TRUE (settlesTo (visibility, deck, true));

    deck.setVisible (false);
    EXPECT_FALSE (visibility.canBeSeen (deck));
}
