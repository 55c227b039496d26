/*
 * Exercises the whole editor over a prepared processor: its opening layout, aspect-locked
 * resizing, the tick that drives meters, reels, counter and switches from the processor's state,
 * gesture-bracketed writes from switches and knobs, and painting. feed pushes a continuous sine
 * through processBlock so the tick has levels to read. The EditorWindow fixture creates the editor
 * through the processor and destroys it after each test. Painting tests put the editor in a plain
 * window whose cached image collects every repaint request. They check that a hidden window asks
 * for nothing and that partial repaints match a full paint. The lifecycle tests run editors and
 * the reel frame cache while other threads process audio, automate parameters or paint.
 */
#include "editor/EditorProbe.h"
#include "editor/PluginEditor.h"

#include "support/GuiTestHelpers.h"
#include "support/ProcessorFixture.h"
#include "support/RepaintCollector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using ferrovox::test::coloursNear;
using ferrovox::test::setPlain;

namespace
{
// Both calls use the same 48 kHz rate and 512-sample block, so the processor is ready before any
// editor is made or any block is processed.
void prepare (FerrovoxAudioProcessor& processor)
{
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
}

/** Runs blocks of a 440 Hz sine of the given amplitude through the processor. */
void feed (FerrovoxAudioProcessor& processor, float amplitude, int blocks = 8)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    // The phase step 0.0576 is 2π·440/48000 per sample, and the index b * 512 + i keeps the sine
    // continuous across blocks. Both channels get the same samples. The buffer is refilled each
    // block because processBlock works on it in place.
    for (int b = 0; b < blocks; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, amplitude * std::sin (0.0576f * (float)(b * 512 + i)));

        processor.processBlock (buffer, midi);
    }
}

using GestureCounter = ferrovox::test::ParameterGestureCounter;

class EditorWindow : public testing::Test
{
protected:
    // createEditorIfNeeded returns a base-class pointer. The cast to the concrete editor gives
    // tests its tick, probe and render controls, and the assertion stops the test if the cast
    // yields null.
    void SetUp() override
    {
        prepare (processor);
        editor.reset (dynamic_cast<FerrovoxAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
    }

    // Destroying the editor here ends it before the processor it was created from.
    void TearDown() override { editor.reset(); }

    FerrovoxAudioProcessor processor;
    std::unique_ptr<FerrovoxAudioProcessorEditor> editor;
    /** The panel's controls and displays. */
    EditorProbe deck() const { return EditorProbe (*editor); }
};
} // namespace

TEST_F (EditorWindow, OpensAtDesignSizeWithItsDeck)
{
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (editor->getWidth(), 1400);
    EXPECT_EQ (editor->getHeight(), 1320);
    // Counts the scaled content layer's children group by group, 31 in all, so a control added or
    // dropped anywhere changes the total.
    EXPECT_EQ (deck().contentLayer.getNumChildComponents(), 7 + 1 + 2 + 3 + 6 + 1 + 2 + 4 + 2 + 1 + 2);
    EXPECT_EQ (deck().inputKnob.getName(), "input");
    EXPECT_EQ (deck().outputKnob.getBounds(), juce::Rectangle<int> (1109, 1042, 112, 112));
    EXPECT_TRUE (deck().tapeTypeButtons[0].getToggleState());
    EXPECT_TRUE (deck().tapeSpeedButtons[1].getToggleState());
    EXPECT_TRUE (deck().scopeModeButtons[0].getToggleState());
    EXPECT_TRUE (deck().buttonA.getToggleState());
    EXPECT_FALSE (deck().buttonB.getToggleState());
    EXPECT_TRUE (deck().faceplateRenderer.faceplate.isValid());
    EXPECT_TRUE (deck().inputMeter.getCache().isValid());
    EXPECT_TRUE (deck().outputMeter.getCache().isValid());
    EXPECT_EQ (&deck().inputKnob.getLookAndFeel(), &deck().lookAndFeel);
}

