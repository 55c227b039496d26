#pragma once

#include "displays/ReelFrameCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** One spinning tape reel.

    The reel turns on its own 41 ms timer by stepping an angle and showing the matching frame of
    a 60-frame animation (frame k the reel turned 6k degrees counter-clockwise): fast while
    signal passes, a slow drift otherwise. The owner only reports whether signal is present.

    The deck's reels draw their frames from pictures painted at the display's own density and
    shared by every reel in the process (ReelFrameCache): a repaint copies pixels, and only
    those in which the new frame differs from the shown one are repainted. Until the pictures
    of a new density are ready, and for a reel given an atlas of its own, the frame is drawn
    from the atlas (8 x 8 cells of 256 pixels).
*/
class TapeReelComponent : public juce::Component, public juce::Timer, private juce::ChangeListener
{
public:
    /** A deck reel: the embedded atlas (shared through the image cache) and the shared
        pictures at the display's density. */
    TapeReelComponent (float speedFactor, float startAngle);

    /** A reel showing the given atlas only; an invalid image makes a reel that paints nothing. */
    TapeReelComponent (float speedFactor, float startAngle, juce::Image atlasImage);

    ~TapeReelComponent() override;

    /** Signal present or not; takes effect at the next tick. */
    void setRunning (bool shouldRun) noexcept { running = shouldRun; }
    bool isRunning() const noexcept { return running; }

    /** Whether the reel's window can be seen. While it cannot, the reel keeps turning but
        repaints nothing; when it can again, it repaints whole. */
    void setShowing (bool canBeSeen);
    bool isShown() const noexcept { return showing; }

    /** Device pixels per unit of the reel: its pictures are painted at this density. Set by the
        owner once a layout has settled; call before the reel paints at a new density. */
    void setRenderScale (float devicePixelsPerUnit);
    float getRenderScale() const noexcept { return renderScale; }

    /** What lies behind the whole reel at the render scale, RGB, the size of the component: the
        pictures are painted over its middle (reelArea), so the panel shows through the gaps of
        the windows, and the reel draws it around the flange. A reel with a background is
        opaque: nothing behind it is painted when it repaints. */
    void setBackground (const juce::Image& behindComponent);

    /** Paints every picture at the current density now, on this thread, so that the next paint
        shows them (for pictures of the reel drawn off screen). */
    void paintPicturesNow();

    /** Whether a paint that finds the picture it shows missing paints it at once, on this
        thread, instead of drawing from the atlas until the background painter has them (for a
        reel drawn off screen, where nothing waits for the painter). */
    void setPaintsPicturesAtOnce (bool atOnce) noexcept { picturesAtOnce = atOnce; }

    /** True when the last paint drew a picture at the display's density rather than the atlas. */
    bool drewPicture() const noexcept { return shownPicture; }

    /** The current rotation in radians. */
    float getAngle() const noexcept { return angle; }

    /** Advances the angle by one step and repaints what another frame changes. */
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

    /** True when the atlas holds the full grid of cells; otherwise the reel paints nothing
        from it. */
    bool hasUsableAtlas() const;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** The side of the pictures at the current density, in pixels. */
    int pictureSize() const;

    /** The picture of a frame at the current density, when it is ready. */
    juce::Image pictureOf (int frame) const;

    void drawPicture (juce::Graphics&, const juce::Image& picture, juce::Rectangle<int> area);
    void drawBackground (juce::Graphics&, const juce::Image& image) const;

    /** Copies a part of an image at one image pixel per device pixel, with its top-left corner
        at `origin` (units); only when the clip region reaches it. */
    static void copyPixels (juce::Graphics&, const juce::Image&, juce::Rectangle<int> part, juce::Point<float> origin,
                            float unitsPerPixel);
    void drawAtlasCell (juce::Graphics&, int frame, juce::Rectangle<int> area) const;

    juce::Image atlas;
    std::unique_ptr<juce::SharedResourcePointer<ReelFrameCache>> pictures; // deck reels only
    juce::Image background;           // behind the whole component, at renderScale
    juce::Image surround;             // the background with the flange's smoothed edge painted over it
    juce::Image backgroundOfPictures; // behind the reel's area: what the pictures are painted over
    std::vector<juce::Rectangle<int>> insideFlange; // picture pixels the flange covers completely
    juce::RectangleList<int> changedByTimer;        // units; asked to be repainted since the last paint
    float renderScale = 1.0f;
    float speedFactor;
    float angle;
    float direction = -1.0f;
    bool running = false;
    bool showing = true;
    bool shownPicture = false;
    bool picturesAtOnce = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapeReelComponent)
};
