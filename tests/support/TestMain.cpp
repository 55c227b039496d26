#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// The processor's parameter tree runs a timer, and the GUI components need the message
// manager: every test runs with JUCE initialised on the main thread.
//
// The tests run in a home folder of their own, so that nothing they save (user presets, the
// window's size) reaches the user's, and nothing the user saved changes what they see.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    char home[] = "/tmp/ferrovox-test-home-XXXXXX";
    const bool ownHome = ::mkdtemp (home) != nullptr;
    if (ownHome)
        ::setenv ("HOME", home, 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    if (ownHome)
        juce::File (home).deleteRecursively();

    return result;
}
