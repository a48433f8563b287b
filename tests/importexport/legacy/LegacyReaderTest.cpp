/*
 * Feeds files built byte by byte to MarlowenInputArchive and checks the snapshot, or the exact
 * text of the error. LegacyArchiveBuilder collects records, MakeFile wraps them in the signature,
 * the driver word and a deflate stream, and Read stores the bytes in a file, opens it and reads
 * it. Read leaves the archive in m_archive because its namespace turns record numbers into object
 * ids, so a lookup works only with the archive that did the read. ReadError takes the same path
 * and gives an empty string when nothing fails.
 */
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <boost/uuid/name_generator_sha1.hpp>

#include "importexport/legacy/MarlowenInputArchive.h"
#include "legacy/LegacyTestAccess.h"
#include "legacy/LegacyTestUtils.h"
#include "serialization/Snapshot.h"
#include "serialization/SnapshotObject.h"
#include "serialization/SnapshotField.h"

namespace mw::importexport::test {
namespace {

using serialization::SnapshotField;
using V = LegacyValue;

class LegacyReaderTest : public LegacyFileTest {
protected:
    /// Opens the bytes as an archive of its own and reads the snapshot.
    std::unique_ptr<serialization::Snapshot> Read(const std::string& file, const LegacyReadLimits& limits = {})
    {
        // Replaces the archive of an earlier read, so ids for that earlier snapshot have to be
        // taken before this call.
        m_archive = std::make_unique<MarlowenInputArchive>(WriteFile(file), limits);
        m_archive->Open();
        return m_archive->ReadSnapshot(0);
    }
    std::string ReadError(const std::string& file, const LegacyReadLimits& limits = {})
    {
        // The snapshot is dropped and just the message is kept. m_archive is replaced here too,
        // even when the read fails.
        return ErrorOf([&] { Read(file, limits); });
    }
    /// The one record of a builder with the fields of `fill`, read back.
    const serialization::SnapshotObject& ReadRecord(LegacyArchiveBuilder& builder)
    {
        // The snapshot is held in the member because the returned reference points into it. The
        // next read stored in m_snapshot ends the life of that object and its fields.
        m_snapshot = Read(builder.MakeFile());
        // An EXPECT rather than an ASSERT, since GoogleTest's ASSERT macros return without a value
        // and do not compile in a function that returns one.
        EXPECT_EQ(m_snapshot->GetObjects().size(), 1U);
        return m_snapshot->GetObject(m_archive->MakeObjectId(builder.records.front().GetId()));
    }

