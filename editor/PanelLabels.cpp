/*
 * Paints the panel's text and changing layers over the cached faceplate. paintPanelContent copies
 * the plate and fills the margin around it. It then draws the logo, tape counter, knob readouts,
 * knob names, engraved section labels and version, and paintPanelScrews adds the screws
 * afterwards. Most items go through paintWithin, so a repaint of a small region skips everything
 * outside it. Shared helpers draw letter-spaced text and LCD windows and format the counter and
 * readouts. panelScrews builds the screw list once and returns the same list from then on.
 */
#include "editor/PanelLabels.h"
#include "displays/CachedLayer.h"

#include "editor/DeckPalette.h"
#include "editor/EditorLayout.h"

#include <cmath>

namespace kestrune
{

// The order matches knobCentre's indices, and paintKnobNames takes its count from this array.
const std::array<const char*, 7> kKnobNames{"INPUT", "DRIVE", "WARMTH", "BIAS", "FLUTTER", "HISS", "OUTPUT"};

namespace
{
    juce::Font monospaced (float height)
    {
        return juce::Font (juce::Font::getDefaultMonospacedFontName(), height, juce::Font::bold);
    }

    juce::Rectangle<float> rect (float x, float y, float w, float h) { return {x, y, w, h}; }

    /** Runs `paint` with the clip reduced to `area` grown by `margin`, and not at all when none
        of it is to be painted. The tick repaints a few scattered regions; reducing the clip to
        one item first keeps the clipping of that item's shapes cheap. */
    template <typename Paint>
    void paintWithin (juce::Graphics& g, juce::Rectangle<float> area, float margin, Paint&& paint)
    {
        juce::Graphics::ScopedSaveState saved (g);
        // The clip is rounded out to whole units, so an item's edge pixels are not cut off.
        g.reduceClipRegion (area.expanded (margin).getSmallestIntegerContainer());

        if (! g.isClipEmpty())
            paint();
    }

    void drawCentred (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area)
    {
        g.drawText (text, area, juce::Justification::centred, true);
    }

    /** Text with a four-way glow of `glow` around it, then the text itself in `colour`. */
    void drawGlowing (juce::Graphics& g, const juce::String& text, float x, float y, float w, float h,
                      juce::Colour glow, juce::Colour colour)
    {
        g.setColour (glow);
        drawCentred (g, text, rect (x - 1.0f, y, w, h));
        drawCentred (g, text, rect (x + 1.0f, y, w, h));
        drawCentred (g, text, rect (x, y - 1.0f, w, h));
        drawCentred (g, text, rect (x, y + 1.0f, w, h));
        g.setColour (colour);
        drawCentred (g, text, rect (x, y, w, h));
    }

    void drawEngravedLabel (juce::Graphics& g, const juce::String& text, float cx, float tracking)
    {
        const auto upper = text.toUpperCase();
        // The dark copy sits one unit below the second copy and shows only along its lower edge,
        // as a shadow.
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8)0x99));
        drawTrackedLine (g, upper, rect (cx - 84.0f, 1209.0f, 168.0f, 14.0f), juce::Justification::centred, tracking);
        g.setColour (juce::Colour (0xebd9b24c));
        drawTrackedLine (g, upper, rect (cx - 84.0f, 1208.0f, 168.0f, 14.0f), juce::Justification::centred, tracking);
    }

    void paintReadouts (juce::Graphics& g, const std::array<juce::String, 7>& readouts)
    {
        g.setFont (monospaced (12.5f));

        for (size_t i = 0; i < readouts.size(); ++i)
        {
            // Each readout window is 68 × 22 and centred on its knob (the centre minus 34).
            const auto x0 = (float)ferrovox::layout::knobCentre (i) - 34.0f;
            paintWithin (g, rect (x0, 1158.0f, 68.0f, 22.0f), 3.0f,
                         [&]
                         {
                             drawLcdWindow (g, rect (x0, 1158.0f, 68.0f, 22.0f), 3.0f);
                             g.setFont (monospaced (12.5f));
                             drawGlowing (g, readouts[i], x0, 1158.0f, 68.0f, 22.0f,
                                          kBlueLt.withAlpha ((juce::uint8)0x47), juce::Colour (0xff6ea6e6));
                         });
        }
    }

    void paintKnobNames (juce::Graphics& g)
    {
        g.setFont (juce::Font (9.0f, juce::Font::bold));

        for (size_t i = 0; i < kKnobNames.size(); ++i)
        {
            const auto x = (float)ferrovox::layout::knobCentre (i);
            const juce::String name (kKnobNames[i]);
            g.setColour (juce::Colour (0xb30a0b0e));
            drawTrackedLine (g, name, rect (x - 60.0f, 1187.0f, 120.0f, 14.0f), juce::Justification::centred, 2.2f);
            g.setColour (juce::Colour (0xffc8cad0));
            drawTrackedLine (g, name, rect (x - 60.0f, 1186.0f, 120.0f, 14.0f), juce::Justification::centred, 2.2f);
        }
    }

    void paintLogo (juce::Graphics& g, const juce::Image* logo)
    {
        if (logo == nullptr || !logo->isValid())
            return;

        juce::Graphics::ScopedSaveState saved (g);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // The width keeps the logo's aspect ratio at a height of 60. For example, a 300 × 100
        // image is drawn 180 wide.
        const auto width = 60.0f * (float)logo->getWidth() / (float)logo->getHeight();
        g.setOpacity (1.0f);
        // Centred over the column of the scope and the counter under it.
        g.drawImage (*logo, rect (694.0f - width * 0.5f, 229.0f, width, 60.0f), juce::RectanglePlacement::stretchToFit);
    }
} // namespace

