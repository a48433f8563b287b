#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <istream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <boost/iostreams/copy.hpp>
#include <boost/iostreams/device/back_inserter.hpp>
#include <boost/iostreams/filter/counter.hpp>
#include <boost/iostreams/filter/gzip.hpp>
#include <boost/iostreams/filtering_stream.hpp>
#include <boost/lexical_cast/bad_lexical_cast.hpp>
#include <boost/numeric/conversion/converter_policies.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "serialization/Exception.h"
#include "serialization/Snapshot.h"
#include "serialization/XmlInputArchive.h"
#include "serialization/XmlReadLimits.h"
#include "serialization/XmlText.h"
#include "utils/Exception.h"
#include "XmlArchiveTestUtils.h"

namespace mw::serialization::test {
namespace {

namespace io = boost::iostreams;
namespace pt = boost::posix_time;

constexpr const char* kClassId = "0e0c364a-0d3c-52b8-abaf-eeb482318529";
constexpr const char* kObjectId = "5b3a000f-0674-57e0-8456-d15af1877117";
constexpr const char* kOtherId = "06c205e9-236a-4405-900a-2e32131e8b1a";
constexpr const char* kBadCast = "bad lexical cast: source type value could not be interpreted as target";

/// A one-line archive with one object (attributes as given) whose body is `fields`.
std::string OneObject(const std::string& attributes, const std::string& fields)
{
    return "<Archive libraryVersion=\"1\"><o " + attributes + ">" + fields + "</o></Archive>";
}

std::string Ids(const char* objectId = kObjectId)
{
    return std::string("classId=\"") + kClassId + "\" objectId=\"" + objectId + "\"";
}

std::string Fields(const std::string& fields)
{
    return OneObject(Ids(), fields);
}

const SnapshotObject& OnlyObject(const Snapshot& snapshot)
{
    EXPECT_EQ(snapshot.GetObjects().size(), 1U);
    return snapshot.GetObjects().begin()->second;
}

TEST(XmlInputArchiveTest, ReadsEveryFieldType)
{
    const std::string document = std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<Archive applicationName="Marlowen" applicationVersion="0.1" libraryVersion="1">
  <mw__test__Thing classId=")") + kClassId + R"(" objectId=")" + kObjectId +
                                 R"(" version="3" creationTime="2024-03-05T07:30:00")"
                                 R"( modificationTime="2024-03-05T07:30:00.250000">
    <__dynamic type="container"></__dynamic>
    <flag type="bool">true</flag>
    <u8 type="uint8">255</u8>
    <i8 type="int8">-128</i8>
    <u16 type="uint16">65535</u16>
    <i16 type="int16">-2</i16>
    <u32 type="uint32">4294967295</u32>
    <i32 type="int32">-7</i32>
    <u64 type="uint64">18446744073709551615</u64>
    <i64 type="int64">-9000000000</i64>
    <f type="float">0.100000001</f>
    <d type="double">0.10000000000000001</d>
    <name type="string">Cut &amp; fill &lt;A&gt; &quot;x&quot; &apos;y&apos;</name>
    <blob type="binary">AAH/</blob>
    <ref type="uuid">06c205e9-236a-4405-900a-2e32131e8b1a</ref>
    <start type="date">2024-03-05T07:30:00</start>
    <lag type="duration">-00:30:00</lag>
    <color type="color">#ffff0000</color>
    <nothing type="null"></nothing>
    <points type="container">
      <points type="double">1.5</points>
      <points type="container">
        <points type="int32">4</points>
      </points>
    </points>
  </mw__test__Thing>
</Archive>
)";
    const auto snapshot = ReadXml(document);
    EXPECT_EQ(snapshot->GetLibraryVersion(), 1);
    EXPECT_TRUE(snapshot->GetMessage().empty());
    EXPECT_EQ(snapshot->GetParent(), nullptr);

    auto expected = Access::MakeRoot();
    const pt::ptime start = Time(2024, 3, 5, 7 * 3600 + 30 * 60);
    SnapshotObject& o = Access::AddObject(*expected, Uuid(kClassId), Uuid(kObjectId), 3, start,
                                          start + pt::milliseconds(250));
    AddContainer(*expected, o, "_dynamic", 0);
    AddValue(*expected, o, "flag", Field::FT_BOOL, std::uint8_t(1));
    AddValue(*expected, o, "u8", Field::FT_UINT8, std::uint8_t(255));
    AddValue(*expected, o, "i8", Field::FT_INT8, std::int8_t(-128));
    AddValue(*expected, o, "u16", Field::FT_UINT16, std::uint16_t(65535));
    AddValue(*expected, o, "i16", Field::FT_INT16, std::int16_t(-2));
    AddValue(*expected, o, "u32", Field::FT_UINT32, std::uint32_t(4294967295U));
    AddValue(*expected, o, "i32", Field::FT_INT32, std::int32_t(-7));
    AddValue(*expected, o, "u64", Field::FT_UINT64, std::numeric_limits<std::uint64_t>::max());
    AddValue(*expected, o, "i64", Field::FT_INT64, std::int64_t(-9000000000LL));
    AddValue(*expected, o, "f", Field::FT_FLOAT, 0.1F);
    AddValue(*expected, o, "d", Field::FT_DOUBLE, 0.1);
    AddBytes(*expected, o, "name", Field::FT_STRING, "Cut & fill <A> \"x\" 'y'");
    AddBytes(*expected, o, "blob", Field::FT_BINARY, std::string("\x00\x01\xff", 3));
    AddValue(*expected, o, "ref", Field::FT_UUID, Uuid(kOtherId));
    AddDate(*expected, o, "start", start);
    AddValue(*expected, o, "lag", Field::FT_DURATION, ToTicks(pt::minutes(-30)));
    AddValue(*expected, o, "color", Field::FT_COLOR, std::uint32_t(0xffff0000U));
    Access::AddField(*expected, o, "nothing", Field::FT_NULL, 0, nullptr);
    AddContainer(*expected, o, "points", 2);
    AddValue(*expected, o, "points[0]", Field::FT_DOUBLE, 1.5);
    AddContainer(*expected, o, "points[1]", 1);
    AddValue(*expected, o, "points[1][0]", Field::FT_INT32, std::int32_t(4));

    EXPECT_TRUE(OnlyObject(*snapshot) == expected->GetObject(Uuid(kObjectId)));
}

TEST(XmlInputArchiveTest, IsLenientAboutNamesAndMissingAttributes)
{
    // Another root name, no libraryVersion, no version and no times.
    const std::string document = std::string("<Root>\n<anything ") + Ids() + R"(>
  <plain> a </plain>
  <_x type="int32">1</_x>
  <list type="double"><p type="int32">1</p><q type="string">s</q></list>
  <spaced type="container">
      <e type="int32">1</e>
      <e type="int32">2</e>
  </spaced>
  <compact type="container"><e type="int32">1</e><e type="int32">2</e></compact>
  <empty type="container"/>
  <when type="date"/>
  <text type="string"/>
  <other unknown="attribute" type="int8">-1</other>
</anything>
</Root>)";
    const auto snapshot = ReadXml(document);
    EXPECT_EQ(snapshot->GetLibraryVersion(), 1);

    auto expected = Access::MakeRoot();
    const pt::ptime nadt(pt::not_a_date_time);
    SnapshotObject& o = Access::AddObject(*expected, Uuid(kClassId), Uuid(kObjectId), -1, nadt, nadt);
    AddBytes(*expected, o, "plain", Field::FT_STRING, " a ");
    AddValue(*expected, o, "x", Field::FT_INT32, std::int32_t(1));
    AddContainer(*expected, o, "list", 2);
    AddValue(*expected, o, "list[0]", Field::FT_INT32, std::int32_t(1));
    AddBytes(*expected, o, "list[1]", Field::FT_STRING, "s");
    for (const std::string id : {"spaced", "compact"}) {
        AddContainer(*expected, o, id, 2);
        AddValue(*expected, o, id + "[0]", Field::FT_INT32, std::int32_t(1));
        AddValue(*expected, o, id + "[1]", Field::FT_INT32, std::int32_t(2));
    }
    AddContainer(*expected, o, "empty", 0);
    AddDate(*expected, o, "when", nadt);
    AddBytes(*expected, o, "text", Field::FT_STRING, "");
    AddValue(*expected, o, "other", Field::FT_INT8, std::int8_t(-1));

    EXPECT_TRUE(OnlyObject(*snapshot) == expected->GetObject(Uuid(kObjectId)));
}

