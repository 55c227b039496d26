/*
 * Lists every embedded image with the painter that draws it, and writes them out as PNG files. The
 * catalogue is built once on first use and then shared. writeAsset paints, encodes and replaces
 * the file in one call.
 */
#include "AssetCatalogue.h"

#include "AssetPainters.h"

namespace kestrune::assetgen
{
const std::vector<AssetEntry>& getAssetCatalogue()
{
    // A function-local static, so the list is built on the first call and the same vector is
    // returned afterwards.
    static const std::vector<AssetEntry> catalogue{
        {"deck_panel.png", paintDeckPanel},     {"faceplate_anodized.png", paintAnodizedPlate},
        {"side_rail.png", paintSideRail},       {"screw_silver.png", paintScrew},
        {"reel_atlas.png", paintReelAtlas},     {"meter_plate.png", paintMeterPlate},
        {"product_logo.png", paintProductLogo},
    };
    return catalogue;
}

juce::MemoryBlock encodePng (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    // An empty block means the PNG writer produced nothing.
    return out.getMemoryBlock();
}

bool writeAsset (const AssetEntry& entry, const juce::File& folder)
{
    const auto bytes = encodePng (entry.paint());
    // Fails without touching the folder when encoding yielded no bytes; otherwise the result is
    // whatever the file replacement reports.
    return bytes.getSize() > 0
        && folder.getChildFile (entry.fileName).replaceWithData (bytes.getData(), bytes.getSize());
}
} // namespace kestrune::assetgen
