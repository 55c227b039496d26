/*
 * Checks how the processor saves and restores its parameters. It covers the saved block's byte
 * layout (an eight-byte header, XML text, then a closing zero byte), round trips between
 * instances, which damaged or hostile blocks are refused whole, and how a restore notifies
 * listening wrappers. Each test builds fresh processors and reads parameters through their raw
 * atomic values. Blocks come either from saving another processor or from stateBlockWithText
 * wrapped around hand-edited copies of kAllNonDefault. A refused block must leave every parameter
 * as it was, and several tests also call SavedStateGuard::parse directly to check the problem text
 * it reports.
 */
#include "support/ProcessorFixture.h"
#include "support/StateBlocks.h"

#include "engine/SavedStateGuard.h"

#include <map>

using namespace ferrovox;
using namespace ferrovox::test;

namespace
{
// Snapshots every parameter listed in kParameterIds by its raw atomic value, keyed by id. Two
// snapshots compare equal only when all parameters match, whatever the order of the list.
std::map<juce::String, float> plainValues (FerrovoxAudioProcessor& processor)
{
    std::map<juce::String, float> values;
    for (const char* id : kParameterIds)
        values[id] = processor.apvts.getRawParameterValue (id)->load();
    return values;
}

// Returns exactly what getStateInformation writes, header and trailing zero included, so tests can
// feed it straight to setStateInformation or pick bytes out of it.
juce::MemoryBlock saveState (FerrovoxAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Sets every parameter to a non-default value, with ids in ascending order as the saved layout
// writes them. Drive 0.8 differs from its default 0.25, so many tests can tell an applied restore
// from a refused one by reading drive alone. Tests splice their damage into copies of this text.
const char* kAllNonDefault = R"(<?xml version="1.0" encoding="UTF-8"?> <Parameters>)"
                             R"(<PARAM id="autogain" value="0.0"/><PARAM id="bias" value="-0.3"/>)"
                             R"(<PARAM id="drive" value="0.8"/><PARAM id="flutter" value="0.4"/>)"
                             R"(<PARAM id="hiss" value="0.2"/><PARAM id="input" value="-6.5"/>)"
                             R"(<PARAM id="output" value="3.0"/><PARAM id="tapespeed" value="2.0"/>)"
                             R"(<PARAM id="tapetype" value="2.0"/><PARAM id="warmth" value="0.9"/></Parameters>)";
} // namespace

TEST (SavedState, FreshInstanceRoundTripsIntoASecondInstance)
{
    FerrovoxAudioProcessor first, second;
    setPlain (second, "drive", 0.9f);
    const auto state = saveState (first);
    second.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (plainValues (second), plainValues (first));
    EXPECT_FLOAT_EQ (second.apvts.getRawParameterValue ("drive")->load(), 0.25f);
}

TEST (SavedState, EveryValueRoundTrips)
{
    FerrovoxAudioProcessor first, second;
    // Covers every parameter, including choice parameters whose plain values are indices
    // (tapespeed 2 is the third choice), and autogain at 0.0.
    const std::pair<const char*, float> settings[] = {
        { "input", -6.5f }, { "drive", 0.8f },   { "bias", -0.3f },    { "output", 3.0f },     { "warmth", 0.9f },
        { "flutter", 0.4f }, { "tapetype", 2.0f }, { "hiss", 0.2f }, { "autogain", 0.0f }, { "tapespeed", 2.0f },
    };
    for (const auto& [id, value] : settings)
        setPlain (first, id, value);

    const auto state = saveState (first);
    second.setStateInformation (state.getData(), (int) state.getSize());

    for (const auto& [id, value] : settings)
        EXPECT_NEAR (second.apvts.getRawParameterValue (id)->load(), value, 1.0e-6f) << id;

    // A choice parameter must resolve to the matching choice name, not only to the index.
    auto* speed = dynamic_cast<juce::AudioParameterChoice*> (second.apvts.getParameter ("tapespeed"));
    EXPECT_EQ (speed->getCurrentChoiceName(), "30 ips");
    // Skips the eight header bytes and the closing zero, so the text is the size minus 9 bytes.
    // The plain value 2 must be written as "2.0".
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (state.getData()) + 8, (int) state.getSize() - 9);
    EXPECT_TRUE (text.contains (R"(<PARAM id="tapespeed" value="2.0"/>)")) << text;
}

