/*
 * Checks that snapshots survive a trip through the XML archive, plain or gzip-compressed, and that
 * equal snapshots give equal bytes. EveryFieldType builds one fixed snapshot and RandomSnapshot
 * builds others from a seed; the tests write these, read them back and compare objects or text.
 * The same builders feed MakeSeeds, whose documents must match the committed fuzz corpus byte for
 * byte. A change to a builder, to the order of its random draws or to the text format can
 * therefore make committed seeds outdated.
 */
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <boost/iostreams/copy.hpp>
#include <boost/iostreams/filter/gzip.hpp>
#include <boost/iostreams/filtering_stream.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "serialization/Snapshot.h"
#include "serialization/XmlInputArchive.h"
#include "serialization/XmlOutputArchive.h"
#include "serialization/XmlReadLimits.h"
#include "XmlArchiveTestUtils.h"

namespace mw::serialization::test {
namespace {

namespace io = boost::iostreams;
namespace pt = boost::posix_time;

/// Writes through a gzip stream, the way documents are saved.
std::string WriteGzip(const Snapshot& snapshot)
{
    RegisterArchiveTestClasses();
    std::ostringstream file;
    {
        // The inner scope destroys gzip before file is read: only then does the compressor flush
        // its last block and write the gzip trailer, so file.str() taken earlier could be
        // truncated. The filter goes in before file, since pushing the sink completes the chain.
        io::filtering_ostream gzip;
        gzip.push(io::gzip_compressor());
        gzip.push(file);
        XmlOutputArchive writer(gzip, "Marlowen", "0.1.0");
        writer.WriteSnapshot(snapshot);
    }
    return file.str();
}

// Counterpart of WriteGzip. ReadSnapshot is given the compressed size, the number of bytes in the
// file, not the length of the text that leaves the decompressor.
std::unique_ptr<Snapshot> ReadGzip(const std::string& compressed, const XmlReadLimits& limits = {})
{
    std::istringstream file(compressed);
    io::filtering_istream gunzip;
    gunzip.push(io::gzip_decompressor());
    gunzip.push(file);
    XmlInputArchive reader(gunzip, limits);
    return reader.ReadSnapshot(compressed.size());
}

// Equal counts plus a match for each expected id show that both sides hold the same ids, so an
// extra object in actual is noticed too. A failed ASSERT returns from this helper only; the
// calling test goes on.
void ExpectSameObjects(const Snapshot& actual, const Snapshot& expected)
{
    ASSERT_EQ(actual.GetObjects().size(), expected.GetObjects().size());
    for (const auto& [id, object] : expected.GetObjects()) {
        const auto found = actual.GetObjects().find(id);
        ASSERT_NE(found, actual.GetObjects().end()) << UuidToString(id);
        EXPECT_TRUE(found->second == object) << UuidToString(id);
    }
}

/// One object with a field of every type and edge values, and one without fields.
std::unique_ptr<Snapshot> EveryFieldType()
{
    auto snapshot = Access::MakeRoot();
    const ObjectIdType id = Uuid("8c1f0a52-7e3b-4d29-b6a4-0f5e9d3c2b71");
    SnapshotObject& o = Access::AddObject(*snapshot, Thing::kClassId, id, 4, pt::ptime(pt::neg_infin),
                                          pt::ptime(pt::pos_infin));
    AddContainer(*snapshot, o, "_dynamic", 0);
    AddValue(*snapshot, o, "bool", Field::FT_BOOL, std::uint8_t(1));
    AddValue(*snapshot, o, "uint8", Field::FT_UINT8, std::uint8_t(200));
    AddValue(*snapshot, o, "int8", Field::FT_INT8, std::int8_t(-100));
    AddValue(*snapshot, o, "uint16", Field::FT_UINT16, std::uint16_t(40000));
    AddValue(*snapshot, o, "int16", Field::FT_INT16, std::int16_t(-30000));
    AddValue(*snapshot, o, "uint32", Field::FT_UINT32, std::uint32_t(4000000000U));
    AddValue(*snapshot, o, "int32", Field::FT_INT32, std::numeric_limits<std::int32_t>::min());
    AddValue(*snapshot, o, "uint64", Field::FT_UINT64, std::numeric_limits<std::uint64_t>::max());
    AddValue(*snapshot, o, "int64", Field::FT_INT64, std::numeric_limits<std::int64_t>::min());
    AddValue(*snapshot, o, "float", Field::FT_FLOAT, 3.40282347e38F);
    AddValue(*snapshot, o, "floatTiny", Field::FT_FLOAT, std::numeric_limits<float>::denorm_min());
    AddValue(*snapshot, o, "double", Field::FT_DOUBLE, 1.0 / 3.0);
    AddValue(*snapshot, o, "negativeZero", Field::FT_DOUBLE, -0.0);
    AddValue(*snapshot, o, "infinity", Field::FT_DOUBLE, -std::numeric_limits<double>::infinity());
    AddValue(*snapshot, o, "doubleTiny", Field::FT_DOUBLE, std::numeric_limits<double>::denorm_min());
    // The literal is split after \x9F because the e would otherwise be read as another hex digit.
    // The text holds a two-byte UTF-8 letter, markup characters, a CR LF pair that an XML parser
    // would reduce to LF if written raw, and a control character that XML 1.0 does not allow.
    AddBytes(*snapshot, o, "string", Field::FT_STRING, "Stra\xC3\x9F" "e <1> & \"2\"\r\n\x02");
    AddBytes(*snapshot, o, "empty", Field::FT_STRING, "");
    // The explicit length is needed because the first byte is zero: taken as a C string, the
    // literal would be empty.
    AddBytes(*snapshot, o, "binary", Field::FT_BINARY, std::string("\x00\xff\x10\x0d", 4));
    AddBytes(*snapshot, o, "noBytes", Field::FT_BINARY, "");
    AddValue(*snapshot, o, "uuid", Field::FT_UUID, id);
    AddDate(*snapshot, o, "date", Time(2099, 12, 31, 86399) + pt::microseconds(1));
    AddDate(*snapshot, o, "notADate", pt::ptime(pt::not_a_date_time));
    AddValue(*snapshot, o, "duration", Field::FT_DURATION, ToTicks(-pt::hours(100) - pt::microseconds(7)));
    AddValue(*snapshot, o, "noDuration", Field::FT_DURATION, ToTicks(pt::time_duration(pt::pos_infin)));
    AddValue(*snapshot, o, "color", Field::FT_COLOR, std::uint32_t(0x00abcdefU));
    Access::AddField(*snapshot, o, "null", Field::FT_NULL, 0, nullptr);
    // A container's size counts its direct elements only: nested has 2, nested[0] has none and
    // nested[1] has 1, the string nested[1][0].
    AddContainer(*snapshot, o, "nested", 2);
    AddContainer(*snapshot, o, "nested[0]", 0);
    AddContainer(*snapshot, o, "nested[1]", 1);
    AddBytes(*snapshot, o, "nested[1][0]", Field::FT_STRING, "deep");
    Access::AddObject(*snapshot, Thing::kClassId, Uuid("00000000-0000-4000-8000-000000000001"), 1,
                      pt::ptime(pt::not_a_date_time), pt::ptime(pt::not_a_date_time));

    return snapshot;
}

TEST(XmlArchiveRoundTripTest, EveryFieldTypeThroughGzip)
{
    const auto snapshot = EveryFieldType();
    const std::string compressed = WriteGzip(*snapshot);
    // The gzip magic: the text really went through the compressor.
    ASSERT_GE(compressed.size(), 2U);
    EXPECT_EQ(compressed.substr(0, 2), "\x1f\x8b");
    const auto read = ReadGzip(compressed);
    EXPECT_EQ(read->GetLibraryVersion(), 1);
    ExpectSameObjects(*read, *snapshot);
}

/// Random objects with fields of every type, nested containers included. Ids contain no
/// ":" (written as "_"), bools are 0 or 1 and doubles no NaN, the values whose text forms
/// do not keep every bit. Draws are named locals, never arguments of one call, whose order
/// of evaluation differs between compilers: the seed corpus must not depend on it.
class RandomSnapshot {
public:
    // The C++ standard fixes the output of mt19937_64 for a given seed, but not that of the
    // library's distributions. The helpers therefore work on the raw numbers, so a seed does not
    // depend on the standard library in use.
    explicit RandomSnapshot(unsigned seed) : m_random(seed) {}

