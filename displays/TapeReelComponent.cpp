#include "displays/TapeReelComponent.h"

#include "BinaryData.h"

#include <cmath>

TapeReelComponent::TapeReelComponent (float speed, float startAngle) :
    TapeReelComponent (speed, startAngle,
                       juce::ImageCache::getFromMemory (BinaryData::reel_atlas_png, BinaryData::reel_atlas_pngSize))
{
}

TapeReelComponent::TapeReelComponent (float speed, float startAngle, juce::Image atlasImage) :
    atlas (std::move (atlasImage)), speedFactor (speed), angle (startAngle)
{
    startTimer (timerIntervalMs);
}

TapeReelComponent::~TapeReelComponent() { stopTimer(); }

void TapeReelComponent::timerCallback()
{
    const auto shownFrame = frameForAngle (angle, direction);
    angle += (running ? runningStep : idleStep) * speedFactor;

    if (angle > fullTurn)
        angle -= fullTurn;

    // A repaint redraws a large scaled image over the panel: only when another cell shows. An
    // idle reel drifts to its next cell about every ten ticks.
    if (frameForAngle (angle, direction) != shownFrame)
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
    if (!hasUsableAtlas())
        return;

    const auto frame = frameForAngle (angle, direction);
    const auto area = reelArea (getWidth(), getHeight());

    if (area.isEmpty())
        return;

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (atlas, area.getX(), area.getY(), area.getWidth(), area.getHeight(), (frame % atlasColumns) * cellSize,
                 (frame / atlasColumns) * cellSize, cellSize, cellSize);
}
