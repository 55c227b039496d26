// ferrovox-assetgen: paints the panel artwork and writes the PNG files that assets/ embeds.
//
//   ferrovox-assetgen [output-folder] [--only <file-name>]...
//
// Without a folder it writes into the repository's assets/ folder. Every run paints the same
// pixels, so regenerating without a change to the painters leaves the files byte for byte as
// they were.

#include "AssetCatalogue.h"

#include <cstdio>

using namespace kestrune::assetgen;

namespace
{
int usage()
{
    std::fprintf (stderr, "usage: ferrovox-assetgen [output-folder] [--only <file-name>]...\nimages:");
    for (const auto& entry : getAssetCatalogue())
        std::fprintf (stderr, " %s", entry.fileName);
    std::fprintf (stderr, "\n");
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    juce::File folder (FERROVOX_ASSETS_DIR);
    juce::StringArray only;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);

        if (arg == "--only" && i + 1 < argc)
            only.add (argv[++i]);
        else if (arg.startsWith ("-"))
            return usage();
        else
            folder = juce::File::getCurrentWorkingDirectory().getChildFile (arg);
    }

    for (const auto& name : only)
    {
        const auto& catalogue = getAssetCatalogue();
        if (std::none_of (catalogue.begin(), catalogue.end(), [&] (const AssetEntry& e) { return name == e.fileName; }))
            return usage();
    }

    if (!folder.createDirectory())
    {
        std::fprintf (stderr, "ferrovox-assetgen: cannot create %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }

    for (const auto& entry : getAssetCatalogue())
    {
        if (!only.isEmpty() && !only.contains (entry.fileName))
            continue;

        if (!writeAsset (entry, folder))
        {
            std::fprintf (stderr, "ferrovox-assetgen: cannot write %s\n",
                          folder.getChildFile (entry.fileName).getFullPathName().toRawUTF8());
            return 1;
        }

        std::printf ("%s (%lld bytes)\n", folder.getChildFile (entry.fileName).getFullPathName().toRawUTF8(),
                     (long long)folder.getChildFile (entry.fileName).getSize());
    }

    return 0;
}
