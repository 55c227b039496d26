#pragma once

#include "displays/ReelArtwork.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>

/** The turning reel's frames at the size the display shows them, shared by every reel.

    A reel 401 units wide covers about 800 device pixels on a high-density display; the
    animation atlas's 256-pixel cells stretched that far look soft and cost a resampling per
    repaint. This cache paints the reel's frames once, from the reel's artwork, at exactly the
    size they are drawn, so that a repaint is a plain copy. The reel is three-fold symmetric, so
    the 60 frames of a turn are 20 different pictures: frame k of the atlas is picture k mod 20.

    The pictures are painted on a background thread over the panel behind the reel (given with
    the request) and kept without alpha: they are drawn through a circle of the flange's radius.
    Listeners hear a change message as each picture becomes ready.
    The cache holds one size at a time (at most about 60 MB, for a reel 1003 pixels wide), so a
    request for another size replaces it only when no reel has drawn the held size for a
    second; it is released with the last reel. Message thread only, but for the painter's own
    thread inside.
*/
class ReelFrameCache : public juce::ChangeBroadcaster
{
public:
    ReelFrameCache();
    ~ReelFrameCache() override;

    /** Different pictures in a turn of 60 frames. */
    static constexpr int distinctFrames = 20;

    /** Asks for the frames at `size` pixels, painted over `background` (RGB, `size` square;
        black where it is missing). Starts painting them unless the cache already holds or
        paints that size; refuses (returns false) while another size is in use. */
    bool request (int size, const juce::Image& background);

    /** The picture of atlas frame `frame` (0 to 59) at `size` pixels when it is painted; null
        otherwise. Counts as use of that size. */
    juce::Image frame (int size, int frame);

    /** The pixels in which the pictures of two frames differ, in bands of rows, when both are
        painted at `size`; nothing otherwise. Most of a reel does not change from one frame to
        the next (the rim, the rings of the flange, the sheen and the shadows stay put), so a
        reel repaints only these. */
    std::optional<juce::RectangleList<int>> difference (int size, int fromFrame, int toFrame);

    /** Paints every picture at `size` on the calling thread before returning, or only the
        picture of atlas frame `onlyFrame` when it is 0 or more (for pictures drawn off screen,
        where nothing waits for the painter). */
    void paintNow (int size, const juce::Image& background, int onlyFrame = -1);

    /** The size held or being painted; 0 for none. */
    int heldSize() const noexcept { return size; }

    /** Bytes of the pictures held. */
    size_t bytesHeld() const;

    /** The radius of the circle to draw a picture of `size` pixels through, in pixels. */
    static float flangeRadius (float size) noexcept
    {
        return size * kestrune::ReelArtwork::flangeRadius / kestrune::ReelArtwork::cellSize;
    }

    /** The turn a picture shows: picture i is the reel turned 6 i degrees counter-clockwise. */
    static float turnOf (int picture) noexcept;

private:
    class Painter;

    void stopPainter();
    void startPainter();
    /** Stops the painter and forgets every picture, to hold pictures of another size. */
    void startOver (int newSize, const juce::Image& newBackground);
    /** The picture that shows atlas frame `atlasFrame` (any integer). */
    static size_t pictureIndex (int atlasFrame) noexcept
    {
        return (size_t)(((atlasFrame % distinctFrames) + distinctFrames) % distinctFrames);
    }
    bool has (int picture) const;
    bool complete() const;

    /** Stores a finished picture and the differences it completes; any thread. */
    void publish (int picture, juce::Image image);

    /** Rectangles covering the pixels in which two pictures differ. */
    static juce::RectangleList<int> changedPixels (const juce::Image& a, const juce::Image& b);

    const kestrune::ReelArtwork artwork;
    std::unique_ptr<Painter> painter;

    int size = 0;
    juce::Image background;
    juce::uint32 lastUseMs = 0;

    juce::CriticalSection lock; // guards the pictures and their differences
    std::array<juce::Image, distinctFrames> pictures;
    std::array<std::optional<juce::RectangleList<int>>, distinctFrames> changedFromPrevious; // picture i against i - 1

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReelFrameCache)
};
