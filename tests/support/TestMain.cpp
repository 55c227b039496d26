#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The processor's parameter tree runs a timer, and the GUI components need the message
// manager: every test runs with JUCE initialised on the main thread.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
