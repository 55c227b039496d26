/*
 * Holds the table of drawable subjects and renders one of them to an image. Each row pairs a name
 * and default size with a factory that builds and sizes the component, the gallery states as
 * argument lists, and an optional check. allSubjects builds the table once: the subjects defined
 * here, then the deck subjects, then the editor. findSubject searches the table by name.
 * renderSubject creates the component, paints it scaled onto a padded background, runs the check
 * and applies any crop.
 */
#include "SnapshotSubjects.h"

#include "DeckSubjects.h"
#include "DiagnosticAtlas.h"
#include "EditorSubject.h"
#include "DressedComponent.h"
#include "PresetListPreview.h"

#include "displays/PremiumButton.h"
#include "displays/TapeReelComponent.h"
#include "displays/TransportSwitch.h"
#include "editor/Knob.h"

namespace ferrovox::snapshot
{

namespace
{
    // The texts, corner radii and font sizes are the ones the editor gives its own controls.

    template <typename Button>
    void setUpButton (Button& button, const SnapshotOptions& options, const juce::String& text, float radius,
                      float fontSize)
    {
        // An empty text, a negative radius or a font size that is not positive in the options
        // means the default passed in is used instead.
        button.setButtonText (options.text.isNotEmpty() ? options.text : text);
        button.cornerRadius = options.cornerRadius >= 0.0f ? options.cornerRadius : radius;
        button.fontSize = options.fontSize > 0.0f ? options.fontSize : fontSize;
        button.setToggleState (options.on, juce::dontSendNotification);
    }

    std::unique_ptr<juce::Component> createKnob (const SnapshotOptions& options, int width, int height)
    {
        auto knob = std::make_unique<DressedComponent<Orvendel::Knob>>();
        // A 0 to 1 range lets --value map straight onto the knob's travel without conversion.
        knob->child.setRange (0.0, 1.0);
        knob->child.setValue (options.value, juce::dontSendNotification);
        knob->setSize (width, height);
        return knob;
    }

    std::unique_ptr<juce::Component> createSwitch (const SnapshotOptions& options, int width, int height)
    {
        auto button = std::make_unique<TransportSwitch>();
        setUpButton (*button, options, "456", 11.0f, 11.0f);
        button->setSize (width, height);
        return button;
    }

    std::unique_ptr<juce::Component> createStepButton (const SnapshotOptions& options, int width, int height)
    {
        auto button = std::make_unique<PremiumButton>();
        setUpButton (*button, options, juce::String (juce::CharPointer_UTF8 ("\xe2\x96\xb6")), 5.0f, 11.0f);
        button->renderScale = options.scale; // baked at the snapshot's resolution, as the editor does
        button->setSize (width, height);
        return button;
    }

    juce::Image reelAtlas (const SnapshotOptions& options)
    {
        if (options.atlas == "diagnostic")
            return makeDiagnosticAtlas();

        // A relative path is resolved against the working directory. A file that fails to load
        // gives an invalid image, which checkReel then reports.
        if (options.atlas.isNotEmpty())
            return juce::ImageFileFormat::loadFrom (
                juce::File::getCurrentWorkingDirectory().getChildFile (options.atlas));

        return {};
    }

    std::unique_ptr<juce::Component> createReel (const SnapshotOptions& options, int width, int height)
    {
        auto reel = options.atlas.isEmpty()
            ? std::make_unique<TapeReelComponent> (1.0f, options.angle)
            : std::make_unique<TapeReelComponent> (1.0f, options.angle, reelAtlas (options));
        reel->stopTimer();
        reel->setSize (width, height);
        // The deck's reel shows pictures painted at the snapshot's resolution, as on a display
        // of that density once they are ready.
        reel->setRenderScale (options.scale);
        reel->setPaintsPicturesAtOnce (true);
        return reel;
    }

    juce::String checkReel (juce::Component& component, const SnapshotOptions& options)
    {
        // Only reel components are checked; for any other component the cast gives null and the
        // check returns an empty string.
        if (auto* reel = dynamic_cast<TapeReelComponent*> (&component); reel != nullptr && !reel->hasUsableAtlas())
            return "the reel atlas "
                + (options.atlas.isEmpty() ? juce::String ("embedded in the plug-in") : options.atlas)
                + " is missing or smaller than 2048 x 2048, so the reel paints nothing (try --atlas diagnostic)";

        return {};
    }