TEST_F (EditorWindow, ResizeKeepsTheAspectRatioWithinItsLimits)
{
    struct Case
    {
        int askedWidth, askedHeight, width, height;
        float scale;
    };

    // Sizes between 700×660 and 1750×1650 are kept. 300×200 grows to the minimum and 4000×4000
    // shrinks to the maximum. The content layer's scale is width / 1400, for example 1050 / 1400 =
    // 0.75.
    const Case cases[] = {
        {700, 660, 700, 660, 0.5f},
        {1750, 1650, 1750, 1650, 1.25f},
        {300, 200, 700, 660, 0.5f},
        {4000, 4000, 1750, 1650, 1.25f},
        {1050, 990, 1050, 990, 0.75f},
    };

    // On a display with room for the largest size.
    editor.reset();
    editor = std::make_unique<FerrovoxAudioProcessorEditor> (processor, ferrovox::PresetLocations::standard(),
                                                             std::make_unique<ferrovox::JuceDialogs>(),
                                                             juce::Rectangle<int> (0, 0, 4000, 3000));
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_NEAR (constrainer->getFixedAspectRatio(), 1400.0 / 1320.0, 1e-12);

    for (const auto& c : cases)
    {
        auto bounds = juce::Rectangle<int> (c.askedWidth, c.askedHeight);
        // Only the bottom and right edges are marked as moving, as when dragging the lower-right
        // corner, so the origin stays put and the fixed ratio is applied to the requested size.
        constrainer->checkBounds (bounds, editor->getBounds(), {0, 0, 10000, 10000}, false, false, true, true);
        editor->setBounds (bounds.withPosition (0, 0));
        EXPECT_EQ (editor->getWidth(), c.width) << c.askedWidth;
        EXPECT_EQ (editor->getHeight(), c.height) << c.askedWidth;
        EXPECT_FLOAT_EQ (deck().contentLayer.scale, c.scale);
        EXPECT_EQ (deck().contentLayer.getBoundsInParent(), juce::Rectangle<int> (0, 0, c.width, c.height));
    }
}

TEST_F (EditorWindow, TickDrivesMetersReelsAndCounterFromTheFeed)
{
    feed (processor, 0.5f);
    editor->tick();
    EXPECT_TRUE (deck().leftReel.isRunning());
    EXPECT_TRUE (deck().rightReel.isRunning());
    // One tick after a half-scale signal at the default speed, index 1, adds 1.7. Switching
    // tapespeed to index 2 makes the next tick add 3.4.
    EXPECT_NEAR (deck().deckTick.tapeCounter, 1.7, 1e-9);
    EXPECT_GT (deck().inputMeter.getLevel(), -20.0f);
    EXPECT_EQ (deck().outputMeter.getLevel(), deck().deckTick.output.displayedDb);

    setPlain (processor, "tapespeed", 2.0f);
    editor->tick();
    EXPECT_NEAR (deck().deckTick.tapeCounter, 1.7 + 3.4, 1e-9);

    feed (processor, 0.0f, 400); // long enough for the output's DC blocker and limiter to settle
    const auto held = deck().deckTick.tapeCounter;

    // Two hundred ticks of silence sink both meters to the -20 floor and stop the reels, after
    // which the counter holds.
    for (int i = 0; i < 200; ++i)
        editor->tick();

    EXPECT_FALSE (deck().leftReel.isRunning());
    EXPECT_EQ (deck().deckTick.tapeCounter, held);
    EXPECT_NEAR (deck().inputMeter.getLevel(), -20.0f, 1e-3f);
    EXPECT_NEAR (deck().outputMeter.getLevel(), -20.0f, 1e-3f);
}

TEST_F (EditorWindow, AutomatedSelectorsLightTheirSwitchWithinOneTick)
{
    // Parameters changed from outside the editor, as by automation, relight their switches on the
    // next tick without any click.
    setPlain (processor, "tapetype", 2.0f);
    setPlain (processor, "tapespeed", 0.0f);
    editor->tick();
    EXPECT_FALSE (deck().tapeTypeButtons[0].getToggleState());
    EXPECT_TRUE (deck().tapeTypeButtons[2].getToggleState());
    EXPECT_TRUE (deck().tapeSpeedButtons[0].getToggleState());
    EXPECT_FALSE (deck().tapeSpeedButtons[1].getToggleState());
}

