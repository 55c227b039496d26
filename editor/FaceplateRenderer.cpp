/*
 * Paints every static layer of the deck into one opaque image. rebuildFaceplate makes an RGB image
 * the size of the design area times renderScale and maps design coordinates onto it. It then calls
 * the painters in this namespace from back to front on one Graphics context, so the call order is
 * the stacking order: plate, edge and rails, then header, deck window, head assembly and tape
 * path, then control panel, knob wells, bottom strip, meter windows and divider. The painters
 * share the fixed design rectangles below. Those that clip or change opacity or resampling do it
 * inside a saved state, so the next painter starts from the plain context.
 */
#include "editor/FaceplateRenderer.h"

#include "editor/DeckDrawing.h"
#include "editor/DeckPalette.h"
#include "editor/EditorLayout.h"

#include "BinaryData.h"

using namespace kestrune;

namespace
{

// The gradient has the same x at both ends and is linear, so its colour changes with y only and
// the x value has no visible effect.
juce::ColourGradient vertical (juce::Colour top, float x, float y1, juce::Colour bottom, float y2)
{
    return juce::ColourGradient (top, x, y1, bottom, x, y2, false);
}

void line (juce::Graphics& g, float x1, float y1, float x2, float y2, float width, juce::Colour colour)
{
    g.setColour (colour);
    g.drawLine (x1, y1, x2, y2, width);
}

void strokeRounded (juce::Graphics& g, juce::Rectangle<float> area, float corner, float width, juce::Colour colour)
{
    g.setColour (colour);
    g.drawRoundedRectangle (area, corner, width);
}

void clipToRounded (juce::Graphics& g, juce::Rectangle<float> area, float corner)
{
    juce::Path path;
    path.addRoundedRectangle (area, corner);
    g.reduceClipRegion (path);
}

// drawPlate cuts the insides of these rectangles out of the plate, and the header, deck window and
// control panel painters fill the same rectangles, so both sides must keep the same values.
const juce::Rectangle<float> kHeaderStrip (66.0f, 20.0f, 1268.0f, 52.0f);
const juce::Rectangle<float> kDeckWindow (70.0f, 162.0f, 1260.0f, 484.0f);
const juce::Rectangle<float> kControlPanel (70.0f, 936.0f, 1260.0f, 362.0f);

/** Keeps drawing out of the inside of a rounded rectangle that a later step fills with opaque
    paint (two units clear of its smoothed edge): what is drawn there now never shows. */
void excludeOpaqueInside (juce::Graphics& g, juce::Rectangle<float> area, float radius)
{
    // Two crossed rectangles make a plus-shaped region inside the rounded outline. For the header
    // (66, 20, 1268, 52) with radius 10, the inner rectangle is (68, 22, 1264, 48), and the two
    // bars are (78, 22, 1244, 48) and (68, 32, 1264, 28).
    const auto inner = area.reduced (2.0f);
    // Rounding out to whole units can grow each bar by less than a unit per side, and the 2-unit
    // reduction leaves room for that.
    g.excludeClipRegion (inner.reduced (radius, 0.0f).getSmallestIntegerContainer());
    g.excludeClipRegion (inner.reduced (0.0f, radius).getSmallestIntegerContainer());
}

void drawPlate (juce::Graphics& g, const juce::Image& plate)
{
    // With no plate image, the area keeps the solid fill that rebuildFaceplate put down first.
    if (!plate.isValid())
        return;

    // The saved state restores the clip, which the exclusions below shrink, before the next
    // painter draws.
    juce::Graphics::ScopedSaveState saved (g);
    const auto area = ferrovox::layout::faceplateArea.toFloat();
    clipToRounded (g, area, 20.0f);

    // Most of the stretched plate is covered by the panels drawn over it; it is resampled only
    // where it shows.
    excludeOpaqueInside (g, kHeaderStrip, 10.0f);
    excludeOpaqueInside (g, kDeckWindow, 16.0f);
    excludeOpaqueInside (g, kControlPanel, 16.0f);
    // The two meter rectangles are excluded as well, with radius 8. drawMeterWindow paints over
    // them near the end of rebuildFaceplate.
    for (const auto& meter : {ferrovox::layout::deckBounds().inputMeter, ferrovox::layout::deckBounds().outputMeter})
        excludeOpaqueInside (g, meter.toFloat(), 8.0f);

    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // The y scale is negative and the translation goes to the area's bottom, so image row 0 lands
    // at the bottom edge. The x scale is the area width divided by the image width.
    g.drawImageTransformed (
        plate,
        juce::AffineTransform::scale (area.getWidth() / (float)plate.getWidth(), -area.getHeight() / (float)plate.getHeight())
            .translated (area.getX(), area.getBottom()));
}

void drawPlateEdge (juce::Graphics& g)
{
    // Two thin rings just inside the faceplate area, 2 and 1 units in from its edge, with corners
    // close to the clip's 20.
    strokeRounded (g, {12.0f, 12.0f, 1376.0f, 1296.0f}, 18.0f, 1.2f, juce::Colour (0x59000000));
    strokeRounded (g, {11.0f, 11.0f, 1378.0f, 1298.0f}, 19.0f, 1.0f, juce::Colour (0x0dffffff));
}

void drawSideRails (juce::Graphics& g, const juce::Image& rail)
{
    if (!rail.isValid())
        return;

    // These fills sit 2 units right of and 2 units below the rail images drawn at (15, 16) and
    // (1339, 16), and show as their shadows.
    g.setColour (juce::Colour (0x59000000));
    g.fillRoundedRectangle ({17.0f, 18.0f, 46.0f, 1288.0f}, 8.0f);
    g.fillRoundedRectangle ({1341.0f, 18.0f, 46.0f, 1288.0f}, 8.0f);

    // Images are drawn with the opacity of the current colour.
    juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // Source columns 118 to 301 of the rail, at full height, are stretched into 46 × 1288 design
    // units at (15, 16).
    g.drawImage (rail, 15, 16, 46, 1288, 118, 0, 184, rail.getHeight());

    // The right rail is the left one mirrored about x = 1362.
    g.addTransform (juce::AffineTransform (-1.0f, 0.0f, 2724.0f, 0.0f, 1.0f, 0.0f));
    g.drawImage (rail, 1339, 16, 46, 1288, 118, 0, 184, rail.getHeight());
}

/** A raised, brushed panel: bezel, a vertical gradient from `top` to `bottom`, the brushed
    `texture` and a shade band down to `shadeBottom`, both clipped to the rounded outline, then a
    dark line under the top edge and a faint light one above the bottom edge, `lineInset` in from
    the sides. */
template <typename Texture>
void drawRaisedPanel (juce::Graphics& g, juce::Rectangle<float> area, float radius, juce::Colour top, juce::Colour bottom,
                      Texture&& texture, juce::Colour shade, float shadeBottom, float lineInset, juce::Colour bottomLine)
{
    drawBrushedBezel (g, area, radius);
    // The fill covers the bezel's inside, so the bezel must come first.
    g.setGradientFill (vertical (top, 700.0f, area.getY(), bottom, area.getBottom()));
    g.fillRoundedRectangle (area, radius);

    {
        juce::Graphics::ScopedSaveState saved (g);
        clipToRounded (g, area, radius);
        // The texture and the shade band run inside the rounded clip, so neither spills past the
        // corners. The clip ends with the block, before the edge lines.
        texture();
        fillShadeBand (g, area, shade, area.getY(), shadeBottom);
    }

    const float left = area.getX() + lineInset, right = area.getRight() - lineInset;
    line (g, left, area.getY() + 1.0f, right, area.getY() + 1.0f, 1.5f, juce::Colour (0x99000000));
    line (g, left, area.getBottom() - 1.0f, right, area.getBottom() - 1.0f, 1.0f, bottomLine);
}

void drawHeaderStrip (juce::Graphics& g)
{
    const auto header = kHeaderStrip;
    // The lambda captures by reference. It is valid because drawRaisedPanel calls it before
    // returning.
    drawRaisedPanel (g, header, 10.0f, kGraphite.brighter (0.12f), kGraphite.darker (0.28f),
                     [&] { drawBrushedColumns (g, header, 28826, 0x05); }, juce::Colour (0x73000000), 50.0f, 10.0f,
                     juce::Colour (0x12ffffff));
}

void drawDeckWindow (juce::Graphics& g, const juce::Image& deck)
{
    const auto window = kDeckWindow;

    drawBrushedBezel (g, window, 16.0f);
    g.setColour (juce::Colour (0xff16171a));
    // This solid fill lies under the deck image, so a null or partly transparent image shows this
    // colour instead of the plate.
    g.fillRoundedRectangle (window, 16.0f);

    if (deck.isValid())
    {
        // Inside the bezel's rounded inner corners, not over them.
        juce::Graphics::ScopedSaveState saved (g);
        clipToRounded (g, window, 16.0f);
        g.setOpacity (1.0f);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // The deck image is stretched to the window's full rectangle.
        g.drawImage (deck, window);
    }

    {
        juce::Graphics::ScopedSaveState saved (g);
        clipToRounded (g, window, 16.0f);
        // A band over the top 40 units, from y 162 to 202, clipped to the window's rounded top
        // corners.
        fillShadeBand (g, {70.0f, 162.0f, 1260.0f, 40.0f}, juce::Colour (0x73000000), 162.0f, 202.0f);
    }

    // The rims come after the deck image and the shade band, so they lie on top of both.
    drawReelRim (g, 363.0f);
    drawReelRim (g, 1027.0f);
}

void drawHeadHousing (juce::Graphics& g)
{
    const juce::Rectangle<float> housing (612.0f, 575.0f, 156.0f, 70.0f);

    g.setColour (juce::Colour (0x4c000000));
    // This rectangle extends 1.5 units past the housing on every side and shows as a dark outline
    // around it.
    g.fillRoundedRectangle ({610.5f, 573.5f, 159.0f, 73.0f}, 9.0f);
    g.setGradientFill (vertical (juce::Colour (0xff191b1f), 690.0f, 575.0f, juce::Colour (0xff0f1013), 645.0f));
    g.fillRoundedRectangle (housing, 8.0f);

    {
        juce::Graphics::ScopedSaveState saved (g);
        clipToRounded (g, housing, 8.0f);
        // Darkens the housing's top 8 units, from y 575 to 583, inside its rounded clip.
        fillShadeBand (g, housing, juce::Colour (0x80000000), 575.0f, 583.0f);
    }

    line (g, 615.0f, 644.0f, 765.0f, 644.0f, 1.0f, juce::Colour (0x0fffffff));
}

void drawHeadBlock (juce::Graphics& g, const juce::Image& screw)
{
    const juce::Rectangle<float> block (628.0f, 580.0f, 124.0f, 56.0f);

    g.setColour (juce::Colour (0x40000000));
    // Two translucent copies, shifted 3 and 4.5 units below the block, form a soft shadow. The
    // block, filled next, covers their upper parts.
    g.fillRoundedRectangle ({628.0f, 583.0f, 124.0f, 56.0f}, 3.0f);
    g.setColour (juce::Colour (0x29000000));
    g.fillRoundedRectangle ({627.5f, 584.5f, 125.0f, 57.0f}, 3.0f);

    g.setGradientFill (vertical (kGraphite.brighter (0.1f), 690.0f, 580.0f, kGraphite.darker (0.3f), 636.0f));
    g.fillRoundedRectangle (block, 3.0f);

    // A light line under the top edge and a dark line above the bottom edge, each 2 units in from
    // the sides.
    line (g, 630.0f, 580.7f, 750.0f, 580.7f, 1.0f, kAlHi.withAlpha ((juce::uint8)0x47));
    line (g, 630.0f, 635.3f, 750.0f, 635.3f, 1.0f, juce::Colour (0x80000000));

    g.setGradientFill (vertical (kAlMid.brighter (0.1f), 690.0f, 583.0f, kAlLo, 592.0f));
    // A strip 116 × 9 with its own gradient, across the top of the block.
    g.fillRoundedRectangle ({632.0f, 583.0f, 116.0f, 9.0f}, 2.0f);

    strokeRounded (g, block, 3.0f, 1.0f, juce::Colour (0x80000000));

    if (screw.isValid())
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.setOpacity (1.0f);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

        // The screw centres at x 640 and 740 lie 50 units either side of the block's centre at
        // 690.
        for (auto x : {635.5f, 735.5f})
            g.drawImage (screw, {x, 593.0f, 9.0f, 9.0f}, juce::RectanglePlacement::centred);
    }
}

