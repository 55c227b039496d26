// ferrovox-snapshot: draws one of the deck's components to a PNG file, so that a person can
// look at it at any size, pixel scale and state.

#include "SnapshotOptions.h"
#include "SnapshotSubjects.h"

#include <cstdio>
#include <utility>
#include <vector>

using namespace ferrovox::snapshot;

namespace
{
// Errors, warnings and written paths go to stderr; help and list output go to stdout through
// printf.
void printLine (const juce::String& text) { std::fprintf (stderr, "%s\n", text.toRawUTF8()); }

// Returns 1 so that callers can return its result directly as the exit code.
int fail (const juce::String& message)
{
    printLine ("ferrovox-snapshot: error: " + message);
    return 1;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // Creates any missing folders on the way to the file, and gives up if that fails.
    if (!file.getParentDirectory().createDirectory())
        return false;

    // The old file is deleted first, because a juce::FileOutputStream writes at the end of an
    // existing file instead of replacing it.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    // The comma expression flushes before reading the status, so write errors that only appear on
    // flush still make the result false.
    return stream.openedOk() && png.writeImageToStream (image, stream) && (stream.flush(), stream.getStatus().wasOk());
}

juce::File outputFile (const juce::String& path)
{
    // A relative path is resolved against the working directory; an absolute path is used as
    // given.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

bool writeSnapshot (const Subject& subject, const SnapshotOptions& options, const juce::File& file,
                    juce::Image* written = nullptr)
{
    // A warning is printed but does not count as failure, and the image is still written.
    const auto snapshot = renderSubject (subject, options);

    if (snapshot.warning.isNotEmpty())
        printLine ("ferrovox-snapshot: " + subject.name + ": " + snapshot.warning);

    if (!writePng (snapshot.image, file))
    {
        fail ("cannot write " + file.getFullPathName());
        return false;
    }

    // The image is handed back only after it was written, for the gallery's contact sheet.
    if (written != nullptr)
        *written = snapshot.image;

    printLine (file.getFullPathName());
    return true;
}

/** All gallery images on one sheet, a row per subject, each image captioned with its file name. */
juce::Image makeContactSheet (const std::vector<std::vector<std::pair<juce::String, juce::Image>>>& rows)
{
    // The widest row sets the sheet width. Each row adds its tallest image plus the caption and a
    // gap. Images 100 and 60 wide, 50 and 30 tall, give a row width of 16+116+76 = 208 and add
    // 50+22+16 = 88 to the height.
    constexpr int gap = 16;
    constexpr int caption = 22;
    int sheetWidth = gap, sheetHeight = gap;

    for (auto& row : rows)
    {
        int rowWidth = gap, rowHeight = 0;

        for (auto& [name, image] : row)
        {
            rowWidth += image.getWidth() + gap;
            rowHeight = juce::jmax (rowHeight, image.getHeight());
        }

        sheetWidth = juce::jmax (sheetWidth, rowWidth);
        sheetHeight += rowHeight + caption + gap;
    }

    juce::Image sheet (juce::Image::RGB, sheetWidth, sheetHeight, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff3a3c42));
    g.setFont (juce::Font (14.0f));
    int y = gap;

    for (auto& row : rows)
    {
        int x = gap, rowHeight = 0;

        for (auto& [name, image] : row)
        {
            g.drawImageAt (image, x, y);
            g.setColour (juce::Colour (0xffd8d8d8));
            // A caption gets at least 120 pixels of width, so narrow images still show a readable
            // name. Longer names are shortened with an ellipsis.
            g.drawText (name, x, y + image.getHeight() + 2, juce::jmax (image.getWidth(), 120), caption - 4,
                        juce::Justification::topLeft, true);
            x += image.getWidth() + gap;
            rowHeight = juce::jmax (rowHeight, image.getHeight());
        }

        y += rowHeight + caption + gap;
    }

    return sheet;
}

int writeGallery (const SnapshotOptions& base)
{
    const auto folder = outputFile (base.galleryDirectory);
    std::vector<std::vector<std::pair<juce::String, juce::Image>>> rows;

    for (auto& subject : allSubjects())
    {
        // Every subject gets a row, even one with no gallery states; an empty row still adds
        // caption and gap height.
        auto& row = rows.emplace_back();

        for (auto& state : subject.gallery)
        {
            // Each state starts from the command-line options with this subject set, and its own
            // arguments override them. So a --scale given on the command line applies to every
            // state that does not set its own.
            auto defaults = base;
            defaults.subject = subject.name;
            const auto parsed = parseOptions (state.arguments, defaults);
            const auto name = subject.name + "-" + state.suffix;

            // The first failing state stops the whole gallery; files written before it stay on
            // disk.
            if (parsed.error.isNotEmpty())
                return fail (name + ": " + parsed.error);

            juce::Image image;

            if (!writeSnapshot (subject, parsed.options, folder.getChildFile (name + ".png"), &image))
                return 1;

            row.emplace_back (name, image);
        }
    }

    // The contact sheet is written last, after every single image has been written.
    const auto sheetFile = folder.getChildFile ("contact-sheet.png");

    if (!writePng (makeContactSheet (rows), sheetFile))
        return fail ("cannot write " + sheetFile.getFullPathName());

    printLine (sheetFile.getFullPathName());
    return 0;
}

int run (const juce::StringArray& arguments)
{
    // The checks run in a fixed order: parse error, help, list, gallery, then the single-subject
    // requirements. So --help wins over every other option once parsing succeeds.
    const auto parsed = parseOptions (arguments);
    const auto& options = parsed.options;

    if (parsed.error.isNotEmpty())
        return fail (parsed.error + "\n" + usage());

    if (options.help)
    {
        std::printf ("%s", usage().toRawUTF8());
        return 0;
    }

    if (options.list)
    {
        for (auto& subject : allSubjects())
            std::printf ("%-12s %3d x %-3d  %s\n", subject.name.toRawUTF8(), subject.defaultWidth,
                         subject.defaultHeight, subject.description.toRawUTF8());
        return 0;
    }

    // Gallery mode ignores the subject and -o.
    if (options.galleryDirectory.isNotEmpty())
        return writeGallery (options);

    if (options.subject.isEmpty())
        return fail ("no subject given\n" + usage());

    const auto* subject = findSubject (options.subject);

    if (subject == nullptr)
        return fail ("unknown subject " + options.subject + " (see --list)");

    if (options.output.isEmpty())
        return fail ("no output file given (-o <file.png>)");

    return writeSnapshot (*subject, options, outputFile (options.output)) ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    // Keeps JUCE's GUI side set up for the whole call to run, since components are built and
    // painted there.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray arguments;

    // argv[0], the program name, is skipped, and each argument is read as UTF-8.
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::CharPointer_UTF8 (argv[i]));

    return run (arguments);
}
