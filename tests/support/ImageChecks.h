#pragma once

#include "support/ImageDifference.h"

#include <juce_graphics/juce_graphics.h>

namespace ferrovox::test
{
/** One embedded image: the file it was made from and its bytes as compiled in. */
struct EmbeddedImage
{
    const char* fileName;
    const char* data;
    int size;
};

/** The seven images of the panel, as BinaryData holds them. */
const std::vector<EmbeddedImage>& embeddedImages();

/** Decodes PNG (or any JUCE-readable) bytes. */
juce::Image decode (const void* data, size_t size);

/** Alpha of every pixel in the rectangle is at most `maxAlpha` (0 = fully transparent). */
bool allAlphaAtMost (const juce::Image& image, juce::Rectangle<int> area, int maxAlpha);

/** Alpha of every pixel in the rectangle is 255. */
bool allOpaque (const juce::Image& image, juce::Rectangle<int> area);

/** The area turned a quarter turn counter-clockwise about its centre, as a new ARGB image. */
juce::Image quarterTurnCounterClockwise (const juce::Image& image, juce::Rectangle<int> area);
} // namespace ferrovox::test
