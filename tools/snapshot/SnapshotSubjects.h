#pragma once

#include "SnapshotOptions.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace ferrovox::snapshot
{

/** One state of a subject shown by the gallery: a file-name suffix and the arguments that
    select that state. */
struct GalleryState
{
    juce::String suffix;
    juce::StringArray arguments;
};

/** Something the tool can draw: a component of the deck, set up from the options.

    To add a subject, write a function that builds and configures the component (it owns
    whatever the component needs, such as its look-and-feel) and add a row to the table in
    SnapshotSubjects.cpp.
*/
struct Subject
{
    juce::String name;
    juce::String description;
    int defaultWidth = 0;
    int defaultHeight = 0;

    /** Builds the component for the options, already given its final size. */
    std::function<std::unique_ptr<juce::Component> (const SnapshotOptions&, int width, int height)> create;

    /** The states that `--gallery` writes, one file each. */
    std::vector<GalleryState> gallery;

    /** Optional: says why the built component cannot show what was asked for (for example a
        reel without a usable atlas); returns an empty string when all is well. */
    std::function<juce::String (juce::Component&, const SnapshotOptions&)> check;
};

/** A rendered subject, with the subject's warning if it had one. */
struct Snapshot
{
    juce::Image image;
    juce::String warning;
};

/** Every subject, in the order `--list` shows them. */
const std::vector<Subject>& allSubjects();

/** The subject of that name, or nullptr. */
const Subject* findSubject (const juce::String& name);

/** Paints the subject's component at the options' size, scale and state onto the background. */
Snapshot renderSubject (const Subject&, const SnapshotOptions&);

} // namespace ferrovox::snapshot
