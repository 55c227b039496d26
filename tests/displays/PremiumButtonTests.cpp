/*
 * Tests the step button's corner-radius rule and its baked off and on images: the size they are
 * baked at, when a resize rebakes them, that toggling only picks the other image, and that each
 * button's grain differs from another's yet survives a rebake. makeStepButton builds every button
 * the way the editor does, and sameImage tells whether two handles hold the very same baked image.
 */
#include "support/GuiTestHelpers.h"

#include "displays/PremiumButton.h"

using namespace ferrovox::test;

namespace
{
/** A step button as the editor makes it: corner radius 5, label size 11, baked at `scale`. */
std::unique_ptr<PremiumButton> makeStepButton (float scale, int width = 30, int height = 32)
{
    auto button = std::make_unique<PremiumButton>();
    button->cornerRadius = 5.0f;
    button->fontSize = 11.0f;
    button->renderScale = scale;
    button->setSize (width, height);
    return button;
}

// juce::Image equality compares the shared pixel data, not the pixels' values, so this asks
// whether no rebake happened; the validity check stops two null images from counting as the same.
bool sameImage (const juce::Image& a, const juce::Image& b) { return a.isValid() && a == b; }
} // namespace

TEST (PremiumButtonGeometry, CornerRadiiOfOutlineBodyAndFace)
{
    struct Case
    {
        float radius, outline, body, face;
    };

    // Per the table, outline is the radius less 2, body less 2.5 and face less 4.5, none going
    // below 1: radius 5 gives 3, 2.5 and 0.5, raised to 1.
    const Case cases[] = {
        {5.0f, 3.0f, 2.5f, 1.0f}, // the editor's buttons
        {6.0f, 4.0f, 3.5f, 1.5f}, // the default
        {10.0f, 8.0f, 7.5f, 5.5f},
        {2.0f, 1.0f, 1.0f, 1.0f},
    };

    for (const auto& c : cases)
    {
        const auto radii = PremiumButton::cornerRadii (c.radius);
        EXPECT_FLOAT_EQ (radii.outline, c.outline) << "radius " << c.radius;
        EXPECT_FLOAT_EQ (radii.body, c.body) << "radius " << c.radius;
        EXPECT_FLOAT_EQ (radii.face, c.face) << "radius " << c.radius;
    }
}

TEST (PremiumButtonBaking, ImagesAreBakedAtTheRenderScale)
{
    // Pixel size is the unit size times the scale, rounded to the nearest whole pixel: 30 x 1.25 =
    // 37.5 becomes 38.
    const std::tuple<float, int, int> cases[] = {{1.0f, 30, 32}, {2.0f, 60, 64}, {1.5f, 45, 48}, {1.25f, 38, 40}};

    for (const auto& [scale, pixelWidth, pixelHeight] : cases)
    {
        const auto button = makeStepButton (scale);

        for (const auto* image : {&button->getOffImage(), &button->getOnImage()})
        {
            EXPECT_EQ (image->getWidth(), pixelWidth) << "scale " << scale;
            EXPECT_EQ (image->getHeight(), pixelHeight) << "scale " << scale;
            EXPECT_EQ (image->getFormat(), juce::Image::ARGB);
        }
    }
}

TEST (PremiumButtonBaking, ZeroSizeKeepsTheImagesAndANewSizeRebakes)
{
    const auto button = makeStepButton (2.0f);
    const auto off = button->getOffImage();
    const auto on = button->getOnImage();

    // A zero width or height, alone or together, must leave both baked images untouched.
    button->setSize (0, 32);
    button->setSize (30, 0);
    button->setSize (0, 0);
    EXPECT_TRUE (sameImage (button->getOffImage(), off));
    EXPECT_TRUE (sameImage (button->getOnImage(), on));

    // One unit wider at scale 2 gives 31 x 2 = 62 pixels and a new off image.
    button->setSize (31, 32);
    EXPECT_FALSE (button->getOffImage() == off);
    EXPECT_EQ (button->getOffImage().getWidth(), 62);
}

TEST (PremiumButtonDrawing, ToggleShowsTheBlueFaceAndLightLabelWithoutRebaking)
{
    const auto button = makeStepButton (1.0f);
    const auto off = button->getOffImage();
    const auto on = button->getOnImage();

    const auto offPainted = paintComponent (*button);
    button->setToggleState (true, juce::dontSendNotification);
    const auto onPainted = paintComponent (*button);

    EXPECT_TRUE (sameImage (button->getOffImage(), off));
    EXPECT_TRUE (sameImage (button->getOnImage(), on));

    // Face pixels left of the label: neutral dark grey when off, blue when on.
    const auto offFace = offPainted.getPixelAt (7, 20);
    const auto onFace = onPainted.getPixelAt (7, 20);
    EXPECT_LT (std::abs (offFace.getBlue() - offFace.getRed()), 12) << offFace.toDisplayString (true);
    EXPECT_LT (offFace.getBrightness(), 0.3f);
    EXPECT_GT (onFace.getBlue(), onFace.getRed() + 50) << onFace.toDisplayString (true);

    // The label: warm off, light blue on.
    button->setButtonText ("HIH");
    button->setToggleState (false, juce::dontSendNotification);
    const auto offLabelled = paintComponent (*button);
    button->setToggleState (true, juce::dontSendNotification);
    const auto onLabelled = paintComponent (*button);

    // The strongest change between the bare and the labelled paintings is the label's own colour.
    EXPECT_TRUE (coloursNear (strongestChange (offPainted, offLabelled), juce::Colour (0xffd0c4b0), 3));
    EXPECT_TRUE (coloursNear (strongestChange (onPainted, onLabelled), juce::Colour (0xffcfe0f5), 3));
}

TEST (PremiumButtonBaking, EachButtonHasItsOwnStableGrain)
{
    const auto first = makeStepButton (1.0f);
    const auto second = makeStepButton (1.0f);
    // A copy, so the comparison below checks pixel values and not whether the image was rebaked.
    const auto firstImage = first->getOffImage().createCopy();

    EXPECT_GT (countDifferentPixels (firstImage, second->getOffImage()), 0) << "two buttons share their grain";

    // Resizing away and back forces two rebakes at the original size; the grain must come out the
    // same.
    first->setSize (31, 32);
    first->setSize (30, 32);
    EXPECT_EQ (countDifferentPixels (firstImage, first->getOffImage()), 0) << "a rebake changed the grain";
}