TEST(XmlInputArchiveTest, StripsOneLeadingUnderscore)
{
    const auto snapshot = ReadXml(Fields("<__dynamic type=\"container\"/><_1st type=\"int32\">5</_1st>"));
    const SnapshotObject& o = OnlyObject(*snapshot);
    ASSERT_NE(o.GetField("_dynamic"), nullptr);
    EXPECT_EQ(o.GetField("_dynamic")->GetType(), Field::FT_CONTAINER);
    ASSERT_NE(o.GetField("1st"), nullptr);
    EXPECT_EQ(o.GetField("1st")->GetType(), Field::FT_INT32);
}

TEST(XmlInputArchiveTest, RestoresCarriageReturnsAndByteEscapes)
{
    const struct {
        const char* element;
        std::string expected;
    } cases[] = {
        // A character reference keeps the carriage return; a literal CR LF becomes a line feed.
        {"<s>a&#13;b&#13;&#10;c\r\nd\re</s>", "a\rb\r\nc\nd\ne"},
        {"<s>tab\tline\n</s>", "tab\tline\n"},
        // U+E000 + b stands for the byte b, but only where the writer said so.
        {"<s type=\"string\" escaped=\"true\">\xEE\x80\x81x\xEE\x83\xAE\xEE\x82\x80\xEE\x82\x80</s>",
         std::string("\x01x\xEE\x80\x80", 5)},
        {"<s escaped=\"true\">\xEE\x80\x80</s>", std::string("\0", 1)},
        {"<s>\xEE\x80\x81</s>", "\xEE\x80\x81"},
        {"<s escaped=\"false\">\xEE\x80\x81</s>", "\xEE\x80\x81"},
        // Other private-use characters stay as they are.
        {"<s escaped=\"true\">\xEE\x84\x80</s>", "\xEE\x84\x80"},
    };
    for (const auto& c : cases) {
        const auto snapshot = ReadXml(Fields(c.element));
        const SnapshotField* field = OnlyObject(*snapshot).GetField("s");
        ASSERT_NE(field, nullptr) << c.element;
        EXPECT_EQ(field->GetString(), c.expected) << c.element;
    }
}

TEST(XmlInputArchiveTest, ReportsTheFirstFailure)
{
    const std::string object = "<o " + Ids() + "/>";
    const struct {
        std::string document;
        std::string error;
    } cases[] = {
        {"", "XML parse error (no element found at line 1)"},
        {"<Archive></Archiv>", "XML parse error (mismatched tag at line 1)"},
        {"<Archive/>\n<Archive/>", "XML parse error (junk after document element at line 2)"},
        {"<Archive>\n\n<o " + Ids() + ">\x01</o></Archive>",
         "XML parse error (not well-formed (invalid token) at line 3)"},
        {"<Archive libraryVersion=\"2\"/>", "UnsupportedLibraryVersion"},
        {"<Archive libraryVersion=\"0\"/>", "UnsupportedLibraryVersion"},
        {"<Archive libraryVersion=\"one\"/>", kBadCast},
        {OneObject(Ids() + " version=\"1.5\"", ""), kBadCast},
        {"<Archive>" + object + object + "</Archive>", "object already exists"},
        {OneObject(std::string("objectId=\"") + kObjectId + "\"", ""), "class id cannot be null"},
        {OneObject(std::string("classId=\"") + kClassId + "\"", ""), "object id cannot be null"},
        // Failing in the start tag of an empty element: Expat still reports its end.
        {std::string("<Archive><o classId=\"xyz\" objectId=\"") + kObjectId + "\"/></Archive>",
         "invalid uuid string"},
        {OneObject(Ids() + " creationTime=\"2024-03-05T07:30:00\" modificationTime=\"2024-03-05T07:29:59\"", ""),
         "mtime is before ctime"},
        {Fields("<d type=\"Double\">1</d>"), "false"},
        // The end of the empty element that failed must not go on to convert its parent.
        {Fields("<d type=\"int32\"><e type=\"Bogus\"/></d>"), "false"},
        {Fields("<d type=\"int32\">1</d><_d type=\"int32\">2</_d>"), "field already exists"},
        {Fields("<d type=\"int32\"> 5 </d>"), kBadCast},
        {Fields("<d type=\"int32\"></d>"), kBadCast},
        {Fields("<d type=\"double\">1,5</d>"), kBadCast},
        {Fields("<d type=\"uint8\">256</d>"), "bad numeric conversion: positive overflow"},
        {Fields("<d type=\"uuid\">0</d>"), "invalid uuid string"},
        {Fields("<d type=\"color\"></d>"), "empty string"},
        {Fields("<d type=\"null\">x</d>"), "type != SnapshotField::FT_NULL"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorOf([&] { ReadXml(c.document); }), c.error) << c.document;
    }
}

TEST(XmlInputArchiveTest, RethrowsStoredExceptionsUnchanged)
{
    try {
        ReadXml("<Archive libraryVersion=\"3\"/>");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetCode(), ExceptionCode::UnsupportedLibraryVersion);
    }
    EXPECT_THROW(ReadXml(Fields("<d type=\"int64\">x</d>")), boost::bad_lexical_cast);
}

/// Root, object and fields nested to `depth` elements in all.
std::string Nested(int depth)
{
    std::string fields;
    for (int i = 2; i < depth; ++i) {
        fields += "<c>";
    }
    for (int i = 2; i < depth; ++i) {
        fields += "</c>";
    }
    return Fields(fields);
}

TEST(XmlInputArchiveTest, RefusesElementsNestedBeyondTheLimit)
{
    const auto snapshot = ReadXml(Nested(kMaxXmlElementDepth));
    std::string innermost = "c";
    for (int i = 3; i < kMaxXmlElementDepth; ++i) {
        innermost += "[0]";
    }
    const SnapshotField* field = OnlyObject(*snapshot).GetField(innermost);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetType(), Field::FT_STRING);
    EXPECT_EQ(OnlyObject(*snapshot).GetFields().size(), std::size_t(kMaxXmlElementDepth - 2));

    EXPECT_EQ(ErrorOf([] { ReadXml(Nested(kMaxXmlElementDepth + 1)); }),
              "XML parse error (elements nested deeper than 256 at line 1)");
    // Far deeper input fails the same way, without recursion.
    EXPECT_EQ(ErrorOf([] { ReadXml(Nested(100000)); }), "XML parse error (elements nested deeper than 256 at line 1)");
}