// Lays out the text one character at a time. Each character advances by its own measured width
// plus the tracking; the run is then centred across the area, and its baseline is set from the
// font's metrics.
void drawTrackedLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Justification,
                      float tracking)
{
    const auto font = g.getCurrentFont();
    juce::GlyphArrangement glyphs;
    float x = 0.0f;

    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto character = juce::String::charToString (p.getAndAdvance());
        juce::GlyphArrangement single;
        single.addLineOfText (font, character, 0.0f, 0.0f);
        // Each character is measured alone, with whitespace included (the true argument), so
        // spaces advance too.
        const auto width = single.getBoundingBox (0, -1, true).getWidth();

        glyphs.addLineOfText (font, character, x, 0.0f);
        x += width + tracking;
    }

    // Empty text adds no glyphs and draws nothing.
    if (glyphs.getNumGlyphs() == 0)
        return;

    // Example: widths 6 and 7 with tracking 2 leave x at 17. Taking off the last tracking gives a
    // total of 15, and the floor at 0 covers a negative tracking.
    const auto total = juce::jmax (0.0f, x - tracking);
    const auto startX = area.getX() + (area.getWidth() - total) * 0.5f;
    // Glyphs are laid out with the baseline at y 0. Setting it to centre + (ascent − descent) / 2
    // puts the middle of the ascent-to-descent band on the area's centre.
    const auto baseline = area.getCentreY() + (font.getAscent() - font.getDescent()) * 0.5f;
    glyphs.draw (g, juce::AffineTransform::translation (startX, baseline));
}

void drawLcdWindow (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff05070b), x + w * 0.5f, y, juce::Colour (0xff0c1016),
                                             x + w * 0.5f, y + h, false));
    g.fillRoundedRectangle (area, cornerSize);

    {
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path outline;
        outline.addRoundedRectangle (area, cornerSize);
        g.reduceClipRegion (outline);

        // Three layers inside the outline: a dark fade over the top 6 units, a glow from just
        // below the centre, and a light sheen over the upper half.
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha ((juce::uint8)0x8c), x, y,
                                                 juce::Colours::transparentBlack, x, y + 6.0f, false));
        g.fillRect (area);

        const juce::Point<float> centre (x + w * 0.5f, y + h * 0.5f + 2.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x224a7cc0), centre, juce::Colours::transparentBlack,
                                                 centre.translated (0.0f, juce::jmax (0.5f, h * 0.5f - 2.0f)), true));
        g.fillRect (area);

        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((juce::uint8)0x12), x, y,
                                                 juce::Colours::white.withAlpha ((juce::uint8)0), x + 0.55f * w,
                                                 y + 0.6f * h, false));
        g.fillRect (rect (x, y, w, h * 0.5f));
    }

    // A faint light line one unit above the bottom edge, then the bordered outline on top.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8)0x0d));
    g.drawLine (x + 2.0f, y + h - 1.0f, x + w - 2.0f, y + h - 1.0f, 1.0f);
    g.setColour (juce::Colour (0x8c1e4a8c));
    g.drawRoundedRectangle (area, cornerSize, 1.2f);
}

