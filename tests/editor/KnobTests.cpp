/*
 * Tests the knob control in two ways: its static fine-drag and typed-value helpers are checked
 * against tables of cases, and a real knob is driven with synthetic mouse events, menu results and
 * its value dialog, with its value and the listener's gesture counts read back afterwards. The
 * fixture sets range, default and size before each test and, when it is torn down, closes any
 * popup it left open. The dialog tests find the dialog as the current modal component. They finish
 * it with exitModalState and then a message-loop run, because its result is delivered
 * asynchronously.
 */
#include "support/GuiTestHelpers.h"

#include "editor/Knob.h"
#include "support/Parameters.h"

using namespace ferrovox::test;
using Orvendel::Knob;

namespace
{
// Button states handed to mouseEvent; in these tests a drag carrying leftButtonShift is what gives
// the ten-times-finer movement.
const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys leftButtonShift (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);

/** A 112 x 112 knob on [-12, 12] at 0, the range of the gain parameters. */
struct KnobFixture : testing::Test
{
    KnobFixture()
    {
        knob.setName ("drive");
        knob.setRange (-12.0, 12.0);
        knob.setValue (0.0, juce::dontSendNotification);
        // Double-click, Alt-click and the menu's reset item are all expected to return to this -3.
        knob.setDoubleClickReturnValue (true, -3.0);
        knob.setSize (112, 112);
        // The counter records drag starts, drag ends and value changes, which the gesture tests
        // compare against exact counts.
        knob.addListener (&counter);
    }

    ~KnobFixture() override
    {
        // Members are destroyed in reverse order, so the counter dies before the knob; the
        // listener has to be removed here first.
        knob.removeListener (&counter);
        // Closes the menu a right-click test may have left open, and the message-loop run lets
        // that closing finish before the next test starts.
        juce::PopupMenu::dismissAllActiveMenus();
        runMessageLoop (10);
    }

    Knob knob;
    SliderGestureCounter counter;
};

// Null when nothing is modal or when the modal component is not an AlertWindow.
juce::AlertWindow* openAlertWindow()
{
    return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
}

// Searches only direct children and returns the first TextButton whose text matches, or null.
juce::TextButton* findButton (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child);
            button != nullptr && button->getButtonText() == text)
            return button;

    return nullptr;
}
} // namespace

TEST (KnobFineDrag, TenTimesFinerThanTheSensitivityAndClampedToTheRange)
{
    const juce::Range<double> gain (-12.0, 12.0);

    struct Case
    {
        double start;
        int startY, y;
        juce::Range<double> range;
        int sensitivity;
        double expected;
    };

    // Fine drag moves range / (10 x sensitivity) per pixel. With 24 units and sensitivity 250 that
    // is 0.0096 per pixel, so 250 px up gives 2.4. For range 1 and sensitivity 100, 10 px up adds
    // 0.01, giving 0.51. Sensitivity 0 acts as 1, so 1 px gives 2.4.
    const Case cases[] = {
        {0.0, 100, -150, gain, 250, 2.4},     // 250 px up
        {0.0, 100, 350, gain, 250, -2.4},     // 250 px down
        {11.0, 100, -150, gain, 250, 12.0},   // stops at the top
        {-11.0, 0, 2500, gain, 250, -12.0},   // stops at the bottom
        {0.5, 40, 30, {0.0, 1.0}, 100, 0.51}, // 10 px of a 1000 px full range
        {0.0, 10, 9, gain, 0, 2.4},           // sensitivity raised to 1: 10 px per full range
    };

    for (const auto& c : cases)
        EXPECT_NEAR (Knob::fineDragValue (c.start, c.startY, c.y, c.range, c.sensitivity), c.expected, 1e-9)
            << "start " << c.start << " from y " << c.startY << " to " << c.y;
}

TEST_F (KnobFixture, ShiftDragOf250PixelsUpAddsTwoPointFourAndStopsAtTheEnds)
{
    knob.mouseDown (mouseEvent (knob, 56, 100, leftButton, {56, 100}));
    // The press was at y 100, so y -150 is 250 px up, which gives 2.4, the same as the table's
    // sensitivity-250 case.
    knob.mouseDrag (mouseEvent (knob, 56, -150, leftButtonShift, {56, 100}));
    EXPECT_NEAR (knob.getValue(), 2.4, 1e-9);

    knob.mouseDrag (mouseEvent (knob, 56, -5000, leftButtonShift, {56, 100}));
    EXPECT_DOUBLE_EQ (knob.getValue(), 12.0);

    knob.mouseDrag (mouseEvent (knob, 56, 9000, leftButtonShift, {56, 100}));
    EXPECT_DOUBLE_EQ (knob.getValue(), -12.0);
    knob.mouseUp (mouseEvent (knob, 56, 9000, juce::ModifierKeys(), {56, 100}));
}