TEST (SavedState, ByteLayout)
{
    FerrovoxAudioProcessor processor;
    const auto state = saveState (processor);
    const auto* bytes = static_cast<const uint8_t*> (state.getData());
    // The header plus the closing zero take nine bytes, so any real state is longer.
    ASSERT_GT (state.getSize(), 9u);

    // Checks the same four magic bytes as text and as a little-endian 32-bit word, which pins
    // their order in the block.
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    // Bytes 4 to 7 hold the text length in little-endian order, excluding the header and the
    // closing zero.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) state.getSize() - 9);
    EXPECT_EQ (bytes[state.getSize() - 1], 0);

    const auto text = juce::String::fromUTF8 ((const char*) bytes + 8, (int) state.getSize() - 9);
    // The text is written on a single line, with no carriage return or line feed anywhere.
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_TRUE (text.startsWith (R"(<?xml version="1.0" encoding="UTF-8"?> <Parameters>)")) << text;

    // One PARAM child per parameter, in ascending order of identifiers.
    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    juce::StringArray ids;
    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        ids.add (child->getStringAttribute ("id"));
    }
    EXPECT_EQ (ids, (juce::StringArray { "autogain", "bias", "drive", "flutter", "hiss", "input", "output",
                                         "tapespeed", "tapetype", "warmth" }));
}

TEST (SavedState, RestoreRules)
{
    const auto goodText = juce::String (kAllNonDefault);
    const int textLength = (int) goodText.getNumBytesAsUTF8();

    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
        bool applied;
    };

    // Only the root tag's case changes, and the test expects such a block to still be applied.
    auto lowerCase = goodText.replace ("Parameters>", "parameters>");
    auto otherRoot = goodText.replace ("Parameters>", "Settings>");
    auto wrongMagic = stateBlockWithText (goodText);
    // Damages only the first magic byte and leaves the text intact, so only the header check can
    // refuse it.
    static_cast<char*> (wrongMagic.getData())[0] = 'X';

    // A declared length beyond the data: only the bytes actually supplied are parsed.
    auto longDeclared = stateBlockWithText (goodText, textLength + 5000);
    longDeclared.setSize (longDeclared.getSize() - 1); // drop the trailing zero as well

    // Here applied means drive ends at 0.8; every refused case must leave all ten parameters as
    // the fresh instance had them. The header-only case keeps just the first 8 bytes. The zero and
    // negative cases pass the declared length as stateBlockWithText's second argument.
    const Case cases[] = {
        { "well-formed", stateBlockWithText (goodText), true },
        { "declared length larger than the data", longDeclared, true },
        { "lower-case root tag", stateBlockWithText (lowerCase), true },
        { "other root tag", stateBlockWithText (otherRoot), false },
        { "wrong magic", wrongMagic, false },
        { "exactly 8 bytes", juce::MemoryBlock (stateBlockWithText (goodText).getData(), 8), false },
        { "zero length", stateBlockWithText (goodText, 0), false },
        { "negative length", stateBlockWithText (goodText, -5), false },
        { "unparsable text", stateBlockWithText ("<Parameters><PARAM id="), false },
    };

    for (const auto& c : cases)
    {
        // Uses a fresh processor per case, so one case's restore cannot leak into the next.
        FerrovoxAudioProcessor processor;
        const auto before = plainValues (processor);
        processor.setStateInformation (c.block.getData(), (int) c.block.getSize());
        const float drive = processor.apvts.getRawParameterValue ("drive")->load();

        if (c.applied)
            EXPECT_NEAR (drive, 0.8f, 1.0e-6f) << c.what;
        else
            EXPECT_EQ (plainValues (processor), before) << c.what;
    }
}

