#include "support/ImageChecks.h"

#include <gtest/gtest.h>

using namespace ferrovox::test;

namespace
{
/** Runs the generator twice, side by side, into two fresh folders. */
class AssetGenerator : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // A folder of its own: CTest runs the tests of this suite as parallel processes.
        root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile ("ferrovox-assets-" + juce::Uuid().toString());
        first = root.getChildFile ("first");
        second = root.getChildFile ("second");
        // Made here, before the two runs: each would otherwise race the other to create it.
        root.createDirectory();

        juce::ChildProcess a, b;
        const auto startedA = a.start (juce::StringArray{FERROVOX_ASSETGEN_PATH, first.getFullPathName()});
        const auto startedB = b.start (juce::StringArray{FERROVOX_ASSETGEN_PATH, second.getFullPathName()});
        outputA = startedA ? a.readAllProcessOutput() : "could not start";
        outputB = startedB ? b.readAllProcessOutput() : "could not start";
        a.waitForProcessToFinish (120000);
        b.waitForProcessToFinish (120000);
        bothSucceeded = startedA && startedB && a.getExitCode() == 0 && b.getExitCode() == 0;
    }

    static void TearDownTestSuite() { root.deleteRecursively(); }

    void SetUp() override { ASSERT_TRUE (bothSucceeded) << outputA << "\n" << outputB; }

    static inline juce::File root, first, second;
    static inline juce::String outputA, outputB;
    static inline bool bothSucceeded = false;
};
} // namespace

TEST_F (AssetGenerator, TwoRunsWriteIdenticalBytes)
{
    for (const auto& image : embeddedImages())
    {
        SCOPED_TRACE (image.fileName);
        juce::MemoryBlock a, b;
        ASSERT_TRUE (first.getChildFile (image.fileName).loadFileAsData (a));
        ASSERT_TRUE (second.getChildFile (image.fileName).loadFileAsData (b));
        EXPECT_GT (a.getSize(), 0u);
        EXPECT_TRUE (a == b);
    }
}

TEST_F (AssetGenerator, CommittedImagesAreWhatItPaintsNow)
{
    // Pixels rather than bytes, with room for the last bit of floating-point rounding on
    // another compiler or processor; any real change to the artwork moves far more.
    for (const auto& image : embeddedImages())
    {
        SCOPED_TRACE (image.fileName);
        juce::MemoryBlock bytes;
        ASSERT_TRUE (first.getChildFile (image.fileName).loadFileAsData (bytes));
        const auto painted = decode (bytes.getData(), bytes.getSize());
        const auto committed = decode (image.data, (size_t)image.size);
        ASSERT_TRUE (painted.isValid());
        ASSERT_TRUE (committed.isValid());
        ASSERT_EQ (painted.getBounds().toString(), committed.getBounds().toString());
        EXPECT_EQ (painted.hasAlphaChannel(), committed.hasAlphaChannel());

        const auto d = compare (painted, painted.getBounds(), committed, committed.getBounds());
        EXPECT_LE (d.largest, 2) << "assets/ is out of date: run ferrovox-assetgen and commit the images";
    }
}
