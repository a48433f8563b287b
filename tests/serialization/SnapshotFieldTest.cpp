/*
 * Checks SnapshotField, a record of id, type, data pointer and size, together with the table that
 * interns field ids and the conversions between Boost times and 64-bit ticks. Table-driven tests
 * loop over local rows, SCOPED_TRACE names the failing one, and rejected input goes through
 * ExpectCheckFails. Field ids are entries in a table that the whole process shares, so the scope
 * tests use texts of their own and measure against a count taken at their start. A FieldIdScope
 * releases the ids it alone made when it ends, unless Keep was called first.
 */
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <gtest/gtest.h>

#include "serialization/SnapshotField.h"

namespace mw::serialization {
namespace {

using Field = SnapshotField;
namespace pt = boost::posix_time;

// Passes only if the call throws a std::runtime_error whose text equals the given one exactly. An
// exception of another type is not caught here and fails the test through GoogleTest. The failures
// are non-fatal, so the caller goes on with its next check.
template <class F>
void ExpectCheckFails(F&& call, const char* text)
{
    try {
        call();
        ADD_FAILURE() << "no exception, expected " << text;
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), text);
    }
}

TEST(SnapshotFieldTest, EveryCodeHasItsNameAndSizeOrIsRejected)
{
    struct Entry {
        const char* name;
        SnapshotField::SizeType size;
    };
    // Written out from the type table; nullptr marks codes that are no type.
    const Entry table[32] = {
        {"null", 0},   {"bool", 1},    {"uint8", 1},     {"int8", 1},     {"uint16", 2},   {"int16", 2},
        {"uint32", 4}, {"int32", 4},   {nullptr, 0},     {nullptr, 0},    {"uint64", 8},   {"int64", 8},
        {"float", 4},  {"double", 8},  {nullptr, 0},     {"string", 0},   {"binary", 0},   {nullptr, 0},
        {nullptr, 0},  {nullptr, 0},   {"container", 0}, {nullptr, 0},    {nullptr, 0},    {nullptr, 0},
        {nullptr, 0},  {nullptr, 0},   {"uuid", 16},     {"date", 8},     {"duration", 8}, {"color", 4},
        {nullptr, 0},  {nullptr, 0},
    };
    // The array index is the type code, so the order of the rows matters: row 12 is float and row
    // 26 is uuid with 16 bytes. A new type has to go in at its own code, not at the end.
    for (int code = 0; code < 32; ++code) {
        SCOPED_TRACE(code);
        const auto type = static_cast<Field::Type>(code);
        if (table[code].name == nullptr) {
            EXPECT_FALSE(Field::IsType(type));
            ExpectCheckFails([&] { Field::GetSize(type); }, "false");
            ExpectCheckFails([&] { Field::ToString(type); }, "false");
            continue;
        }
        EXPECT_TRUE(Field::IsType(type));
        EXPECT_STREQ(Field::ToString(type), table[code].name);
        EXPECT_EQ(Field::GetSize(type), table[code].size);
        EXPECT_EQ(Field::FromString(table[code].name), type);
    }
    EXPECT_FALSE(Field::IsType(static_cast<Field::Type>(-1)));
}

TEST(SnapshotFieldTest, TypeNamesAreCaseSensitive)
{
    EXPECT_EQ(Field::FromString("double"), Field::FT_DOUBLE);
    for (const char* name : {"Double", "DOUBLE", "", "double ", "int", "14"}) {
        ExpectCheckFails([&] { Field::FromString(name); }, "false");
    }
}

TEST(SnapshotFieldTest, ValidityFollowsTheTypeTable)
{
    const char bytes[16] = {};
    // A null field has neither data nor size. Strings and binaries have both or neither. A
    // container must have null data, while its size is free, as the rows with 0 and 5 show.
    // Fixed-size types need data and exactly their table size, so uint32 passes with 4 bytes and
    // fails with 8. Code 14 is no type and is invalid with or without data.
    const struct {
        Field::Type type;
        const char* data;
        Field::SizeType size;
        bool valid;
    } cases[] = {
        {Field::FT_NULL, nullptr, 0, true},
        {Field::FT_NULL, bytes, 0, false},
        {Field::FT_NULL, nullptr, 1, false},
        {Field::FT_STRING, nullptr, 0, true},
        {Field::FT_STRING, bytes, 3, true},
        {Field::FT_STRING, bytes, 0, false},
        {Field::FT_STRING, nullptr, 3, false},
        {Field::FT_BINARY, bytes, 16, true},
        {Field::FT_BINARY, bytes, 0, false},
        {Field::FT_CONTAINER, nullptr, 0, true},
        {Field::FT_CONTAINER, nullptr, 5, true},
        {Field::FT_CONTAINER, bytes, 0, false},
        {Field::FT_UINT32, bytes, 4, true},
        {Field::FT_UINT32, bytes, 8, false},
        {Field::FT_UINT32, nullptr, 4, false},
        {Field::FT_BOOL, bytes, 1, true},
        {Field::FT_UUID, bytes, 16, true},
        {Field::FT_UUID, bytes, 15, false},
        {Field::FT_DATE, bytes, 8, true},
        {Field::FT_COLOR, bytes, 4, true},
        {static_cast<Field::Type>(14), bytes, 0, false},
        {static_cast<Field::Type>(14), nullptr, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " size " << c.size << (c.data ? " data" : " null"));
        EXPECT_EQ(Field("x", c.type, c.data, c.size).IsValid(), c.valid);
    }
}