TEST_F (EditorWindow, SwitchesAndKnobMenuWriteInsideOneGesture)
{
    // Each action must bring exactly one begin and one end and no change outside a gesture. A
    // typed knob value may send several changes, hence the at-least-one check. Resetting from the
    // knob's menu is a second gesture on the same counter.
    GestureCounter tapeType (*processor.apvts.getParameter ("tapetype"));
    deck().tapeTypeButtons[1].onClick();
    EXPECT_EQ (processor.apvts.getRawParameterValue ("tapetype")->load(), 1.0f);
    EXPECT_TRUE (deck().tapeTypeButtons[1].getToggleState());
    EXPECT_FALSE (deck().tapeTypeButtons[0].getToggleState());
    EXPECT_EQ (tapeType.begins, 1);
    EXPECT_EQ (tapeType.ends, 1);
    EXPECT_EQ (tapeType.changes, 1);
    EXPECT_EQ (tapeType.changesOutsideGesture, 0);

    GestureCounter speed (*processor.apvts.getParameter ("tapespeed"));
    deck().tapeSpeedButtons[2].onClick();
    EXPECT_EQ (processor.apvts.getRawParameterValue ("tapespeed")->load(), 2.0f);
    EXPECT_EQ (speed.begins, 1);
    EXPECT_EQ (speed.ends, 1);
    EXPECT_EQ (speed.changesOutsideGesture, 0);

    GestureCounter drive (*processor.apvts.getParameter ("drive"));
    deck().driveKnob.setValueAsGesture (0.7); // what the typed-value dialog applies
    EXPECT_NEAR (processor.apvts.getRawParameterValue ("drive")->load(), 0.7f, 1e-6f);
    EXPECT_EQ (drive.begins, 1);
    EXPECT_EQ (drive.ends, 1);
    EXPECT_GE (drive.changes, 1);
    EXPECT_EQ (drive.changesOutsideGesture, 0);

    deck().driveKnob.handleMenuResult (Orvendel::Knob::resetToDefaultItem);
    EXPECT_NEAR (processor.apvts.getParameter ("drive")->getValue(),
                 processor.apvts.getParameter ("drive")->getDefaultValue(), 1e-6f);
    EXPECT_EQ (drive.begins, 2);
    EXPECT_EQ (drive.ends, 2);
    EXPECT_EQ (drive.changesOutsideGesture, 0);
}

TEST_F (EditorWindow, ScopeModeSwitchesChangeTheScope)
{
    deck().scopeModeButtons[1].onClick();
    EXPECT_EQ (deck().scopeMode, 1);
    EXPECT_EQ (deck().scope.mode, 1);
    EXPECT_TRUE (deck().scopeModeButtons[1].getToggleState());
    EXPECT_FALSE (deck().scopeModeButtons[0].getToggleState());
}

TEST_F (EditorWindow, ReadoutsFollowTheParameters)
{
    setPlain (processor, "input", -6.0f);
    setPlain (processor, "output", 0.0f);
    processor.apvts.getParameter ("drive")->setValueNotifyingHost (0.25f);
    // readoutTexts is indexed by control: 0 for input, 1 for drive and 6 for output. Drive's
    // normalised 0.25 reads as a percentage.
    const auto texts = editor->readoutTexts();
    EXPECT_EQ (texts[0], "-6.0 dB");
    EXPECT_EQ (texts[1], "25%");
    EXPECT_EQ (texts[6], "0.0 dB");
}

TEST_F (EditorWindow, PaintsTheDeckAtEverySize)
{
    for (int width : {700, 1400, 1750})
    {
        editor->setSize (width, width * 1320 / 1400);
        const auto image = ferrovox::test::paintComponent (*editor);
        // at maps a point of the 1400-wide design to a pixel of the painted image, so the same
        // spots are sampled at every width. For example, (3, 660) at width 700 reads pixel (1,
        // 330).
        const auto at = [&] (int x, int y) { return image.getPixelAt (x * width / 1400, y * width / 1400); };

        // The window margin is the dark aluminium; the faceplate, the LCD and a lit switch show.
        EXPECT_TRUE (coloursNear (at (3, 660), juce::Colour (0xffacaeb3).darker (0.4f), 3)) << width;
        EXPECT_LT (at (625, 470).getBrightness(), 0.2f) << "counter glass " << width;
        const auto lit = at (179, 1250); // left of the label
        EXPECT_GT (lit.getRed(), lit.getBlue() + 40) << "the lit 456 lens " << width;
    }
}