    std::unique_ptr<juce::Component> createCombo (const SnapshotOptions& options, int width, int height)
    {
        auto combo = std::make_unique<DressedComponent<juce::ComboBox>>();
        auto& box = combo->child;
        box.setTextWhenNothingSelected ("-- Select Preset --");
        box.addItem (options.text.isNotEmpty() ? options.text : "80s Warm", 1);
        // --on selects id 0, which clears the selection so the "nothing selected" text shows.
        box.setSelectedId (options.on ? 0 : 1, juce::dontSendNotification);
        box.setColour (juce::ComboBox::textColourId, juce::Colour (0xfff0ead9));
        box.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff0a0c10));
        box.setColour (juce::ComboBox::outlineColourId, juce::Colour (0xd91e4a8c));
        box.setColour (juce::ComboBox::arrowColourId, juce::Colour (0xff4a7cc0));
        box.setColour (juce::ComboBox::focusedOutlineColourId, juce::Colour (0xff4a7cc0));
        combo->setSize (width, height);
        return combo;
    }

    std::unique_ptr<juce::Component> createPresetList (const SnapshotOptions& options, int width, int height)
    {
        const auto ticked = 0;
        // Row 0 is always ticked. --off highlights row 4, and --on highlights the ticked row
        // itself.
        auto list = std::make_unique<PresetListPreview> (ticked, options.on ? ticked : 4);
        list->setSize (width, height);
        return list;
    }

    GalleryState state (const char* suffix, const juce::String& arguments)
    {
        // The '"' quote character keeps quoted text as one token, and unquoted then strips the
        // quotes: "--text \"AUTO GAIN\"" gives "--text" and "AUTO GAIN".
        auto tokens = juce::StringArray::fromTokens (arguments, " ", "\"");

        for (auto& token : tokens)
            token = token.unquoted();

        return {suffix, tokens};
    }

    std::vector<Subject> makeSubjects()
    {
        // The order of this table is the order --list and the gallery use.
        std::vector<Subject> subjects{
            {"knob",
             "rotary knob (--value 0 to 1)",
             112,
             112,
             createKnob,
             {state ("min", "--value 0"), state ("mid", "--value 0.5"), state ("max", "--value 1"),
              state ("wide-cell", "--value 0.3 --size 180x112")},
             {}},
            {"switch",
             "illuminated transport switch (--on/--off, --text, --radius, --font-size)",
             48,
             30,
             createSwitch,
             {state ("off", "--off"), state ("on", "--on"),
              state ("autogain-off", "--off --text \"AUTO GAIN\" --size 77x18 --radius 9 --font-size 7.5"),
              state ("autogain-on", "--on --text \"AUTO GAIN\" --size 77x18 --radius 9 --font-size 7.5"),
              state ("scope-off", "--off --text SCOPE --size 76x32 --radius 5 --font-size 11"),
              state ("scope-on", "--on --text SCOPE --size 76x32 --radius 5 --font-size 11"),
              state ("save-off", "--off --text SAVE --size 62x32 --radius 9 --font-size 9"),
              state ("a-on", "--on --text A --size 44x30 --radius 5 --font-size 13")},
             {}},
            {"step",
             "preset step button (--on/--off, --text)",
             30,
             32,
             createStepButton,
             {state ("off", "--off"), state ("on", "--on"),
              state ("prev-off", juce::String (juce::CharPointer_UTF8 ("--off --text \xe2\x97\x80")))},
             {}},
            {"reel",
             "tape reel (--angle, --atlas <png|diagnostic>)",
             404,
             404,
             createReel,
             {state ("angle-0", "--angle 0"), state ("angle-1", "--angle 1"),
              state ("diagnostic-angle-0", "--angle 0 --atlas diagnostic"),
              state ("diagnostic-angle-1", "--angle 1 --atlas diagnostic")},
             checkReel},
            {"combo",
             "preset combo box (--on: nothing selected)",
             230,
             32,
             createCombo,
             {state ("selected", "--off"), state ("empty", "--on")},
             {}},
            {"preset-list",
             "open preset list (--on: the ticked row under the mouse)",
             230,
             PresetListPreview::preferredHeight(),
             createPresetList,
             {state ("off", "--off"), state ("on", "--on")},
             {}},
        };

        // Deck subjects come after the ones above, and the editor comes last.
        for (auto& subject : deckSubjects())
            subjects.push_back (std::move (subject));

        subjects.push_back (editorSubject());

        return subjects;
    }
} // namespace

const std::vector<Subject>& allSubjects()
{
    // Built on the first call only; later calls return the same vector, so pointers from
    // findSubject stay valid for the rest of the run.
    static const auto subjects = makeSubjects();
    return subjects;
}

const Subject* findSubject (const juce::String& name)
{
    // Returns the first subject with that name; a later subject with the same name would never be
    // found.
    for (auto& subject : allSubjects())
        if (subject.name == name)
            return &subject;

    return nullptr;
}

Snapshot renderSubject (const Subject& subject, const SnapshotOptions& options)
{
    // A width or height of zero or less in the options means the subject's default is used.
    const auto width = options.width > 0 ? options.width : subject.defaultWidth;
    const auto height = options.height > 0 ? options.height : subject.defaultHeight;
    const auto component = subject.create (options, width, height);

    const auto pad = options.padding;
    // The image is the padded size in design units times the scale: a 112 x 112 knob with padding
    // 8 at scale 2 gives a 256 x 256 image.
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float)(width + 2 * pad) * options.scale),
                       juce::roundToInt ((float)(height + 2 * pad) * options.scale), true);
    {
        // The Graphics object lives in its own scope, so painting is finished before the image is
        // checked or cropped.
        juce::Graphics g (image);
        // The scale is applied before fillAll and setOrigin, so the padding and the component are
        // both measured in design units.
        g.addTransform (juce::AffineTransform::scale (options.scale));
        g.fillAll (options.background);
        g.setOrigin (pad, pad);
        // The true argument makes the component paint at full opacity, ignoring its own alpha.
        component->paintEntireComponent (g, true);
    }

    // The check runs after painting, since some state it reads, such as the reel's atlas, is
    // settled by then.
    auto warning = subject.check != nullptr ? subject.check (*component, options) : juce::String();

    if (!options.crop.isEmpty())
    {
        // The crop is shifted by the padding, scaled to pixels, widened to whole pixels and
        // clipped to the image. Crop 0,0,10,10 with padding 8 at scale 2 becomes the pixel area
        // 16,16,20,20.
        const auto area = ((options.crop + juce::Point<float> ((float)pad, (float)pad)) * options.scale)
                              .getSmallestIntegerContainer()
                              .getIntersection (image.getBounds());

        // A crop lying fully outside keeps the whole image and adds to any existing warning,
        // separated by "; ".
        if (area.isEmpty())
            warning << (warning.isEmpty() ? "" : "; ") << "the crop lies outside the picture, so all of it was written";
        else
            image = image.getClippedImage (area).createCopy();
    }

    return {image, warning};
}

} // namespace ferrovox::snapshot