    // Each call continues from the generator's current state, so a second Make gives different
    // objects. Adding, removing or moving a single draw shifts those that follow, and with them
    // the random.xml seed.
    std::unique_ptr<Snapshot> Make(std::size_t objects)
    {
        auto snapshot = Access::MakeRoot();
        for (std::size_t i = 0; i < objects; ++i) {
            const pt::ptime creation = RandomDate();
            const ObjectIdType id = RandomUuid();
            const auto version = std::int32_t(Next() % 5);
            // The addition leaves not_a_date_time and neg_infin as they are, but the draw is made
            // all the same. Finite dates stay inside Boost's calendar: the latest creation falls
            // on 9999-12-28, and 99999 seconds more reach 9999-12-30 at most.
            const pt::ptime modification = creation + pt::seconds(std::int64_t(Next() % 100000));
            SnapshotObject& object =
                Access::AddObject(*snapshot, Thing::kClassId, id, version, creation, modification);
            AddContainer(*snapshot, object, "_dynamic", 0);
            const std::size_t fields = Next() % 25;
            for (std::size_t f = 0; f < fields; ++f) {
                // "." occurs in no random id, so the ids are unique.
                AddRandomField(*snapshot, object, RandomId() + "." + std::to_string(f), 0);
            }
        }
        return snapshot;
    }

private:
    std::uint64_t Next() { return m_random(); }

