#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace kestrune::assetgen
{
/** One embedded image: its file name in assets/ and the painter that draws it. */
struct AssetEntry
{
    const char* fileName;
    juce::Image (*paint)();
};

/** The seven images, in the order the tool writes them. */
const std::vector<AssetEntry>& getAssetCatalogue();

/** The image encoded as PNG bytes. */
juce::MemoryBlock encodePng (const juce::Image& image);

/** Paints the entry and writes it into `folder`, replacing any older file; false if writing failed. */
bool writeAsset (const AssetEntry& entry, const juce::File& folder);
} // namespace kestrune::assetgen