TEST(XmlInputArchiveTest, LoadsNoExternalEntities)
{
    // A general and a parameter entity naming a file that exists; neither is read.
    const std::string document = "<!DOCTYPE Archive [\n"
                                 "<!ENTITY secret SYSTEM \"file:///etc/passwd\">\n"
                                 "<!ENTITY % outside SYSTEM \"file:///etc/passwd\">\n"
                                 "%outside;\n"
                                 "]>\n" +
                                 Fields("<s>[&secret;]</s>");
    const auto snapshot = ReadXml(document);
    EXPECT_EQ(OnlyObject(*snapshot).GetField("s")->GetString(), "[]");
}

TEST(XmlInputArchiveTest, StopsEntityExpansionAttacks)
{
    std::string document = "<!DOCTYPE Archive [<!ENTITY l0 \"lollollollollollollollollollol\">";
    for (int i = 1; i < 10; ++i) {
        const std::string previous = "&l" + std::to_string(i - 1) + ";";
        document += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j) {
            document += previous;
        }
        document += "\">";
    }
    document += "]>" + Fields("<s>&l9;</s>");
    EXPECT_EQ(ErrorOf([&] { ReadXml(document); }),
              "XML parse error (limit on input amplification factor (from DTD and entities) breached at line 1)");
}

TEST(XmlInputArchiveTest, ReadsAcrossBlockBoundaries)
{
    const std::string empty = Fields("<s></s>");
    // The value fills the document to sizes around the reader's 1 KiB and 64 KiB blocks,
    // and over several large blocks, which are read on a second thread. Its bytes differ
    // by position, so a block out of place or read twice shows.
    for (const std::size_t size :
         {std::size_t(1023), std::size_t(1024), std::size_t(1025), std::size_t(2048), std::size_t(2049),
          std::size_t(65535), std::size_t(65536), std::size_t(65537), std::size_t(5 * 65536 + 77)}) {
        std::string value(size - empty.size(), ' ');
        for (std::size_t i = 0; i < value.size(); ++i) {
            value[i] = char('a' + (i * 7 + i / 4099) % 26);
        }
        const std::string document = Fields("<s>" + value + "</s>");
        ASSERT_EQ(document.size(), size);
        const auto snapshot = ReadXml(document);
        EXPECT_EQ(OnlyObject(*snapshot).GetField("s")->GetString(), value) << size;
    }
}

TEST(XmlInputArchiveTest, ShortTextsSurviveTheBlockAfterThem)
{
    // Thousands of short texts, so that block edges fall inside many of them; some come in
    // several pieces (references, line ends), some convert to numbers, some are escaped.
    std::string fields;
    std::vector<std::pair<std::string, std::string>> expected;
    for (int i = 0; i < 30000; ++i) {
        const std::string id = "f" + std::to_string(i);
        std::string value = "v" + std::to_string(i * 7919 % 100003);
        std::string xml = value;
        std::string attributes;
        if (i % 4 == 0) {
            value = std::to_string(i) + ".5";
            xml = value;
            attributes = std::string(" type=\"") + SnapshotField::ToString(Field::FT_DOUBLE) + "\"";
        } else if (i % 4 == 1) {
            value += "&<";
            xml += "&amp;&lt;";
        } else if (i % 4 == 2) {
            value += "\nz";
            xml += "\nz";
        } else if (i % 8 == 3) {
            value += '\x01';
            xml += "\xEE\x80\x81";
            attributes = " escaped=\"true\"";
        }
        fields += "<" + id + attributes + ">" + xml + "</" + id + ">";
        expected.emplace_back(id, value);
    }
    const auto snapshot = ReadXml(Fields(fields));
    const SnapshotObject& object = OnlyObject(*snapshot);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& [id, value] = expected[i];
        const SnapshotField* field = object.GetField(id);
        ASSERT_NE(field, nullptr) << id;
        if (i % 4 == 0) {
            ASSERT_EQ(field->GetType(), Field::FT_DOUBLE) << id;
            double read = 0;
            std::memcpy(&read, field->GetData(), sizeof(read));
            EXPECT_EQ(read, double(i) + 0.5) << id;
        } else {
            EXPECT_EQ(field->GetString(), value) << id;
        }
    }
}

TEST(XmlInputArchiveTest, TypesFollowEachElementNotTheObjectsBefore)
{
    // Objects of one class whose fields at the same place, and container elements at the
    // same depth, change their declared type from one to the next.
    const auto object = [](const char* id, const std::string& fields) {
        return std::string("<o classId=\"") + kClassId + "\" objectId=\"" + id + "\">" + fields + "</o>";
    };
    const std::string document =
        "<Archive libraryVersion=\"1\">" +
        object(kObjectId, "<a type=\"int32\">7</a><b type=\"double\">1.5</b>"
                          "<c type=\"container\"><e type=\"int8\">1</e><e type=\"int16\">2</e></c>") +
        object(kOtherId, "<a type=\"double\">2.5</a><b>text</b>"
                         "<c type=\"container\"><e type=\"int16\">3</e><e>x</e></c>") +
        "</Archive>";
    const auto snapshot = ReadXml(document);
    const SnapshotObject& first = snapshot->GetObject(Uuid(kObjectId));
    const SnapshotObject& second = snapshot->GetObject(Uuid(kOtherId));
    struct Case {
        const SnapshotObject* object;
        const char* id;
        Field::Type type;
    };
    for (const Case& c : {Case{&first, "a", Field::FT_INT32}, Case{&first, "b", Field::FT_DOUBLE},
                          Case{&first, "c[0]", Field::FT_INT8}, Case{&first, "c[1]", Field::FT_INT16},
                          Case{&second, "a", Field::FT_DOUBLE}, Case{&second, "b", Field::FT_STRING},
                          Case{&second, "c[0]", Field::FT_INT16}, Case{&second, "c[1]", Field::FT_STRING}}) {
        const SnapshotField* field = c.object->GetField(c.id);
        ASSERT_NE(field, nullptr) << c.id;
        EXPECT_EQ(field->GetType(), c.type) << c.id;
    }
    EXPECT_EQ(second.GetField("b")->GetString(), "text");
    EXPECT_EQ(second.GetField("c[1]")->GetString(), "x");
}

/// Element ids are their container's id and their index, whatever the count of digits, the
/// nesting, and the order in which containers take turns; every element is its own field.
TEST(XmlInputArchiveTest, ElementsAreNumberedInEachContainer)
{
    const auto values = [](int count) {
        std::string elements;
        for (int i = 0; i < count; ++i) {
            elements += "<e type=\"int32\">" + std::to_string(i) + "</e>";
        }
        return elements;
    };
    // "r" has rows of growing length, so that its rows' digits carry at different places.
    std::string rows;
    for (const int length : {0, 1, 9, 10, 11, 99, 100, 101}) {
        rows += "<row type=\"container\">" + values(length) + "</row>";
    }
    const auto snapshot = ReadXml(Fields("<a type=\"container\">" + values(1001) + "</a><r type=\"container\">" + rows +
                                         "</r><b type=\"container\">" + values(120) + "</b>"));
    const SnapshotObject& object = OnlyObject(*snapshot);
    struct Container {
        std::string id;
        int count;
        /// The type of its elements, which hold their index when they are numbers.
        Field::Type type = Field::FT_INT32;
    };
    std::vector<Container> containers = {{"a", 1001}, {"b", 120}, {"r", 8, Field::FT_CONTAINER}};
    int row = 0;
    for (const int length : {0, 1, 9, 10, 11, 99, 100, 101}) {
        containers.push_back({MakeSubfieldId("r", std::size_t(row++)), length});
    }
    std::size_t fields = 3;
    for (const Container& c : containers) {
        SCOPED_TRACE(c.id);
        const SnapshotField* container = object.GetField(c.id);
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(container->GetDataSize(), Field::SizeType(c.count));
        for (int i = 0; i < c.count; ++i) {
            const SnapshotField* element = object.GetField(MakeSubfieldId(c.id, std::size_t(i)));
            ASSERT_NE(element, nullptr) << i;
            ASSERT_EQ(element->GetType(), c.type) << i;
            if (c.type == Field::FT_INT32) {
                EXPECT_EQ(ReadValue<std::int32_t>(*element), i);
            }
        }
        EXPECT_EQ(object.GetField(MakeSubfieldId(c.id, std::size_t(c.count))), nullptr);
        fields += std::size_t(c.count);
    }
    EXPECT_EQ(object.GetFields().size(), fields);
}

