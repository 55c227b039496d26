#include "displays/TapeReelComponent.h"

#include "displays/PixelCopy.h"

#include "BinaryData.h"

#include <cmath>

TapeReelComponent::TapeReelComponent (float speed, float startAngle) :
    TapeReelComponent (speed, startAngle,
                       juce::ImageCache::getFromMemory (BinaryData::reel_atlas_png, BinaryData::reel_atlas_pngSize))
{
    pictures = std::make_unique<juce::SharedResourcePointer<ReelFrameCache>>();
    (*pictures)->addChangeListener (this);
}

TapeReelComponent::TapeReelComponent (float speed, float startAngle, juce::Image atlasImage) :
    atlas (std::move (atlasImage)), speedFactor (speed), angle (startAngle)
{
    startTimer (timerIntervalMs);
}

TapeReelComponent::~TapeReelComponent()
{
    stopTimer();

    if (pictures != nullptr)
        (*pictures)->removeChangeListener (this);
}

void TapeReelComponent::setShowing (bool canBeSeen)
{
    if (canBeSeen == showing)
        return;

    showing = canBeSeen;

    if (showing)
        repaint();
}

void TapeReelComponent::setRenderScale (float devicePixelsPerUnit)
{
    if (juce::approximatelyEqual (renderScale, devicePixelsPerUnit))
        return;

    renderScale = devicePixelsPerUnit;
    repaint();
}

void TapeReelComponent::setBackground (const juce::Image& behindComponent)
{
    background = behindComponent.isValid() ? behindComponent.convertedToFormat (juce::Image::RGB) : juce::Image();
    surround = {};
    backgroundOfPictures = {};
    insideFlange.clear();

    if (background.isValid())
    {
        const auto area = reelArea (getWidth(), getHeight());
        const auto size = pictureSize();
        const juce::Point<int> offset (juce::roundToInt ((float)area.getX() * renderScale),
                                       juce::roundToInt ((float)area.getY() * renderScale));

        // What the pictures are painted over: the part behind the reel's area.
        backgroundOfPictures = juce::Image (juce::Image::RGB, juce::jmax (1, size), juce::jmax (1, size), true);
        juce::Graphics (backgroundOfPictures).drawImageAt (background, -offset.x, -offset.y);

        // Around the pictures: the panel with the flange's smoothed edge, which never moves.
        surround = background.createCopy();
        kestrune::ReelArtwork().paintEdge (surround, size, offset);

        // The pixels whose centres lie half a pixel inside the flange, row by row, joined where
        // neighbouring rows cover the same stretch.
        const auto centre = 0.5f * (float)size;
        const auto radius = ReelFrameCache::flangeRadius ((float)size) - 0.5f;

        for (int y = 0; y < size; ++y)
        {
            const auto dy = (float)y + 0.5f - centre;
            const auto half = std::sqrt (juce::jmax (0.0f, radius * radius - dy * dy));
            const auto left = (int)std::ceil (centre - half - 0.5f);
            const auto right = (int)std::floor (centre + half - 0.5f) + 1;

            if (half <= 0.0f || right <= left)
                continue;

            if (!insideFlange.empty() && insideFlange.back().getBottom() == y && insideFlange.back().getX() == left
                && insideFlange.back().getRight() == right)
                insideFlange.back().setHeight (insideFlange.back().getHeight() + 1);
            else
                insideFlange.push_back ({left, y, right - left, 1});
        }
    }

    setOpaque (background.isValid());
    repaint();
}

int TapeReelComponent::pictureSize() const
{
    return juce::roundToInt ((float)reelArea (getWidth(), getHeight()).getWidth() * renderScale);
}

juce::Image TapeReelComponent::pictureOf (int frame) const
{
    if (pictures == nullptr)
        return {};

    auto& cache = **pictures;
    const auto size = pictureSize();

    if (!cache.request (size, backgroundOfPictures))
        return {};

    return cache.frame (size, frame);
}

void TapeReelComponent::paintPicturesNow()
{
    if (pictures != nullptr && pictureSize() > 0)
        (*pictures)->paintNow (pictureSize(), backgroundOfPictures);
}

void TapeReelComponent::timerCallback()
{
    const auto shownFrame = frameForAngle (angle, direction);
    angle += (running ? runningStep : idleStep) * speedFactor;

    if (angle > fullTurn)
        angle -= fullTurn;

    const auto newFrame = frameForAngle (angle, direction);

    // An idle reel shows another frame about every ten ticks; nothing to repaint in between,
    // nor while the window cannot be seen.
    if (newFrame == shownFrame || !showing)
        return;

    const auto area = reelArea (getWidth(), getHeight());

    if (shownPicture && pictures != nullptr)
    {
        const auto size = pictureSize();

        if (const auto changed = (*pictures)->difference (size, shownFrame, newFrame); changed && size > 0)
        {
            const auto unitsPerPixel = (float)area.getWidth() / (float)size;

            for (auto pixels : *changed)
            {
                const auto units = (pixels.toFloat() * unitsPerPixel + area.getPosition().toFloat()).getSmallestIntegerContainer();
                changedByTimer.addWithoutMerging (units);
                repaint (units);
            }

            return;
        }
    }

    repaint (area);
}

void TapeReelComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // A picture became ready: the reel changes from the atlas to it once its frame is there.
    if (showing && !shownPicture && pictureOf (frameForAngle (angle, direction)).isValid())
        repaint (reelArea (getWidth(), getHeight()));
}

int TapeReelComponent::frameForAngle (float angleRadians, float turnDirection)
{
    const auto frame = (int)std::lround (turnDirection * angleRadians / fullTurn * (float)framesPerTurn);
    return ((frame % framesPerTurn) + framesPerTurn) % framesPerTurn;
}

