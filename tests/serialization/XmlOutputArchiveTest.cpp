/*
 * Tests that pin down the XML written for a snapshot, byte for byte where layout matters. A
 * typical test fills an in-memory snapshot through the Access helpers, writes it to a string and
 * compares that with expected text or, for round trips, with what the reader gets back from it.
 * Other tests call the escaping and naming functions directly, or feed the writer broken content,
 * too deep nesting or a stream that stops accepting bytes and compare the error text. Tests share
 * the three object ids and small builders below but no snapshot, so they can run in any order.
 */
#include <cstdint>
#include <limits>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "serialization/Exception.h"
#include "serialization/Snapshot.h"
#include "serialization/XmlOutputArchive.h"
#include "serialization/XmlText.h"
#include "XmlArchiveTestUtils.h"

namespace mw::serialization::test {
namespace {

namespace pt = boost::posix_time;

// Splits at '\n' and drops it, so "a\nb\n" and "a\nb" both give two elements. A caller that cares
// about the final newline has to check the text itself.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The ids differ in their first byte (10, 20, ff), which fixes the expected output order as
// kFirst, kSecond, kLast whatever order a test adds them in.
const ObjectIdType kFirst = Uuid("10000000-0000-4000-8000-000000000000");
const ObjectIdType kSecond = Uuid("20000000-0000-4000-8000-000000000000");
const ObjectIdType kLast = Uuid("ff000000-0000-4000-8000-000000000000");

SnapshotObject& AddThing(Snapshot& snapshot, const ObjectIdType& id)
{
    return Access::AddObject(snapshot, Thing::kClassId, id, 1, Time(2024, 1, 1), Time(2024, 1, 1));
}

TEST(XmlOutputArchiveTest, WritesTheFixedLayout)
{
    auto snapshot = Access::MakeRoot();
    // The third date part is followed by seconds of the day: 7 * 3600 + 30 * 60 = 27000, which is
    // written as 07:30:00.
    const pt::ptime start = Time(2024, 3, 5, 7 * 3600 + 30 * 60);
    const pt::ptime nadt(pt::not_a_date_time);
    // Added out of order: the archive orders objects and fields itself.
    SnapshotObject& last = Access::AddObject(*snapshot, Thing::kClassId, kLast, 1, start, start);
    AddBytes(*snapshot, last, "name", Field::FT_STRING, "a<b & \"c\" 'd'>");
    // The extra 250 milliseconds show both time forms: a whole second is written without a
    // fraction, this one with six digits, .250000.
    SnapshotObject& second =
        Access::AddObject(*snapshot, Thing::kClassId, kSecond, 2, start, start + pt::milliseconds(250));
    AddDate(*snapshot, second, "when", nadt);
    // This element is added before "points" and "points[1]", the containers it belongs to. The
    // nesting in the output must therefore come from the ids, not from the order of the calls.
    AddValue(*snapshot, second, "points[1][0]", Field::FT_FLOAT, 0.25F);
    // 0.1 has no exact binary form. The 17 significant digits expected below, 0.10000000000000001,
    // are enough to read back the same double.
    AddValue(*snapshot, second, "a", Field::FT_DOUBLE, 0.1);
    AddValue(*snapshot, second, "id", Field::FT_UINT8, std::uint8_t(7));
    AddBytes(*snapshot, second, "id2", Field::FT_STRING, "x\ty");
    // The number is the count of direct elements, here points[0] and points[1]. The values inside
    // points[1] are counted by that container's own entry.
    AddContainer(*snapshot, second, "points", 2);
    AddValue(*snapshot, second, "B", Field::FT_INT32, std::int32_t(-5));
    AddValue(*snapshot, second, "points[0]", Field::FT_DOUBLE, 1.5);
    AddContainer(*snapshot, second, "points[1]", 1);
    AddContainer(*snapshot, second, "_dynamic", 0);
    // Fields are ordered by their source names, not by the element names made from them. In byte
    // order '1' < 'B' < '_' < 'a', so "1st" precedes "B" although its element is called _1st,
    // which would sort after it.
    AddValue(*snapshot, second, "1st", Field::FT_BOOL, std::uint8_t(0));
    Access::AddField(*snapshot, second, "none", Field::FT_NULL, 0, nullptr);
    AddValue(*snapshot, second, "lag", Field::FT_DURATION, ToTicks(pt::minutes(90)));
    AddValue(*snapshot, second, "color", Field::FT_COLOR, std::uint32_t(0xffff0000U));
    AddValue(*snapshot, second, "ref", Field::FT_UUID, kFirst);
    // The explicit length 3 is needed because the first byte is zero and would end a plain C
    // string at once. The bytes 00 01 ff become AAH/ in Base64.
    AddBytes(*snapshot, second, "blob", Field::FT_BINARY, std::string("\x00\x01\xff", 3));
    AddValue(*snapshot, second, "big", Field::FT_INT64, std::int64_t(-9000000000LL));
    // An XML parser turns a raw carriage return into a line feed, so it has to leave as the
    // reference &#13; to survive reading.
    AddBytes(*snapshot, second, "cr", Field::FT_STRING, "a\rb");
    // XML 1.0 cannot hold the character 1 even as a reference. It is moved to U+E001, and the
    // escaped attribute tells such text from a genuine private-use character.
    AddBytes(*snapshot, second, "ctl", Field::FT_STRING, "\x01");
    // An object without fields closes its own tag, and times that are not a date become empty
    // attributes rather than missing ones.
    Access::AddObject(*snapshot, Thing::kClassId, kFirst, 1, nadt, nadt);

    const std::string thing = "mw__serialization__test__Thing";
    const std::string classId = " classId=\"3f2a7c1e-8d4b-4e6f-9a01-5c7d2e8b9f10\"";
    const std::vector<std::string> expected = {
        R"(<?xml version="1.0" encoding="UTF-8"?>)",
        R"(<Archive applicationName="Marlowen" applicationVersion="0.1.0" libraryVersion="1">)",
        "  <" + thing + classId +
            R"( objectId="10000000-0000-4000-8000-000000000000" version="1" creationTime="" modificationTime=""/>)",
        "  <" + thing + classId +
            R"( objectId="20000000-0000-4000-8000-000000000000" version="2" creationTime="2024-03-05T07:30:00")"
            R"( modificationTime="2024-03-05T07:30:00.250000">)",
        R"(    <_1st type="bool">false</_1st>)",
        R"(    <B type="int32">-5</B>)",
        R"(    <__dynamic type="container"></__dynamic>)",
        R"(    <a type="double">0.10000000000000001</a>)",
        R"(    <big type="int64">-9000000000</big>)",
        R"(    <blob type="binary">AAH/</blob>)",
        R"(    <color type="color">#ffff0000</color>)",
        R"(    <cr type="string">a&#13;b</cr>)",
        "    <ctl type=\"string\" escaped=\"true\">\xEE\x80\x81</ctl>",
        R"(    <id type="uint8">7</id>)",
        "    <id2 type=\"string\">x\ty</id2>",
        R"(    <lag type="duration">01:30:00</lag>)",
        R"(    <none type="null"></none>)",
        R"(    <points type="container">)",
        R"(      <points type="double">1.5</points>)",
        R"(      <points type="container">)",
        R"(        <points type="float">0.25</points>)",
        R"(      </points>)",
        R"(    </points>)",
        R"(    <ref type="uuid">10000000-0000-4000-8000-000000000000</ref>)",
        R"(    <when type="date"></when>)",
        "  </" + thing + ">",
        "  <" + thing + classId +
            R"( objectId="ff000000-0000-4000-8000-000000000000" version="1" creationTime="2024-03-05T07:30:00")"
            R"( modificationTime="2024-03-05T07:30:00">)",
        R"(    <name type="string">a&lt;b &amp; &quot;c&quot; &apos;d&apos;&gt;</name>)",
        "  </" + thing + ">",
        "</Archive>",
    };
    const std::string text = WriteXml(*snapshot);
    EXPECT_EQ(Lines(text), expected);
    // Stops the test here on empty output, since back() on an empty string is undefined.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST(XmlOutputArchiveTest, SharedRecordsWriteTheSnapshotAsItWasWhenShared)
{
    auto snapshot = Access::MakeRoot();
    SnapshotObject& last = AddThing(*snapshot, kLast);
    AddBytes(*snapshot, last, "name", Field::FT_STRING, "a long enough name to live in the snapshot's bytes");
    AddValue(*snapshot, last, "a", Field::FT_DOUBLE, 0.5);
    SnapshotObject& second = AddThing(*snapshot, kSecond);
    AddContainer(*snapshot, second, "points", 1);
    AddValue(*snapshot, second, "points[0]", Field::FT_DOUBLE, 1.5);
    AddThing(*snapshot, kFirst);
    // Must be taken before the changes below, as it is the reference for what the shared records
    // should still produce.
    const std::string expected = WriteXml(*snapshot);
    const SharedRecords records = SharedRecords::Share(*snapshot);

    // Changes after the share: a field set anew, a field added, an object removed.
    SnapshotObject& changed = snapshot->GetObject(kLast);
    const std::string renamed = "another name, just as long, that replaces the first one";
    Access::SetField(*snapshot, *changed.GetField("name"), Field::FT_STRING, renamed.data(), renamed.size());
    AddValue(*snapshot, changed, "b", Field::FT_DOUBLE, 2.5);
    snapshot->RemoveObject(kSecond);
    // Proves that the changes reach the output of the live snapshot. Without this check, the
    // comparison at the end would also hold if they had had no effect.
    ASSERT_NE(WriteXml(*snapshot), expected);

    std::ostringstream stream;
    XmlOutputArchive(stream, "Marlowen", "0.1.0").WriteRecords(records);
    EXPECT_EQ(stream.str(), expected);
}

TEST(XmlOutputArchiveTest, EmptySnapshotIsThreeLines)
{
    const auto snapshot = Access::MakeRoot();
    EXPECT_EQ(WriteXml(*snapshot), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                   "<Archive applicationName=\"Marlowen\" applicationVersion=\"0.1.0\" "
                                   "libraryVersion=\"1\">\n"
                                   "</Archive>\n");
}

TEST(XmlOutputArchiveTest, WritesContainerElementsInIndexOrder)
{
    auto snapshot = Access::MakeRoot();
    SnapshotObject& object = AddThing(*snapshot, kFirst);
    AddContainer(*snapshot, object, "p", 12);
    // Twelve elements are needed to reach two-digit indexes: sorted as text, p[10] would come
    // before p[2]. Adding them from 11 down to 0 also rules out insertion order.
    for (int i = 11; i >= 0; --i) {
        AddValue(*snapshot, object, "p[" + std::to_string(i) + "]", Field::FT_INT8, std::int8_t(i));
    }
    const std::vector<std::string> lines = Lines(WriteXml(*snapshot));
    // Declaration and root start tag, object start, container start, 12 elements, then three end
    // tags: 19 lines. The elements thus begin at index 4.
    ASSERT_EQ(lines.size(), 2U + 1 + 1 + 12 + 1 + 1 + 1);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(lines[std::size_t(4 + i)], "      <p type=\"int8\">" + std::to_string(i) + "</p>");
    }
}

TEST(XmlOutputArchiveTest, EscapesMarkupCarriageReturnsAndWhatXmlCannotCarry)
{
    // As soon as one byte needs moving, the bytes of private-use characters in the same text are
    // moved too, or decoding would be ambiguous. EE 80 80 beside a 01 becomes U+E0EE, U+E080,
    // U+E080. In the source, "\x80" and "b" are separate literals because a hex escape would
    // otherwise swallow the b.
    const struct {
        std::string text;
        std::string escaped;
    } cases[] = {
        {"a<b&c\"d'e>f", "a&lt;b&amp;c&quot;d&apos;e&gt;f"},
        {"\r\n", "&#13;\n"},
        {"tab\tline\n\x7f", "tab\tline\n\x7f"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF",
         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
        // A private-use character stays as it is while nothing needs the byte escapes.
        {"\xEE\x80\x80", "\xEE\x80\x80"},
        // Byte b becomes U+E000 + b: EE, 80 | b >> 6, 80 | b & 3F.
        {"\x01", "\xEE\x80\x81"},
        {std::string("a\0b", 3), "a\xEE\x80\x80" "b"},
        {"\x1f<", "\xEE\x80\x9f&lt;"},
        {"\x01\xEE\x80\x80", "\xEE\x80\x81\xEE\x83\xAE\xEE\x82\x80\xEE\x82\x80"},
        {"\xFF", "\xEE\x83\xBF"},
        // A cut sequence, an overlong form, a surrogate, U+FFFE and a code beyond U+10FFFF.
        {"\xC3", "\xEE\x83\x83"},
        {"\xC0\x80", "\xEE\x83\x80\xEE\x82\x80"},
        {"\xED\xA0\x80", "\xEE\x83\xAD\xEE\x82\xA0\xEE\x82\x80"},
        {"\xEF\xBF\xBE", "\xEE\x83\xAF\xEE\x82\xBF\xEE\x82\xBE"},
        {"\xF4\x90\x80\x80", "\xEE\x83\xB4\xEE\x82\x90\xEE\x82\x80\xEE\x82\x80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EscapeXml(c.text), c.escaped);
    }
}

TEST(XmlOutputArchiveTest, MakesElementNames)
{
    // The name ends at the first '[', and each ':' becomes '_'. A start other than an ASCII letter
    // gets a '_' in front, even if it is an underscore already, which keeps "_dynamic" apart from
    // "dynamic". The empty name stays empty.
    const struct {
        const char* source;
        const char* name;
    } cases[] = {
        {"mw::domain::Project", "mw__domain__Project"},
        {"_dynamic", "__dynamic"},
        {"points[3]", "points"},
        {"a[0][1]", "a"},
        {"1st", "_1st"},
        {"[x", "_"},
        {"\xC3\x84rger", "_\xC3\x84rger"},
        {"Zed", "Zed"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MakeElementName(c.source), c.name) << c.source;
    }
}

TEST(XmlOutputArchiveTest, TextComesBackExactly)
{
    std::string controls;
    for (int c = 1; c < 0x20; ++c) {
        controls += char(c);
    }
    std::string everyByte;
    // Includes the zero byte and bytes that are not valid UTF-8, so the text can only return
    // intact through the byte escapes.
    for (int c = 0; c < 256; ++c) {
        everyByte += char(c);
    }
    const std::string texts[] = {
        controls,
        "line\r\nnext\rlast\n",
        everyByte,
        "\xEE\x80\x80\xEE\x83\xBF plain private use",
        "\xEE\x80\x80\x01 private use beside a control",
        " blanks around ",
        "",
    };
    auto snapshot = Access::MakeRoot();
    SnapshotObject& object = AddThing(*snapshot, kFirst);
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        AddBytes(*snapshot, object, "s" + std::to_string(i), Field::FT_STRING, texts[i]);
    }
    const auto read = ReadXml(WriteXml(*snapshot));
    const SnapshotObject& readObject = read->GetObject(kFirst);
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        const SnapshotField* field = readObject.GetField("s" + std::to_string(i));
        // Ends the test if the field was lost, before the pointer is dereferenced.
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->GetString(), texts[i]) << i;
    }
    EXPECT_TRUE(readObject == object);
}

TEST(XmlOutputArchiveTest, ReportsBrokenSnapshots)
{
    RegisterArchiveTestClasses();
    const struct {
        const char* what;
        // A plain function pointer suffices because the lambdas capture nothing; snapshot and
        // object are passed in.
        void (*fill)(Snapshot&, SnapshotObject&);
        std::string error;
    } cases[] = {
        {"missing element",
         [](Snapshot& s, SnapshotObject& o) {
             // The container announces three elements but index 1 is left out. The error names the
             // container and the first missing index, points:1.
             AddContainer(s, o, "points", 3);
             AddValue(s, o, "points[0]", Field::FT_DOUBLE, 1.0);
             AddValue(s, o, "points[2]", Field::FT_DOUBLE, 2.0);
         },
         "subfield not found (points:1)"},
        {"missing nested element",
         [](Snapshot& s, SnapshotObject& o) {
             AddContainer(s, o, "p", 1);
             AddContainer(s, o, "p[0]", 11);
         },
         "subfield not found (p[0]:0)"},
        {"field of the wrong size",
         [](Snapshot& s, SnapshotObject& o) { AddValue(s, o, "n", Field::FT_UINT32, std::uint64_t(1)); },
         "InvalidFieldFormat"},
        {"element of the wrong size",
         [](Snapshot& s, SnapshotObject& o) {
             AddContainer(s, o, "c", 1);
             // Stores four bytes under a type that takes eight, to show that the size check also
             // reaches elements inside a container.
             AddValue(s, o, "c[0]", Field::FT_DOUBLE, std::int32_t(1));
         },
         "InvalidFieldFormat"},
        {"no type", [](Snapshot& s, SnapshotObject& o) { Access::AddField(s, o, "x", Field::Type(14), 0, nullptr); },
         "false"},
    };
    for (const auto& c : cases) {
        auto snapshot = Access::MakeRoot();
        SnapshotObject& object = AddThing(*snapshot, kFirst);
        c.fill(*snapshot, object);
        EXPECT_EQ(ErrorOf([&] { WriteXml(*snapshot); }), c.error) << c.what;
    }

    auto snapshot = Access::MakeRoot();
    // Calls AddObject directly because AddThing would supply a known class id. The object has no
    // fields, so the class id is what makes writing fail.
    Access::AddObject(*snapshot, Uuid("00000000-0000-4000-8000-00000000dead"), kFirst, 1, Time(2024, 1, 1),
                      Time(2024, 1, 1));
    EXPECT_EQ(ErrorOf([&] { WriteXml(*snapshot); }), "unknown class id");
}

/// A snapshot with containers nested `levels` deep below one top-level field "c".
std::unique_ptr<Snapshot> NestedContainers(int levels)
{
    auto snapshot = Access::MakeRoot();
    SnapshotObject& object = AddThing(*snapshot, kFirst);
    std::string id = "c";
    // Adds levels - 1 containers with one element each, and the value forms the last level. For
    // levels = 3 the ids are c, c[0] and c[0][0]; for 1 there is just the value c.
    for (int i = 1; i < levels; ++i) {
        AddContainer(*snapshot, object, id, 1);
        id += "[0]";
    }
    AddValue(*snapshot, object, id, Field::FT_INT32, std::int32_t(1));
    return snapshot;
}

TEST(XmlOutputArchiveTest, WritesNoDeeperThanTheReaderAccepts)
{
    // Root and object take two of the levels.
    const int fieldLevels = kMaxXmlElementDepth - 2;
    const auto deepest = NestedContainers(fieldLevels);
    const auto read = ReadXml(WriteXml(*deepest));
    EXPECT_TRUE(read->GetObject(kFirst) == deepest->GetObject(kFirst));

    const auto tooDeep = NestedContainers(fieldLevels + 1);
    // One level more must fail while writing, so that no document is produced that the reader
    // would reject. The message names the top-level field.
    EXPECT_EQ(ErrorOf([&] { WriteXml(*tooDeep); }), "fields nested too deep (c)");
}

/// Takes `capacity` bytes, then refuses everything.
class FullBuffer : public std::streambuf {
public:
    explicit FullBuffer(std::size_t capacity) : m_capacity(capacity) {}
    const std::string& GetText() const { return m_text; }

protected:
    // No put area is ever set, so each character arrives here and the limit holds to the exact
    // byte. Returning eof makes the stream report failure.
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()) || m_text.size() >= m_capacity) {
            return traits_type::eof();
        }
        m_text += traits_type::to_char_type(c);
        return c;
    }