/// Serves a start of a document, then fails like a broken disk or a corrupt gzip stream.
class FailingBuffer : public std::streambuf {
public:
    explicit FailingBuffer(std::string text) : m_text(std::move(text))
    {
        setg(m_text.data(), m_text.data(), m_text.data() + m_text.size());
    }

protected:
    int_type underflow() override { throw std::runtime_error("device failure"); }

private:
    std::string m_text;
};

TEST(XmlInputArchiveTest, ReportsReadErrors)
{
    // The larger ones fail in a block read ahead on the reader's second thread.
    for (const std::size_t served :
         {std::size_t(10), std::size_t(1024), std::size_t(3000), std::size_t(200000), std::size_t(1 << 20)}) {
        FailingBuffer buffer(std::string("<Archive>") + std::string(served, ' '));
        std::istream stream(&buffer);
        XmlInputArchive reader(stream);
        EXPECT_EQ(ErrorOf([&] { reader.ReadSnapshot(0); }), "read error") << served;
    }
}

TEST(XmlInputArchiveTest, ReadBytesReturnsWhatTheStreamHas)
{
    std::istringstream stream("abcde");
    XmlInputArchive reader(stream);
    char buffer[8] = {};
    EXPECT_EQ(reader.ReadBytes(buffer, 3), 3U);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    EXPECT_EQ(reader.ReadBytes(buffer, 8), 2U);
    EXPECT_EQ(std::string(buffer, 2), "de");
    EXPECT_EQ(reader.ReadBytes(buffer, 8), 0U);
    EXPECT_THROW(reader.ReadBytes(buffer, std::numeric_limits<SnapshotField::SizeType>::max()),
                 boost::numeric::positive_overflow);
}

TEST(XmlReadLimitsTest, ForFileBoundsTheDocumentByTheFile)
{
    constexpr std::uint64_t kMiB = std::uint64_t(1) << 20;
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    const struct {
        std::uint64_t fileBytes;
        bool compressed;
        std::uint64_t documentBytes;
    } cases[] = {
        // A plain file is its own document, not a byte more.
        {0, false, 0},
        {123457, false, 123457},
        {kMax, false, kMax},
        // A compressed one inflates to a hundred times its size, at least to 8 MiB.
        {10 * kMiB, true, 1000 * kMiB},
        {200000, true, 20000000},
        {1000, true, 8 * kMiB},
        {0, true, 8 * kMiB},
        {kMax / 10, true, kMax},
    };
    for (const auto& c : cases) {
        const XmlReadLimits limits = XmlReadLimits::ForFile(c.fileBytes, c.compressed);
        EXPECT_EQ(limits.maxDocumentBytes, c.documentBytes) << c.fileBytes << " " << c.compressed;
        EXPECT_EQ(limits.maxElements, c.documentBytes / 8) << c.fileBytes << " " << c.compressed;
        EXPECT_EQ(limits.maxFieldTextBytes, 512 * kMiB) << c.fileBytes << " " << c.compressed;
        EXPECT_EQ(limits.maxFieldIds, std::uint64_t(1) << 20) << c.fileBytes << " " << c.compressed;
        EXPECT_EQ(limits.maxFieldNames, std::uint64_t(1) << 16) << c.fileBytes << " " << c.compressed;
    }
}

/// Limits as large as they come but `bound`, which is `value`.
XmlReadLimits Only(std::uint64_t XmlReadLimits::*bound, std::uint64_t value)
{
    XmlReadLimits limits{std::numeric_limits<std::uint64_t>::max(), std::numeric_limits<std::uint64_t>::max(),
                         std::numeric_limits<std::uint64_t>::max()};
    limits.*bound = value;
    return limits;
}

TEST(XmlInputArchiveTest, ReadsUpToEachLimitAndFailsOnePast)
{
    const std::string longText(5000, 't');
    const struct {
        std::string document;
        std::uint64_t XmlReadLimits::*bound;
        /// The document's own measure of the bound: as much of it reads.
        std::uint64_t size;
        const char* error;
    } cases[] = {
        // Documents ending around the 1024-byte blocks of the reader.
        {Fields("<s>" + std::string(1024 - Fields("<s></s>").size(), 'v') + "</s>"), &XmlReadLimits::maxDocumentBytes,
         1024, "XML parse error (document larger than 1023 bytes at line 1)"},
        {Fields("<s>" + std::string(1025 - Fields("<s></s>").size(), 'v') + "</s>"), &XmlReadLimits::maxDocumentBytes,
         1025, "XML parse error (document larger than 1024 bytes at line 1)"},
        {Fields("<s>\n" + longText + "</s>"), &XmlReadLimits::maxDocumentBytes, Fields("<s>\n" + longText + "</s>").size(),
         "XML parse error (document larger than 5147 bytes at line 2)"},
        // Field text over several blocks, and text as Expat delivers it: "&amp;" is one byte.
        {Fields("<s>" + longText + "</s>"), &XmlReadLimits::maxFieldTextBytes, 5000,
         "XML parse error (field text larger than 4999 bytes at line 1)"},
        {Fields("<a>&amp;&amp;&#x41;</a>"), &XmlReadLimits::maxFieldTextBytes, 3,
         "XML parse error (field text larger than 2 bytes at line 1)"},
        // Text between the elements of a container is no field text of its own.
        {Fields("<c type=\"container\"><e>" + longText + "</e>\n  <e>" + longText + "</e>\n</c>"),
         &XmlReadLimits::maxFieldTextBytes, 5000, "XML parse error (field text larger than 4999 bytes at line 1)"},
        // Root, object and three fields.
        {Fields("<a/><b/><c type=\"container\"/>"), &XmlReadLimits::maxElements, 5,
         "XML parse error (more than 4 elements at line 1)"},
        {Fields("<c type=\"container\"><e/><e/></c>"), &XmlReadLimits::maxElements, 5,
         "XML parse error (more than 4 elements at line 1)"},
        // One object.
        {Fields("<a/>"), &XmlReadLimits::maxObjects, 1, "XML parse error (more than 0 objects at line 1)"},
    };
    for (const auto& c : cases) {
        EXPECT_NO_THROW(ReadXml(c.document, Only(c.bound, c.size))) << c.document.substr(0, 200);
        EXPECT_EQ(ErrorOf([&] { ReadXml(c.document, Only(c.bound, c.size - 1)); }), c.error)
            << c.document.substr(0, 200);
    }
}