TEST (SavedState, TruncatedLengthParsesOnlyTheDeclaredBytes)
{
    // A length field shorter than the text cuts the document, which then does not parse.
    const auto goodText = juce::String (kAllNonDefault);
    FerrovoxAudioProcessor processor;
    const auto before = plainValues (processor);
    // A declared length of 30 bytes keeps only the start of the XML declaration, so the cut text
    // has no root element and nothing may change.
    const auto block = stateBlockWithText (goodText, 30);
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (plainValues (processor), before);
}

TEST (SavedState, AnLv2HostHearsEveryValueAfterPreparingAndAfterARestore)
{
    /** Counts the change messages a format wrapper listening to the processor receives. */
    struct WrapperListener : juce::AudioProcessorListener
    {
        // Counts per parameter index, so the map's size is the number of distinct parameters
        // reported, not the number of messages.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { ++changes[index]; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        std::map<int, int> changes;
    };

    for (const auto wrapper : { juce::AudioProcessor::wrapperType_LV2, juce::AudioProcessor::wrapperType_VST3 })
    {
        // The wrapper type is set just before constructing processor and reset right after, so the
        // instance named other below is built as a plain processor.
        juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
        FerrovoxAudioProcessor processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        ASSERT_EQ (processor.wrapperType, wrapper);
        WrapperListener listener;
        processor.addListener (&listener);

        processor.prepareToPlay (48000.0, 512);
        // Taken before the restore. listener.changes is cleared afterwards, so the second count
        // covers only setStateInformation.
        const auto afterPrepare = listener.changes;

        // The restored state changes only the drive.
        FerrovoxAudioProcessor other;
        // Sets normalised value 0.8 through the host path, so the saved state differs from the
        // processor's defaults in drive alone.
        other.apvts.getParameter ("drive")->setValueNotifyingHost (0.8f);
        const auto state = saveState (other);
        listener.changes.clear();
        processor.setStateInformation (state.getData(), (int) state.getSize());

        // JUCE's LV2 client forwards only what it is told about: all ten, every time. Other
        // wrappers hear only real changes, as before.
        const bool lv2 = wrapper == juce::AudioProcessor::wrapperType_LV2;
        // Map sizes count distinct indices. LV2 hears all ten parameters after prepare and again
        // after the restore; VST3 hears none after prepare and only drive after the restore.
        EXPECT_EQ (afterPrepare.size(), lv2 ? 10u : 0u);
        EXPECT_EQ (listener.changes.size(), lv2 ? 10u : 1u);
        processor.removeListener (&listener);
    }
}

TEST (SavedState, ValuesThatAreNotFiniteNumbersLeaveTheirParameterAtTheDefault)
{
    FerrovoxAudioProcessor defaults;
    const auto expected = plainValues (defaults);

    for (const char* id : kParameterIds)
        for (const char* bad : { "nan", "NaN", "inf", "-inf", "1e999", "abc", "", " ", "0x10", "1.5.2", "--1" })
        {
            FerrovoxAudioProcessor processor;
            // Starts each parameter at the top of its range, a non-default value, so the check
            // below can tell a reset to the default from a value left alone.
            setPlain (processor, id, processor.apvts.getParameter (id)->getNormalisableRange().end);
            // Puts the bad text into value and moves the good number into an attribute named old,
            // e.g. for drive: value="nan" old="0.8". The old attribute must not be read.
            const auto text = juce::String (kAllNonDefault)
                                  .replace (juce::String ("<PARAM id=\"") + id + "\" value=\"", juce::String ("<PARAM id=\"") + id + "\" value=\"" + bad + "\" old=\"");
            const auto block = stateBlockWithText (text);
            processor.setStateInformation (block.getData(), (int) block.getSize());

            // A bad value must yield the default, not the range end set above nor the number kept
            // in old.
            EXPECT_EQ (processor.apvts.getRawParameterValue (id)->load(), expected.at (id)) << id << "=\"" << bad << "\"";
            // The others are restored as usual.
            EXPECT_NEAR (processor.apvts.getRawParameterValue (std::string (id) == "drive" ? "warmth" : "drive")->load(),
                         std::string (id) == "drive" ? 0.9f : 0.8f, 1.0e-6f);
        }


    // The parameter tree reads any child with the parameter's id, whatever the element's name.
    for (const char* element : { "PAFAM", "X" })
    {
        FerrovoxAudioProcessor processor;
        // Renames the drive element and gives it a nan value. Since the tree finds children by id,
        // drive must still end at its default rather than 0.8.
        const auto block = stateBlockWithText (juce::String (kAllNonDefault)
                                                   .replace (R"(<PARAM id="drive" value="0.8"/>)",
                                                             juce::String ("<") + element + R"( id="drive" value="nan"/>)"));
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("drive")->load(), expected.at ("drive")) << element;
    }
}

