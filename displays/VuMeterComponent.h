#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The needle level meter of the deck, with its red clip lamp.

    Shows a level in dB on a VU-style scale from -20 to +3. Everything that does not move (the
    panel behind the meter cut out of the faceplate, the cream plate, the scale, the numbers,
    the lamp housing, the name badge and the glare) is rendered once by rebuildCache into an
    image at device resolution; paint blits it and draws only the needle, the lit lamp and the
    glass. The meter has no ballistics: it draws exactly the level it is given.
*/
class VuMeterComponent : public juce::Component
{
public:
    /** Figures shared by the static and the live layer, for a meter of a given size. */
    struct Geometry
    {
        juce::Rectangle<float> face; // the cream face; clipped to with corner radius 3
        juce::Point<float> pivot;
        float needleLength;
        float scaleRadius;
    };

    /** The meter caption shown in the badge ("IN", "OUT"). */
    explicit VuMeterComponent (const juce::String& name);
    ~VuMeterComponent() override;

    /** Shows a level (dB VU, 0 = 0 VU) and the clip lamp state. Repaints only what changes:
        when the needle moves, the areas it leaves and enters (needleAreas of the old and the new
        level); when the lamp changes, the lamp corner. A meter without area repaints whole. */
    void setLevel (float newLevelDb, bool newClipLampOn);

    float getLevel() const noexcept { return levelDb; }
    bool isClipLampOn() const noexcept { return clipLampOn; }

    /** Renders the static layer over the part of `faceplate` under the meter, taking the
        meter's position in its parent as its place on the panel. Keeps the old cache when the
        meter has no area. */
    void rebuildCache (const juce::Image& faceplate);

    /** As above, for a meter whose top-left corner lies at `panelPosition` in design units (the
        faceplate image starts at `faceplateOrigin`). */
    void rebuildCache (const juce::Image& faceplate, juce::Point<int> panelPosition);

    /** Where the faceplate image starts on the panel, in design units; the editor sets it from
        its layout. */
    juce::Point<int> faceplateOrigin{10, 10};

    /** The static layer, opaque (RGB); null until rebuildCache runs and again after every resize. */
    const juce::Image& getCache() const noexcept { return cache; }

    /** Drops the cache; the owner rebuilds it after layout. */
    void resized() override;
    void paint (juce::Graphics&) override;

    /** Device pixels per logical pixel; set before rebuildCache. */
    float renderScale = 1.0f;

    static Geometry geometry (float width, float height) noexcept;

    /** Angle of a level on the scale in radians, clockwise from straight up: linear in dB,
        -60 degrees at -20 dB and +60 degrees at +3 dB, not clamped. */
    static float scaleAngle (float db) noexcept;

    /** Where the needle rests (no level, or one at or below -20 dB): 5 degrees below the
        scale's first mark, so that it leaves the "-20" figure and its mark in view. */
    static constexpr float restAngle = -65.0f * juce::MathConstants<float>::pi / 180.0f;

    /** The needle's angle: as scaleAngle from -19 dB to +3 dB and held above; from -19 dB down
        to -20 dB it falls on to the rest angle. */
    static float needleAngle (float db) noexcept;

    /** The texts and the lamp that the static layer draws near the meter's corners, where the
        panel's screws stand: the "CLIP" caption and its lamp, the name badge and the "0 VU =
        +4 dBu" reference. */
    struct CaptionAreas
    {
        juce::Rectangle<float> clipCaption, lamp, badge, reference;
    };

    static CaptionAreas captionAreas (float width, float height) noexcept;

    /** The point at distance r from the pivot along an angle of the scale. */
    static juce::Point<float> pointOnScale (juce::Point<float> pivot, float r, float angle) noexcept;

    /** The text of a scale number: its integer part, with "+" above zero. */
    static juce::String scaleNumber (float db);

    /** The band in which the needle can show: the full width between the face's top and bottom
        insets. */
    static juce::Rectangle<int> faceBand (int width, int height) noexcept;

    /** The strip under the face between the scale and the hub on the frame, where the needle's
        foot and counterweight show. */
    static juce::Rectangle<int> hubSlot (int width, int height) noexcept;

    /** Covers everything that the needle draws at either of two levels (its shadow, its tail,
        the needle and the pivot cap) with a margin for edge smoothing, clipped to the meter: in
        bands of 16 rows from the top, the stretch of each band that the needle crosses. The
        rectangles do not overlap, so a window keeps them as they are; a slanted needle does
        not claim the square around it. */
    static juce::RectangleList<int> needleAreas (int width, int height, float fromDb, float toDb);

    /** The corner that a lamp change repaints, clipped to the meter. */
    static juce::Rectangle<int> lampArea (int width, int height) noexcept;

private:
    void paintStaticLayer (juce::Graphics&, float width, float height) const;

    juce::String name;
    juce::Image cache;
    juce::Image glass; // the sheen over the face, with alpha, drawn over the needle
    std::vector<bool> clearGlass; // its tiles without any sheen
    juce::Image plate;
    float levelDb = -20.0f;
    bool clipLampOn = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VuMeterComponent)
};