    std::string RandomId()
    {
        static const char kCharacters[] = "abcXYZ_019";
        std::string id;
        const std::size_t length = 1 + Next() % 6;
        for (std::size_t i = 0; i < length; ++i) {
            id += kCharacters[Next() % (sizeof(kCharacters) - 1)];
        }
        return id;
    }

    ObjectIdType RandomUuid()
    {
        ObjectIdType id;
        for (auto& byte : id.data) {
            byte = std::uint8_t(Next());
        }
        id.data[0] |= 1;  // never nil
        return id;
    }

    pt::ptime RandomDate()
    {
        switch (Next() % 8) {
        case 0:
            return pt::ptime(pt::not_a_date_time);
        case 1:
            return pt::ptime(pt::neg_infin);
        default: {
            const int year = int(1400 + Next() % 8600);
            const int month = int(1 + Next() % 12);
            // 28 is the last day that exists in every month, so no combination of draws makes the
            // date constructor throw.
            const int day = int(1 + Next() % 28);
            const int seconds = int(Next() % 86400);
            // Half of the finite dates have no fraction. The second draw happens only for the
            // others, so the number of draws per date varies.
            const auto microseconds = std::int64_t(Next() % 2 == 0 ? 0 : Next() % 1000000);
            return Time(year, month, day, seconds) + pt::microseconds(microseconds);
        }
        }
    }

    std::string RandomText()
    {
        std::string text;
        const std::size_t length = Next() % 12;
        for (std::size_t i = 0; i < length; ++i) {
            // Mostly plain text, sometimes markup, control bytes and stray UTF-8 bytes.
            const std::uint64_t kind = Next() % 10;
            // Kinds 0 to 5 give a letter, 6 and 7 one of the eight listed characters, 8 and 9 any
            // byte, zero included. Only the chosen branch is evaluated, so each character costs
            // exactly two draws.
            text += kind < 6 ? char('a' + Next() % 26) : kind < 8 ? "<>&\"'\r\n\t"[Next() % 8] : char(Next());
        }
        return text;
    }

    // Fills a T from the first bytes of one draw in memory order, which are the low ones on a
    // little-endian machine. T must be trivially copyable and at most 8 bytes wide. For float and
    // double any bit pattern can come out, so the callers replace NaN.
    template <class T>
    T RandomBits()
    {
        T value;
        std::uint64_t bits = Next();
        std::memcpy(&value, &bits, sizeof(T));
        return value;
    }