void drawTapePath (juce::Graphics& g)
{
    const auto tape = tapePath();

    const juce::PathStrokeType::JointStyle joint = juce::PathStrokeType::curved;
    // The passes go from widest to narrowest along one path. Each narrower pass covers the middle
    // of the wider one and leaves a rim, e.g. the 8-unit pass shows 0.75 units on each side of the
    // 6.5-unit pass.
    const std::pair<float, juce::uint32> passes[] = {
        {8.0f, 0x47000000}, {6.5f, 0xff1c140e}, {5.0f, 0xff6a5136}, {1.2f, 0x598c7050}};

    for (const auto& [width, colour] : passes)
    {
        g.setColour (juce::Colour (colour));
        g.strokePath (tape, juce::PathStrokeType (width, joint, juce::PathStrokeType::rounded));
    }
}

void drawTapeHead (juce::Graphics& g, float x)
{
    const auto left = x - 13.0f;

    g.setColour (juce::Colour (0x80000000));
    // The shadow rectangle is 0.5 units wider on each side than the head and starts one unit
    // lower.
    g.fillRoundedRectangle ({x - 13.5f, 590.0f, 27.0f, 23.0f}, 3.0f);

    // The small rectangle cuts the head gap into the top edge.
    juce::Path head;
    head.addRoundedRectangle (left, 589.0f, 26.0f, 22.0f, 3.0f);
    head.addRoundedRectangle (x - 4.0f, 588.5f, 8.0f, 3.5f, 1.0f);
    // Even-odd filling makes the small rectangle a hole where it overlaps the head (y 589 to 592)
    // and fills the half unit that sticks out above it.
    head.setUsingNonZeroWinding (false);

    auto gradient = vertical (juce::Colour (0xff7c7e86), x, 589.0f, juce::Colour (0xff4c4e54), 611.0f);
    // Stops at 0.3 and 0.55 put a bright band in the upper part of the head, between the darker
    // end colours at y 589 and 611.
    gradient.addColour (0.3, juce::Colour (0xffedeff4));
    gradient.addColour (0.55, juce::Colour (0xffc2c4cc));
    g.setGradientFill (gradient);
    g.fillPath (head);

    g.setColour (juce::Colour (0x8cffffff));
    // Thin highlights either side of the gap, a dark bar 2 units high across the head, and a short
    // dark mark under the gap's centre.
    g.fillRect (juce::Rectangle<float> (x - 11.5f, 589.6f, 7.5f, 1.2f));
    g.fillRect (juce::Rectangle<float> (x + 4.0f, 589.6f, 7.5f, 1.2f));
    g.setColour (juce::Colour (0xff303237));
    g.fillRect (juce::Rectangle<float> (x - 11.5f, 602.64f, 23.0f, 2.0f));
    g.setColour (juce::Colour (0x99101114));
    g.fillRect (juce::Rectangle<float> (x - 0.5f, 590.5f, 1.0f, 3.0f));

    g.setColour (juce::Colour (0x8c000000));
    g.strokePath (head, juce::PathStrokeType (0.7f));
}