juce::Rectangle<int> TapeReelComponent::reelArea (int width, int height)
{
    const auto cx = (float)width * 0.5f;
    const auto cy = (float)height * 0.5f;
    const auto r = juce::jmin (cx, cy) - 1.5f;
    return {(int)(cx - r), (int)(cy - r), (int)(2.0f * r), (int)(2.0f * r)};
}

bool TapeReelComponent::hasUsableAtlas() const
{
    // Anything smaller than the full grid (a missing or placeholder image) shows no reel.
    return atlas.isValid() && atlas.getWidth() >= atlasColumns * cellSize && atlas.getHeight() >= atlasRows * cellSize;
}

void TapeReelComponent::paint (juce::Graphics& g)
{
    const auto frame = frameForAngle (angle, direction);
    const auto area = reelArea (getWidth(), getHeight());
    shownPicture = false;

    if (area.isEmpty())
        return;

    if (picturesAtOnce && pictures != nullptr && pictureSize() > 0 && pictureOf (frame).isNull())
        (*pictures)->paintNow (pictureSize(), backgroundOfPictures, frame);

    if (const auto picture = pictureOf (frame); picture.isValid())
    {
        drawPicture (g, picture, area);
        shownPicture = true;
        return;
    }

    changedByTimer.clear();
    drawBackground (g, background);

    if (hasUsableAtlas())
        drawAtlasCell (g, frame, area);
}

void TapeReelComponent::copyPixels (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> part,
                                    juce::Point<float> origin, float unitsPerPixel)
{
    part = part.getIntersection (image.getBounds());
    const auto target = (part.toFloat() * unitsPerPixel) + origin;

    if (!part.isEmpty() && g.clipRegionIntersects (target.getSmallestIntegerContainer()))
        g.drawImageTransformed (image.getClippedImage (part),
                                juce::AffineTransform::scale (unitsPerPixel).translated (target.getX(), target.getY()));
}

void TapeReelComponent::drawBackground (juce::Graphics& g, const juce::Image& image) const
{
    if (!image.isValid())
        return;

    juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setOpacity (1.0f);
    g.drawImage (image, getLocalBounds().toFloat());
}

void TapeReelComponent::drawPicture (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<int> area)
{
    juce::Graphics::ScopedSaveState saved (g);
    const auto size = picture.getWidth();
    const auto physical = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto fitted = (float)area.getWidth() / (float)size;
    const auto origin = area.getPosition().toFloat();
    g.setOpacity (1.0f);

    // At the density it was painted for, the picture is copied pixel for pixel. While a resize
    // has not settled it is stretched to the reel's new size, through the flange's circle.
    if (std::abs (physical * fitted - 1.0f) >= 0.002f || !surround.isValid())
    {
        changedByTimer.clear();
        drawBackground (g, background);
        const auto radius = ReelFrameCache::flangeRadius ((float)size) * fitted;
        juce::Path flange;
        flange.addEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (area.toFloat().getCentre()));
        g.reduceClipRegion (flange);
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
        g.drawImageTransformed (picture, juce::AffineTransform::scale (fitted).translated (origin));
        return;
    }

    const auto unitsPerPixel = 1.0f / physical;
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);

    // What the timer asked to repaint lies well inside the flange: there the picture is copied
    // as it is, each piece under a clip it lies inside, which the renderer handles cheaply. Where
    // a unit is not a whole number of device pixels the pieces reach a unit further than asked,
    // so that the device pixels a unit only partly covers are copied too and can be left out of
    // the rest.
    if (!changedByTimer.isEmpty())
    {
        const auto reach = std::abs (physical - std::round (physical)) < 0.001f ? 0 : 1;

        juce::RectangleList<int> changedPixels;

        for (auto units : changedByTimer)
            changedPixels.addWithoutMerging (
                ((units.expanded (reach).toFloat() - origin) / unitsPerPixel).getSmallestIntegerContainer());

        if (!kestrune::copyDevicePixels (g, picture, origin, changedPixels))
            for (auto part : changedPixels)
                copyPixels (g, picture, part, origin, unitsPerPixel);

        for (auto units : changedByTimer)
            g.excludeClipRegion (units.expanded (reach));

        changedByTimer.clear();

        if (g.isClipEmpty())
            return;
    }

    // Anything else: the panel and the flange's edge around the picture, and the picture inside
    // the flange, copied in stretches of rows (no smoothed clipping, which the renderer would
    // apply to the last column of each piece too). Small pieces keep the renderer's clipping work
    // small where the rest of the region is slivers beside what the timer asked for.
    constexpr int tile = 64;
    const auto surroundOrigin = getLocalBounds().getPosition().toFloat();

    if (kestrune::copyDevicePixels (g, surround, surroundOrigin, surround.getBounds()))
    {
        juce::RectangleList<int> flangePixels;

        for (auto part : insideFlange)
            flangePixels.addWithoutMerging (part);

        if (kestrune::copyDevicePixels (g, picture, origin, flangePixels))
            return;
    }
    else
    {
        for (int y = 0; y < surround.getHeight(); y += tile)
            for (int x = 0; x < surround.getWidth(); x += tile)
                copyPixels (g, surround, {x, y, tile, tile}, surroundOrigin, unitsPerPixel);
    }

    for (auto part : insideFlange)
        copyPixels (g, picture, part, origin, unitsPerPixel);
}

void TapeReelComponent::drawAtlasCell (juce::Graphics& g, int frame, juce::Rectangle<int> area) const
{
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (atlas, area.getX(), area.getY(), area.getWidth(), area.getHeight(), (frame % atlasColumns) * cellSize,
                 (frame / atlasColumns) * cellSize, cellSize, cellSize);
}
