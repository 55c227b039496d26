/*
 * Paints the badge at four times its final size and averages it down. A white mask of the chrome
 * shapes is rasterised with JUCE paths and turned into a signed distance field. Each canvas sample
 * then evaluates, in badge units, the drop shadow on the panel, the enamel with its gloss and
 * shading, the raised chrome with bevel normals taken from the field's gradient, and the
 * half-round bezel. These are layered with over() by analytic coverage. The final downsample to
 * the listed size keeps the alpha.
 */
#include "ArtCanvas.h"
#include "AssetPainters.h"
#include "DistanceField.h"
#include "displays/NoiseField.h"

namespace kestrune::assetgen
{
namespace
{
    // The badge is 377 x 238 and is shown 60 units high; it is drawn four times larger and
    // scaled down, so that its chrome edges stay smooth.
    constexpr int logoWidth = 377, logoHeight = 238, oversample = 4;
    // The badge's centre in badge units, half of 377 x 238.
    constexpr float centreX = 188.5f, centreY = 119.0f;
    // The plate leaves a 6.5 and 8 unit margin for the drop shadow. The enamel is the plate shrunk
    // by the bezel width: half-size 174 x 103 with corner 18.
    constexpr float plateHalfW = 182.0f, plateHalfH = 111.0f, plateCorner = 26.0f, bezel = 8.0f;

    // The wordmark: capitals of one stroke weight, squared and geometric.
    constexpr float capHeight = 42.0f, stroke = 8.6f, tracking = 7.0f;
    // wordTop is the letters' top edge and emblemY the centre line of the reels and rules. The two
    // reel centres sit 71 units apart.
    constexpr float wordTop = 148.0f, emblemY = 80.0f, reelRadius = 27.0f, reelSpacing = 71.0f;

    float plateDistance (Vec2 p)
    {
        return sdRoundedBox ({p.x - centreX, p.y - centreY}, plateHalfW, plateHalfH, plateCorner);
    }

    float enamelDistance (Vec2 p)
    {
        return sdRoundedBox ({p.x - centreX, p.y - centreY}, plateHalfW - bezel, plateHalfH - bezel,
                             plateCorner - bezel);
    }