    // One draw picks the type, with doubles and strings twice as likely as the others. FT_INT8,
    // FT_UINT16, FT_INT32, FT_UINT64 and FT_NULL are not among the choices; EveryFieldType has
    // those.
    void AddRandomField(Snapshot& snapshot, SnapshotObject& object, const std::string& id, int depth)
    {
        switch (Next() % 16) {
        case 0:
            AddValue(snapshot, object, id, Field::FT_BOOL, std::uint8_t(Next() % 2));
            break;
        case 1:
            AddValue(snapshot, object, id, Field::FT_UINT8, RandomBits<std::uint8_t>());
            break;
        case 2:
            AddValue(snapshot, object, id, Field::FT_INT16, RandomBits<std::int16_t>());
            break;
        case 3:
            AddValue(snapshot, object, id, Field::FT_UINT32, RandomBits<std::uint32_t>());
            break;
        case 4:
            AddValue(snapshot, object, id, Field::FT_INT64, RandomBits<std::int64_t>());
            break;
        case 5: {
            // NaN is unequal even to itself, so a comparison by value would fail. Infinities,
            // subnormals and negative zero are kept.
            float value = RandomBits<float>();
            AddValue(snapshot, object, id, Field::FT_FLOAT, std::isnan(value) ? 0.5F : value);
            break;
        }
        case 6:
        case 7: {
            double value = RandomBits<double>();
            AddValue(snapshot, object, id, Field::FT_DOUBLE, std::isnan(value) ? 1e-300 : value);
            break;
        }
        case 8:
        case 9:
            AddBytes(snapshot, object, id, Field::FT_STRING, RandomText());
            break;
        case 10:
            AddBytes(snapshot, object, id, Field::FT_BINARY, RandomText());
            break;
        case 11:
            AddValue(snapshot, object, id, Field::FT_UUID, RandomUuid());
            break;
        case 12:
            AddDate(snapshot, object, id, RandomDate());
            break;
        // The draw is cast to signed before the subtraction, which would otherwise wrap for small
        // draws. A draw of 0 gives the lowest value, -100000000000000; the highest is
        // 99999999999999.
        case 13:
            AddValue(snapshot, object, id, Field::FT_DURATION,
                     std::int64_t(Next() % 200000000000000ULL) - std::int64_t(100000000000000LL));
            break;
        case 14:
            AddValue(snapshot, object, id, Field::FT_COLOR, RandomBits<std::uint32_t>());
            break;
        default: {
            // Containers at depths 0 to 2 get 0 to 3 elements. At depth 3 they stay empty, without
            // a draw, which ends the recursion.
            const std::size_t size = depth < 3 ? Next() % 4 : 0;
            AddContainer(snapshot, object, id, size);
            for (std::size_t i = 0; i < size; ++i) {
                AddRandomField(snapshot, object, MakeSubfieldId(id, i), depth + 1);
            }
            break;
        }
        }
    }

