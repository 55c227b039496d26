/*
 * Paints sixty frames of the reel, each turned a further sixtieth of a revolution, and packs them
 * row by row into one transparent square atlas.
 */
#include "ArtCanvas.h"
#include "AssetPainters.h"
#include "displays/ReelArtwork.h"

namespace kestrune::assetgen
{
namespace
{
    constexpr int cellSize = 256, cellsPerRow = 8, frames = 60;
    constexpr float frameStep = 2.0f * juce::MathConstants<float>::pi / (float)frames;
} // namespace

juce::Image paintReelAtlas()
{
    constexpr int atlasSize = cellSize * cellsPerRow;
    const ReelArtwork reel;
    ArtCanvas cell (cellSize, cellSize);
    juce::Image atlas (juce::Image::ARGB, atlasSize, atlasSize, true);

    for (int frame = 0; frame < frames; ++frame)
    {
        const auto turn = frameStep * (float)frame;
        cell.shade ([&] (float x, float y) { return reel.shade ({x - 128.0f, y - 128.0f}, turn, 1.0f); }, 3);

        juce::Graphics g (atlas);
        // Frame 13 lands in column 5, row 1, at pixel (1280, 256); the 60 frames fill seven rows
        // and half the eighth.
        g.drawImageAt (cell.toImage (true), (frame % cellsPerRow) * cellSize, (frame / cellsPerRow) * cellSize);
    }

    return atlas;
}
} // namespace kestrune::assetgen