/// Serves `head`, then `unit` repeated `units` times, then `tail`, making the bytes as
/// they are read; counts the bytes served.
class GeneratedBuffer : public std::streambuf {
public:
    GeneratedBuffer(std::string head, const std::string& unit, std::uint64_t units, std::string tail)
        : m_units(units), m_unitsPerBlock(1024 / unit.size() + 1), m_tail(std::move(tail)), m_piece(std::move(head))
    {
        for (std::uint64_t i = 0; i < m_unitsPerBlock; ++i) {
            m_block += unit;
        }
        Serve(m_piece);
    }

    std::uint64_t GetServed() const { return m_served; }

protected:
    int_type underflow() override
    {
        if (m_units >= m_unitsPerBlock) {
            m_units -= m_unitsPerBlock;
            Serve(m_block);
        } else if (m_units != 0) {
            m_piece = m_block.substr(0, std::size_t(m_units) * (m_block.size() / m_unitsPerBlock));
            m_units = 0;
            Serve(m_piece);
        } else if (!m_tail.empty()) {
            m_piece = std::move(m_tail);
            m_tail.clear();
            Serve(m_piece);
        } else {
            return traits_type::eof();
        }
        return traits_type::to_int_type(*gptr());
    }

private:
    void Serve(std::string& piece)
    {
        setg(piece.data(), piece.data(), piece.data() + piece.size());
        m_served += piece.size();
    }

    std::uint64_t m_units;
    std::uint64_t m_unitsPerBlock;
    std::string m_block;
    std::string m_tail;
    std::string m_piece;
    std::uint64_t m_served = 0;
};

const std::string kObjectStart = "<Archive libraryVersion=\"1\"><o " + Ids() + ">";
const std::string kObjectEnd = "</o></Archive>";

/// Bombs as they come in a project file: small gzip data inflating to far more than any
/// bound. Each fails at its own bound, with little more than the bound read.
TEST(XmlInputArchiveTest, GzipBombsFailAtTheirBound)
{
    constexpr std::uint64_t kMiB = std::uint64_t(1) << 20;
    const struct {
        const char* name;
        std::string head;
        std::string unit;
        std::string tail;
        std::uint64_t inflated;
        /// Bounds smaller than the file's own, which show the same with less data; 0 keeps the file's.
        std::uint64_t maxElements;
        std::uint64_t maxFieldTextBytes;
        std::string error;
        /// The inflated bytes the bound is reached at.
        std::uint64_t stop;
    } cases[] = {
        {"many empty elements", kObjectStart + "<c type=\"container\">", "<e/>", "</c>" + kObjectEnd, kMiB, 10000, 0,
         "XML parse error (more than 10000 elements at line 1)", 40000},
        {"one huge text field", kObjectStart + "<s type=\"binary\">", "QUJD", "</s>" + kObjectEnd, kMiB, 0, 65536,
         "XML parse error (field text larger than 65536 bytes at line 1)", 65536},
        // Whitespace between objects costs no memory: only the document bound stops it, here the
        // floor of the ratio bound.
        {"inflating past the ratio", kObjectStart + kObjectEnd.substr(0, 4), " ", "</Archive>", 9 * kMiB, 0,
         0, "XML parse error (document larger than 8 MiB at line 1)", 8 * kMiB},
    };
    for (const auto& c : cases) {
        std::string file;
        {
            GeneratedBuffer bomb(c.head, c.unit, c.inflated / c.unit.size(), c.tail);
            std::istream source(&bomb);
            io::filtering_ostream gzip;
            gzip.push(io::gzip_compressor());
            gzip.push(io::back_inserter(file));
            io::copy(source, gzip);
        }
        ASSERT_LT(file.size() * 100, c.inflated) << c.name;

        XmlReadLimits limits = XmlReadLimits::ForFile(file.size(), true);
        if (c.maxElements != 0) {
            limits.maxElements = c.maxElements;
        }
        if (c.maxFieldTextBytes != 0) {
            limits.maxFieldTextBytes = c.maxFieldTextBytes;
        }
        std::istringstream fileStream(file);
        io::filtering_istream gunzip;
        // A counter at the top counts what the reader takes; its buffer only saves calls.
        gunzip.push(io::counter(), 4096);
        gunzip.push(io::gzip_decompressor());
        gunzip.push(fileStream);
        XmlInputArchive reader(gunzip, limits);
        EXPECT_EQ(ErrorOf([&] { reader.ReadSnapshot(file.size()); }), c.error) << c.name;
        const auto inflated = std::uint64_t(gunzip.component<io::counter>(0)->characters());
        EXPECT_GE(inflated, c.stop) << c.name;
        EXPECT_LT(inflated, c.stop + 16384) << c.name;
    }
}

/// Files with endless distinct field ids, as names or as elements of a container, fail at
/// their bound with its reason, and leave the process with the ids it had: a refused file
/// neither keeps memory nor uses up the ids that later documents need. Distinct names have
/// a bound of their own, far lower.
TEST(XmlInputArchiveTest, NewFieldIdsFailAtTheirBoundAndAFailedReadKeepsNone)
{
    constexpr int kBound = 3000;
    const auto names = [](const std::string& prefix, int count) {
        std::string fields;
        for (int i = 0; i < count; ++i) {
            fields += "<" + prefix + std::to_string(i) + "/>";
        }
        return Fields(fields);
    };
    const auto elements = [](const std::string& container, int count) {
        std::string fields = "<" + container + " type=\"container\">";
        for (int i = 0; i < count; ++i) {
            fields += "<e/>";
        }
        return Fields(fields + "</" + container + ">");
    };
    const std::string idError = "XML parse error (more than 3000 field ids at line 1)";
    const std::string nameError = "XML parse error (more than 2000 field names at line 1)";
    const struct {
        const char* name;
        std::string document;
        std::uint64_t maxFieldNames;
        std::string error;
        /// The ids the read leaves behind.
        std::size_t added;
    } cases[] = {
        {"distinct names", names("hostileName", kBound + 1), kBound + 1, idError, 0},
        // The container's own id and its elements' ids.
        {"container elements", elements("hostileList", kBound), 1, idError, 0},
        {"names up to the bound", names("keptName", kBound), kBound, "no exception", kBound},
        {"elements up to the bound", elements("keptList", kBound - 1), 1, "no exception", kBound},
        // Names the process knows already are no new ids, but each is a distinct name.
        {"distinct names known before", names("keptName", 2001), 2000, nameError, 0},
        {"known names up to the bound", names("keptName", 2000), 2000, "no exception", 0},
    };
    for (const auto& c : cases) {
        XmlReadLimits limits;
        limits.maxFieldIds = kBound;
        limits.maxFieldNames = c.maxFieldNames;
        const std::size_t before = detail::CountFieldIds();
        EXPECT_EQ(ErrorOf([&] { ReadXml(c.document, limits); }), c.error) << c.name;
        EXPECT_EQ(detail::CountFieldIds(), before + c.added) << c.name;
    }
}

/// The fields of an object in their order, one "id type size bytes" line each.
std::string FieldList(const SnapshotObject& object)
{
    std::string list;
    for (const auto& [id, field] : object.GetFields()) {
        list.append(id).append(" ").append(Field::ToString(field.GetType()));
        list.append(" ").append(std::to_string(field.GetDataSize()));
        if (field.GetType() != Field::FT_CONTAINER && field.GetData() != nullptr) {
            list.append(" ").append(field.GetData(), std::size_t(field.GetDataSize()));
        }
        list.append("\n");
    }
    return list;
}

