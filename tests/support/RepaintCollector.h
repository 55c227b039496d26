#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace ferrovox::test
{

/** Stands in for a component's cached image to collect what is asked to be repainted, as a
    window would: every repaint of the component or of any of its children arrives here in the
    component's own coordinates. Install it with setCachedComponentImage (the component owns it)
    on a visible component. */
struct RepaintCollector : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}

    bool invalidateAll() override
    {
        ++wholeRepaints;
        return false;
    }

    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return false;
    }

    void releaseResources() override {}

    void clear()
    {
        areas.clear();
        wholeRepaints = 0;
    }

    /** Everything asked for since the last clear, `whole` standing for the entire component. */
    juce::RectangleList<int> region (juce::Rectangle<int> whole) const
    {
        juce::RectangleList<int> list;

        if (wholeRepaints > 0)
            list.add (whole);

        for (auto area : areas)
            list.add (area);

        return list;
    }

    std::vector<juce::Rectangle<int>> areas;
    int wholeRepaints = 0;
};

/** The device pixels that a window with `scale` device pixels per unit repaints for `region`:
    each area rounded out to whole pixels. */
inline juce::RectangleList<int> devicePixels (const juce::RectangleList<int>& region, float scale)
{
    juce::RectangleList<int> pixels;

    for (auto area : region)
        pixels.add ((area.toFloat() * scale).getSmallestIntegerContainer());

    return pixels;
}

} // namespace ferrovox::test
