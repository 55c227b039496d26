#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** How large the deck's window may be on the user's display, and the size the user gave it last.
    A window "fits" a display when it leaves room for a host's frame and title bar: its width and
    height are at most 90 % of the display's user area (the area without panels and docks). */
namespace ferrovox
{

/** The width the editor opens with on a display whose user area is `userArea` (empty: unknown):
    `rememberedWidth`, the width the user last chose (0 for none), when it lies within the size
    limits and fits; else the design width when it fits; else the largest width that fits, never
    below the smallest width. The height follows the panel's aspect ratio. */
int firstEditorWidth (juce::Rectangle<int> userArea, int rememberedWidth) noexcept;

/** The width the user last gave the deck, kept in a small JSON file ("window.json" beside the
    user presets) across sessions and editors. Reading never blocks on anything but a regular file
    and never fails: a missing, unreadable or implausible file reads as 0. Writing goes through the
    atomic file writer, so a crash leaves the old width or the new one. */
class RememberedEditorSize
{
public:
    RememberedEditorSize() = default;
    explicit RememberedEditorSize (juce::File f) : file (std::move (f)) {}

    int load() const;
    bool save (int width) const;

    const juce::File& getFile() const noexcept { return file; }

private:
    juce::File file;
};

/** The editor's size limits and aspect ratio, and one bound more: a resize keeps the window that
    holds the editor (its top-level window with its frame) inside the user area of the display it
    is on, so the resize corner stays within reach. The area is the display's, or a fixed one for
    tests. */
class DisplayBoundConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    explicit DisplayBoundConstrainer (juce::Component& editor, juce::Rectangle<int> fixedUserArea = {});

    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                      const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                      bool isStretchingBottom, bool isStretchingRight) override;

    /** The widest the editor may be where it now stands, from the room its window has on the
        display; unlimited when there is no display. */
    int widestOnDisplay() const;

private:
    juce::Component& editor;
    juce::Rectangle<int> fixedUserArea;
};

/** The user area of the display under the mouse pointer (where a host opens the window the user
    asked for), else the main display's; empty without displays. */
juce::Rectangle<int> userAreaUnderPointer();

} // namespace ferrovox