/// Element ids new to the process count against the bound at the element that brings
/// each, whether it lies in a container of new ids, after known ones or inside a known
/// element, and ids the process has do not count; a document read with its ids new holds
/// the same fields in the same order as the same document read once they are known.
TEST(XmlInputArchiveTest, NewElementIdsCountWhereTheyComeAndReadLikeKnownOnes)
{
    static int run = 0;
    const std::string p = "fresh" + std::to_string(run++) + "k";
    // One element a line after the first; the comments number the ids new to the process.
    const std::vector<std::string> body = {
        "<" + p + "_a type=\"container\">",  // 1 (line 2)
        "<e type=\"int32\">7</e>",           // 2
        "<e>a text longer than eight bytes</e>",
        "<e></e>",
        "<e type=\"binary\">AAH/</e>",
        "<e type=\"container\">",  // 6
        "<e type=\"double\">1.5</e>",
        "<e type=\"container\"></e>",     // known
        "<e type=\"container\">",         // 8 (line 10)
        "<e>deep text beyond eight</e>",  // 9 (line 11)
        "</e>",
        "</e>",
        "<e type=\"container\"><e type=\"null\"></e></e>",  // 10 (line 14), its element known
        "</" + p + "_a>",
        "<" + p + "_b>after</" + p + "_b>",
        "<" + p + "_m type=\"container\">",  // 12 (line 17)
        "<e>m0</e>",                         // known
        "<e>m1 long text here</e>",          // known
        "<e type=\"container\">",            // 13 (line 20)
        "<e>x</e>",
        "</e>",
        "<e>m3</e>",                             // known
        "<e escaped=\"true\">m4 long text</e>",  // 15 (line 24)
        "</" + p + "_m>",
        "<" + p + "_n type=\"container\">",  // 16
        "<e type=\"container\">",            // known
        "<e>n00 longer text</e>",            // 17 (line 28)
        "<e type=\"int64\">5</e>",
        "</e>",
        "<e>n1</e>",  // 19 (line 31)
        "</" + p + "_n>",
    };
    std::string lines;
    std::string oneLine;
    for (const std::string& element : body) {
        lines += "\n" + element;
        oneLine += element;
    }
    // The second object's fields have the ids of the first's. Of a class the writer knows.
    RegisterArchiveTestClasses();
    const auto ids = [](const char* objectId) {
        return "classId=\"" + UuidToString(Thing::kClassId) + "\" objectId=\"" + objectId + "\"";
    };
    const std::string document = "<Archive libraryVersion=\"1\"><o " + ids(kObjectId) + ">" + lines + "</o><o " +
                                 ids(kOtherId) + ">" + oneLine + "</o></Archive>";
    for (const char* known : {"_a[4][1]", "_a[5][0]", "_m[0]", "_m[1]", "_m[3]", "_n[0]"}) {
        detail::InternFieldId(p + known);
    }
    const std::size_t before = detail::CountFieldIds();
    const struct {
        std::uint64_t maxFieldIds;
        int line;
    } cases[] = {{0, 2}, {1, 3}, {6, 8}, {7, 10}, {8, 11}, {9, 14}, {11, 17}, {12, 20}, {14, 24}, {16, 28}, {18, 31}};
    for (const auto& c : cases) {
        XmlReadLimits limits;
        limits.maxFieldIds = c.maxFieldIds;
        EXPECT_EQ(ErrorOf([&] { ReadXml(document, limits); }),
                  "XML parse error (more than " + std::to_string(c.maxFieldIds) + " field ids at line " +
                      std::to_string(c.line) + ")");
        EXPECT_EQ(detail::CountFieldIds(), before) << c.maxFieldIds;
    }
    XmlReadLimits limits;
    limits.maxFieldIds = 19;
    const auto first = ReadXml(document, limits);
    EXPECT_EQ(detail::CountFieldIds(), before + 19);
    const auto again = ReadXml(document, limits);
    EXPECT_EQ(detail::CountFieldIds(), before + 19);
    for (const char* id : {kObjectId, kOtherId}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(FieldList(first->GetObject(Uuid(id))), FieldList(again->GetObject(Uuid(id))));
    }
    EXPECT_EQ(WriteXml(*first), WriteXml(*again));
    // In document order, each element after its container.
    std::string order;
    for (const auto& [id, field] : first->GetObject(Uuid(kObjectId)).GetFields()) {
        order += id.substr(p.size()) + " ";
    }
    EXPECT_EQ(order,
              "_a _a[0] _a[1] _a[2] _a[3] _a[4] _a[4][0] _a[4][1] _a[4][2] _a[4][2][0] _a[5] _a[5][0] _b _m _m[0] "
              "_m[1] _m[2] _m[2][0] _m[3] _m[4] _n _n[0] _n[0][0] _n[0][1] _n[1] ");
    const SnapshotField* deep = first->GetObject(Uuid(kObjectId)).GetField(p + "_a[4][2][0]");
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->GetString(), "deep text beyond eight");
}

/// Well-formed streams far longer than their file allows, under the file's own limits:
/// each read stops within a few blocks of its bound.
TEST(XmlInputArchiveTest, LongStreamsStopAtTheLimitsOfTheirFile)
{
    const struct {
        const char* name;
        XmlReadLimits limits;
        std::string head;
        std::string unit;
        std::string tail;
        std::string error;
        std::uint64_t stop;
    } cases[] = {
        // A compressed file of 90000 bytes inflates to 9000000 at most, whatever it holds.
        {"text of a field", XmlReadLimits::ForFile(90000, true), kObjectStart + "<s>", "text ",
         "</s>" + kObjectEnd, "XML parse error (document larger than 9000000 bytes at line 1)", 9000000},
        // A plain file longer than it said has a byte bound, and its elements one of their own.
        {"more than the file", XmlReadLimits::ForFile(256 << 10, false), kObjectStart + "<s>", "text ",
         "</s>" + kObjectEnd, "XML parse error (document larger than 262144 bytes at line 1)", 256 << 10},
        {"empty elements", XmlReadLimits::ForFile(256 << 10, false), kObjectStart + "<c type=\"container\">", "<e/>",
         "</c>" + kObjectEnd, "XML parse error (more than 32768 elements at line 1)", 32768 * 4},
    };
    for (const auto& c : cases) {
        GeneratedBuffer buffer(c.head, c.unit, 16 * c.stop / c.unit.size(), c.tail);
        std::istream stream(&buffer);
        XmlInputArchive reader(stream, c.limits);
        EXPECT_EQ(ErrorOf([&] { reader.ReadSnapshot(0); }), c.error) << c.name;
        EXPECT_GE(buffer.GetServed(), c.stop) << c.name;
        EXPECT_LT(buffer.GetServed(), c.stop + 4096) << c.name;
    }
}

/// Documents in the writer's form, with what a case changes.
struct WriterForm {
    int objects = 40;
    /// The name of the objects' container, new to the process in the cases that want it.
    std::string container = "list";
    std::string prolog = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    /// Written before object i.
    std::function<std::string(int)> before;
    /// The number field's type attribute.
    std::string numberType = " type=\"int32\"";
    /// The indentation of the objects' fields.
    std::string fieldIndent = "    ";
    std::string lineEnd = "\n";
    /// Object i's id, unless the case takes another.
    std::function<std::string(int)> id = [](int i) { return Id(i); };

    static std::string Id(int i)
    {
        char text[40];
        std::snprintf(text, sizeof(text), "5b3a000f-0674-57e0-8456-%012d", i);
        return text;
    }

