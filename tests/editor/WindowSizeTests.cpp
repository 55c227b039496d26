// The deck's window on displays of every size: the size it opens with, the size it remembers and
// the bound on resizes, with made-up display areas.

#include "editor/PluginEditor.h"
#include "editor/WindowSize.h"
#include "support/PresetTestHelpers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace ferrovox;
using namespace ferrovox::test;

namespace
{
/** True when a window of that editor size, with a host's frame of up to a tenth of the area,
    lies inside the area. */
bool leavesRoomForAFrame (juce::Rectangle<int> editor, juce::Rectangle<int> area)
{
    return editor.getWidth() <= area.getWidth() * 0.9 && editor.getHeight() <= area.getHeight() * 0.9;
}
} // namespace

TEST (WindowSize, OpensAtTheRememberedWidthOrTheDesignWidthOrTheLargestThatFits)
{
    struct Case
    {
        juce::Rectangle<int> userArea;
        int remembered, expected;
    };

    const Case cases[] = {
        {{0, 0, 2560, 1560}, 0, 1400},     // room for the design size
        {{0, 0, 1920, 1053}, 0, 1004},     // 1080p with a panel: 90 % of the height
        {{0, 0, 1366, 740}, 0, 706},       // a small laptop
        {{0, 0, 1024, 600}, 0, 700},       // too small even for the smallest: the smallest
        {{0, 0, 1000, 2000}, 0, 900},      // a portrait display: the width limits
        {{0, 0, 3840, 2330}, 1750, 1750},  // the user's choice when it fits
        {{0, 0, 1920, 1053}, 1750, 1004},  // not when it does not
        {{0, 0, 2560, 1560}, 1100, 1100},  // smaller than the design size is a choice too
        {{0, 0, 2560, 1560}, 5000, 1400},  // an implausible remembered width is ignored
        {{0, 0, 2560, 1560}, 300, 1400},
        {{}, 0, 1400},                     // no display known: the design size
        {{}, 1200, 1200}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.userArea.toString() + " remembered " + juce::String (c.remembered));
        const auto width = firstEditorWidth (c.userArea, c.remembered);
        EXPECT_EQ (width, c.expected);

        if (! c.userArea.isEmpty() && width > 700)
        {
            EXPECT_TRUE (leavesRoomForAFrame ({width, juce::roundToInt (width * 1320.0 / 1400.0)}, c.userArea));
        }
    }
}

TEST (WindowSize, TheRememberedWidthReadsAsNoneFromAnythingButASmallPlausibleFile)
{
    const auto folder = juce::File::createTempFile ("ferrovox-window");
    ASSERT_TRUE (folder.createDirectory());
    const RememberedEditorSize size (folder.getChildFile ("window.json"));

    EXPECT_EQ (size.load(), 0) << "no file";
    ASSERT_TRUE (size.save (1236));
    EXPECT_EQ (size.load(), 1236);
    EXPECT_EQ (RememberedEditorSize (folder.getChildFile ("deeper/window.json")).save (900), true) << "makes its folder";

    for (const juce::String text : {"", "{", "[1236]", "{\"width\": \"wide\"}", "{\"width\": 20000}", "{\"width\": 699}"})
    {
        ASSERT_TRUE (size.getFile().replaceWithText (text));
        EXPECT_EQ (size.load(), 0) << text;
    }

    ASSERT_TRUE (size.getFile().replaceWithText ("{\"width\": 1100," + juce::String::repeatedString (" ", 2000) + "}"));
    EXPECT_EQ (size.load(), 0) << "a file far larger than a width";

    // A FIFO in its place must not block the editor that opens.
    ASSERT_TRUE (size.getFile().deleteFile());
    ASSERT_EQ (::mkfifo (size.getFile().getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (size.load(), 0);

    folder.deleteRecursively();
}

/** An editor whose presets and remembered size live in a scratch folder. */
class EditorWindowSize : public PresetFixture
{
protected:
    std::unique_ptr<FerrovoxAudioProcessorEditor> open (juce::Rectangle<int> displayArea)
    {
        return std::make_unique<FerrovoxAudioProcessorEditor> (processor, locations, std::make_unique<ScriptedDialogs>(),
                                                               displayArea);
    }

    const juce::Rectangle<int> smallDisplay{0, 0, 1920, 1053}, largeDisplay{0, 0, 3840, 2330};
};

TEST_F (EditorWindowSize, FitsTheDisplayAndReopensAtTheSizeTheUserChoseWhileThatFits)
{
    {
        auto editor = open (smallDisplay);
        EXPECT_EQ (editor->getWidth(), 1004);
        EXPECT_EQ (editor->getHeight(), 1004 * 1320 / 1400);
        editor->settleLayout();
    }
    EXPECT_FALSE (locations.presetsFile.getSiblingFile ("window.json").exists()) << "the first size is no choice";

    {
        auto editor = open (largeDisplay);
        EXPECT_EQ (editor->getWidth(), 1400);
        editor->setSize (1600, 1600 * 1320 / 1400);
        editor->settleLayout();
    }
    EXPECT_TRUE (locations.presetsFile.getSiblingFile ("window.json").existsAsFile());

    EXPECT_EQ (open (largeDisplay)->getWidth(), 1600);
    EXPECT_EQ (open (smallDisplay)->getWidth(), 1004) << "a remembered size that does not fit";
    EXPECT_EQ (open (largeDisplay)->getWidth(), 1600) << "and kept for a display it fits";

    // The saved state stays the parameters alone.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    EXPECT_FALSE (state.toString().contains ("1600"));
}

TEST_F (EditorWindowSize, AResizeKeepsTheWindowOnTheDisplay)
{
    auto editor = open (smallDisplay);

    // A window whose frame adds 10 pixels on each side and a 30-pixel title bar, standing at
    // (300, y) on a 1920 x 1053 display; the user drags the editor's corner to its largest size.
    for (const int y : {40, 200, 700})
    {
        SCOPED_TRACE (y);
        juce::Component window;
        window.addAndMakeVisible (*editor);
        editor->setBounds (10, 30, 900, 900 * 1320 / 1400);
        window.setBounds (300, y, editor->getRight() + 10, editor->getBottom() + 10);

        editor->getConstrainer()->setBoundsForComponent (editor.get(), {10, 30, 1750, 1650}, false, false, true, true);
        window.setSize (editor->getRight() + 10, editor->getBottom() + 10);

        const auto onScreen = window.getScreenBounds();
        EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), 1400.0 / 1320.0, 0.002);

        if (y < 700)
        {
            EXPECT_TRUE (smallDisplay.contains (onScreen)) << onScreen.toString();
            EXPECT_GT (onScreen.getBottom(), smallDisplay.getBottom() - 4) << "as large as fits";
        }
        else
        {
            EXPECT_EQ (editor->getWidth(), 700) << "never below the smallest size";
        }

        window.removeChildComponent (editor.get());
    }
}
