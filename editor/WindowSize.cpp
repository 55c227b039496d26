/*
 * Sizes the deck's window against the display. firstEditorWidth picks the width the window opens
 * with, RememberedEditorSize reads and writes the width the user last chose, and
 * DisplayBoundConstrainer narrows each resize so the window and its frame stay inside the
 * display's user area. Heights follow layout::aspectRatio, rounded to the nearest pixel.
 */
#include "editor/WindowSize.h"

#include "editor/EditorLayout.h"
#include "presets/AtomicFile.h"

#include <filesystem>
#include <limits>

namespace ferrovox
{

namespace
{
    constexpr double roomForFrame = 0.9;

    int heightFor (int width) noexcept { return juce::roundToInt (width / layout::aspectRatio); }

    bool fits (int width, juce::Rectangle<int> userArea) noexcept
    {
        return width <= userArea.getWidth() * roomForFrame && heightFor (width) <= userArea.getHeight() * roomForFrame;
    }
} // namespace

int firstEditorWidth (juce::Rectangle<int> userArea, int rememberedWidth) noexcept
{
    // With no known display, only the size limits decide: a remembered width within them is used,
    // else the design width.
    if (userArea.isEmpty())
        return rememberedWidth >= layout::minWidth && rememberedWidth <= layout::maxWidth ? rememberedWidth
                                                                                          : layout::designWidth;

    if (rememberedWidth >= layout::minWidth && rememberedWidth <= layout::maxWidth && fits (rememberedWidth, userArea))
        return rememberedWidth;

    // This is the largest width whose width and height both fit within 90 % of the area. For
    // example, an area 1000 wide with ample height gives floor(900) = 900, which is then limited
    // to minWidth..designWidth.
    const auto widest = (int) std::floor (juce::jmin (userArea.getWidth() * roomForFrame,
                                                      userArea.getHeight() * roomForFrame * layout::aspectRatio));
    auto width = juce::jlimit (layout::minWidth, layout::designWidth, widest);

    // heightFor rounds to the nearest pixel, so a width taken from the unrounded bound can still
    // give a height one pixel too tall. Stepping down one pixel at a time corrects this, and the
    // loop stops at minWidth even if that width does not fit.
    while (width > layout::minWidth && ! fits (width, userArea)) // rounding of the height
        --width;

    return width;
}

int RememberedEditorSize::load() const
{
    // Only a small regular file is read: a FIFO or a device in its place must not block the editor.
    std::error_code error;
    const std::filesystem::path path (file.getFullPathName().toStdString());

    // A file_size error returns the largest uintmax_t, which is above 1024, and error is checked
    // as well. A missing file, a non-regular file or a file over 1 KB therefore all read as 0.
    if (! std::filesystem::is_regular_file (path, error) || std::filesystem::file_size (path, error) > 1024 || error)
        return 0;

    const auto width = (int) juce::JSON::parse (file.loadFileAsString()).getProperty ("width", 0);
    // Out-of-range widths become 0, the "nothing remembered" value, as does an absent property.
    return width >= layout::minWidth && width <= layout::maxWidth ? width : 0;
}

bool RememberedEditorSize::save (int width) const
{
    // Succeeds when the folder already exists.
    if (! file.getParentDirectory().createDirectory())
        return false;

    // The var holds the object by reference count, so the object is released with it.
    auto* object = new juce::DynamicObject();
    object->setProperty ("width", width);
    return writeTextFileAtomically (file, juce::JSON::toString (juce::var (object), true) + "\n");
}

DisplayBoundConstrainer::DisplayBoundConstrainer (juce::Component& e, juce::Rectangle<int> fixedArea) :
    editor (e), fixedUserArea (fixedArea)
{
}

int DisplayBoundConstrainer::widestOnDisplay() const
{
    // An unlimited result makes checkBounds leave the maximum size unchanged.
    constexpr auto unlimited = std::numeric_limits<int>::max();
    auto* window = editor.getTopLevelComponent();

    if (window == nullptr)
        return unlimited;

    auto windowOnScreen = window->getScreenBounds();

    // When the peer reports a frame, it is added so that the title bar and borders count toward
    // the window's size.
    if (auto* peer = window->getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            windowOnScreen = frame->addedTo (windowOnScreen);

    auto userArea = fixedUserArea;

    // A fixed area takes precedence. Otherwise the display is the one holding most of the framed
    // window.
    if (userArea.isEmpty())
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (windowOnScreen))
            userArea = display->userArea;

    if (userArea.isEmpty())
        return unlimited;

    // What the window adds right of and below the editor stays; the editor's corner moves.
    const auto editorOnScreen = editor.getScreenBounds();
    // This subtracts what the window extends past the editor's right edge. For example, a user
    // area right edge of 1920, a window right edge of 1010 and an editor right edge of 1000 give
    // 1910. With the editor at x = 500, the widest allowed is 1410.
    const auto roomRight = userArea.getRight() - (windowOnScreen.getRight() - editorOnScreen.getRight());
    const auto roomBelow = userArea.getBottom() - (windowOnScreen.getBottom() - editorOnScreen.getBottom());
    const auto widest = juce::jmin ((double) (roomRight - editorOnScreen.getX()),
                                    (roomBelow - editorOnScreen.getY()) * layout::aspectRatio);

    // Never below the minimum width, even when the room is smaller.
    return juce::jmax (getMinimumWidth(), (int) std::floor (widest));
}

void DisplayBoundConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                                           const juce::Rectangle<int>& limits, bool isStretchingTop,
                                           bool isStretchingLeft, bool isStretchingBottom, bool isStretchingRight)
{
    const auto maximumWidth = getMaximumWidth(), maximumHeight = getMaximumHeight();
    const auto widest = widestOnDisplay();

    // The maximum is lowered only while the display's room is tighter than the configured maximum.
    if (widest < maximumWidth)
    {
        // The bounds may include the window's frame (an editor that is a window itself).
        const auto frameWidth = previousBounds.getWidth() - editor.getWidth();
        const auto frameHeight = previousBounds.getHeight() - editor.getHeight();
        // The frame difference is added because the bounds being checked may include the frame;
        // the height follows the aspect ratio.
        setMaximumSize (juce::jmax (getMinimumWidth(), widest + frameWidth),
                        juce::jmax (getMinimumHeight(), (int) std::floor (widest / layout::aspectRatio) + frameHeight));
    }

    juce::ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits, isStretchingTop, isStretchingLeft,
                                                   isStretchingBottom, isStretchingRight);
    // Restores the configured maximum so the temporary bound does not carry over to later checks.
    setMaximumSize (maximumWidth, maximumHeight);
}

juce::Rectangle<int> userAreaUnderPointer()
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();

    if (const auto* display = displays.getDisplayForPoint (juce::Desktop::getMousePosition()))
        return display->userArea;

    if (const auto* display = displays.getPrimaryDisplay())
        return display->userArea;

    return {};
}

} // namespace ferrovox