    std::mt19937_64 m_random;
};

// Writing the snapshot again after reading it can reveal a loss that the object comparison misses,
// since the whole documents must match.
TEST(XmlArchiveRoundTripTest, RandomSnapshotReadsBackAndWritesTheSameBytes)
{
    const auto snapshot = RandomSnapshot(20240305).Make(400);
    const std::string first = WriteXml(*snapshot);
    const auto read = ReadXml(first);
    ExpectSameObjects(*read, *snapshot);
    EXPECT_EQ(WriteXml(*read), first);
}

TEST(XmlArchiveRoundTripTest, ReadsUnderTheLimitsOfItsFile)
{
    const auto snapshot = RandomSnapshot(20240306).Make(400);
    const std::string compressed = WriteGzip(*snapshot);
    ExpectSameObjects(*ReadGzip(compressed, XmlReadLimits::ForFile(compressed.size(), true)), *snapshot);

    // A plain file is exactly its own document.
    const std::string plain = WriteXml(*snapshot);
    // The limit comes from fileBytes, while ReadSnapshot is told the true size each time, so the
    // two calls below differ in the limit alone.
    const auto read = [&](std::uint64_t fileBytes) {
        std::istringstream file(plain);
        XmlInputArchive reader(file, XmlReadLimits::ForFile(fileBytes, false));
        return reader.ReadSnapshot(plain.size());
    };
    // The limit is inclusive: a document of 1000 bytes must read with a limit of 1000 and fail
    // with 999. The expected message stops short of the line number, which is left open.
    ExpectSameObjects(*read(plain.size()), *snapshot);
    EXPECT_THAT(ErrorOf([&] { read(plain.size() - 1); }),
                testing::StartsWith("XML parse error (document larger than " + std::to_string(plain.size() - 1) +
                                    " bytes at line "));
}

TEST(XmlArchiveRoundTripTest, OutputDoesNotDependOnTheOrderOfCreation)
{
    // The same objects and fields, created in opposite orders.
    const auto forward = RandomSnapshot(7).Make(60);
    auto backward = Access::MakeRoot();
    std::vector<const SnapshotObject*> objects;
    for (const auto& entry : forward->GetObjects()) {
        objects.push_back(&entry.second);
    }
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        const SnapshotObject& o = **it;
        SnapshotObject& copy = Access::AddObject(*backward, o.GetClassId(), o.GetObjectId(), o.GetVersion(),
                                                 o.GetCreationTime(), o.GetModificationTime());
        std::vector<const SnapshotField*> fields;
        for (const auto& entry : o.GetFields()) {
            fields.push_back(&entry.second);
        }
        // Reversing the fields can put an element before the container that holds it, so the
        // output must not rest on containers being added first.
        for (auto field = fields.rbegin(); field != fields.rend(); ++field) {
            Access::AddField(*backward, copy, (*field)->GetId(), (*field)->GetType(), (*field)->GetDataSize(),
                             (*field)->GetData());
        }
    }
    EXPECT_EQ(WriteXml(*backward), WriteXml(*forward));
}


/// The seeds of the reader's fuzz target: archives this writer writes, and hostile
/// documents the reader must refuse or read without harm.
std::vector<std::pair<std::string, std::string>> MakeSeeds()
{
    std::vector<std::pair<std::string, std::string>> seeds;
    seeds.emplace_back("every-type.xml", WriteXml(*EveryFieldType()));
    seeds.emplace_back("random.xml", WriteXml(*RandomSnapshot(11).Make(6)));
    seeds.emplace_back("empty.xml", WriteXml(*Access::MakeRoot()));

    auto nested = Access::MakeRoot();
    SnapshotObject& object = Access::AddObject(*nested, Thing::kClassId, Uuid("4a000000-0000-4000-8000-000000000001"),
                                               1, Time(2024, 1, 1), Time(2024, 1, 1));
    // Builds a chain of containers. In each of the 12 rounds the current one gets a string as
    // element [1], and its element [0] becomes the container of the next round: c, c[0], c[0][0]
    // and so on.
    std::string id = "c";
    for (int i = 0; i < 12; ++i) {
        AddContainer(*nested, object, id, 2);
        AddBytes(*nested, object, id + "[1]", Field::FT_STRING, "\x01\r" + std::to_string(i));
        id += "[0]";
    }
    // Ends the chain with an empty container. Without it the container of the last round would
    // state two elements but have only one.
    AddContainer(*nested, object, id, 0);
    seeds.emplace_back("nested.xml", WriteXml(*nested));

    // The start tag is left open so that a seed can add attributes before closing it. The class id
    // repeats the one in Thing's declaration, so a change there has to be made here too.
    const std::string object1 = "<o classId=\"3f2a7c1e-8d4b-4e6f-9a01-5c7d2e8b9f10\" "
                                "objectId=\"00000000-0000-4000-8000-000000000001\"";
    // Combines an external general entity, an external parameter entity used inside the DTD and an
    // internal one. The character reference in inner is resolved at the declaration, which leaves
    // a bare ampersand to be parsed where the entity is used.
    seeds.emplace_back("entities.xml", "<!DOCTYPE Archive [\n<!ENTITY secret SYSTEM \"file:///etc/passwd\">\n"
                                       "<!ENTITY % outside SYSTEM \"file:///etc/passwd\">\n%outside;\n"
                                       "<!ENTITY inner \"a&#38;b\">\n]>\n<Archive>" +
                                           object1 + "><s>&secret;&inner;</s></o></Archive>\n");
    // Each level refers ten times to the one before: l1 stands for 10 copies of lol, l2 for 100
    // and l9 for 1000000000, some 3 GB of text from a document of less than 1 KB.
    std::string laughs = "<!DOCTYPE Archive [<!ENTITY l0 \"lol\">";
    for (int i = 1; i < 10; ++i) {
        laughs += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j) {
            laughs += "&l" + std::to_string(i - 1) + ";";
        }
        laughs += "\">";
    }
    seeds.emplace_back("laughs.xml", laughs + "]><Archive>" + object1 + "><s>&l9;</s></o></Archive>\n");
    std::string deep = "<Archive>" + object1 + ">";
    for (int i = 0; i < 300; ++i) {
        deep += "<c>";
    }
    seeds.emplace_back("deep.xml", deep + "\n");
    // A bomb of empty elements in miniature; the reader's limits stop the full-sized ones.
    std::string elements = "<Archive>" + object1 + "><c type=\"container\">";
    for (int i = 0; i < 1000; ++i) {
        elements += "<e/>";
    }
    seeds.emplace_back("many-elements.xml", elements + "</c></o></Archive>\n");
    // Distinct field names in miniature: each is a field id of its own, which a read may
    // make only so many of.
    std::string names = "<Archive>" + object1 + ">";
    for (int i = 0; i < 1000; ++i) {
        names += "<n" + std::to_string(i) + "/>";
    }
    seeds.emplace_back("many-field-names.xml", names + "</o></Archive>\n");
    // Text that Boost's date parser must never see (an integer overflow in its number
    // parser), one seed per place where a date is read, since a read ends at its first failure.
    seeds.emplace_back("bad-time-attribute.xml",
                       "<Archive>" + object1 + " creationTime=\"2024-03-05T07:30:0)50000\"/></Archive>\n");
    // The literal is split after \xA9 because the digit 5 would otherwise join the hex escape.
    seeds.emplace_back("bad-date-field.xml",
                       "<Archive>" + object1 +
                           "><d type=\"date\">2024-0\xC3\xA9" "50000-05T07:30:00</d></o></Archive>\n");
    seeds.emplace_back("bad-duration-field.xml",
                       "<Archive>" + object1 + "><t type=\"duration\">00:00:0)50000</t></o></Archive>\n");
    return seeds;
}