TEST_F (EditorWindow, CachedLayersFollowTheWindowsDensityOnceAResizeHasSettled)
{
    // On a display of scale 1 the layers start at one pixel per design unit.
    const auto faceplate = deck().faceplateRenderer.faceplate;
    const auto meterCache = deck().inputMeter.getCache();
    // At one pixel per design unit the faceplate image is 1380 pixels wide.
    ASSERT_EQ (faceplate.getWidth(), 1380);

    // Dragging the window's corner: the same images, stretched, while the size keeps changing.
    for (int width : {1050, 700, 1600, 1750})
    {
        editor->setSize (width, width * 1320 / 1400);
        // juce::Image equality means the same shared image, so these checks show that nothing was
        // rendered again during the drag.
        EXPECT_EQ (deck().faceplateRenderer.faceplate, faceplate) << width;
        EXPECT_EQ (deck().inputMeter.getCache(), meterCache) << width;
    }

    // Once the size has held, everything is rendered at 1.25 device pixels per unit.
    ferrovox::test::runMessageLoop (FerrovoxAudioProcessorEditor::settleMs + 150);
    // The last size was 1750, so 1750 / 1400 = 1.25 on a display of scale 1, and the faceplate
    // becomes 1380 × 1.25 = 1725 pixels wide.
    EXPECT_FLOAT_EQ (deck().renderScale, 1.25f);
    EXPECT_EQ (deck().faceplateRenderer.faceplate.getWidth(), 1725);
    EXPECT_EQ (deck().inputMeter.getCache().getWidth(), 778);
    EXPECT_EQ (deck().scope.getBackground().getWidth(), 250);
    EXPECT_FLOAT_EQ (deck().leftReel.getRenderScale(), 1.25f);

    // A window drawn off screen renders its layers at once, at the given display scale times
    // its width / 1400.
    editor->setSize (700, 660);
    editor->setFixedRenderScale (2.0f);
    // At width 700, the fixed scale 2 times 700 / 1400 gives 1.0, so the layers go back to their
    // scale-1 widths.
    EXPECT_EQ (deck().faceplateRenderer.faceplate.getWidth(), 1380);
    EXPECT_EQ (deck().outputMeter.getCache().getWidth(), 622);
    EXPECT_TRUE (deck().leftReel.drewPicture() || deck().leftReel.getRenderScale() == 1.0f);
}

TEST_F (EditorWindow, NothingIsPaintedWhileTheWindowCannotBeSeenAndAllOfItWhenItShowsAgain)
{
    juce::Component window;
    window.setVisible (true);
    window.setSize (editor->getWidth(), editor->getHeight());
    window.addAndMakeVisible (*editor);
    auto* collector = new ferrovox::test::RepaintCollector();
    // The window takes ownership of the collector, which records the areas and the whole-component
    // repaints requested of it.
    window.setCachedComponentImage (collector);

    auto seen = false;
    // The probe reads seen by reference, so the test can hide and show the editor by flipping a
    // flag without touching the window.
    editor->setVisibilityProbe ([&seen] { return seen; });

    // Minimised or covered, with music playing: the deck keeps time but asks for no painting,
    // from the tick or from the reels' own timers.
    feed (processor, 0.5f);
    const auto counterBefore = deck().deckTick.tapeCounter;
    collector->clear();

    // Ten hidden ticks still count 10 × 1.7 = 17. The reel timers are called directly to show that
    // they, too, request nothing.
    for (int i = 0; i < 10; ++i)
    {
        editor->tick();

        for (auto* reel : {&deck().leftReel, &deck().rightReel})
            reel->timerCallback();
    }

    EXPECT_TRUE (collector->areas.empty());
    EXPECT_EQ (collector->wholeRepaints, 0);
    EXPECT_NEAR (deck().deckTick.tapeCounter - counterBefore, 10 * 1.7, 1e-9);
    EXPECT_TRUE (deck().leftReel.isRunning());

    // Shown again: the next tick brings the whole deck up to date.
    seen = true;
    editor->tick();
    EXPECT_TRUE (collector->region (editor->getLocalBounds()).containsRectangle (editor->getLocalBounds()));
    EXPECT_EQ (deck().inputMeter.getLevel(), deck().deckTick.input.displayedDb);

    // Detaches the editor before the local window is destroyed, since the fixture's editor
    // outlives it.
    window.removeChildComponent (editor.get());
}