juce::String counterText (double tapeCounter)
{
    const auto whole = (juce::int64)tapeCounter; // truncated
    // Adding 10000 before the second modulo keeps negative counters in range: −3 reads 9997, and
    // 12345.9 truncates to 12345 and reads 2345.
    const auto wrapped = ((whole % 10000) + 10000) % 10000;
    return juce::String (wrapped).paddedLeft ('0', 4);
}

juce::String decibelReadout (float plainValue)
{
    auto text = juce::String (plainValue, 1);

    if (text == "-0.0") // a value that rounds to zero reads as zero
        text = "0.0";

    return text + " dB";
}

juce::String percentReadout (float normalisedValue)
{
    // Example: 0.256 reads 26%.
    return juce::String (juce::roundToInt (normalisedValue * 100.0f)) + "%";
}

float screwAngle (float cx, float cy) noexcept
{
    // The angle depends only on the position, so a given screw is drawn at the same rotation on
    // every repaint.
    const float v = std::abs (cx * 12.9898f + cy * 78.233f);
    const float fraction = v - std::floor (v);
    return 2.0f * juce::MathConstants<float>::pi * fraction;
}

void paintTapeCounter (juce::Graphics& g, double tapeCounter)
{
    const auto window = ferrovox::layout::counterWindow.toFloat();
    drawLcdWindow (g, window, 4.0f);

    const auto text = counterText (tapeCounter);
    const auto glow = kBlueLt.withAlpha ((juce::uint8)0x29);

    // Below about 16 device pixels a digit's strokes are a pixel or two apart: the monospaced
    // face's dotted zero, the unlit segments behind it and the glow around it would fill its
    // counters, and "0000" would read as "8888". There the digits are drawn plain, in the sans
    // face, whose zero is open (each digit is centred in its own cell, so the columns stay put).
    const auto lit = g.getInternalContext().getPhysicalPixelScaleFactor() >= 0.75f;
    g.setFont (lit ? monospaced (21.0f) : juce::Font (21.0f, juce::Font::bold));

    for (int i = 0; i < 4; ++i)
    {
        const auto x = ferrovox::layout::counterDigitCentre (i);
        const auto digit = text.substring (i, i + 1);

        // The tick repaints single digits; each is drawn only where the clip needs it.
        paintWithin (g, ferrovox::layout::counterDigitCell (i).toFloat(), 0.0f,
                     [&]
                     {
                         if (lit)
                         {
                             g.setColour (juce::Colour (0x1a4a7cc0));
                             // The dim 8 stands for the unlit segments. The four glow copies that
                             // follow are offset one unit left, right, up and down around the
                             // digit's place.
                             drawCentred (g, "8", rect (x - 15.0f, 458.0f, 30.0f, 24.0f));

                             g.setColour (glow);
                             drawCentred (g, digit, rect (x - 16.0f, 458.0f, 30.0f, 24.0f));
                             drawCentred (g, digit, rect (x - 14.0f, 458.0f, 30.0f, 24.0f));
                             drawCentred (g, digit, rect (x - 15.0f, 457.0f, 30.0f, 24.0f));
                             drawCentred (g, digit, rect (x - 15.0f, 459.0f, 30.0f, 24.0f));
                         }

                         g.setColour (juce::Colour (0xffbfe0ff));
                         drawCentred (g, digit, rect (x - 15.0f, 458.0f, 30.0f, 24.0f));
                     });
    }
}

