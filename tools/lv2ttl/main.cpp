// ferrovox-lv2-ttl: corrects the LV2 bundle's plug-in description after JUCE has written it,
// from the parameters of the processor itself (see Lv2Description.h).
//   ferrovox-lv2-ttl BUNDLE_FOLDER [LICENCE_URI]

#include "Lv2Description.h"

#include "engine/PluginProcessor.h"

#include <cstdio>

// Takes a bundle folder (relative to the working directory, or absolute) and an optional licence
// URI. Exits with 2 on wrong usage, 1 on any failure and 0 once dsp.ttl is corrected.
int main (int argc, char** argv)
{
    if (argc < 2 || argc > 3)
    {
        std::fprintf (stderr, "usage: ferrovox-lv2-ttl BUNDLE_FOLDER [LICENCE_URI]\n");
        return 2;
    }

    // Kept alive for the whole run, so JUCE is initialised before the processor is constructed.
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto dsp = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]).getChildFile ("dsp.ttl");
    const auto fail = [&] (const juce::String& message) {
        std::fprintf (stderr, "ferrovox-lv2-ttl: %s: %s\n", dsp.getFullPathName().toRawUTF8(), message.toRawUTF8());
        return 1;
    };

    if (! dsp.existsAsFile())
        return fail ("no such file");

    // The parameters come from a freshly constructed processor, so its defaults and ranges are the
    // ones written into the file.
    FerrovoxAudioProcessor processor;
    juce::String error;
    // An empty licence string tells correctDescription to add no licence.
    const auto corrected = ferrovox::lv2ttl::correctDescription (dsp.loadFileAsString(), processor.getParameters(),
                                                                argc == 3 ? juce::String (argv[2]) : juce::String(),
                                                                error);
    if (corrected.isEmpty())
        return fail (error);

    // The corrected text goes to a temporary file beside dsp.ttl and then replaces it, so a failed
    // write leaves the original untouched.
    juce::TemporaryFile temporary (dsp);
    if (! temporary.getFile().replaceWithText (corrected, false, false, "\n") || ! temporary.overwriteTargetFileWithTemporary())
        return fail ("cannot write the corrected description");

    return 0;
}