    // Mitred joins and butt ends, so stroked outlines keep square corners and flat ends.
    juce::Path strokeOf (const juce::Path& centreLine, float width)
    {
        juce::Path outline;
        juce::PathStrokeType (width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
            .createStrokedPath (outline, centreLine);
        return outline;
    }

    /** Adds one capital with its top-left corner at (x, top) and returns its advance width. */
    float addLetter (juce::Path& path, char letter, float x, float top)
    {
        // Bars are stroke-wide rectangles measured from the letter's top-left; a bar of height h
        // is the full-height stem.
        const auto h = capHeight, w = stroke;
        const auto line = [&] (float x1, float y1, float x2, float y2)
        {
            juce::Path p;
            p.startNewSubPath (x + x1, top + y1);
            p.lineTo (x + x2, top + y2);
            path.addPath (strokeOf (p, w));
        };
        // Diagonal line() strokes are centred on their path, while bar() rectangles are placed by
        // their corner.
        const auto bar = [&] (float bx, float by, float bw, float bh) { path.addRectangle (x + bx, top + by, bw, bh); };

        switch (letter)
        {
            case 'F':
                bar (0, 0, w, h);
                bar (0, 0, 26, w);
                bar (0, 0.52f * h - w * 0.5f, 22, w);
                // The returned advance excludes the tracking, which the caller adds between
                // letters.
                return 26;
            case 'E':
                bar (0, 0, w, h);
                bar (0, 0, 26, w);
                bar (0, 0.5f * h - w * 0.5f, 23, w);
                bar (0, h - w, 26, w);
                return 26;
            case 'R':
            {
                constexpr float width = 29.0f;
                const auto bowl = 0.56f * h;
                bar (0, 0, w, h);
                juce::Path b;
                // Only the right-hand corners are rounded, so the bowl is flat against the stem.
                // The stroke's centre line is inset by half a stroke, which puts the outer edge at
                // 0..width.
                b.addRoundedRectangle (x + w * 0.5f, top + w * 0.5f, width - w, bowl - w, (bowl - w) * 0.5f,
                                       (bowl - w) * 0.5f, false, true, false, true);
                path.addPath (strokeOf (b, w));
                // The leg runs 6 units past the cap height; the clip in chromeMask cuts it flat at
                // the baseline.
                line (width * 0.40f, bowl - w * 0.5f, width - w * 0.35f, h + 6.0f);
                return width;
            }
            case 'O':
            {
                constexpr float width = 40.0f;
                juce::Path o;
                // The corner radius is half the inner width, so the sides are fully round and only
                // short straight runs remain top and bottom.
                o.addRoundedRectangle (x + w * 0.5f, top + w * 0.5f, width - w, h - w, (width - w) * 0.5f);
                path.addPath (strokeOf (o, w));
                return width;
            }
            case 'V':
            {
                constexpr float width = 36.0f;
                juce::Path v;
                // Both arms start 6 units above the cap line so that the clip squares them off at
                // the top.
                v.startNewSubPath (x + w * 0.55f, top - 6.0f);
                v.lineTo (x + width * 0.5f, top + h - 1.0f);
                v.lineTo (x + width - w * 0.55f, top - 6.0f);
                path.addPath (strokeOf (v, w));
                return width;
            }
            case 'X':
            {
                constexpr float width = 34.0f;
                // Both diagonals overshoot top and bottom by 6 units and are trimmed by the clip.
                line (w * 0.45f, -6.0f, width - w * 0.45f, h + 6.0f);
                line (width - w * 0.45f, -6.0f, w * 0.45f, h + 6.0f);
                return width;
            }
            default:
                // A character without a case draws nothing and takes no width.
                return 0;
        }
    }

    /** The raised chrome: the wordmark and, above it, two reels joined by tape between two rules. */
    juce::Image chromeMask()
    {
        // A single-channel image cleared to zero, 1508 x 952 pixels; only the drawn shapes get
        // coverage.
        juce::Image mask (juce::Image::SingleChannel, logoWidth * oversample, logoHeight * oversample, true);
        juce::Graphics g (mask);
        // The scale transform lets every shape below be given in badge units while it is
        // rasterised at four times the resolution.
        g.addTransform (juce::AffineTransform::scale ((float)oversample));
        g.setColour (juce::Colours::white);

        const juce::String word ("FERROVOX");
        juce::Path letters;
        auto total = 0.0f;
        // The first pass only measures: letters are added far above the badge and then thrown
        // away. The widths are 26+26+29+29+40+36+40+34 = 260, plus 7 gaps of 7 tracking, for a
        // total of 309.
        for (int i = 0; i < word.length(); ++i)
            total += addLetter (letters, (char)word[i], 0.0f, -1000.0f) + (i > 0 ? tracking : 0.0f);

        letters.clear();
        // Centres the word: 188.5 - 309/2 = 34. The second loop also adds tracking after the last
        // letter, which only moves the unused x.
        auto x = centreX - total * 0.5f;
        for (int i = 0; i < word.length(); ++i)
            x += addLetter (letters, (char)word[i], x, wordTop) + tracking;

        {
            juce::Graphics::ScopedSaveState state (g);
            // The clip keeps the word between wordTop and wordTop + capHeight, cutting every
            // overshooting stroke flat. ScopedSaveState restores the full clip before the emblem
            // is drawn.
            g.reduceClipRegion (juce::Rectangle<float> (0.0f, wordTop, (float)logoWidth, capHeight).toNearestInt());
            g.fillPath (letters);
        }

        juce::Path emblem;
        for (const auto side : {-1.0f, 1.0f})
        {
            const auto cx = centreX + side * reelSpacing * 0.5f;
            // A reel seen face-on: a disc with three round windows and a centre hole.
            juce::Path reel;
            reel.addEllipse (cx - reelRadius, emblemY - reelRadius, reelRadius * 2.0f, reelRadius * 2.0f);
            for (int k = 0; k < 3; ++k)
            {
                // Three windows 120 degrees apart, the first straight up. The right reel is turned
                // a further 60 degrees, so its windows point the other way.
                const auto a = -0.5f * juce::MathConstants<float>::pi + (float)k * 2.0f * juce::MathConstants<float>::pi / 3.0f + (side > 0.0f ? juce::MathConstants<float>::pi / 3.0f : 0.0f);
                const auto hx = cx + std::cos (a) * 13.5f, hy = emblemY + std::sin (a) * 13.5f;
                reel.addEllipse (hx - 8.0f, hy - 8.0f, 16.0f, 16.0f);
            }
            reel.addEllipse (cx - 3.6f, emblemY - 3.6f, 7.2f, 7.2f);
            // Even-odd filling makes the windows and the centre hole, which overlap the disc, come
            // out as holes.
            reel.setUsingNonZeroWinding (false);
            g.fillPath (reel);

            // A rule running out from each reel towards the edge of the badge.
            const auto inner = cx + side * (reelRadius + 9.0f);
            // For the left reel, the rule runs from 153 - 36 = 117 out to 188.5 - 152 = 36.5,
            // ending 22 units inside the enamel edge.
            const auto outer = centreX + side * (plateHalfW - bezel - 22.0f);
            // min and abs give a positive-width rectangle on either side.
            emblem.addRectangle (std::min (inner, outer), emblemY - 1.4f, std::abs (outer - inner), 2.8f);
        }

        // The tape, leaving the bottom of one reel and arriving at the bottom of the other.
        emblem.addRectangle (centreX - reelSpacing * 0.5f, emblemY + reelRadius - 2.3f, reelSpacing, 4.6f);
        // The emblem is filled after the clip is restored, so the rules and tape are not cut by
        // the wordmark's clip.
        g.fillPath (emblem);
        return mask;
    }

    /** Brightness of polished chrome with normal n: a bright sky above the horizon, a dark floor below. */
    float chrome (Vec3 n)
    {
        // Components of the view direction (0, 0, 1) reflected about n, with y downward in the
        // image. A negative ry reflects toward the top.
        const auto ry = 2.0f * n.z * n.y, rx = 2.0f * n.z * n.x;
        const auto sky = smoothstep (0.25f, -0.35f, ry);
        const auto softbox = std::exp (-std::pow ((ry + 0.55f) / 0.16f, 2.0f));
        // Blends from the dark floor 0.26 to the bright sky 0.86, darkens surfaces that reflect
        // toward the right, and adds a narrow bright band, the softbox, centred on ry = -0.55.
        return mixf (0.26f, 0.86f, sky) - 0.12f * rx + 0.16f * softbox;
    }
} // namespace

juce::Image paintProductLogo()
{
    // The field is measured in mask pixels, four per badge unit.
    const DistanceField field (chromeMask());
    const NoiseField grain (377);
    const auto enamelTop = rgb (34, 74, 134);
    const auto enamelBottom = rgb (11, 28, 60);
    const auto scale = (float)oversample;

    // Samples the field at the oversampled position and divides by the scale, returning the
    // distance in badge units.
    const auto raised = [&] (Vec2 p) { return field.sample (p.x * scale, p.y * scale) / scale; };

    ArtCanvas canvas (logoWidth * oversample, logoHeight * oversample);
    canvas.shade (
        [&] (float sx, float sy)
        {
            const Vec2 p{sx / scale, sy / scale};
            // px is one canvas sample in badge units (0.25), used as the antialiasing width for
            // every coverage() call.
            const auto px = 1.0f / scale;
            const auto dPlate = plateDistance (p);

            // The badge's shadow on the panel.
            const auto shadow = 0.55f * (1.0f - smoothstep (-3.0f, 6.0f, plateDistance ({p.x - 1.2f, p.y - 3.0f})));
            // Black with alpha, offset 1.2 right and 3 down; up to 0.55 opaque under the plate,
            // fading over a few units past its edge.
            auto c = Rgba{0.0f, 0.0f, 0.0f, shadow};
            // Beyond the plate edge only the shadow, or nothing, is left.
            if (dPlate > px)
                return c;

            // Enamel: deep blue, a gloss across its upper part, fine brushing under the glaze.
            const auto v = (p.y - (centreY - plateHalfH)) / (2.0f * plateHalfH);
            // v runs from 0 at the plate's top to 1 at its bottom, taking the enamel from the
            // lighter blue to the darker.
            auto enamel = mix (enamelTop, enamelBottom, smoothstep (0.0f, 1.0f, v));
            enamel = lifted (enamel, 0.012f * grain.brushed (sx * 0.5f, sy * 0.25f));
            const auto gx = (p.x - centreX) / (plateHalfW * 1.3f);
            // The gloss band fades in over the top 12% of the plate. It ends around v = 0.38 to
            // 0.48, and its lower edge bows upward toward the sides through gx squared.
            const auto gloss = smoothstep (0.48f, 0.30f, v + 0.10f * gx * gx) * smoothstep (0.0f, 0.12f, v);
            enamel = lifted (enamel, 0.07f * gloss);

            // Under the bezel's upper edge the enamel lies in shade.
            const auto dEnamel = enamelDistance (p);
            // Sampling the enamel outline at a point shifted up and left darkens a band, up to
            // 45%, that lies just inside the enamel's upper and left edges.
            enamel =
                scaled (enamel, 1.0f - 0.45f * smoothstep (-5.0f, 0.0f, enamelDistance ({p.x - 0.6f, p.y - 2.0f})));

            // The chrome throws a crisp small shadow onto the enamel.
            const auto chromeShadow = 1.0f - smoothstep (-0.8f, 1.8f, raised ({p.x - 0.9f, p.y - 1.8f}));
            // The chrome field sampled up and to the left of p gives a shadow falling down and
            // right of each shape, darkening the enamel by up to 55%.
            enamel = scaled (enamel, 1.0f - 0.55f * chromeShadow);

            // Raised chrome: satin faces, polished bevels.
            const auto d = raised (p);
            if (d < px)
            {
                // e is the finite-difference step for the field's gradient. The bevel takes the
                // outermost 1.8 units inside each chrome edge.
                constexpr float e = 0.5f, bevelWidth = 1.8f;
                Vec2 g{raised ({p.x + e, p.y}) - raised ({p.x - e, p.y}),
                       raised ({p.x, p.y + e}) - raised ({p.x, p.y - e})};
                const auto len = std::max (1.0e-6f, length (g));
                g = {g.x / len, g.y / len};
                // The tilt is zero deep inside a shape and rises to 1.3 at its edge, so the normal
                // leans outward only across the bevel.
                const auto tilt = 1.3f * smoothstep (-bevelWidth, 0.0f, d);
                const auto n = normalise ({g.x * tilt, g.y * tilt, 1.0f});

                const auto face = 0.86f - 0.22f * v + 0.02f * grain.brushed (sx * 0.6f, sy);
                // The flat satin value is used well inside the shape, and the reflected chrome()
                // value within about two units of the edge.
                const auto shade = mixf (face, chrome (n), smoothstep (-bevelWidth - 0.4f, -bevelWidth + 0.6f, d));
                // The chrome is opaque, laid over the enamel by its own coverage so that letter
                // edges blend across a quarter unit.
                enamel = over (enamel, Rgba{0.93f * shade, 0.95f * shade, 0.98f * shade, 1.0f}, coverage (d, px));
            }

            // The bezel: a polished half-round frame around the enamel.
            if (dEnamel > -px)
            {
                // t goes from 0 at the enamel edge to 1 at the plate edge. Halfway across the
                // 8-unit bezel, dEnamel is 4 and dPlate is -4, so t = 4/8 = 0.5. The max guards
                // against a near-zero divisor.
                const auto t = clamp01 (dEnamel / std::max (0.01f, dEnamel - dPlate));
                constexpr float e = 0.5f;
                Vec2 g{plateDistance ({p.x + e, p.y}) - plateDistance ({p.x - e, p.y}),
                       plateDistance ({p.x, p.y + e}) - plateDistance ({p.x, p.y - e})};
                const auto len = std::max (1.0e-6f, length (g));
                // Tilt runs from -1.4 to 1.4 across the bezel, so the normal swings from inward
                // through flat to outward like a half-round moulding.
                const auto tilt = (2.0f * t - 1.0f) * 1.4f;
                const auto n = normalise ({g.x / len * tilt, g.y / len * tilt, 1.0f});
                const auto shade = chrome (n) * (0.92f + 0.08f * t);
                // coverage(-dEnamel) puts the bezel over everything outside the enamel outline,
                // hiding the enamel under it.
                enamel =
                    over (enamel, Rgba{0.92f * shade, 0.93f * shade, 0.96f * shade, 1.0f}, coverage (-dEnamel, px));
            }

            // The plate sits on its own shadow, which shows through only beyond the plate's
            // antialiased edge.
            return over (c, enamel, coverage (dPlate, px));
        });

    // Averages each 4 x 4 block to give the 377 x 238 badge, then converts to ARGB, keeping the
    // transparent surround and the shadow's alpha.
    return canvas.downsampled (oversample).toImage (true);
}
} // namespace kestrune::assetgen
