#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The small bevelled key of the preset stepping buttons.

    The key body is baked once per size into two images at device resolution, one per toggle
    state (dark face when off, blue face when on); paint only draws the matching image and the
    label. Each instance seeds its face grain from its own identity.
*/
class PremiumButton : public juce::TextButton
{
public:
    /** Corner radii of the baked layers for an outer corner radius. */
    struct CornerRadii
    {
        float outline, body, face;
    };

    explicit PremiumButton (const juce::String& name = {});
    ~PremiumButton() override;

    void paint (juce::Graphics&) override;

    /** Bakes both images for the new size; a zero or negative size keeps the old ones. */
    void resized() override;

    /** Renders the key for one state into a pixelWidth x pixelHeight image, drawn at the
        logical size width x height scaled by renderScale. */
    juce::Image bakeState (int pixelWidth, int pixelHeight, int width, int height, bool on) const;

    /** The baked key for the off and the on state (null before the first bake). */
    const juce::Image& getOffImage() const noexcept { return offImage; }
    const juce::Image& getOnImage() const noexcept { return onImage; }

    static CornerRadii cornerRadii (float cornerRadius);

    /** Device pixels per logical pixel; set before the button receives its size. */
    float renderScale = 1.0f;

    /** Outer corner radius; set before the button receives its size. */
    float cornerRadius = 6.0f;

    /** Label size; the label is drawn bold one unit larger. */
    float fontSize = 9.0f;

private:
    juce::Image offImage;
    juce::Image onImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PremiumButton)
};
