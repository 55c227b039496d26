#pragma once

#include "support/ImageDifference.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace ferrovox::test
{

/** A cleared (transparent) ARGB image with `draw` run on a graphics context over it. */
inline juce::Image drawInto (int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    draw (g);
    return image;
}

/** The component's own painting (and its children's) at its current size, at `scale` pixels
    per unit. */
inline juce::Image paintComponent (juce::Component& component, float scale = 1.0f)
{
    return drawInto (juce::roundToInt ((float)component.getWidth() * scale),
                     juce::roundToInt ((float)component.getHeight() * scale),
                     [&] (juce::Graphics& g)
                     {
                         g.addTransform (juce::AffineTransform::scale (scale));
                         component.paintEntireComponent (g, true);
                     });
}

/** Fails with the two colours when any channel differs by more than `tolerance`. */
inline testing::AssertionResult coloursNear (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    const auto close = [tolerance] (juce::uint8 a, juce::uint8 b) { return std::abs ((int)a - (int)b) <= tolerance; };

    if (close (actual.getAlpha(), expected.getAlpha()) && close (actual.getRed(), expected.getRed())
        && close (actual.getGreen(), expected.getGreen()) && close (actual.getBlue(), expected.getBlue()))
        return testing::AssertionSuccess();

    return testing::AssertionFailure() << "colour " << actual.toDisplayString (true) << ", expected "
                                       << expected.toDisplayString (true) << " (tolerance " << tolerance << ")";
}

/** The WCAG contrast ratio of two opaque colours, 1 to 21. */
inline double contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto luminance = [] (juce::Colour c)
    {
        const auto linear = [] (juce::uint8 v)
        {
            const auto s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
    };
    const auto la = luminance (a), lb = luminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

/** True when no pixel of the image has any opacity. */
inline bool isFullyTransparent (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;

    return true;
}

/** A mouse event on `component` at (x, y), as JUCE would deliver it. */
inline juce::MouseEvent mouseEvent (juce::Component& component, float x, float y, juce::ModifierKeys mods,
                                    juce::Point<float> downPosition = {}, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {x, y}, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component,
                             now, downPosition, now, clicks, false);
}

/** Makes sure the desktop window holding `component` has the display's keyboard focus, as a
    window manager gives it to a newly opened window. The tests' display has no window manager
    and other test programs open windows on it, which can take the focus at any moment, so it
    is asked for again until the window holds it and the focus event has reached the window
    (at most a second), so that the keyboard focus is somewhere inside it. The window's queued
    messages run first, as they would before a user starts typing. */
inline bool giveWindowTheFocus (juce::Component& component)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    for (int attempt = 0; attempt < 50; ++attempt)
    {
        auto* peer = component.getPeer();

        if (peer == nullptr)
            return false;

        if (peer->isFocused() && component.hasKeyboardFocus (true))
            return true;

        if (!peer->isFocused())
            peer->grabFocus();

        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    return false;
}

/** Types `text` into the window on the desktop that holds `component`, then presses `finalKey`,
    as the window's peer delivers key presses: each goes to the component that has the keyboard
    focus in that window (or to the window itself) and travels up to its parents. False when the
    component is on no desktop window. */
inline bool typeIntoWindow (juce::Component& component, const juce::String& text, juce::KeyPress finalKey)
{
    auto* peer = component.getPeer();

    if (peer == nullptr)
        return false;

    for (const auto character : text)
        peer->handleKeyPress (juce::KeyPress ((int)character, juce::ModifierKeys(), character));

    peer->handleKeyPress (finalKey);
    return true;
}

/** Lets queued messages (asynchronous callbacks, modal results) run. */
inline void runMessageLoop (int milliseconds = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

} // namespace ferrovox::test