// Looks only at the files named by MakeSeeds, so the file of a removed seed stays behind
// unnoticed. In update mode the files are written but not compared; a second run without the
// variable does the check.
TEST(XmlArchiveCorpusTest, SeedCorpusIsWhatTheWriterWrites)
{
    // MW_UPDATE_FUZZ_CORPUS=1 rewrites the committed seeds after a change of the format.
    const bool update = std::getenv("MW_UPDATE_FUZZ_CORPUS") != nullptr;
    for (const auto& [name, content] : MakeSeeds()) {
        const std::string path = std::string(MW_FUZZ_CORPUS_DIR) + "/" + name;
        // Only the presence of the variable counts, so setting it to 0 also rewrites the files.
        if (update) {
            // Binary mode, here and for the read below, keeps line ends untranslated, which the
            // byte comparison relies on.
            std::ofstream(path, std::ios::binary) << content;
            continue;
        }
        std::ifstream file(path, std::ios::binary);
        ASSERT_TRUE(file) << path << " is missing; run the test with MW_UPDATE_FUZZ_CORPUS=1";
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration. The iterators skip no whitespace.
        const std::string committed((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(committed, content) << path << " is outdated; run the test with MW_UPDATE_FUZZ_CORPUS=1";
    }
}

}  // namespace
}  // namespace mw::serialization::test