    std::string Make() const
    {
        const std::string& n = lineEnd;
        const std::string& f = fieldIndent;
        std::string document = prolog + "<Archive applicationName=\"Marlowen\" libraryVersion=\"1\">" + n;
        for (int i = 0; i < objects; ++i) {
            if (before) {
                document += before(i);
            }
            document += "  <o classId=\"" + std::string(kClassId) + "\" objectId=\"" + id(i) + "\" version=\"" +
                        std::to_string(i % 3) + "\">" + n;
            document += f + "<n" + numberType + ">" + std::to_string(i * 7 - 50) + "</n>" + n;
            document += f + "<s>text " + std::to_string(i) + " &amp; &lt;more&gt;\r\n  line</s>" + n;
            document += f + "<b escaped=\"true\">" + EscapeXml(std::string("\x01\x02 byte ") + char('a' + i % 26)) +
                        "</b>" + n;
            document += f + "<" + container + " type=\"container\">" + n;
            for (int e = 0; e < i % 5; ++e) {
                document += f + "  <e type=\"double\">" + std::to_string(e) + ".5</e>" + n;
            }
            if (i % 3 == 0) {
                document += f + "  <e type=\"container\"><x type=\"uint8\">7</x><x>seven</x></e>" + n;
            }
            document += f + "</" + container + ">" + n + "  </o>" + n;
        }
        return document + "</Archive>" + n;
    }
};

WriterForm Changed(const std::function<void(WriterForm&)>& change)
{
    WriterForm form;
    change(form);
    return form;
}

/// An object of its own, for a case to put before another.
std::string OtherObject(const std::string& fields)
{
    return "  <o classId=\"" + std::string(kClassId) + "\" objectId=\"" + kOtherId + "\">" + fields + "</o>\n";
}

/// A snapshot as one text: its objects in the order of their ids, each with its fields.
std::string Describe(const Snapshot& snapshot)
{
    std::vector<const SnapshotObject*> objects;
    for (const auto& entry : snapshot.GetObjects()) {
        objects.push_back(&entry.second);
    }
    std::sort(objects.begin(), objects.end(),
              [](const SnapshotObject* a, const SnapshotObject* b) { return a->GetObjectId() < b->GetObjectId(); });
    std::string text = "library " + std::to_string(snapshot.GetLibraryVersion()) + "\n";
    for (const SnapshotObject* object : objects) {
        text += UuidToString(object->GetObjectId()) + " " + UuidToString(object->GetClassId()) + " " +
                std::to_string(object->GetVersion()) + " " + DateToString(object->GetCreationTime()) + " " +
                DateToString(object->GetModificationTime()) + "\n" + FieldList(*object);
    }
    return text;
}

/// What a read with parts of `partBytes` (0: in one piece) gives: the snapshot or the error,
/// and the parts it was parsed in.
struct PartedRead {
    std::string result;
    std::size_t parts = 0;
};

PartedRead ReadInParts(std::istream& stream, std::size_t totalBytes, std::size_t partBytes,
                       const XmlReadLimits& limits = {})
{
    XmlInputArchive reader(stream, limits);
    reader.SetPartBytes(partBytes);
    PartedRead read;
    try {
        read.result = Describe(*reader.ReadSnapshot(totalBytes));
    } catch (const std::exception& e) {
        read.result = std::string("error: ") + e.what();
    }
    read.parts = reader.GetPartCount();
    return read;
}

PartedRead ReadInParts(const std::string& document, std::size_t partBytes, const XmlReadLimits& limits = {})
{
    std::istringstream stream(document);
    return ReadInParts(stream, document.size(), partBytes, limits);
}

/// Part sizes from a cut at every element of the root to a few large parts.
constexpr std::size_t kPartSizes[] = {1, 700, 5000};