TEST (SavedState, DeepOversizedOrDeclaredBlocksAreRefusedWithoutParsing)
{
    const juce::String goodText (kAllNonDefault);
    juce::String deep = R"(<?xml version="1.0" encoding="UTF-8"?> <Parameters>)";
    // Builds 100,000 nested levels with matching closing tags, so the text is otherwise well
    // formed.
    deep << juce::String::repeatedString ("<a>", 100000) << juce::String::repeatedString ("</a>", 100000) << "</Parameters>";
    // A single 1 MiB attribute makes the text far larger than any real state.
    auto oversized = goodText.replace ("</Parameters>", "<PARAM id=\"x\" pad=\"" + juce::String::repeatedString ("x", 1 << 20) + "\"/></Parameters>");
    auto withDoctype = goodText.replace ("<Parameters>", "<!DOCTYPE Parameters [<!ENTITY a \"aaaa\">]><Parameters>");
    // Counting the Parameters root, this reaches nine levels (seven open b tags and one empty b).
    // The next text has eight and must still load, which pins the limit at eight.
    auto nineLevels = goodText.replace ("</Parameters>", "<b><b><b><b><b><b><b><b/></b></b></b></b></b></b></b></Parameters>");
    auto eightLevels = goodText.replace ("</Parameters>", "<b><b><b><b><b><b><b/></b></b></b></b></b></b></Parameters>");

    const std::pair<juce::String, bool> cases[] = {
        { deep, false }, { oversized, false }, { withDoctype, false }, { nineLevels, false }, { eightLevels, true },
        { goodText.replace ("<PARAM id=\"bias\"", "<!-- <a><a><a><a><a><a><a><a><a><a> --><PARAM id=\"bias\""), true },
        // A processing instruction followed by text inside an element hangs JUCE's parser, also
        // when a damaged tag hides it in what looks like a quoted value.
        { goodText.replace ("<PARAM id=\"hiss\"", "<?pi?>text<PARAM id=\"hiss\""), false },
        { goodText.replace ("<PARAM id=\"hiss\" value=\"0.2\"/>", "<PARAM id=\"hiss\" value= x<?\"a\"?>text/>"), false },
    };

    for (const auto& [text, applied] : cases)
    {
        FerrovoxAudioProcessor processor;
        const auto block = stateBlockWithText (text);
        processor.setStateInformation (block.getData(), (int) block.getSize());
        // 0.25 is drive's default, so a refused text leaves drive untouched.
        EXPECT_NEAR (processor.apvts.getRawParameterValue ("drive")->load(), applied ? 0.8f : 0.25f, 1.0e-6f)
            << text.substring (0, 120) << " (" << text.length() << " characters)";

        juce::String problem;
        // The guard alone must agree with the restore: it returns a parsed tree and an empty
        // problem exactly when the block is applied.
        EXPECT_EQ (SavedStateGuard::parse (block.getData(), (int) block.getSize(), problem) != nullptr, applied);
        EXPECT_EQ (problem.isEmpty(), applied) << problem;
    }

    // A text that is not UTF-8, or whose declared length (or the host's block) ends inside a
    // multi-byte character, is refused: decoding it would read past the end of the host's data.
    const auto tail = juce::String::fromUTF8 ("\xc3\xa9 --></Parameters>");
    const auto withName = goodText.replace ("</Parameters>", "<!-- Caf" + tail);
    // A block declared with this many text bytes ends on the lead byte of the two-byte character
    // that opens tail.
    const auto cutAt = withName.getNumBytesAsUTF8() - tail.getNumBytesAsUTF8() + 1; // just after the lead byte
    const auto full = stateBlockWithText (withName);
    const auto cut = stateBlockWithText (withName, (int) cutAt);
    auto latin1 = full;
    // The offset 8 skips the header. The two-byte sequence is replaced by the single byte 0xe9,
    // which is not valid UTF-8 where it stands.
    latin1[8 + cutAt - 1] = (char) 0xe9;
    // Removing the continuation byte shortens the text by one, while the header still declares the
    // original length.
    latin1.removeSection (8 + cutAt, 1);

    for (const auto* block : std::initializer_list<const juce::MemoryBlock*> { &full, &cut, &latin1 })
    {
        FerrovoxAudioProcessor processor;
        processor.setStateInformation (block->getData(), (int) block->getSize());
        // Only the intact block loads; the cut and single-byte blocks must both be refused with
        // the same message.
        const bool applied = block == &full;
        EXPECT_NEAR (processor.apvts.getRawParameterValue ("drive")->load(), applied ? 0.8f : 0.25f, 1.0e-6f);

        juce::String problem;
        EXPECT_EQ (SavedStateGuard::parse (block->getData(), (int) block->getSize(), problem) != nullptr, applied);
        EXPECT_EQ (problem, applied ? "" : "its text is not valid UTF-8") << (block == &full ? "full" : block == &cut ? "cut" : "latin1");
    }
}