    std::unique_ptr<MarlowenInputArchive> m_archive;
    std::unique_ptr<serialization::Snapshot> m_snapshot;
};

template <class T>
T ValueOf(const SnapshotField* field)
{
    // Copying the bytes avoids reading through a pointer that may not be aligned for T. Neither
    // the type nor the size of the field is checked, so the caller must ask for the type that was
    // stored, and the field must exist.
    T value;
    std::memcpy(&value, field->GetData(), sizeof(T));
    return value;
}

TEST_F(LegacyReaderTest, AnEmptyBodyGivesAnEmptySnapshot)
{
    LegacyArchiveBuilder builder;
    const auto snapshot = Read(builder.MakeFile());
    EXPECT_TRUE(snapshot->GetObjects().empty());
    EXPECT_EQ(snapshot->GetLibraryVersion(), 1);
}

TEST_F(LegacyReaderTest, HeaderDamageFailsWithItsMessage)
{
    LegacyArchiveBuilder builder;
    const std::string good = builder.MakeFile();
    // The signature takes bytes 0 to 28, so index 28 below is its last byte and index 29 is the
    // first byte of the driver word.
    const std::string signature = good.substr(0, 29);
    std::string wrongLastByte = good;
    wrongLastByte[28] = 'x';
    std::string wrongDriver = good;
    wrongDriver[29] = 1;

    LegacyArchiveBuilder oldFormat;
    oldFormat.formatWord = 2050;
    LegacyArchiveBuilder oldVersion;
    // The versions just below and just above 81005 both fail, so the version must match exactly; a
    // newer file is refused like an older one.
    oldVersion.versionWord = 81004;
    LegacyArchiveBuilder newVersion;
    newVersion.versionWord = 81006;
    std::string wrongBodySignature = builder.MakeBody();
    wrongBodySignature[3] = 'X';
    // The body starts with a signature of 13 bytes, a format word and a version word of 4 bytes
    // each, 21 in all. A cut at 13 ends after the signature, one at 19 falls two bytes into the
    // version word, and one at 21 leaves just the end marker missing.
    const std::string headerOnlyBody = builder.MakeBody().substr(0, 13);
    const std::string bodyWithoutVersion = builder.MakeBody().substr(0, 19);

    // The message depends on where the file ends: inside the file signature it is a read error,
    // after it the end is reported as eof.
    const struct {
        const char* name;
        std::string file;
        const char* message;
    } cases[] = {
        {"other 29th byte", wrongLastByte, "invalid format"},
        {"shorter than the signature", signature.substr(0, 20), "read error"},
        {"ends after the signature", signature, "eof"},
        {"ends inside the driver word", signature + "\x00\x10", "eof"},
        {"other driver word", wrongDriver, "invalid format"},
        {"other body signature", MakeLegacyFile(wrongBodySignature), "invalid format"},
        {"format 2050", oldFormat.MakeFile(), "INVALID_FILE_VERSION"},
        {"version 81004", oldVersion.MakeFile(), "INVALID_FILE_VERSION"},
        {"version 81006", newVersion.MakeFile(), "INVALID_FILE_VERSION"},
        {"body ends inside its signature", MakeLegacyFile(headerOnlyBody.substr(0, 5)), "eof"},
        {"empty body", MakeLegacyFile(""), "eof"},
        {"body ends after its signature", MakeLegacyFile(headerOnlyBody), "eof"},
        {"body ends inside the version word", MakeLegacyFile(bodyWithoutVersion), "eof"},
        {"no end marker", MakeLegacyFile(builder.MakeBody().substr(0, 21)), "eof"},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(ReadError(item.file), item.message) << item.name;
    }
    EXPECT_EQ(ErrorOf([] { MarlowenInputArchive("/nonexistent/folder/project.mw5").Open(); }),
              "unable to open file");
}

TEST_F(LegacyReaderTest, ABodyThatEndsInsideARecordFailsEof)
{
    LegacyArchiveBuilder builder;
    builder.AddRecord(5, 29).Add(100, V::String("road")).Add(200, V::Double(2.5));
    const std::string body = builder.MakeBody();
    // Every cut from the record header to the last payload byte, and the end marker missing.
    for (std::size_t length = 21 + 1; length < body.size(); ++length) {
        // The shortened body is deflated as a complete stream, so inflating succeeds and it is the
        // record reader that runs out of bytes. That is why the message is eof and not the read
        // error of a cut stream.
        EXPECT_EQ(ReadError(MakeLegacyFile(body.substr(0, length))), "eof") << "cut at " << length;
    }
}

TEST_F(LegacyReaderTest, ARecordBecomesAnObjectWithItsIdsAndScalarFields)
{
    LegacyArchiveBuilder builder;
    // Each field's code equals its type code, which lets the loop at the end compare the two. The
    // raw byte F6 is 246, or -10 as a signed byte, and the bytes 34 12 are 0x1234 with the low
    // byte first. Types 8 and 9 are second codes for 32-bit integers.
    builder.AddRecord(42, 7)
        .Add(1, V::Bool(true))
        .Add(2, V::UInt8(200))
        .Add(3, V::Raw(3, "\xF6"))
        .Add(4, V::Raw(4, "\x34\x12"))
        .Add(5, V::Int16(-2))
        .Add(6, V::UInt32(4000000000U))
        .Add(7, V::Int32(-7))
        .Add(8, V::UInt32(8, 8))
        .Add(9, V::Int32(-9, 9))
        .Add(10, V::UInt64(1ULL << 40))
        .Add(11, V::Int64(-11))
        .Add(12, V::Float(1.5F))
        .Add(13, V::Double(-2.25))
        .Add(16, V::Binary(std::string("\0\1\2", 3)))
        .Add(17, V::Raw(17, "abcd"))
        .Add(18, V::Raw(18, EncodeUInt32(3) + "xyz"));
    const serialization::SnapshotObject& object = ReadRecord(builder);
    EXPECT_EQ(object.GetClassId(), m_archive->MakeClassId(7));
    EXPECT_EQ(object.GetVersion(), 1);
    const auto& fields = object.GetFields();
    const auto typeOf = [&](const char* id) { return fields.Find(id)->GetType(); };
    EXPECT_TRUE(ValueOf<bool>(fields.Find("1")));
    EXPECT_EQ(ValueOf<std::uint8_t>(fields.Find("2")), 200);
    EXPECT_EQ(ValueOf<std::int8_t>(fields.Find("3")), -10);
    EXPECT_EQ(ValueOf<std::uint16_t>(fields.Find("4")), 0x1234);
    EXPECT_EQ(ValueOf<std::int16_t>(fields.Find("5")), -2);
    EXPECT_EQ(ValueOf<std::uint32_t>(fields.Find("6")), 4000000000U);
    EXPECT_EQ(ValueOf<std::int32_t>(fields.Find("7")), -7);
    EXPECT_EQ(typeOf("8"), SnapshotField::FT_UINT32);
    EXPECT_EQ(ValueOf<std::uint32_t>(fields.Find("8")), 8U);
    EXPECT_EQ(typeOf("9"), SnapshotField::FT_INT32);
    EXPECT_EQ(ValueOf<std::int32_t>(fields.Find("9")), -9);
    EXPECT_EQ(ValueOf<std::uint64_t>(fields.Find("10")), 1ULL << 40);
    EXPECT_EQ(ValueOf<std::int64_t>(fields.Find("11")), -11);
    EXPECT_EQ(ValueOf<float>(fields.Find("12")), 1.5F);
    EXPECT_EQ(ValueOf<double>(fields.Find("13")), -2.25);
    EXPECT_EQ(fields.Find("16")->GetString(), std::string("\0\1\2", 3));
    EXPECT_EQ(static_cast<int>(typeOf("17")), 17);
    EXPECT_EQ(std::string(fields.Find("17")->GetData(), 4), "abcd");
    // Type 18 carries its length in front, here 3, and is stored as type 17 with the length word
    // removed.
    EXPECT_EQ(static_cast<int>(typeOf("18")), 17);
    EXPECT_EQ(std::string(fields.Find("18")->GetData(), fields.Find("18")->GetDataSize()), "xyz");
    // Types 8, 9 and 18 are missing from this list because the reader stores them under another
    // type.
    for (const char* id : {"1", "2", "3", "4", "5", "6", "7", "10", "11", "12", "13", "16"}) {
        EXPECT_EQ(static_cast<int>(typeOf(id)), std::stoi(id)) << id;
    }
}

TEST_F(LegacyReaderTest, CodesWithoutPayloadConsumeTheirSizeWordOnly)
{
    LegacyArchiveBuilder builder;
    // A field is a code of four bytes, a type of one byte and then its payload, here a size word
    // of four bytes alone. The Int32 at the end serves as a probe: one byte too many or too few in
    // front of it would garble it.
    builder.AddRecord(1, 1)
        .Add(14, V::SizeOnly(14, 0))
        .Add(19, V::SizeOnly(19, 0))
        .Add(22, V::SizeOnly(22, 0))
        .Add(26, V::SizeOnly(26, 0))
        .Add(99, V::SizeOnly(-128, 0))
        .Add(7, V::Int32(70));
    const auto& fields = ReadRecord(builder).GetFields();
    // The field after them is read where it starts, so each took exactly nine bytes.
    ASSERT_EQ(fields.size(), 1U);
    EXPECT_EQ(ValueOf<std::int32_t>(fields.Find("7")), 70);
}

TEST_F(LegacyReaderTest, ARecordOfSixteenBytesHasNoFields)
{
    LegacyArchiveBuilder builder;
    builder.AddRecord(3, 29);
    // Number 0 means nil in a reference but is an ordinary number for a record, so this record
    // gets a real id.
    builder.AddRecord(0, 5);
    m_snapshot = Read(builder.MakeFile());
    ASSERT_EQ(m_snapshot->GetObjects().size(), 2U);
    EXPECT_TRUE(m_snapshot->GetObject(m_archive->MakeObjectId(3)).GetFields().empty());
    // A record's own id 0 is converted like any other.
    EXPECT_EQ(m_snapshot->GetObject(m_archive->MakeObjectId(0)).GetClassId(), m_archive->MakeClassId(5));
}

TEST_F(LegacyReaderTest, RepeatedFieldIdsGetAStarOnce)
{
    LegacyArchiveBuilder builder;
    // The star depends on the code alone: a string and a binary under code 100 still count as a
    // repeat.
    builder.AddRecord(1, 100).Add(100, V::String("name")).Add(100, V::Binary("blob"));
    const auto& fields = ReadRecord(builder).GetFields();
    EXPECT_EQ(fields.Find("100")->GetString(), "name");
    EXPECT_EQ(fields.Find("100*")->GetString(), "blob");

    LegacyArchiveBuilder third;
    // The second field becomes 100* and the third would get the same name again, so the read fails
    // instead of adding another star.
    third.AddRecord(1, 100).Add(100, V::Int32(1)).Add(100, V::Int32(2)).Add(100, V::Int32(3));
    EXPECT_EQ(ReadError(third.MakeFile()), "field already exists");
}

TEST_F(LegacyReaderTest, OnlyAFieldOfTheSameRecordStarsAnId)
{
    // A code without payload adds no field, so the field after it keeps the plain id; so does
    // the same code in the next record.
    LegacyArchiveBuilder builder;
    // If the field without payload counted as a use of code 100, the first Int32 would be named
    // 100* and the second would clash with it.
    builder.AddRecord(1, 100).Add(100, V::Raw(14, EncodeUInt32(3))).Add(100, V::Int32(1)).Add(100, V::Int32(2));
    builder.AddRecord(2, 100).Add(100, V::Int32(3));
    m_snapshot = Read(builder.MakeFile());
    const auto& first = m_snapshot->GetObject(m_archive->MakeObjectId(1)).GetFields();
    EXPECT_EQ(first.size(), 2U);
    EXPECT_EQ(ValueOf<std::int32_t>(first.Find("100")), 1);
    EXPECT_EQ(ValueOf<std::int32_t>(first.Find("100*")), 2);
    const auto& second = m_snapshot->GetObject(m_archive->MakeObjectId(2)).GetFields();
    EXPECT_EQ(second.size(), 1U);
    EXPECT_EQ(ValueOf<std::int32_t>(second.Find("100")), 3);
}

TEST_F(LegacyReaderTest, SmallAndLargeCodesStarTheSameWay)
{
    // Codes are looked up by number up to a bound and by hash beyond it: both sides of the
    // bound star a repeat within a record only, and not after a code without payload.
    for (const std::uint32_t code : {7U, 4095U, 4096U, 70000U}) {
        LegacyArchiveBuilder builder;
        // With code 4095 the neighbouring code is 4096, so a single record uses both kinds of
        // lookup. The neighbour also stands between the two repeats, so the repeat is found even
        // when it does not follow directly.
        builder.AddRecord(1, 100)
            .Add(code, V::Raw(14, EncodeUInt32(3)))
            .Add(code, V::Int32(1))
            .Add(code + 1, V::Int32(9))
            .Add(code, V::Int32(2));
        builder.AddRecord(2, 100).Add(code, V::Int32(3));
        m_snapshot = Read(builder.MakeFile());
        const std::string plain = std::to_string(code);
        const auto& first = m_snapshot->GetObject(m_archive->MakeObjectId(1)).GetFields();
        // The plain field, its starred repeat and the neighbour; the field without payload adds
        // nothing.
        EXPECT_EQ(first.size(), 3U) << code;
        EXPECT_EQ(ValueOf<std::int32_t>(first.Find(plain)), 1) << code;
        EXPECT_EQ(ValueOf<std::int32_t>(first.Find(plain + "*")), 2) << code;
        EXPECT_EQ(ValueOf<std::int32_t>(first.Find(std::to_string(code + 1))), 9) << code;
        const auto& second = m_snapshot->GetObject(m_archive->MakeObjectId(2)).GetFields();
        EXPECT_EQ(second.size(), 1U) << code;
        EXPECT_EQ(ValueOf<std::int32_t>(second.Find(plain)), 3) << code;
    }
}

TEST_F(LegacyReaderTest, ALongBodyReadsBackEveryByte)
{
    // Fields of every size across the decompressor's blocks and the payload pieces.
    const auto text = [](int record, std::size_t length) {
        std::string bytes(length, '\0');
        for (std::size_t i = 0; i < length; ++i) {
            // The letter depends on the record and the position, so bytes that are shifted or
            // taken from another record show up. Record 1 starts with h, record 2 with o.
            bytes[i] = static_cast<char>('a' + (static_cast<std::size_t>(record) * 7 + i) % 26);
        }
        return bytes;
    };
    // Since 37 and 301 share no factor, any 301 records in a row take every length from 0 to 300
    // once: record 1 has 37 bytes, record 301 none.
    const auto length = [](int record) { return static_cast<std::size_t>(record * 37 % 301); };
    constexpr int kRecords = 3000;
    constexpr std::size_t kLarge = 200000;
    LegacyArchiveBuilder builder;
    for (int r = 1; r <= kRecords; ++r) {
        LegacyRecord& record = builder.AddRecord(std::uint64_t(r), 3);
        record.Add(100, V::String(text(r, length(r)))).Add(101, V::Mixed({V::Double(r), V::Ref(std::uint64_t(r % 50))}));
        if (r % 1000 == 0) {
            // Records 1000, 2000 and 3000 get a field of 200000 bytes. The Int64 written after it
            // proves that reading goes on at the right byte.
            record.Add(102, V::Binary(text(r, kLarge)));
        }
        record.Add(103, V::Int64(-r));
    }
    m_snapshot = Read(builder.MakeFile());
    ASSERT_EQ(m_snapshot->GetObjects().size(), std::size_t(kRecords));
    for (int r = 1; r <= kRecords; ++r) {
        SCOPED_TRACE(r);
        const auto& fields = m_snapshot->GetObject(m_archive->MakeObjectId(std::uint64_t(r))).GetFields();
        EXPECT_EQ(fields.Find("100")->GetString(), text(r, length(r)));
        EXPECT_EQ(ValueOf<double>(fields.Find("101[0]")), double(r));
        // Every fiftieth record refers to number 0 and so holds the nil id.
        EXPECT_EQ(ValueOf<MarlowenInputArchive::UuidType>(fields.Find("101[1]")),
                  r % 50 == 0 ? MarlowenInputArchive::UuidType{} : m_archive->MakeObjectId(std::uint64_t(r % 50)));
        if (r % 1000 == 0) {
            EXPECT_EQ(fields.Find("102")->GetString(), text(r, kLarge));
        }
        EXPECT_EQ(ValueOf<std::int64_t>(fields.Find("103")), -r);
    }
}

TEST_F(LegacyReaderTest, IdsAreTheNameBasedIdsOfTheNumbers)
{
    // The archive is never opened, so the path does not matter: ids need just the namespace that
    // the archive has from its construction.
    MarlowenInputArchive archive("a");
    // An id is the SHA-1 name-based uuid of the number's decimal text within the archive's
    // namespace. Computing it here with Boost checks the reader's ids against an independent
    // source.
    const boost::uuids::name_generator_sha1 generator(MarlowenInputArchiveTestAccess::GetNamespace(archive));
    for (const std::uint64_t number : {std::uint64_t(0), std::uint64_t(1), std::uint64_t(9), std::uint64_t(29),
                                       std::uint64_t(5000123), std::uint64_t(4294967295U),
                                       std::uint64_t(18446744073709551615ULL)}) {
        EXPECT_EQ(archive.MakeObjectId(number), generator(std::to_string(number))) << number;
        // Asking again must give the same id, whether it is computed anew or taken from the table.
        EXPECT_EQ(archive.MakeObjectId(number), generator(std::to_string(number))) << "again " << number;
    }
    for (const std::uint32_t code : {0U, 7U, 148U, 4294967295U}) {
        EXPECT_EQ(archive.MakeClassId(code), generator(std::to_string(code))) << code;
    }
    // Many numbers, so that the table of ids grows while it holds them.
    for (std::uint64_t number = 1000; number < 6000; ++number) {
        ASSERT_EQ(archive.MakeObjectId(number), generator(std::to_string(number))) << number;
    }
    // Numbers that were stored before the table grew must still be found with their ids.
    for (std::uint64_t number = 1000; number < 6000; number += 7) {
        ASSERT_EQ(archive.MakeObjectId(number), generator(std::to_string(number))) << number;
    }
}

TEST_F(LegacyReaderTest, RecordsOfEveryShapeGetTheNameBasedIdsOfTheirNumbers)
{
    // Headers across the edges of the inflated blocks and chunks, records of their header
    // alone, references ahead and back, numbers out of order.
    LegacyArchiveBuilder builder;
    std::vector<std::uint64_t> numbers;
    for (std::uint64_t r = 0; r < 600; ++r) {
        // Every third record counts down from 9000000 and the others count up from 100: the
        // sequence starts 9000000, 107, 114, 8999997. The two ranges stay far apart, so no number
        // repeats, which would fail the read.
        const std::uint64_t number = r % 3 == 0 ? 9000000 - r : 100 + r * 7;
        numbers.push_back(number);
        LegacyRecord& record = builder.AddRecord(number, 1);
        // Every fifth record stays a bare header, except record 300, which gets one large field
        // below. The varying binary sizes move the following headers to ever different offsets.
        if (r % 5 != 0) {
            // Odd records refer back to the first record. Even ones refer to 100 + (r + 1) * 7,
            // which is the next record for r = 4 (135) but belongs to no record for r = 2 (121). A
            // reference gets its id from the number alone, so both kinds are valid.
            record.Add(5, V::Binary(std::string(r * 37 % 3001, 'p')))
                .Add(6, V::Ref(r % 2 == 0 ? 100 + (r + 1) * 7 : numbers.front()));
        }
        if (r == 300) {
            record.Add(7, V::Binary(std::string(300000, 'q')));
        }
    }
    m_snapshot = Read(builder.MakeFile());
    const boost::uuids::name_generator_sha1 generator(MarlowenInputArchiveTestAccess::GetNamespace(*m_archive));
    ASSERT_EQ(m_snapshot->GetObjects().size(), numbers.size());
    for (std::size_t r = 0; r < numbers.size(); ++r) {
        SCOPED_TRACE(r);
        const auto id = generator(std::to_string(numbers[r]));
        ASSERT_TRUE(m_snapshot->GetObjects().contains(id));
        if (r % 5 != 0) {
            // Repeats the formula used while building; the two have to be changed together.
            const std::uint64_t target = r % 2 == 0 ? 100 + (r + 1) * 7 : numbers.front();
            EXPECT_EQ(ValueOf<MarlowenInputArchive::UuidType>(m_snapshot->GetObject(id).GetFields().Find("6")),
                      generator(std::to_string(target)));
        }
    }
}

TEST_F(LegacyReaderTest, StringsDropTheirLastByte)
{
    LegacyArchiveBuilder builder;
    // The last byte goes whatever it is. Of the seven bytes of the first string the terminating
    // zero is lost, while the second has no terminator and loses its f.
    builder.AddRecord(1, 1)
        .Add(1, V::RawString(std::string("abcdef\0", 7), 7))
        .Add(2, V::RawString("abcdef", 6))
        .Add(3, V::RawString("", 0))
        .Add(4, V::Int32(4));
    const auto& fields = ReadRecord(builder).GetFields();
    EXPECT_EQ(fields.Find("1")->GetString(), "abcdef");
    EXPECT_EQ(fields.Find("2")->GetString(), "abcde");
    // Nothing to drop in an empty payload: an empty string, and the next field where it starts.
    EXPECT_EQ(fields.Find("3")->GetType(), SnapshotField::FT_STRING);
    EXPECT_EQ(fields.Find("3")->GetString(), "");
    EXPECT_TRUE(fields.Find("3")->IsValid());
    EXPECT_EQ(ValueOf<std::int32_t>(fields.Find("4")), 4);
}

TEST_F(LegacyReaderTest, ContainersGetElementIds)
{
    LegacyArchiveBuilder builder;
    // A container becomes a field of its own plus one field per element, named by position in
    // brackets. A map entry is a container of two: in 204[1][0] the 1 is the second entry and the
    // 0 is its key. Nested lists add another pair of brackets in the same way.
    builder.AddRecord(1, 1)
        .Add(203, V::List({V::Double(1), V::Double(2), V::Double(3)}))
        .Add(204, V::Map({{V::Int32(1), V::String("one")}, {V::Int32(2), V::String("two")}}))
        .Add(205, V::Mixed({V::Bool(true), V::String("x")}))
        .Add(206, V::Pair(V::Int32(5), V::Ref(0)))
        .Add(207, V::List({}))
        .Add(208, V::List({V::UInt32(1, 8), V::UInt32(2, 8)}))
        .Add(209, V::List({V::List({V::Int32(1)}), V::List({V::Int32(2), V::Int32(3)})}));
    const auto& fields = ReadRecord(builder).GetFields();
    // For a container the data size is the number of its elements, not a count of bytes.
    const auto size = [&](const char* id) { return fields.Find(id)->GetDataSize(); };
    EXPECT_EQ(size("203"), 3U);
    EXPECT_EQ(ValueOf<double>(fields.Find("203[2]")), 3.0);
    EXPECT_EQ(size("204"), 2U);
    EXPECT_EQ(size("204[1]"), 2U);
    EXPECT_EQ(ValueOf<std::int32_t>(fields.Find("204[1][0]")), 2);
    EXPECT_EQ(fields.Find("204[1][1]")->GetString(), "two");
    EXPECT_EQ(fields.Find("204[0][1]")->GetString(), "one");
    EXPECT_EQ(fields.Find("205[1]")->GetString(), "x");
    EXPECT_EQ(fields.Find("206[1]")->GetType(), SnapshotField::FT_UUID);
    EXPECT_EQ(fields.Find("207")->GetType(), SnapshotField::FT_CONTAINER);
    EXPECT_EQ(size("207"), 0U);
    EXPECT_EQ(fields.Find("208[1]")->GetType(), SnapshotField::FT_UINT32);
    EXPECT_EQ(ValueOf<std::uint32_t>(fields.Find("208[1]")), 2U);
    EXPECT_EQ(ValueOf<std::int32_t>(fields.Find("209[1][1]")), 3);
    // Codes 203 to 209 give 4, 7, 3, 3, 1, 3 and 6 fields. The map, for example, has itself, two
    // entries, two keys and two values.
    EXPECT_EQ(fields.size(), 27U);
}

TEST_F(LegacyReaderTest, ReferencesBecomeTheIdsOfTheirRecords)
{
    LegacyArchiveBuilder builder;
    // The record refers to number 7 before that record has been read; the id is the same one the
    // record gets later.
    builder.AddRecord(1, 1).Add(200, V::Ref(0)).Add(201, V::Ref(7));
    builder.AddRecord(7, 2);
    m_snapshot = Read(builder.MakeFile());
    const auto& fields = m_snapshot->GetObject(m_archive->MakeObjectId(1)).GetFields();
    boost::uuids::uuid nil{};
    boost::uuids::uuid seven{};
    std::memcpy(nil.data, fields.Find("200")->GetData(), 16);
    std::memcpy(seven.data, fields.Find("201")->GetData(), 16);
    EXPECT_TRUE(nil.is_nil());
    EXPECT_EQ(seven, m_archive->MakeObjectId(7));
    EXPECT_NO_THROW(m_snapshot->GetObject(seven));
}

TEST_F(LegacyReaderTest, MalformedFieldsFailWithTheirMessages)
{
    // An empty mixed container fails although an empty list is accepted. A pair has to hold
    // exactly two elements, and type code 0 is refused for a field, for list elements and for map
    // keys alike.
    const struct {
        const char* name;
        LegacyValue value;
        const char* message;
    } cases[] = {
        {"type code 0", V::Raw(0, ""), "type"},
        {"mixed container of none", V::Mixed({}), "size > 0"},
        {"pair of three", V::Raw(25, EncodeUInt32(3) + "\x07" + EncodeUInt32(1)), "size == 2"},
        {"element code 0", V::Raw(20, EncodeUInt32(2) + std::string(1, '\0')), "type"},
        {"map key code 0", V::Raw(21, EncodeUInt32(1) + std::string(1, '\0')), "type"},
    };
    for (const auto& item : cases) {
        LegacyArchiveBuilder builder;
        // The sixteen zero bytes keep the record long enough for its declared counts. Without them
        // the list of two elements would fail the size check with invalid format before its type
        // code was looked at.
        builder.AddRecord(1, 1).Add(5, item.value).AddBytes(std::string(16, '\0'));
        EXPECT_EQ(ReadError(builder.MakeFile()), item.message) << item.name;
    }

    LegacyArchiveBuilder twice;
    // The class differs, but the number alone decides that a record is repeated.
    twice.AddRecord(9, 1);
    twice.AddRecord(9, 2);
    EXPECT_EQ(ReadError(twice.MakeFile()), "object already exists");
}

TEST_F(LegacyReaderTest, TheSecondRecordOfANumberEndsTheRead)
{
    // A reference that meets the number first makes no record of it; the second record of
    // the number fails where it stands, before the damaged record after it.
    LegacyArchiveBuilder builder;
    builder.AddRecord(1, 1).Add(5, V::Ref(9));
    builder.AddRecord(9, 2);
    builder.AddRecord(9, 3);
    // This record would fail with the message type. Getting the other message shows that the read
    // ended at the repeat before it.
    builder.AddRecord(4, 1).Add(5, V::Raw(0, "")).AddBytes(std::string(16, '\0'));
    EXPECT_EQ(ReadError(builder.MakeFile()), "object already exists");

    LegacyArchiveBuilder once;
    // The same reference and record without the repeat: a number that was first met in a reference
    // does not count as an existing object.
    once.AddRecord(1, 1).Add(5, V::Ref(9));
    once.AddRecord(9, 2);
    m_snapshot = Read(once.MakeFile());
    ASSERT_EQ(m_snapshot->GetObjects().size(), 2U);
    EXPECT_EQ(m_snapshot->GetObject(m_archive->MakeObjectId(9)).GetClassId(), m_archive->MakeClassId(2));
}

TEST_F(LegacyReaderTest, HostileSizesCountsAndDepthsFailBeforeTheyCost)
{
    // One list level is the type byte 0x14, which is code 20, and a count of 1, five bytes in all.
    // Five thousand levels fit in 25000 bytes, so depth needs a limit of its own; the size of the
    // record does not hold it back.
    std::string deep = std::string(1, '\x14') + EncodeUInt32(1);
    std::string nested;
    for (int i = 0; i < 5000; ++i) {
        nested += deep;
    }
    // The first five values declare far more than the bytes that follow, such as nearly 4 GiB with
    // three bytes present. The declared size has to be held against the rest of the record before
    // memory is reserved for it.
    const struct {
        const char* name;
        LegacyValue value;
    } cases[] = {
        {"string of 4 GiB", V::Raw(15, EncodeUInt32(0xFFFFFFF0U) + "abc")},
        {"binary beyond the record", V::Raw(16, EncodeUInt32(1000) + "abc")},
        {"list of 2^31 elements", V::Raw(20, EncodeUInt32(0x80000000U) + "\x01\x01")},
        {"map of 2^31 entries", V::Raw(21, EncodeUInt32(0x80000000U) + "\x01\x01\x01\x01")},
        {"mixed container of 2^31", V::Raw(23, EncodeUInt32(0x80000000U) + "\x01\x01")},
        {"lists 5000 deep", V::Raw(20, EncodeUInt32(1) + nested)},
    };
    for (const auto& item : cases) {
        LegacyArchiveBuilder builder;
        builder.AddRecord(1, 1).Add(5, item.value);
        EXPECT_EQ(ReadError(builder.MakeFile()), "invalid format") << item.name;
    }

    // A field that runs past the record's own size.
    LegacyArchiveBuilder overrun;
    // The field takes 13 bytes: code 4, type 1 and a double of 8. The size word covers the 16
    // bytes of the header and just 6 of those 13.
    overrun.AddRecord(1, 1).Add(5, V::Double(1.0)).SetSizeWord(16 + 6);
    EXPECT_EQ(ReadError(overrun.MakeFile()), "invalid format");

    // An inflated body beyond the bound, however it compresses.
    LegacyArchiveBuilder big;
    // A run of one letter deflates to very little, so the small file passes unnoticed unless the
    // inflated bytes are counted. The last check reads the same file under the default limits and
    // succeeds.
    big.AddRecord(1, 1).Add(5, V::Binary(std::string(100000, 'a')));
    LegacyReadLimits limits;
    limits.maxBodyBytes = 50000;
    EXPECT_EQ(ReadError(big.MakeFile(), limits), "invalid format");
    EXPECT_EQ(ReadError(big.MakeFile()), "");
}

/// A file with endless distinct field ids (codes, or elements of a container) fails at the
/// bound, and the ids of the failed read are given back: the next document has them all.
TEST_F(LegacyReaderTest, NewFieldIdsFailAtTheirBoundAndAFailedReadKeepsNone)
{
    constexpr int kBound = 3000;
    // Each code makes one new field id. Ids of a successful read stay in the process, so the
    // starting codes in the cases lie 10000 apart; a range that was used before would add nothing
    // to the count.
    const auto codes = [](std::uint32_t first, int count) {
        LegacyArchiveBuilder builder;
        LegacyRecord& record = builder.AddRecord(1, 1);
        for (int i = 0; i < count; ++i) {
            record.Add(first + std::uint32_t(i), V::Bool(true));
        }
        return builder.MakeFile();
    };
    // A list of n elements makes n + 1 ids, its own included. At the bound of 3000, a list of 3000
    // elements fails and one of 2999 just fits.
    const auto elements = [](std::uint32_t code, int count) {
        LegacyArchiveBuilder builder;
        builder.AddRecord(1, 1).Add(code, V::List(std::vector<V>(std::size_t(count), V::Bool(false))));
        return builder.MakeFile();
    };
    const struct {
        const char* name;
        std::string file;
        std::string error;
        std::size_t added;
    } cases[] = {
        {"distinct codes", codes(910000, kBound + 1), "invalid format", 0},
        // The container's own id and its elements' ids.
        {"container elements", elements(920000, kBound), "invalid format", 0},
        {"codes up to the bound", codes(930000, kBound), "", kBound},
        {"elements up to the bound", elements(940000, kBound - 1), "", kBound},
    };
    for (const auto& c : cases) {
        LegacyReadLimits limits;
        limits.maxFieldIds = kBound;
        const std::size_t before = serialization::detail::CountFieldIds();
        EXPECT_EQ(ReadError(c.file, limits), c.error) << c.name;
        // The archive goes before the count is taken, so the number shows what the process keeps
        // once the import is over.
        m_archive.reset();
        EXPECT_EQ(serialization::detail::CountFieldIds(), before + c.added) << c.name;
    }
}

TEST_F(LegacyReaderTest, ADamagedDeflateStreamFails)
{
    LegacyArchiveBuilder builder;
    builder.AddRecord(1, 1).Add(5, V::String(std::string(2000, 'q')));
    std::string file = builder.MakeFile();
    // Starts seven bytes into the stream, behind the 33 bytes of the file's header, and leaves the
    // last four bytes alone. The damage thus hits the compressed data itself. Any message is
    // accepted, because it depends on where inflating first goes wrong.
    for (std::size_t i = 40; i < file.size() - 4; i += 7) {
        file[i] = static_cast<char>(file[i] ^ 0x5A);
    }
    EXPECT_NE(ReadError(file), "");
}

TEST_F(LegacyReaderTest, ACutOrFalseDeflateStreamFailsReadErrorAndBytesAfterItAreNotRead)
{
    // Payloads that deflate cannot shrink, in bodies of one block of the inflated body and of
    // several. A stream cut anywhere, its first block or the body's signature included, fails
    // as a failing stream does, and so does a false checksum.
    const auto noise = [](std::size_t length) {
        std::string bytes(length, '\0');
        // The fixed seed makes the bytes the same on each call, so the check at the end can build
        // the expected payload again. The top byte is taken because the low bits of such a
        // generator repeat after short periods.
        std::uint32_t state = 12345;
        for (char& byte : bytes) {
            state = state * 1103515245U + 12345U;
            byte = static_cast<char>(state >> 24);
        }
        return bytes;
    };
    // The signature of 29 bytes and the driver word of 4, without any stream.
    const std::string header = MakeLegacyFile("").substr(0, 33);
    for (const std::size_t payload : {std::size_t(10), std::size_t(20000), std::size_t(70000)}) {
        SCOPED_TRACE(payload);
        LegacyArchiveBuilder builder;
        builder.AddRecord(1, 1).Add(5, V::Binary(noise(payload))).Add(6, V::Int32(7));
        const std::string body = builder.MakeBody();
        const std::string stream = Deflate(body);
        // A stream that stops early is a read error. A complete stream whose body is too short
        // gives eof instead, as the tests of cut bodies expect.
        const char* const cutFails = "read error";
        std::string falseChecksum = stream;
        // Flipping one bit always changes the byte. The data still inflates completely, so nothing
        // but the comparison of the checksum can notice it.
        falseChecksum.back() = static_cast<char>(falseChecksum.back() ^ 1);
        const struct {
            const char* name;
            std::string file;
            const char* message;
        } cases[] = {
            {"no stream", header, cutFails},
            {"cut after two bytes", header + stream.substr(0, 2), cutFails},
            {"cut in the middle", header + stream.substr(0, stream.size() / 2), cutFails},
            {"cut before the checksum", header + stream.substr(0, stream.size() - 4), cutFails},
            {"cut inside the checksum", header + stream.substr(0, stream.size() - 1), cutFails},
            {"false checksum", header + falseChecksum, cutFails},
            {"whole", header + stream, ""},
            {"bytes after the stream", header + stream + "trailing bytes", ""},
        };
        for (const auto& item : cases) {
            EXPECT_EQ(ReadError(item.file), item.message) << item.name;
        }
        // Bytes behind the stream must not find their way into the body either, so the contents
        // are compared and not just the absence of an error.
        m_snapshot = Read(header + stream + std::string(5000, 'x'));
        const auto& fields = m_snapshot->GetObject(m_archive->MakeObjectId(1)).GetFields();
        EXPECT_EQ(fields.Find("5")->GetString(), noise(payload));
        EXPECT_EQ(ValueOf<std::int32_t>(fields.Find("6")), 7);
    }
}

TEST_F(LegacyReaderTest, AnArchiveLeftOrFailedEarlyInALongBodyEndsItsRead)
{
    // Megabytes of body that inflate far ahead of a reader that stops at the start.
    LegacyArchiveBuilder builder;
    // Two elements are declared and one byte follows, so the very first record fails the size
    // check while about 8 MB of body still lie behind it.
    builder.AddRecord(1, 1).Add(5, V::Raw(20, EncodeUInt32(2) + std::string(1, '\0')));
    for (int r = 2; r < 400; ++r) {
        builder.AddRecord(std::uint64_t(r), 1).Add(5, V::Binary(std::string(20000, char('a' + r % 26))));
    }
    const std::string path = WriteFile(builder.MakeFile());
    for (int round = 0; round < 3; ++round) {
        {
            // This archive is destroyed right after opening, with nothing read. The block ends its
            // life before the next archive opens the same file, and the test would hang here if
            // work begun by Open were not stopped.
            MarlowenInputArchive opened(path);
            opened.Open();
        }
        MarlowenInputArchive failing(path);
        failing.Open();
        EXPECT_EQ(ErrorOf([&] { failing.ReadSnapshot(0); }), "invalid format");
    }
    // The same records without the bad one read to the end.
    LegacyArchiveBuilder good;
    for (int r = 2; r < 400; ++r) {
        good.AddRecord(std::uint64_t(r), 1).Add(5, V::Binary(std::string(20000, char('a' + r % 26))));
    }
    m_snapshot = Read(good.MakeFile());
    // Records 2 to 399 make 398.
    EXPECT_EQ(m_snapshot->GetObjects().size(), 398U);
    EXPECT_EQ(m_snapshot->GetObject(m_archive->MakeObjectId(399)).GetFields().Find("5")->GetString(),
              std::string(20000, char('a' + 399 % 26)));
}

TEST_F(LegacyReaderTest, EveryImportDrawsItsOwnIds)
{
    // Both archives get the same path, so ids that differ cannot come from the file name: each
    // archive has a namespace of its own. Within one archive a number keeps its id, which is what
    // lets references find their records.
    MarlowenInputArchive first("a");
    MarlowenInputArchive second("a");
    EXPECT_EQ(first.MakeObjectId(7), first.MakeObjectId(7));
    EXPECT_NE(first.MakeObjectId(7), first.MakeObjectId(8));
    EXPECT_NE(first.MakeObjectId(7), second.MakeObjectId(7));
    EXPECT_NE(first.MakeClassId(29), second.MakeClassId(29));
    EXPECT_EQ(first.MakeObjectId(7).version(), boost::uuids::uuid::version_name_based_sha1);
}

}  // namespace
}  // namespace mw::importexport::test