void paintPanelContent (juce::Graphics& g, const PanelContent& content)
{
    // The faceplate is opaque: the panel's own colour shows only in the margin around it.
    const auto plateArea = ferrovox::layout::faceplateArea;

    // With no faceplate, the whole panel gets the margin colour and the items below are drawn on
    // that.
    if (content.faceplate != nullptr && content.faceplate->isValid())
    {
        // The margin is the 1400 × 1320 panel minus the plate area, so the plate's pixels are not
        // filled before being copied over.
        juce::RectangleList<int> margin ({0, 0, 1400, 1320});
        margin.subtract (plateArea);
        g.setColour (kAlMid.darker (0.4f));
        g.fillRectList (margin);
        drawCachedLayer (g, *content.faceplate, plateArea.toFloat());
    }
    else
    {
        g.fillAll (kAlMid.darker (0.4f));
    }

    // The logo is drawn straight away, without paintWithin, on every repaint.
    paintLogo (g, content.productLogo);
    paintWithin (g, ferrovox::layout::counterWindow.toFloat(), 3.0f,
                 [&] { paintTapeCounter (g, content.tapeCounter); });
    paintReadouts (g, content.readouts);
    // One box covers all seven names, from x 175 to 1225.
    paintWithin (g, rect (175.0f, 1186.0f, 1050.0f, 15.0f), 3.0f, [&] { paintKnobNames (g); });

    paintWithin (g, rect (166.0f, 1208.0f, 1068.0f, 15.0f), 3.0f,
                 [&]
                 {
                     g.setFont (juce::Font (10.0f, juce::Font::bold));
                     drawEngravedLabel (g, "TAPE FORMULA", 250.0f, 2.2f);
                     drawEngravedLabel (g, juce::String (juce::CharPointer_UTF8 ("SPEED \xc2\xb7 IPS")), 1150.0f,
                                        2.4f);
                 });

    paintWithin (g, versionArea, 3.0f,
                 [&]
                 {
                     g.setFont (juce::Font (9.5f, juce::Font::plain));
                     g.setColour (kTextMut);
                     // The build's own version (the project's version in CMakeLists.txt).
                     g.drawText ("v" JucePlugin_VersionString, versionArea, juce::Justification::centredRight, true);
                 });
}

void drawScrew (juce::Graphics& g, const juce::Image& screw, float cx, float cy, float d)
{
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8)0x59));
    // The shadow is 10% wider than the screw and sits 1 unit right and 2 units down.
    const auto shadow = 1.1f * d;
    g.fillEllipse (cx + 1.0f - shadow * 0.5f, cy + 2.0f - shadow * 0.5f, shadow, shadow);

    const auto w = (float)screw.getWidth(), h = (float)screw.getHeight();
    // fit scales the image's larger side to d. The transform centres the image on the origin,
    // scales it, rotates it by screwAngle, and then moves it to (cx, cy).
    const auto fit = d / juce::jmax (w, h);
    g.setOpacity (1.0f);
    g.drawImageTransformed (screw, juce::AffineTransform::translation (-w * 0.5f, -h * 0.5f)
                                       .scaled (fit)
                                       .rotated (screwAngle (cx, cy))
                                       .translated (cx, cy));
}

void paintPanelScrews (juce::Graphics& g, const juce::Image& screw)
{
    if (!screw.isValid())
        return;

    // The saved state restores the resampling quality after the screws.
    juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    // A screw reaches 0.75 of its diameter from its centre (the rotated image's corners and the
    // offset shadow) and is painted only where the clip needs it.
    for (const auto& [centre, diameter] : panelScrews())
        paintWithin (g, juce::Rectangle<float> (1.5f * diameter, 1.5f * diameter).withCentre (centre), 3.0f,
                     [&] { drawScrew (g, screw, centre.x, centre.y, diameter); });
}

const std::vector<PanelScrew>& panelScrews()
{
    // The list is built on the first call and returned by reference afterwards.
    static const auto screws = []
    {
        std::vector<PanelScrew> list;
        const auto add = [&] (std::initializer_list<juce::Point<float>> centres, float diameter)
        {
            for (auto centre : centres)
                list.push_back ({centre, diameter});
        };

        add ({{84, 46}, {1316, 46}}, 19.0f); // one at each end of the header
        add ({{92, 184}, {1308, 184}, {92, 624}, {1308, 624}}, 24.0f);
        add ({{92, 958}, {1308, 958}, {92, 1276}, {1308, 1276}}, 24.0f);

        for (const auto& meter : {ferrovox::layout::deckBounds().inputMeter, ferrovox::layout::deckBounds().outputMeter})
        {
            const auto m = (float)meter.getCentreX();
            // Four screws for each meter, 291 units either side of its centre at heights 696 and
            // 886. With the header and corner screws that makes 2 + 4 + 4 + 8 = 18 in all.
            add ({{m - 291.0f, 696.0f}, {m + 291.0f, 696.0f}, {m - 291.0f, 886.0f}, {m + 291.0f, 886.0f}}, 34.0f);
        }

        return list;
    }();

    return screws;
}

} // namespace kestrune