TEST(SnapshotFieldTest, EqualityComparesBytesNotPointers)
{
    const char a[] = "abcd";
    const char b[] = "abcd";
    const char c[] = "abce";
    EXPECT_EQ(Field("x", Field::FT_STRING, a, 4), Field("x", Field::FT_STRING, b, 4));
    EXPECT_NE(Field("x", Field::FT_STRING, a, 4), Field("x", Field::FT_STRING, c, 4));
    EXPECT_EQ(Field("x", Field::FT_STRING, a, 3), Field("x", Field::FT_STRING, c, 3));
    EXPECT_NE(Field("x", Field::FT_STRING, a, 4), Field("y", Field::FT_STRING, a, 4));
    EXPECT_NE(Field("x", Field::FT_STRING, a, 4), Field("x", Field::FT_BINARY, a, 4));
    EXPECT_NE(Field("x", Field::FT_STRING, a, 4), Field("x", Field::FT_STRING, a, 3));
    // Null data and data differ even with nothing to compare.
    EXPECT_NE(Field("x", Field::FT_STRING, nullptr, 0), Field("x", Field::FT_STRING, a, 0));
    // Both containers have null data with size 2: equality must not try to read two bytes through
    // the null pointer.
    EXPECT_EQ(Field("x", Field::FT_CONTAINER, nullptr, 2), Field("x", Field::FT_CONTAINER, nullptr, 2));
}

TEST(SnapshotFieldTest, ConstructionAndStringAccess)
{
    ExpectCheckFails([] { Field("", Field::FT_NULL, nullptr, 0); }, "field id cannot be empty");

    const char text[] = "hello";
    const Field field("greeting", Field::FT_STRING, text, 5);
    EXPECT_EQ(field.GetId(), "greeting");
    EXPECT_EQ(field.GetType(), Field::FT_STRING);
    EXPECT_EQ(field.GetDataSize(), 5u);
    // EXPECT_EQ on two char pointers compares addresses. The field keeps the caller's pointer and
    // makes no copy, so the bytes must stay alive as long as the field's data is used.
    EXPECT_EQ(field.GetData(), text);
    EXPECT_EQ(field.GetString(), "hello");
    EXPECT_EQ(Field("b", Field::FT_BINARY, text, 2).GetString(), "he");
    EXPECT_EQ(Field("s", Field::FT_STRING, nullptr, 0).GetString(), "");
    ExpectCheckFails([&] { Field("n", Field::FT_INT32, text, 4).GetString(); }, "not a string");
}