TEST (SavedState, StatesThatCannotBeOursAreRefusedWholeInOnePass)
{
    // Ten parameters need eleven elements of two attributes each and about 600 bytes. A state
    // that repeats an attribute, has far more elements or attributes, or is far larger is
    // damaged or hostile: it changes nothing. (JUCE's parser and the value tree take time that
    // grows with the square of a repeated attribute's copies: 116,000 copies took 20 s.)
    const juce::String good (kAllNonDefault);
    // Builds a drive element carrying the given attribute text after its id.
    const auto drive = [] (const juce::String& attributes) { return "<PARAM id=\"drive\" " + attributes + "/>"; };
    const juce::String driveElement (R"(<PARAM id="drive" value="0.8"/>)");

    // Each row gives the damage and a fragment the problem text must contain. 5,000 copies of the
    // 12-character value="0.5" add about 60 KB, under 65536, so the repeat is reported. 116,000
    // copies add about 1.4 MB, so the size check reports first. Seventeen attributes are id, value
    // and a to o; 65 elements are the root, ten PARAMs and 54 x.
    const struct
    {
        const char* what;
        juce::String text;
        const char* problem;
    } cases[] = {
        { "a repeated value", good.replace (driveElement, drive (R"(value="abc" value="0.5")")), "repeats its attribute \"value\"" },
        { "a repeated value, usable first", good.replace (driveElement, drive (R"(value="0.6" value="nan")")), "repeats its attribute \"value\"" },
        { "a repeated id", good.replace (driveElement, R"(<PARAM id="drive" value="0.8" id="bias"/>)"), "repeats its attribute \"id\"" },
        { "5,000 copies of the value in 60 KB",
          good.replace (driveElement, drive (juce::String::repeatedString (R"(value="0.5" )", 5000))), "repeats its attribute \"value\"" },
        { "116,000 copies in 1 MiB",
          good.replace (driveElement, drive (juce::String::repeatedString (R"(value="0.5" )", 116000))), "bytes long; a saved state is at most 65536 bytes" },
        { "seventeen attributes", good.replace (driveElement, drive (R"(value="0.5" a="" b="" c="" d="" e="" f="" g="" h="" i="" j="" k="" l="" m="" n="" o="")")), "more than 16 attributes" },
        { "65 elements", good.replace ("</Parameters>", juce::String::repeatedString ("<x/>", 54) + "</Parameters>"), "more than 64 elements" },
    };

    for (const auto& row : cases)
    {
        FerrovoxAudioProcessor processor;
        const auto block = stateBlockWithText (row.text);
        processor.setStateInformation (block.getData(), (int) block.getSize());
        // Both drive and warmth must stay at their defaults (0.25 and 0.5), showing that no
        // element of a refused block is applied, not even ones the damage does not touch.
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("drive")->load(), 0.25f) << row.what;
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("warmth")->load(), 0.5f) << row.what << ": nothing applies";

        juce::String problem;
        EXPECT_EQ (SavedStateGuard::parse (block.getData(), (int) block.getSize(), problem), nullptr) << row.what;
        EXPECT_TRUE (problem.contains (row.problem)) << row.what << ": " << problem;
    }

    // At the limits it still loads: sixteen attributes, 64 elements, the same name in two elements.
    const juce::String atLimits = good.replace (driveElement, drive (R"(value="0.8" a="" b="" c="" d="" e="" f="" g="" h="" i="" j="" k="" l="" m="" n="")"))
                                      .replace ("</Parameters>", juce::String::repeatedString (R"(<x value="1"/>)", 53) + "</Parameters>");
    // atLimits gives drive an id, a value and fourteen one-letter attributes (16 in all), and adds
    // 53 x elements to the root and ten PARAMs (64 in all). All x elements share the attribute
    // name value, which is not a repeat within one element.
    FerrovoxAudioProcessor processor;
    const auto block = stateBlockWithText (atLimits);
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("drive")->load(), 0.8f);
}