TEST_F (KnobFixture, ShiftPressedMidDragContinuesFromTheCurrentPointAndValue)
{
    knob.mouseDown (mouseEvent (knob, 56, 100, leftButton, {56, 100}));

    // A normal drag of 50 px up moves a fifth of the range.
    knob.mouseDrag (mouseEvent (knob, 56, 50, leftButton, {56, 100}));
    ASSERT_NEAR (knob.getValue(), 4.8, 1e-9);

    // 50 px more with Shift adds a tenth of that, measured from where Shift took over.
    knob.mouseDrag (mouseEvent (knob, 56, 0, leftButtonShift, {56, 100}));
    EXPECT_NEAR (knob.getValue(), 4.8 + 0.48, 1e-9);

    // Releasing Shift hands back to the slider, which measures from the mouse-down point.
    knob.mouseDrag (mouseEvent (knob, 56, 0, leftButton, {56, 100}));
    // The 0.48 gained under Shift is dropped. Measured from the press, the drag is now 100 px up,
    // and at 4.8 per 50 px that is 9.6.
    EXPECT_NEAR (knob.getValue(), 9.6, 1e-9);
    knob.mouseUp (mouseEvent (knob, 56, 0, juce::ModifierKeys(), {56, 100}));
}

TEST_F (KnobFixture, LeftButtonStartsAGestureButRightClickOnlyOpensTheMenu)
{
    knob.mouseDown (mouseEvent (knob, 56, 56, rightButton, {56, 56}));
    knob.mouseDrag (mouseEvent (knob, 56, -100, rightButton, {56, 56}));

    EXPECT_EQ (counter.dragsStarted, 0);
    EXPECT_EQ (counter.valueChanges, 0);
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.0);
    // Returns true only when it actually closed a menu, so it also checks that the right-click
    // opened one.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "the right-click menu did not open";
    runMessageLoop (20);
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.0) << "dismissing the menu must change nothing";

    // The same press with the left button is a gesture, as the attachment needs.
    knob.mouseDown (mouseEvent (knob, 56, 56, leftButton, {56, 56}));
    knob.mouseUp (mouseEvent (knob, 56, 56, juce::ModifierKeys(), {56, 56}));
    EXPECT_EQ (counter.dragsStarted, 1);
    EXPECT_EQ (counter.dragsEnded, 1);
}

TEST_F (KnobFixture, ResetToDefaultGivesTheSameValueAsDoubleClickAndAltClick)
{
    knob.setValue (7.0, juce::dontSendNotification);
    // Calls the menu handler directly with the reset item's id, without showing a menu.
    knob.handleMenuResult (Knob::resetToDefaultItem);
    const auto fromMenu = knob.getValue();

    knob.setValue (7.0, juce::dontSendNotification);
    knob.mouseDoubleClick (mouseEvent (knob, 56, 56, leftButton, {56, 56}, 2));
    const auto fromDoubleClick = knob.getValue();

    knob.setValue (7.0, juce::dontSendNotification);
    knob.mouseDown (mouseEvent (knob, 56, 56, leftButton.withFlags (juce::ModifierKeys::altModifier), {56, 56}));
    knob.mouseUp (mouseEvent (knob, 56, 56, juce::ModifierKeys(), {56, 56}));
    const auto fromAltClick = knob.getValue();

    EXPECT_DOUBLE_EQ (fromMenu, -3.0);
    EXPECT_DOUBLE_EQ (fromDoubleClick, fromMenu);
    EXPECT_DOUBLE_EQ (fromAltClick, fromMenu);

    // Without a default (no attachment) the menu item leaves the value alone; so does dismissing.
    knob.setDoubleClickReturnValue (false, 0.0);
    knob.handleMenuResult (Knob::resetToDefaultItem);
    // A dismissed popup menu reports 0; neither this call nor the reset item moves the value from
    // -3.
    knob.handleMenuResult (0);
    EXPECT_DOUBLE_EQ (knob.getValue(), -3.0);
}

TEST_F (KnobFixture, IsAWheelEnabledVerticalDragKnobWithoutTextBox)
{
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_TRUE (knob.isScrollWheelEnabled());

    juce::MouseWheelDetails wheel{};
    // A positive vertical wheel delta raises the value from 0.
    wheel.deltaY = 0.25f;
    knob.mouseWheelMove (mouseEvent (knob, 56, 56, juce::ModifierKeys()), wheel);
    EXPECT_GT (knob.getValue(), 0.0);
}

