#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kestrune
{

/** Copies parts of an image whose pixels are the device's own straight into the software
    renderer's target, one image pixel per device pixel.

    The renderer copies an image by building an edge table of the image's whole area, cutting it
    by every rectangle of the clip region and walking it line by line, converting each pixel on
    the way; for the deck's cached layers and reel pictures, redrawn in small pieces twenty times
    a second, that costs several times the copy itself. This writes the same pixels (an opaque
    pixel replaces the one under it, a translucent one is blended over it exactly as the renderer
    blends it) rectangle by rectangle of the clip region.

    `imageOrigin` is where the image's top-left pixel lands, in the context's units; it is rounded
    to a whole device pixel as the renderer rounds it, once for all the parts. `parts` are in
    image pixels. Returns false, having drawn nothing, where the context cannot be written this
    way: not the software renderer, a transform other than this density and a translation, a clip
    that is not a list of rectangles, an opacity below one. The caller then draws through the
    renderer. */
bool copyDevicePixels (juce::Graphics& g, const juce::Image& image, juce::Point<float> imageOrigin,
                       const juce::RectangleList<int>& parts);

} // namespace kestrune