void drawControlPanel (juce::Graphics& g)
{
    const auto panel = kControlPanel;
    drawRaisedPanel (g, panel, 16.0f, kPanelBlack.brighter (0.14f), kPanelBlack.darker (0.25f),
                     [&] { drawBrushedRows (g, panel, 2, 45232, 0x05); }, juce::Colour (0x8c000000), 978.0f, 16.0f,
                     juce::Colour (0x0fffffff));
}

void drawKnobWell (juce::Graphics& g, float x)
{
    constexpr float r = 60.0f;

    g.setColour (juce::Colour (0x73000000));
    // A shadow disc 2 units below the well. The well's own disc is filled over it, centred at (x,
    // 1096).
    g.fillEllipse (x - r, 1098.0f - r, 2.0f * r, 2.0f * r);
    g.setGradientFill (vertical (juce::Colour (0xff0c0d10), x, 1072.0f, juce::Colour (0xff212329), 1156.0f));
    g.fillEllipse (x - r, 1096.0f - r, 2.0f * r, 2.0f * r);

    // Two arcs on radius 59. Each spans 0.74π, and the second is offset by π from the first; one
    // is light and one is dark.
    strokeArc (g, x, 1096.0f, 59.0f, 1.08f * juce::MathConstants<float>::pi, 1.82f * juce::MathConstants<float>::pi, 2.0f, kAlHi.withAlpha ((juce::uint8)0x4c));
    strokeArc (g, x, 1096.0f, 59.0f, 0.08f * juce::MathConstants<float>::pi, 0.82f * juce::MathConstants<float>::pi, 2.0f, juce::Colour (0x80000000));
}