/// A document read in parts holds what it holds read in one piece, whether the parts could be
/// read alone or the document had to be read again in one piece: the writer's form in a
/// comment or a CDATA section, fields on the objects' indentation, a document type (which can
/// give attributes defaults) and another encoding.
TEST(XmlInputArchiveTest, PartsReadWhatOnePieceReads)
{
    if (std::thread::hardware_concurrency() < 2) {
        GTEST_SKIP() << "one core: every read is in one piece";
    }
    const struct {
        const char* name;
        std::string document;
        /// Whether the finest parts stay parts.
        bool parted;
    } cases[] = {
        {"the writer's form", WriterForm{}.Make(), true},
        {"element ids new to the process", Changed([](WriterForm& f) { f.container = "partedList"; }).Make(), true},
        {"a byte order mark, no declaration", Changed([](WriterForm& f) { f.prolog = "\xEF\xBB\xBF"; }).Make(), true},
        {"utf-8 in small letters",
         Changed([](WriterForm& f) { f.prolog = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"; }).Make(), true},
        {"line ends of two bytes", Changed([](WriterForm& f) { f.lineEnd = "\r\n"; }).Make(), true},
        {"comments and instructions between objects", Changed([](WriterForm& f) {
             f.before = [](int i) { return i % 4 == 1 ? "<!-- o -->\n<?pi x?>\n" : ""; };
         }).Make(),
         true},
        {"the writer's form in a comment", Changed([](WriterForm& f) {
             f.before = [](int i) { return i == 17 ? "  <!-- old:\n  <o objectId=\"x\"/>\n  -->\n" : ""; };
         }).Make(),
         false},
        {"the writer's form in a CDATA section", Changed([](WriterForm& f) {
             f.before = [](int i) { return i == 23 ? OtherObject("<s><![CDATA[a\n  <o b]]></s>") : std::string(); };
         }).Make(),
         false},
        {"fields on the objects' indentation", Changed([](WriterForm& f) { f.fieldIndent = "  "; }).Make(), false},
        {"a document type that gives numbers a type", Changed([](WriterForm& f) {
             f.prolog += "<!DOCTYPE Archive [<!ATTLIST n type CDATA \"int64\">]>\n";
             f.numberType.clear();
         }).Make(),
         false},
        {"another encoding", Changed([](WriterForm& f) {
             f.prolog = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
             f.before = [](int i) { return i == 31 ? OtherObject("<s>caf\xE9</s>") : std::string(); };
         }).Make(),
         false},
        {"one object: a first and a last part", Changed([](WriterForm& f) { f.objects = 1; }).Make(), true},
    };
    for (const auto& c : cases) {
        const PartedRead whole = ReadInParts(c.document, 0);
        ASSERT_EQ(whole.result.rfind("library 1", 0), 0U) << c.name << ": " << whole.result;
        EXPECT_EQ(whole.parts, 1U) << c.name;
        for (const std::size_t partBytes : kPartSizes) {
            const PartedRead parted = ReadInParts(c.document, partBytes);
            EXPECT_EQ(parted.result, whole.result) << c.name << ", parts of " << partBytes;
            if (partBytes == kPartSizes[0]) {
                EXPECT_EQ(parted.parts > 1, c.parted) << c.name << ": " << parted.parts << " parts";
            }
        }
    }
}

/// Default limits with one bound changed.
XmlReadLimits Bound(std::uint64_t XmlReadLimits::*bound, std::uint64_t value)
{
    XmlReadLimits limits;
    limits.*bound = value;
    return limits;
}

/// The start tags of a document without comments, instructions or CDATA.
std::uint64_t StartTags(const std::string& document)
{
    std::uint64_t count = 0;
    for (std::size_t i = 0; i + 1 < document.size(); ++i) {
        count += document[i] == '<' && std::isalpha(static_cast<unsigned char>(document[i + 1])) ? 1 : 0;
    }
    return count;
}

/// Every failure of a document read in parts is the one of the document read in one piece,
/// line included, also where each part alone is fine and only the parts together fail (an
/// object in two parts, bounds of the whole document); a failed read keeps no id.
TEST(XmlInputArchiveTest, PartsFailAsOnePieceFails)
{
    if (std::thread::hardware_concurrency() < 2) {
        GTEST_SKIP() << "one core: every read is in one piece";
    }
    const auto before = [](int at, const std::string& text) {
        return [at, text](WriterForm& f) { f.before = [at, text](int i) { return i == at ? text : std::string(); }; };
    };
    const std::string good = WriterForm{}.Make();
    std::string newer = good;
    newer.replace(newer.find("libraryVersion=\"1\""), 18, "libraryVersion=\"2\"");
    const struct {
        const char* name;
        std::string document;
        XmlReadLimits limits;
        bool fails;
    } cases[] = {
        {"a tag that does not match", Changed(before(30, OtherObject("<n>5</m>"))).Make(), {}, true},
        {"a number that is none", Changed(before(35, OtherObject("<n type=\"int32\">x</n>"))).Make(), {}, true},
        {"an unknown type", Changed(before(12, OtherObject("<n type=\"Bogus\"/>"))).Make(), {}, true},
        {"an object twice, far apart",
         Changed([](WriterForm& f) { f.id = [](int i) { return WriterForm::Id(i == 33 ? 2 : i); }; }).Make(),
         {},
         true},
        {"an element after the root", good + "  <o/>\n", {}, true},
        {"a document cut short", good.substr(0, good.size() / 2), {}, true},
        {"a library version too new", newer, {}, true},
        // Bounds of the whole document, which no part reaches alone.
        {"elements up to the bound", good, Bound(&XmlReadLimits::maxElements, StartTags(good)), false},
        {"one element past the bound", good, Bound(&XmlReadLimits::maxElements, StartTags(good) - 1), true},
        {"field names past the bound", good, Bound(&XmlReadLimits::maxFieldNames, 3), true},
        {"new field ids past the bound", Changed([](WriterForm& f) { f.container = "boundList"; }).Make(),
         Bound(&XmlReadLimits::maxFieldIds, 3), true},
        {"a document past the bound", good, Bound(&XmlReadLimits::maxDocumentBytes, good.size() - 1), true},
        {"objects up to the bound", good, Bound(&XmlReadLimits::maxObjects, WriterForm{}.objects), false},
        {"one object past the bound", good, Bound(&XmlReadLimits::maxObjects, WriterForm{}.objects - 1), true},
    };
    for (const auto& c : cases) {
        const std::size_t idsBefore = detail::CountFieldIds();
        const PartedRead whole = ReadInParts(c.document, 0, c.limits);
        ASSERT_EQ(whole.result.rfind("error: ", 0) == 0, c.fails) << c.name << ": " << whole.result;
        for (const std::size_t partBytes : kPartSizes) {
            const PartedRead parted = ReadInParts(c.document, partBytes, c.limits);
            EXPECT_EQ(parted.result, whole.result) << c.name << ", parts of " << partBytes;
            // A document within its bounds is not read twice.
            if (!c.fails && partBytes == kPartSizes[0]) {
                EXPECT_GT(parted.parts, 1U) << c.name;
            }
        }
        if (c.fails) {
            EXPECT_EQ(detail::CountFieldIds(), idsBefore) << c.name;
        }
    }
}

/// Serves a text and raises `cancelled` once the reader has taken all of it, as the user's
/// Cancel can come while the bytes a read in parts kept are read again.
class CancellingBuffer : public std::streambuf {
public:
    CancellingBuffer(std::string text, std::atomic<bool>& cancelled) : m_text(std::move(text)), m_cancelled(cancelled)
    {
        setg(m_text.data(), m_text.data(), m_text.data() + m_text.size());
    }

protected:
    int_type underflow() override
    {
        m_cancelled = true;
        return traits_type::eof();
    }

private:
    std::string m_text;
    std::atomic<bool>& m_cancelled;
};

/// A document whose parts together pass a bound is read again from the bytes the parts
/// kept: a cancel that came meanwhile stops that read too, before it parses them.
TEST(XmlInputArchiveTest, ACancelStopsTheReadOfTheBytesThatPartsKept)
{
    if (std::thread::hardware_concurrency() < 2) {
        GTEST_SKIP() << "one core: every read is in one piece";
    }
    const std::string document = WriterForm{}.Make();
    for (const bool cancel : {false, true}) {
        std::atomic<bool> cancelled{false};
        CancellingBuffer buffer(document, cancelled);
        std::istream stream(&buffer);
        // No part holds more objects than the bound, all of them together do.
        XmlInputArchive reader(stream, Bound(&XmlReadLimits::maxObjects, WriterForm{}.objects - 1));
        reader.SetPartBytes(700);
        std::atomic<bool> none{false};
        reader.SetCancelFlag(cancel ? &cancelled : &none);
        if (cancel) {
            EXPECT_THROW(reader.ReadSnapshot(document.size()), utils::UserCancelledException);
        } else {
            EXPECT_THAT(ErrorOf([&] { reader.ReadSnapshot(document.size()); }),
                        testing::StartsWith("XML parse error (more than " +
                                            std::to_string(WriterForm{}.objects - 1) + " objects at line "));
        }
        EXPECT_TRUE(cancelled);
    }
}

/// A bound that a read passes is named by its error, whether the read was in one piece or
/// in parts.
TEST(XmlInputArchiveTest, ABoundErrorNamesItsBound)
{
    const std::string document = WriterForm{}.Make();
    for (const std::size_t partBytes : {std::size_t(0), std::size_t(700)}) {
        for (const auto& [bound, value, named] :
             {std::tuple{&XmlReadLimits::maxObjects, std::uint64_t(3), XmlReadLimits::Bound::Objects},
              std::tuple{&XmlReadLimits::maxDocumentBytes, std::uint64_t(2000), XmlReadLimits::Bound::DocumentBytes},
              std::tuple{&XmlReadLimits::maxElements, std::uint64_t(10), XmlReadLimits::Bound::Elements}}) {
            std::istringstream stream(document);
            XmlInputArchive reader(stream, Bound(bound, value));
            reader.SetPartBytes(partBytes);
            try {
                reader.ReadSnapshot(document.size());
                ADD_FAILURE() << "read past its bound";
            } catch (const XmlBoundError& error) {
                EXPECT_EQ(error.GetBound(), named) << error.what();
            }
        }
    }
}

/// A stream that fails after parts went to their parsers fails the read as it fails a read in
/// one piece, and so does a parse error before the failure.
TEST(XmlInputArchiveTest, PartsReportReadErrorsAsOnePieceDoes)
{
    const std::string good = WriterForm{}.Make();
    const std::string broken = Changed([](WriterForm& f) {
        f.before = [](int i) { return i == 3 ? std::string("  <o></p>\n") : std::string(); };
    }).Make();
    for (const std::string& document : {good, broken}) {
        for (const std::size_t served : {document.size() / 3, document.size() - 10}) {
            std::string reads[2];
            for (const std::size_t partBytes : {std::size_t(0), std::size_t(700)}) {
                FailingBuffer buffer(document.substr(0, served));
                std::istream stream(&buffer);
                reads[partBytes == 0 ? 0 : 1] = ReadInParts(stream, document.size(), partBytes).result;
            }
            EXPECT_EQ(reads[1], reads[0]) << served;
            EXPECT_EQ(reads[0].rfind("error: ", 0), 0U) << reads[0];
        }
    }
}

}  // namespace
}  // namespace mw::serialization::test