TEST(SnapshotFieldTest, SizesTypesAndDataKeepTheirValues)
{
    const char bytes[4] = {'a', 'b', 'c', 'd'};
    constexpr Field::SizeType kMax = Field::kMaxDataSize;
    constexpr Field::SizeType kAll = std::numeric_limits<Field::SizeType>::max();
    // Sizes above kMaxDataSize are accepted while the data pointer is null, up to the largest
    // SizeType. Type codes from -128 to 127 are kept, and the rows outside that range come back as
    // -128. The row with -1000 shows that this is no mere cut to the low byte, which would give
    // 24.
    const struct {
        Field::Type type;
        const char* data;
        Field::SizeType size;
        Field::Type keptType;
    } cases[] = {
        {Field::FT_CONTAINER, nullptr, 0, Field::FT_CONTAINER},
        {Field::FT_CONTAINER, nullptr, kMax, Field::FT_CONTAINER},
        {Field::FT_CONTAINER, nullptr, kMax + 1, Field::FT_CONTAINER},
        {Field::FT_CONTAINER, nullptr, kAll / 2, Field::FT_CONTAINER},
        {Field::FT_CONTAINER, nullptr, kAll, Field::FT_CONTAINER},
        {Field::FT_STRING, nullptr, kAll, Field::FT_STRING},
        {Field::FT_BINARY, bytes, 4, Field::FT_BINARY},
        {Field::FT_CONTAINER, bytes, 3, Field::FT_CONTAINER},
        {static_cast<Field::Type>(-1), bytes, 4, static_cast<Field::Type>(-1)},
        {static_cast<Field::Type>(127), nullptr, 0, static_cast<Field::Type>(127)},
        {static_cast<Field::Type>(-128), nullptr, 0, static_cast<Field::Type>(-128)},
        {static_cast<Field::Type>(128), nullptr, 0, static_cast<Field::Type>(-128)},
        {static_cast<Field::Type>(-1000), bytes, 2, static_cast<Field::Type>(-128)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " size " << c.size << (c.data ? " data" : " null"));
        const Field field("packed", c.type, c.data, c.size);
        EXPECT_EQ(field.GetId(), "packed");
        EXPECT_EQ(field.GetType(), c.keptType);
        EXPECT_EQ(field.GetDataSize(), c.size);
        EXPECT_EQ(field.GetData(), c.data);
        const Field copy = field;
        EXPECT_EQ(copy, field);
        // The neighbouring size must compare as different, even kAll against kAll - 1, so no size
        // is rounded or capped. One less rather than one more keeps the comparison within the
        // bytes array; for size 0, whose rows have no data, 1 is used.
        EXPECT_NE(copy, Field("packed", c.type, c.data, c.size == 0 ? 1 : c.size - 1));
    }
    // The field does not read its data, so the largest size needs no bytes behind it here.
    EXPECT_EQ(Field("x", Field::FT_BINARY, bytes, kMax).GetDataSize(), kMax);
    EXPECT_FALSE(Field("x", static_cast<Field::Type>(300), nullptr, 0).IsValid());
    ExpectCheckFails([&] { Field("x", Field::FT_BINARY, bytes, kMax + 1); }, "field data too large");
}

TEST(SnapshotFieldTest, ManyIdsStayApart)
{
    // More ids than one chunk of the id table holds: each field still names its own id.
    std::vector<Field> fields;
    for (int i = 0; i < 9000; ++i) {
        fields.emplace_back("many" + std::to_string(i), Field::FT_NULL, nullptr, 0);
    }
    for (int i = 0; i < 9000; ++i) {
        ASSERT_EQ(fields[std::size_t(i)].GetId(), "many" + std::to_string(i));
        ASSERT_EQ(fields[std::size_t(i)], Field("many" + std::to_string(i), Field::FT_NULL, nullptr, 0));
    }
    // The positions 1 and 4097 are 4096 apart and share their low twelve bits, so an id stored
    // with too few bits would make these two fields equal.
    EXPECT_NE(fields[1], fields[4097]);
    EXPECT_EQ(fields[4097].GetInternedId(), Field("many4097", Field::FT_NULL, nullptr, 0).GetInternedId());
}

/// A read that fails gives back the ids only it made; what existed before it, and what
/// anything outside it interned meanwhile, stays as it was.
TEST(FieldIdScopeTest, AFailedReadReleasesOnlyTheIdsItAloneMade)
{
    const detail::InternedFieldId* before = detail::InternFieldId("scopeBefore");
    const std::size_t count = detail::CountFieldIds();
    const detail::InternedFieldId* shared = nullptr;
    {
        // Keep is not called in this block, so its end acts as the failed read and the scope's
        // destructor releases the ids.
        detail::FieldIdScope scope;
        EXPECT_EQ(scope.Intern("scopeBefore"), before);
        for (int i = 0; i < 5000; ++i) {
            ASSERT_NE(scope.Intern("scopeOwn" + std::to_string(i)), nullptr);
        }
        shared = scope.Intern("scopeShared");
        // Another part of the program stores a field under the same id while the read runs.
        EXPECT_EQ(detail::InternFieldId("scopeShared"), shared);
        EXPECT_EQ(detail::CountFieldIds(), count + 5001);
    }
    // The 5000 own ids are gone. The shared one stays because the outside call to InternFieldId
    // laid claim to it, and its pointer is still good.
    EXPECT_EQ(detail::CountFieldIds(), count + 1);
    EXPECT_EQ(shared->text, "scopeShared");
    EXPECT_EQ(detail::InternFieldId("scopeShared"), shared);
    EXPECT_EQ(before->text, "scopeBefore");

    // Released places are taken again by new ids, each with its own text.
    std::vector<Field> fields;
    for (int i = 0; i < 5000; ++i) {
        fields.emplace_back("scopeNext" + std::to_string(i), Field::FT_NULL, nullptr, 0);
    }
    EXPECT_EQ(detail::CountFieldIds(), count + 5001);
    for (int i = 0; i < 5000; ++i) {
        ASSERT_EQ(fields[std::size_t(i)].GetId(), "scopeNext" + std::to_string(i));
        ASSERT_EQ(fields[std::size_t(i)].GetInternedId(), detail::InternFieldId("scopeNext" + std::to_string(i)));
    }
}