void drawBottomStrip (juce::Graphics& g)
{
    const juce::Rectangle<float> strip (88.0f, 1206.0f, 1224.0f, 78.0f);

    // Two outline rings just outside the strip form its bevelled edge before the strip is filled.
    strokeRounded (g, {85.0f, 1203.0f, 1230.0f, 84.0f}, 11.0f, 1.0f, kAlHi.withAlpha ((juce::uint8)0x29));
    strokeRounded (g, {86.0f, 1204.0f, 1228.0f, 82.0f}, 10.0f, 2.0f, juce::Colour (0x6b000000));

    g.setGradientFill (vertical (juce::Colour (0xff2b2d32), 700.0f, 1206.0f, juce::Colour (0xff191b1f), 1284.0f));
    g.fillRoundedRectangle (strip, 9.0f);

    {
        juce::Graphics::ScopedSaveState saved (g);
        clipToRounded (g, strip, 9.0f);
        drawBrushedRows (g, strip, 2, 23153, 0x04);
        fillShadeBand (g, strip, juce::Colour (0x80000000), 1206.0f, 1216.0f);
    }

    line (g, 97.0f, 1207.0f, 1303.0f, 1207.0f, 1.4f, juce::Colour (0x8c000000));
    line (g, 97.0f, 1283.0f, 1303.0f, 1283.0f, 1.0f, juce::Colour (0x0dffffff));

    // Two recessed slots, 174 × 40, centred on x 250 and 1150. Those are the centres of the
    // engraved labels that PanelLabels.cpp paints.
    for (auto x0 : {163.0f, 1063.0f})
    {
        g.setColour (juce::Colour (0x80000000));
        g.fillRoundedRectangle ({x0, 1232.0f, 174.0f, 40.0f}, 6.0f);
        strokeRounded (g, {x0 + 0.5f, 1232.5f, 173.0f, 39.0f}, 6.0f, 1.0f, juce::Colour (0x0bffffff));
    }
}