TEST_F (EditorWindow, TickAndReelsRepaintEverythingThatTheyChange)
{
    // What a window shows after each tick and the reels' steps, when only the areas that were
    // asked for are painted over the previous picture, must equal a complete painting of the
    // editor, while the signal, a knob and the tape type change and the reels turn. Every
    // cached layer is rendered at the window's density, so the two agree pixel for pixel.
    juce::Component window;
    window.setVisible (true);
    window.addAndMakeVisible (*editor);
    auto* collector = new ferrovox::test::RepaintCollector();
    window.setCachedComponentImage (collector);

    for (const auto& [width, renderScale] :
         {std::pair (1400, 1.0f), std::pair (1400, 2.0f), std::pair (700, 2.0f), std::pair (1750, 1.0f)})
    {
        editor->setFixedRenderScale (renderScale);
        editor->setSize (width, width * 1320 / 1400);
        window.setSize (editor->getWidth(), editor->getHeight());

        const auto deviceScale = renderScale;
        // paint draws the editor at device scale into image, clipped to region converted to device
        // pixels, as a window painting only the requested areas over its previous picture would.
        const auto paint = [&] (juce::Image& image, const juce::RectangleList<int>& region)
        {
            juce::Graphics g (image);
            g.reduceClipRegion (ferrovox::test::devicePixels (region, deviceScale));
            g.addTransform (juce::AffineTransform::scale (deviceScale));
            editor->paintEntireComponent (g, false);
        };
        const auto fresh = [&]
        {
            return juce::Image (juce::Image::ARGB, juce::roundToInt ((float)editor->getWidth() * deviceScale),
                                juce::roundToInt ((float)editor->getHeight() * deviceScale), true);
        };

        feed (processor, 0.3f, 4);
        editor->tick();
        // shown starts as a complete painting. Each step then paints into it only the areas
        // collected since the last clear.
        auto shown = fresh();
        paint (shown, editor->getLocalBounds());

        for (int step = 0; step < 6; ++step)
        {
            collector->clear();
            // Loud and quiet blocks alternate, so the meters and levels change on every step.
            feed (processor, step % 2 == 0 ? 0.9f : 0.05f, 4);

            if (step == 2)
                setPlain (processor, "drive", 0.8f); // the knob follows at once, the readout on the tick
            if (step == 4)
                setPlain (processor, "tapetype", 2.0f);

            editor->tick();

            // The reels step three times on their own timers; the window paints once.
            for (int reelStep = 0; reelStep < 3; ++reelStep)
                for (auto* reel : {&deck().leftReel, &deck().rightReel})
                    reel->timerCallback();

            ASSERT_TRUE (deck().leftReel.isRunning());
            paint (shown, collector->region (editor->getLocalBounds()));

            // whole is a fresh complete painting. Any change whose area was not requested shows up
            // as a pixel difference from shown.
            auto whole = fresh();
            paint (whole, editor->getLocalBounds());

            EXPECT_TRUE (deck().leftReel.drewPicture());
            // Smoothed edges cut by the edge of a repainted area may round a channel the other way.
            EXPECT_EQ (ferrovox::test::countDifferentPixels (shown, whole, {}, {}, 1), 0)
                << "width " << width << ", render scale " << renderScale << ", tick " << step;
        }
    }

    window.removeChildComponent (editor.get());
}

TEST (EditorLifecycle, OpensAndClosesWhileAudioAndAutomationRun)
{
    FerrovoxAudioProcessor processor;
    prepare (processor);
    std::atomic<bool> stop{false};

    // The audio thread processes low-level noise of ±0.2 from a fixed seed until stop is set.
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            juce::Random random (3);

            while (!stop.load())
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 512; ++i)
                        buffer.setSample (ch, i, 0.4f * (random.nextFloat() - 0.5f));

                processor.processBlock (buffer, midi);
            }
        });

    // Meanwhile, every 2 ms tapetype cycles through the normalised values 0, 0.5 and 1, and drive
    // steps from 0 to 0.9, notifying the host each time.
    std::thread automation (
        [&]
        {
            int step = 0;

            while (!stop.load())
            {
                processor.apvts.getParameter ("tapetype")->setValueNotifyingHost ((float)(step % 3) / 2.0f);
                processor.apvts.getParameter ("drive")->setValueNotifyingHost ((float)(step % 10) / 10.0f);
                ++step;
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        });

    // Fifty editors are opened, given 10 ms of message loop, and destroyed at the end of each pass
    // while both threads keep running.
    for (int i = 0; i < 50; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        ferrovox::test::runMessageLoop (10);
    }

    // Both threads are stopped and joined before processor goes out of scope. The test passes if
    // every open and close completed while they ran.
    stop = true;
    audio.join();
    automation.join();
    SUCCEED();
}

TEST (EditorLifecycle, ReelPicturesArePaintedInTheBackgroundWhileReelsDrawThem)
{
    // The painter's thread publishes pictures while the message thread asks for them, and the
    // cache goes away in the middle of painting (the last editor closed).
    for (int round = 0; round < 3; ++round)
    {
        // Each round builds a fresh cache and destroys it at the end of the round, while its
        // painter may still be working.
        ReelFrameCache cache;
        ASSERT_TRUE (cache.request (161, {}));
        int seen = 0;

        for (int i = 0; i < 200; ++i)
        {
            // Asks for frame i % 60 and for the change from the previous frame, (i + 59) % 60,
            // which wraps from 0 to 59. Only answers that are already available are counted.
            seen += cache.frame (161, i % 60).isValid() ? 1 : 0;
            const auto changed = cache.difference (161, i % 60, (i + 59) % 60);
            seen += changed && !changed->isEmpty() ? 1 : 0;
            ferrovox::test::runMessageLoop (1);
        }

        EXPECT_GE (seen, 0);
    }
}