TEST (SavedState, ParametersMissingFromARestoredStateKeepTheirLaterChanges)
{
    // Restored without a drive child, or with a drive child without a value: a later change of
    // drive must still be saved, and come back in a fresh instance.
    const juce::String withoutChild = juce::String (kAllNonDefault).replace (R"(<PARAM id="drive" value="0.8"/>)", "");
    const juce::String withoutValue = juce::String (kAllNonDefault).replace (R"(<PARAM id="drive" value="0.8"/>)",
                                                                           R"(<PARAM id="drive"/>)");
    for (const auto& text : { withoutChild, withoutValue })
    {
        FerrovoxAudioProcessor processor;
        const auto block = stateBlockWithText (text);
        processor.setStateInformation (block.getData(), (int) block.getSize());
        // Neither text sets drive, so it stays at its default of 0.25.
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("drive")->load(), 0.25f) << text;

        setPlain (processor, "drive", 0.6f);
        // This save must carry drive's new value, 0.6, even though the restored tree had no usable
        // drive entry.
        const auto saved = saveState (processor);
        FerrovoxAudioProcessor restored;
        restored.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_NEAR (restored.apvts.getRawParameterValue ("drive")->load(), 0.6f, 1.0e-6f) << text;
        // Warmth 0.9 came from the first restore, so the second instance gets both the restored
        // value and the later change.
        EXPECT_NEAR (restored.apvts.getRawParameterValue ("warmth")->load(), 0.9f, 1.0e-6f) << text;

        // The saved block has the usual shape: ten PARAM children with an id and a value each.
        auto xml = juce::parseXML (juce::String::fromUTF8 ((const char*) saved.getData() + 8, (int) saved.getSize() - 9));
        ASSERT_NE (xml, nullptr);
        // Expects exactly ten children with two attributes each, so no empty drive element or
        // stray attribute is carried over from the restored text.
        EXPECT_EQ (xml->getNumChildElements(), 10);
        for (auto* child : xml->getChildIterator())
            EXPECT_EQ (child->getNumAttributes(), 2) << child->toString();
    }
}