void drawDivider (juce::Graphics& g)
{
    g.setColour (juce::Colour (0x8c000000));
    g.fillRoundedRectangle ({695.0f, 664.0f, 10.0f, 254.0f}, 3.0f);
    // A horizontal gradient across the 8-unit bar, from 696 to 704 at a fixed y of 791.
    g.setGradientFill (juce::ColourGradient (kGraphite.darker (0.2f), 696.0f, 791.0f, juce::Colour (0xff17181b), 704.0f,
                                             791.0f, false));
    g.fillRoundedRectangle ({696.0f, 665.0f, 8.0f, 252.0f}, 2.5f);

    line (g, 696.6f, 667.0f, 696.6f, 915.0f, 1.0f, kAlHi.withAlpha ((juce::uint8)0x24));
    line (g, 703.4f, 667.0f, 703.4f, 915.0f, 1.0f, juce::Colour (0x80000000));
}
} // namespace

FaceplateRenderer::FaceplateRenderer() :
    faceplateTextureImage (
        juce::ImageCache::getFromMemory (BinaryData::faceplate_anodized_png, BinaryData::faceplate_anodized_pngSize)),
    sideRailImage (juce::ImageCache::getFromMemory (BinaryData::side_rail_png, BinaryData::side_rail_pngSize)),
    deckPanelImage (juce::ImageCache::getFromMemory (BinaryData::deck_panel_png, BinaryData::deck_panel_pngSize)),
    screwImage (juce::ImageCache::getFromMemory (BinaryData::screw_silver_png, BinaryData::screw_silver_pngSize))
{
}