/// However many ids a failed read made next to those that stay, also while ids that stay
/// were made by others, exactly its own go: each id that stays is still found as itself (not
/// made anew), and each released text is new again.
TEST(FieldIdScopeTest, ReleasingAFewOrManyIdsKeepsEveryOtherIdFound)
{
    // The rows vary the share of ids to remove. In the first, 700 of 6000 go and 4600 + 700 stay;
    // the second has the same totals with the kept ids made beforehand; in the third 9000 go and
    // 100 stay; in the last it is 3000 of each.
    const struct {
        const char* prefix;
        /// Ids that stay, made before the read and while it runs (one after each of its own).
        int keptBefore;
        // Must not exceed released, since these ids are made inside the loop over the scope's own
        // ids.
        int keptDuring;
        int released;
    } cases[] = {{"fewAmongMany", 4600, 700, 700},
                 {"fewAmongManyAfter", 5300, 0, 700},
                 {"manyAmongFew", 50, 50, 9000},
                 {"asMany", 0, 3000, 3000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        // The prefix keeps the texts of the cases apart. The kept ids of an earlier case are still
        // in the process-wide table, and meeting one of them would upset the counts.
        const auto text = [&](const char* kind, int i) { return std::string(c.prefix) + kind + std::to_string(i); };
        std::vector<const detail::InternedFieldId*> kept;
        for (int i = 0; i < c.keptBefore; ++i) {
            kept.push_back(detail::InternFieldId(text("Kept", i)));
        }
        const std::size_t count = detail::CountFieldIds();
        {
            detail::FieldIdScope scope;
            for (int i = 0; i < c.released; ++i) {
                ASSERT_NE(scope.Intern(text("Gone", i)), nullptr);
                if (i < c.keptDuring) {
                    // Numbering goes on after keptBefore, so that kept[i] belongs to the text with
                    // number i, which the lookup below relies on.
                    kept.push_back(detail::InternFieldId(text("Kept", c.keptBefore + i)));
                }
            }
            EXPECT_EQ(detail::CountFieldIds(), count + std::size_t(c.released + c.keptDuring));
        }
        EXPECT_EQ(detail::CountFieldIds(), count + std::size_t(c.keptDuring));
        // A scope finds ids through the process's index only.
        detail::FieldIdScope check;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            ASSERT_EQ(check.Intern(text("Kept", int(i))), kept[i]) << i;
        }
        // An id that had been lost would have been made anew and raised the count, even if it
        // landed at its old address.
        EXPECT_EQ(detail::CountFieldIds(), count + std::size_t(c.keptDuring));
        // None of the released texts is still known, so each adds one id: in the third case the
        // count ends at its start + 50 + 9000. Keep is not called on check, so these ids go again
        // at the end of the loop body.
        for (int i = 0; i < c.released; ++i) {
            ASSERT_EQ(check.Intern(text("Gone", i))->text, text("Gone", i));
        }
        EXPECT_EQ(detail::CountFieldIds(), count + std::size_t(c.keptDuring + c.released));
    }
}

TEST(FieldIdScopeTest, AKeptReadKeepsItsIdsAndTheBoundCountsNewIdsOnly)
{
    const detail::InternedFieldId* old = detail::InternFieldId("boundOld");
    const std::size_t count = detail::CountFieldIds();
    const detail::InternedFieldId* kept = nullptr;
    {
        detail::FieldIdScope scope(2);
        EXPECT_EQ(scope.GetMaxNewIds(), 2U);
        kept = scope.Intern("boundNew0");
        ASSERT_NE(kept, nullptr);
        ASSERT_NE(scope.Intern("boundNew1"), nullptr);
        // The third new id is over the limit of 2. Intern reports this with a null pointer instead
        // of an exception, and the scope stays usable afterwards.
        EXPECT_EQ(scope.Intern("boundNew2"), nullptr);
        // Ids the scope has, and ids the process had, are no new ones.
        EXPECT_EQ(scope.Intern("boundNew0"), kept);
        EXPECT_EQ(scope.Intern("boundOld"), old);
        // Without this call the end of the block would release both new ids, and kept would point
        // to a released entry.
        scope.Keep();
    }
    EXPECT_EQ(detail::CountFieldIds(), count + 2);
    EXPECT_EQ(kept->text, "boundNew0");
    EXPECT_EQ(detail::InternFieldId("boundNew0"), kept);
}