TEST (KnobTypedValue, LeadingNumberClampedToTheRange)
{
    const juce::Range<double> gain (-12.0, 12.0);

    struct Case
    {
        const char* text;
        juce::Range<double> range;
        double expected;
    };

    // The text is read up to the first non-numeric character. Text with no leading number counts
    // as 0 and is then clamped, so on [1, 10] "loud" becomes 1.
    const Case cases[] = {
        {"3.5 dB", gain, 3.5},
        {"  -2.25", gain, -2.25},
        {"dB 3", gain, 0.0}, // no leading number counts as 0
        {"", gain, 0.0},
        {"loud", {1.0, 10.0}, 1.0}, // ... clamped to the nearer end
        {"loud", {-10.0, -1.0}, -1.0},
        {"40", gain, 12.0},
        {"-1e6", gain, -12.0},
    };

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (Knob::typedValue (c.text, c.range), c.expected) << '"' << c.text << '"';
}

TEST_F (KnobFixture, ValueDialogShowsTheValueAndSetsTheClampedTypedValue)
{
    // With a range of 0 to 1, the typed 3.5 below has to be clamped to 1.
    knob.setRange (0.0, 1.0);
    knob.setValue (0.25, juce::dontSendNotification);
    knob.handleMenuResult (Knob::enterValueItem);

    auto* window = openAlertWindow();
    ASSERT_NE (window, nullptr) << "no dialog opened";
    EXPECT_EQ (window->getName(), "Enter value");
    EXPECT_TRUE (window->getDescription().endsWith ("Type a value for drive:")) << window->getDescription();
    // The current value is shown with four decimal places.
    EXPECT_EQ (window->getTextEditorContents ("v"), "0.2500");
    EXPECT_EQ (window->getNumButtons(), 2);

    auto* set = findButton (*window, "Set");
    auto* cancel = findButton (*window, "Cancel");
    ASSERT_NE (set, nullptr);
    ASSERT_NE (cancel, nullptr);
    // Return is bound to Set only, so pressing Return accepts the dialog rather than cancelling
    // it.
    EXPECT_TRUE (set->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (cancel->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));

    // The dialog is asynchronous: nothing changes until it is dismissed.
    window->getTextEditor ("v")->setText ("3.5 dB");
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.25);
    // Result 1 stands for Set; the value arrives only when the message loop delivers the dialog's
    // callback.
    window->exitModalState (1);
    runMessageLoop();

    EXPECT_DOUBLE_EQ (knob.getValue(), 1.0);
    EXPECT_EQ (openAlertWindow(), nullptr) << "the dialog deletes itself when dismissed";
}

TEST_F (KnobFixture, TypingReplacesTheShownValueAndReturnSetsIt)
{
    knob.setValue (2.0, juce::dontSendNotification);
    knob.showValueInput();

    auto* window = openAlertWindow();
    ASSERT_NE (window, nullptr);
    // Keystrokes only reach the text editor once the window has focus.
    ASSERT_TRUE (giveWindowTheFocus (*window));
    EXPECT_TRUE (window->getTextEditor ("v")->hasKeyboardFocus (false));
    ASSERT_TRUE (typeIntoWindow (*window, "-3.5", juce::KeyPress (juce::KeyPress::returnKey)));
    runMessageLoop();

    EXPECT_DOUBLE_EQ (knob.getValue(), -3.5);
    EXPECT_EQ (counter.dragsStarted, 1) << "a typed value is one gesture for the host";
    EXPECT_EQ (openAlertWindow(), nullptr);
}

TEST_F (KnobFixture, CancelledDialogChangesNothing)
{
    knob.setValue (2.0, juce::dontSendNotification);
    knob.showValueInput();

    auto* window = openAlertWindow();
    ASSERT_NE (window, nullptr);
    window->getTextEditor ("v")->setText ("5");
    // Result 0 stands for Cancel: no value is applied and no value-change notification is sent.
    window->exitModalState (0);
    runMessageLoop();

    EXPECT_DOUBLE_EQ (knob.getValue(), 2.0);
    EXPECT_EQ (counter.valueChanges, 0);
}

TEST (KnobValueDialog, OutlivingItsKnobIsHarmless)
{
    auto knob = std::make_unique<Knob>();
    knob->setRange (-12.0, 12.0);
    knob->showValueInput();

    auto* window = openAlertWindow();
    ASSERT_NE (window, nullptr);
    // A SafePointer becomes null when the window is deleted, so it can check the deletion without
    // touching freed memory.
    juce::Component::SafePointer<juce::AlertWindow> safeWindow (window);

    // The knob is destroyed while its dialog is still open. Finishing the dialog afterwards must
    // neither crash nor leave the window alive.
    knob.reset();
    window->getTextEditor ("v")->setText ("5");
    window->exitModalState (1);
    runMessageLoop();

    EXPECT_EQ (safeWindow.getComponent(), nullptr);
}