void FaceplateRenderer::rebuildFaceplate()
{
    const auto area = designArea();
    // The plate starts from a solid fill, so every pixel is opaque: the image is kept without an
    // alpha channel, and every repaint of the panel copies its pixels instead of blending them.
    juce::Image image (juce::Image::RGB, juce::roundToInt ((float)area.getWidth() * renderScale),
                       juce::roundToInt ((float)area.getHeight() * renderScale), true);

    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff141414));
        // Design point (10, 10), the area's corner, lands on pixel (0, 0), and (1390, 1310) lands
        // on (1380 × renderScale, 1300 × renderScale).
        g.addTransform (juce::AffineTransform::scale (renderScale));
        g.addTransform (juce::AffineTransform::translation ((float)-area.getX(), (float)-area.getY()));

        drawPlate (g, faceplateTextureImage);
        drawPlateEdge (g);
        drawSideRails (g, sideRailImage);
        drawHeaderStrip (g);
        drawDeckWindow (g, deckPanelImage);
        drawHeadHousing (g);
        // Everything painted after these strands lies on top of them wherever they overlap.
        drawTapeStrand (g, 638.0f, guideRollerXs[0]);
        drawTapeStrand (g, 742.0f, guideRollerXs[1]);
        drawHeadBlock (g, screwImage);
        drawTapePath (g);

        // Three heads 28 units apart, centred on x 690, the centre of the head block (628 + 124 /
        // 2).
        for (auto x : {662.0f, 690.0f, 718.0f})
            drawTapeHead (g, x);

        for (auto x : guideRollerXs)
            drawGuideRoller (g, x);
        drawControlPanel (g);

        // One well for each knob index 0 to 6. PanelLabels.cpp names the same seven knobs.
        for (int i = 0; i < 7; ++i)
            drawKnobWell (g, (float)ferrovox::layout::knobCentre ((size_t)i));

        drawBottomStrip (g);
        // The meter windows are painted after the control panel, inside the rectangles that
        // drawPlate left out of the plate.
        for (const auto& meter : {ferrovox::layout::deckBounds().inputMeter, ferrovox::layout::deckBounds().outputMeter})
            drawMeterWindow (g, meter.toFloat());
        drawDivider (g);
    }

    // The new image is assigned only after the drawing block has closed, so no one holding
    // faceplate sees a partly drawn image.
    faceplate = image;
}
