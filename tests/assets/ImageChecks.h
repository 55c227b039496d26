#pragma once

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

/** How far two equally sized images differ, over the four channels of every pixel. */
struct Difference
{
    int largest = 0;          // largest difference of one channel, 0..255
    double mean = 0.0;        // mean difference per channel
    double shareAbove8 = 0.0; // share of pixels with a channel more than 8 apart
};

/** Compares two areas of the same size, pixel for pixel (colours premultiplied as stored). */
Difference compare (const juce::Image& a, juce::Rectangle<int> areaA, const juce::Image& b, juce::Rectangle<int> areaB);

/** The area turned a quarter turn counter-clockwise about its centre, as a new ARGB image. */
juce::Image quarterTurnCounterClockwise (const juce::Image& image, juce::Rectangle<int> area);
} // namespace ferrovox::test
