// ferrovox-curves: measures the plug-in's own processor and writes the results as CSV tables,
// for tools/curves/plot_curves.py to draw.

#include "Measurements.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace ferrovox::curves;

namespace
{
// All messages, including usage, go to stderr. Only --list writes to stdout.
void printLine (const juce::String& text) { std::fprintf (stderr, "%s\n", text.toRawUTF8()); }

void printUsage()
{
    printLine ("usage: ferrovox-curves [--only NAME[,NAME...]] OUTPUT-FOLDER\n"
               "       ferrovox-curves --list\n\n"
               "Runs the processor on test signals and writes one CSV file per table into OUTPUT-FOLDER,\n"
               "plus figures.csv with the key figures. Measurements:");
    for (const auto& m : allMeasurements())
        printLine (juce::String ("  ") + juce::String (m.name).paddedRight (' ', 12) + m.description);
}

// Returns exit status 1. Missing arguments return 2 instead, below.
int fail (const juce::String& message)
{
    printLine ("ferrovox-curves: error: " + message);
    return 1;
}

// Only the meaning field is quoted, with inner quotes doubled as CSV requires. Values are written
// with 6 decimals.
bool writeFigures (const Results& results, const juce::File& folder, juce::String& error)
{
    juce::MemoryOutputStream text;
    text << "name,value,unit,meaning\n";
    for (const auto& f : results.figures)
        text << f.name << "," << juce::String (f.value, 6) << "," << f.unit << ",\"" << f.meaning.replace ("\"", "\"\"")
             << "\"\n";
    const auto file = folder.getChildFile ("figures.csv");
    if (! file.replaceWithText (text.toString()))
    {
        error = "cannot write '" + file.getFullPathName() + "'";
        return false;
    }
    return true;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray only;
    juce::String folderName;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--help" || arg == "-h")
        {
            printUsage();
            return 0;
        }
        if (arg == "--list")
        {
            for (const auto& m : allMeasurements())
                std::printf ("%s\n", m.name);
            return 0;
        }
        if (arg == "--only")
        {
            // Consumes the next argument as a comma-separated list. Repeated --only options add to
            // the same list.
            if (++i >= argc)
                return fail ("--only needs a measurement name");
            only.addTokens (argv[i], ",", {});
            continue;
        }
        if (arg.startsWith ("-"))
            return fail ("unknown option '" + arg + "' (see --help)");
        // Exactly one non-option argument is accepted as the folder.
        if (folderName.isNotEmpty())
            return fail ("more than one output folder given");
        folderName = arg;
    }

    if (folderName.isEmpty())
    {
        printUsage();
        return 2;
    }

    // Names are checked before anything is created or run, so a typo costs no measuring time.
    for (const auto& name : only)
        if (std::none_of (allMeasurements().begin(), allMeasurements().end(),
                          [&] (const Measurement& m) { return name == m.name; }))
            return fail ("unknown measurement '" + name + "' (see --list)");

    // A relative name is resolved against the working directory. JUCE's getChildFile keeps an
    // absolute path as given.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (folderName);
    if (! folder.createDirectory())
        return fail ("cannot create the folder '" + folder.getFullPathName() + "'");

    Results results;
    // Measurements run in allMeasurements order, whatever order --only listed them in, and they
    // all fill one shared Results.
    for (const auto& m : allMeasurements())
    {
        if (! only.isEmpty() && ! only.contains (m.name))
            continue;

        const auto started = std::chrono::steady_clock::now();
        m.run (results);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        printLine (juce::String ("ferrovox-curves: ") + m.name + " (" + juce::String (took.count(), 1) + " s)");
    }

    juce::String error;
    // Tables are written only after every measurement finished. The first write error stops the
    // program, and later tables and figures.csv are not written.
    for (const auto& table : results.tables)
        if (! table.writeTo (folder, error))
            return fail (error);
    if (! writeFigures (results, folder, error))
        return fail (error);

    printLine ("ferrovox-curves: " + juce::String ((int) results.tables.size()) + " tables and "
               + juce::String ((int) results.figures.size()) + " figures in " + folder.getFullPathName());
    return 0;
}
