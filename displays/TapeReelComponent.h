#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** One spinning tape reel.

    The reel turns on its own 41 ms timer by stepping an angle and drawing the matching cell of
    a 60-frame animation atlas (8 x 8 cells of 256 pixels, cell k the reel turned 6k degrees
    counter-clockwise): fast while signal passes, a slow drift otherwise. The owner only
    reports whether signal is present.
*/
class TapeReelComponent : public juce::Component, public juce::Timer
{
public:
    /** A reel showing the embedded atlas, shared with every other reel through the image cache. */
    TapeReelComponent (float speedFactor, float startAngle);

    /** A reel showing the given atlas; an invalid image makes a reel that paints nothing. */
    TapeReelComponent (float speedFactor, float startAngle, juce::Image atlasImage);

    ~TapeReelComponent() override;

    /** Signal present or not; takes effect at the next tick. */
    void setRunning (bool shouldRun) noexcept { running = shouldRun; }
    bool isRunning() const noexcept { return running; }

    /** The current rotation in radians. */
    float getAngle() const noexcept { return angle; }

    /** Advances the angle by one step and repaints the reel when that shows another cell. */
    void timerCallback() override;

    void paint (juce::Graphics&) override;

    /** The atlas cell shown at a rotation angle: the angle's nearest sixtieth of a turn, times
        the direction. With the reel's direction of -1 the frames count backwards as the angle
        grows, and the counter-clockwise atlas turns clockwise on screen. */
    static int frameForAngle (float angle, float direction = -1.0f);

    /** Where the reel is drawn in a component of the given size: a square centred in it, 1.5
        units inside its smaller side, coordinates truncated to whole units. */
    static juce::Rectangle<int> reelArea (int width, int height);

    static constexpr int timerIntervalMs = 41;
    static constexpr float runningStep = 0.075f;
    static constexpr float idleStep = 0.01f;
    static constexpr float fullTurn = 6.2831855f;
    static constexpr int framesPerTurn = 60;
    static constexpr int atlasColumns = 8;
    static constexpr int atlasRows = 8;
    static constexpr int cellSize = 256;

    /** True when the atlas holds the full grid of cells; otherwise the reel paints nothing. */
    bool hasUsableAtlas() const;

private:
    juce::Image atlas;
    float speedFactor;
    float angle;
    float direction = -1.0f;
    bool running = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapeReelComponent)
};