TEST(SnapshotFieldTest, SubfieldIdsNest)
{
    EXPECT_EQ(MakeSubfieldId("points", 0), "points[0]");
    EXPECT_EQ(MakeSubfieldId("points", 10), "points[10]");
    EXPECT_EQ(MakeSubfieldId(MakeSubfieldId("resourceUnits", 3), 1), "resourceUnits[3][1]");
    EXPECT_EQ(MakeSubfieldId("x", 18446744073709551615ULL), "x[18446744073709551615]");
}

TEST(SnapshotFieldTest, DateTicksAreJulianMicroseconds)
{
    constexpr std::int64_t kDay = 86400000000LL;
    // Ticks are the Julian day number times kDay plus the time since midnight: 2000-01-01 is day
    // 2451545, and 2451545 * 86400000000 = 211813488000000000. One second before that midnight is
    // 1000000 less. The special values take the ends of the 64-bit range, with not_a_date_time one
    // below the maximum.
    const struct {
        pt::ptime time;
        std::int64_t ticks;
    } cases[] = {
        {pt::ptime(boost::gregorian::date(2000, 1, 1)), 211813488000000000LL},
        // Julian day 2440588 is 1970-01-01.
        {pt::ptime(boost::gregorian::date(1970, 1, 1)), 2440588LL * kDay},
        {pt::ptime(boost::gregorian::date(2000, 1, 2), pt::microseconds(1)), 211813488000000000LL + kDay + 1},
        {pt::ptime(boost::gregorian::date(1999, 12, 31), pt::hours(23) + pt::minutes(59) + pt::seconds(59)),
         211813488000000000LL - 1000000},
        {pt::ptime(pt::neg_infin), std::numeric_limits<std::int64_t>::min()},
        {pt::ptime(pt::pos_infin), std::numeric_limits<std::int64_t>::max()},
        {pt::ptime(pt::not_a_date_time), 0x7FFFFFFFFFFFFFFELL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticks);
        EXPECT_EQ(ToTicks(c.time), c.ticks);
        const pt::ptime back = DateFromTicks(c.ticks);
        EXPECT_EQ(ToTicks(back), c.ticks);
        EXPECT_EQ(back.is_not_a_date_time(), c.time.is_not_a_date_time());
        EXPECT_EQ(back.is_pos_infinity(), c.time.is_pos_infinity());
        EXPECT_EQ(back.is_neg_infinity(), c.time.is_neg_infinity());
        if (!c.time.is_special()) {
            EXPECT_EQ(back, c.time);
        }
    }
}

TEST(SnapshotFieldTest, DurationTicksAreSignedMicroseconds)
{
    // Hours are not folded into days: 100 h = 360000 s = 360000000000 ticks. A negative duration
    // is simply a negative count, and the special values have the same codes as for dates.
    const struct {
        pt::time_duration duration;
        std::int64_t ticks;
    } cases[] = {
        {pt::seconds(0), 0},
        {-(pt::seconds(1) + pt::milliseconds(500)), -1500000},
        {pt::hours(100), 360000000000LL},
        {pt::time_duration(pt::neg_infin), std::numeric_limits<std::int64_t>::min()},
        {pt::time_duration(pt::pos_infin), std::numeric_limits<std::int64_t>::max()},
        {pt::time_duration(pt::not_a_date_time), 0x7FFFFFFFFFFFFFFELL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticks);
        EXPECT_EQ(ToTicks(c.duration), c.ticks);
        const pt::time_duration back = DurationFromTicks(c.ticks);
        EXPECT_EQ(ToTicks(back), c.ticks);
        EXPECT_EQ(back.is_not_a_date_time(), c.duration.is_not_a_date_time());
        EXPECT_EQ(back.is_pos_infinity(), c.duration.is_pos_infinity());
        EXPECT_EQ(back.is_neg_infinity(), c.duration.is_neg_infinity());
    }
}

}  // namespace
}  // namespace mw::serialization