private:
    std::size_t m_capacity;
    std::string m_text;
};

TEST(XmlOutputArchiveTest, FailsWhenTheStreamRefusesWrites)
{
    RegisterArchiveTestClasses();
    auto snapshot = Access::MakeRoot();
    for (unsigned i = 1; i <= 3000; ++i) {
        ObjectIdType id{};
        id.data[0] = 0x40;
        // The counter is spread over the last two bytes, high byte first, since one byte would
        // repeat ids after 256 objects: 3000 is 0B B8.
        id.data[14] = std::uint8_t(i >> 8);
        id.data[15] = std::uint8_t(i);
        SnapshotObject& object = AddThing(*snapshot, id);
        AddBytes(*snapshot, object, "name", Field::FT_STRING, "object " + std::to_string(i));
    }
    const std::string complete = WriteXml(*snapshot);
    // Makes sure that the largest capacity below, 100000, really ends inside the document.
    ASSERT_GT(complete.size(), 200000U);

    // At the first write (the declaration), at the first object and deep inside the document.
    for (const std::size_t capacity : {std::size_t(0), std::size_t(150), std::size_t(100000)}) {
        // Buffer and stream are new for each capacity because a failed stream stays failed. The
        // first two lines take 39 + 83 = 122 bytes, so 150 ends 28 bytes into the first object's
        // line.
        FullBuffer buffer(capacity);
        std::ostream stream(&buffer);
        XmlOutputArchive writer(stream, "Marlowen", "0.1.0");
        EXPECT_EQ(ErrorOf([&] { writer.WriteSnapshot(*snapshot); }), "write error") << capacity;
        // What was accepted must be an exact prefix of the complete document, with nothing skipped
        // or reordered before the failure.
        EXPECT_EQ(buffer.GetText(), complete.substr(0, capacity));
    }
}

}  // namespace
}  // namespace mw::serialization::test
