/*
 * Checks how a Memento writes values into the fields of a stored object and reads them back,
 * covering field types, nested field ids, conversions and refusals. A test either stores through
 * one memento and reads through another, or plants raw fields with the Add helpers to imitate data
 * that a plain store would not produce. Mementos from the fixture work on the same snapshot and
 * object, so what one temporary writes the next can read. A value that cannot be converted raises
 * an exception with the code InvalidFieldFormat, while an absent field or an unknown enumeration
 * number makes the reading call return false and leaves the target alone.
 */
#include <any>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <boost/container_hash/hash.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/uuid/string_generator.hpp>
#include <gtest/gtest.h>

#include "common/TestUtils.h"

#include "SnapshotTestAccess.h"
#include "TestObjects.h"
#include "serialization/Memento.h"
#include "serialization/ObjectManager.h"

using namespace mw::serialization;
using mw::test::Document;
using mw::test::Item;
using mw::test::Shade;
namespace pt = boost::posix_time;

namespace {

const ClassIdType kClassId = boost::uuids::string_generator()("00000000-0000-0000-0000-0000000000c1");
// Doubles as an arbitrary uuid value wherever a test needs a field that holds an id.
const ObjectIdType kObjectId = boost::uuids::string_generator()("00000000-0000-0000-0000-0000000000a1");

/// One stored object and mementos over it.
class MementoTest : public ::testing::Test {
protected:
    MementoTest() { Reset(); }

    /// Starts again with an empty stored object.
    void Reset()
    {
        // The object lives in the snapshot, so both are replaced together. Keeping the old
        // m_object after this line would leave it pointing into the snapshot that has just been
        // destroyed.
        m_snapshot = SnapshotTestAccess::MakeRoot();
        m_object = &SnapshotTestAccess::AddObject(*m_snapshot, kClassId, kObjectId, 1,
                                                  pt::ptime(boost::gregorian::date(2020, 1, 1)),
                                                  pt::ptime(boost::gregorian::date(2020, 1, 1)));
    }

    // The null last argument means that no object manager takes notes of refused values. A test
    // that wants to see those notes has to build its Memento by hand.
    Memento Make(Memento::Operation operation) { return Memento(*m_snapshot, *m_object, operation, nullptr); }

    // The field gets exactly sizeof(T) bytes and nothing compares T with the given type tag.
    // Callers therefore spell out the width, such as std::int32_t{2} for FT_INT32, and pass an
    // unsigned char for the single byte of FT_BOOL.
    template <class T>
    void AddRaw(const std::string& id, SnapshotField::Type type, const T& value)
    {
        SnapshotTestAccess::AddField(*m_snapshot, *m_object, id, type, sizeof(T),
                                     reinterpret_cast<const SnapshotField::DataType*>(&value));
    }

    void AddText(const std::string& id, const std::string& text)
    {
        // The size is the text length without a terminator, and an empty text is planted as size 0
        // with a null data pointer.
        SnapshotTestAccess::AddField(*m_snapshot, *m_object, id, SnapshotField::FT_STRING, text.size(),
                                     text.empty() ? nullptr : text.data());
    }

    void AddContainer(const std::string& id, std::size_t count)
    {
        // For a container the size argument is the number of children, not bytes. The children are
        // separate fields that the caller adds under ids such as "id[0]", and the count need not
        // agree with them, which several tests use.
        SnapshotTestAccess::AddField(*m_snapshot, *m_object, id, SnapshotField::FT_CONTAINER, count, nullptr);
    }

    const SnapshotField& Field(const std::string& id) const
    {
        // The cast makes this a lookup on a const object, so the helper cannot alter the fields it
        // inspects.
        const SnapshotField* field = static_cast<const SnapshotObject*>(m_object)->GetField(id);
        EXPECT_NE(field, nullptr) << id;
        return *field;
    }

    // Stores the value under the id "value" in a fresh object and reads it into a
    // default-constructed T. The field stays behind afterwards, so a test can go on to inspect
    // "value" and its children, but fields added before the call are gone.
    template <class T>
    T RoundTrip(const T& value)
    {
        Reset();
        Make(Memento::STORE).Set("value", value);
        T read{};
        EXPECT_TRUE(Make(Memento::RESTORE).Get("value", read));
        return read;
    }

    std::unique_ptr<Snapshot> m_snapshot;
    SnapshotObject* m_object = nullptr;
};


// Gives false both when nothing is thrown and when an Exception carries another code. Exceptions
// of unrelated types pass through and fail the test by themselves.
template <class F>
bool FailsWithInvalidFormat(F&& function)
{
    try {
        function();
    } catch (const Exception& e) {
        return e.GetCode() == ExceptionCode::InvalidFieldFormat;
    }
    return false;
}

TEST_F(MementoTest, OperationChecks)
{
    // ErrorOf yields the text of the failed check, so these expectations are tied to the exact
    // wording of the conditions inside Memento.
    EXPECT_EQ(mw::test::ErrorOf([&] { Make(Memento::RESTORE).Set("a", 1); }), "m_operation == STORE");
    int value = 0;
    EXPECT_EQ(mw::test::ErrorOf([&] { Make(Memento::STORE).Get("a", value); }),
              "m_operation == RESTORE || m_operation == VALIDATE");
    EXPECT_EQ(mw::test::ErrorOf([&] { Make(Memento::RESET).GetOptional<int>("a"); }),
              "m_operation == RESTORE || m_operation == VALIDATE");

    Make(Memento::STORE).Set("a", 7);
    EXPECT_EQ(Make(Memento::VALIDATE).Get<int>("a"), 7);
    value = 5;
    // The three ways to read differ on a missing field: Get with a target returns false and keeps
    // the 5, Get that returns the value raises an error, and GetOptional comes back empty.
    EXPECT_FALSE(Make(Memento::RESTORE).Get("missing", value));
    EXPECT_EQ(value, 5);
    EXPECT_EQ(mw::test::ErrorOf([&] { Make(Memento::RESTORE).Get<int>("missing"); }), "false");
    EXPECT_FALSE(Make(Memento::RESTORE).GetOptional<int>("missing").has_value());
    // This is the 1 that Reset passes to AddObject.
    EXPECT_EQ(Make(Memento::RESTORE).GetVersion(), 1);
}

TEST_F(MementoTest, NumbersAreStoredWithTheirOwnType)
{
    auto store = Make(Memento::STORE);
    store.Set("b", true);
    store.Set("u8", static_cast<unsigned char>(200));
    store.Set("i16", static_cast<short>(-3));
    store.Set("u32", 7u);
    store.Set("i64", std::int64_t{-9});
    store.Set("f", 1.5f);
    store.Set("d", 0.1);
    // Enumerations are stored as plain numbers of differing width: the weekday takes an unsigned
    // byte, the interval a signed 32-bit field.
    store.Set("weekday", mw::date::FRI);
    store.Set("interval", mw::date::Interval::Day);
    EXPECT_EQ(Field("b").GetType(), SnapshotField::FT_BOOL);
    EXPECT_EQ(Field("u8").GetType(), SnapshotField::FT_UINT8);
    EXPECT_EQ(Field("i16").GetType(), SnapshotField::FT_INT16);
    EXPECT_EQ(Field("u32").GetType(), SnapshotField::FT_UINT32);
    EXPECT_EQ(Field("i64").GetType(), SnapshotField::FT_INT64);
    EXPECT_EQ(Field("f").GetType(), SnapshotField::FT_FLOAT);
    EXPECT_EQ(Field("d").GetType(), SnapshotField::FT_DOUBLE);
    EXPECT_EQ(Field("weekday").GetType(), SnapshotField::FT_UINT8);
    EXPECT_EQ(Field("interval").GetType(), SnapshotField::FT_INT32);

    auto restore = Make(Memento::RESTORE);
    EXPECT_EQ(restore.Get<double>("d"), 0.1);
    EXPECT_EQ(restore.Get<mw::date::WeekDay>("weekday"), mw::date::FRI);
    EXPECT_EQ(restore.Get<mw::date::Interval>("interval"), mw::date::Interval::Day);
    EXPECT_EQ(restore.Get<short>("i16"), -3);
}

TEST_F(MementoTest, NumberConversionsFromOtherStoredTypes)
{
    // The fraction is cut off before the range check. 2147483647.9 becomes 2147483647 and still
    // fits an int, while 2147483648.0 is one too many; on the negative side -2147483648.9 fits and
    // -2147483649.0 does not.
    AddRaw("d1", SnapshotField::FT_DOUBLE, 2147483647.9);
    AddRaw("d2", SnapshotField::FT_DOUBLE, 2147483648.0);
    AddRaw("d3", SnapshotField::FT_DOUBLE, -2147483648.9);
    AddRaw("d4", SnapshotField::FT_DOUBLE, -2147483649.0);
    AddRaw("u64big", SnapshotField::FT_UINT64, std::uint64_t{2147483648});
    AddRaw("u32max", SnapshotField::FT_UINT32, std::uint32_t{4294967295});
    AddRaw("bool1", SnapshotField::FT_BOOL, static_cast<unsigned char>(1));
    AddRaw("i32two", SnapshotField::FT_INT32, std::int32_t{2});
    AddRaw("d19", SnapshotField::FT_DOUBLE, 1.9);
    AddRaw("d07", SnapshotField::FT_DOUBLE, 0.7);
    AddRaw("big", SnapshotField::FT_DOUBLE, 1e39);
    AddRaw("inf", SnapshotField::FT_DOUBLE, std::numeric_limits<double>::infinity());
    AddRaw("nan", SnapshotField::FT_DOUBLE, std::numeric_limits<double>::quiet_NaN());
    AddRaw("u64max", SnapshotField::FT_UINT64, std::numeric_limits<std::uint64_t>::max());
    AddRaw("uuid", SnapshotField::FT_UUID, kObjectId);

    auto m = Make(Memento::RESTORE);
    EXPECT_EQ(m.Get<int>("d1"), 2147483647);
    EXPECT_EQ(m.Get<int>("d3"), -2147483648);
    EXPECT_EQ(m.Get<int>("bool1"), 1);
    // A bool accepts what truncates to 0 or 1: 1.9 becomes 1 and reads as true, 0.7 becomes 0 and
    // reads as false. The stored integer 2 is among the failing cases below.
    EXPECT_TRUE(m.Get<bool>("d19"));
    EXPECT_FALSE(m.Get<bool>("d07"));
    EXPECT_TRUE(std::isnan(m.Get<double>("nan")));
    EXPECT_TRUE(std::isnan(m.Get<float>("nan")));
    // The largest 64-bit integer, 18446744073709551615, has no exact double, so the read rounds it
    // up to 2 to the power of 64 instead of refusing it.
    EXPECT_EQ(m.Get<double>("u64max"), 18446744073709551616.0);
    EXPECT_EQ(m.Get<double>("inf"), std::numeric_limits<double>::infinity());

    struct Failing {
        const char* id;
        int kind;  // 0 int, 1 bool, 2 float
    };
    // Infinity is refused for a float although it was read as a double above, and NaN passes for
    // both. 1e39 fails because the largest float is about 3.4e38, and 2147483648 fails because it
    // is one above the largest int.
    const Failing failing[] = {{"d2", 0},  {"d4", 0},  {"u64big", 0}, {"u32max", 0},
                               {"i32two", 1}, {"big", 2}, {"inf", 2},    {"uuid", 0}};
    for (const auto& f : failing) {
        // The targets are set anew on each pass, so one case cannot hide what another did to them.
        int i = 42;
        bool b = false;
        float x = 4.f;
        EXPECT_TRUE(FailsWithInvalidFormat([&] {
            if (f.kind == 0) {
                m.Get(f.id, i);
            } else if (f.kind == 1) {
                m.Get(f.id, b);
            } else {
                m.Get(f.id, x);
            }
        })) << f.id;
        EXPECT_EQ(i, 42) << "a failed read must leave the value";
    }
}

TEST_F(MementoTest, NumbersFromText)
{
    struct BoolCase {
        const char* text;
        bool expected;
    };
    // The words match in any case; other text is parsed as a number and counts as true unless it
    // is zero, so "nan" and "2.5" are true. That is wider than for numeric fields, where a stored
    // 2 is refused as a bool.
    const BoolCase bools[] = {{"TRUE", true}, {"False", false}, {"0.0", false}, {"nan", true}, {"2.5", true},
                              {"-1", true}};
    int index = 0;
    for (const auto& c : bools) {
        // Earlier fields stay in the object during the loop, so each case needs an id of its own.
        const std::string id = "bool" + std::to_string(index++);
        AddText(id, c.text);
        EXPECT_EQ(Make(Memento::RESTORE).Get<bool>(id), c.expected) << c.text;
    }
    AddText("empty", "");
    AddText("minus1", "-1");
    AddText("255", "255");
    AddText("256", "256");
    AddText("1.5", "1.5");
    AddText("blank7", " 7");
    AddText("exp", "1e3");
    auto m = Make(Memento::RESTORE);
    // A minus sign wraps around for unsigned int, so "-1" gives 4294967295. "256" does not wrap to
    // 0 for an unsigned char but is refused.
    EXPECT_EQ(m.Get<unsigned int>("minus1"), 4294967295u);
    EXPECT_EQ(m.Get<unsigned char>("255"), 255);
    EXPECT_EQ(m.Get<double>("exp"), 1000.0);
    EXPECT_EQ(m.Get<double>("1.5"), 1.5);
    bool b = false;
    unsigned char c = 0;
    int i = 0;
    EXPECT_TRUE(FailsWithInvalidFormat([&] { m.Get("empty", b); }));
    EXPECT_TRUE(FailsWithInvalidFormat([&] { m.Get("256", c); }));
    // Text is stricter than a numeric field: a double field of 1.9 would be truncated for an int,
    // but the text "1.5" is refused, and so is a number after a leading blank.
    EXPECT_TRUE(FailsWithInvalidFormat([&] { m.Get("1.5", i); }));
    EXPECT_TRUE(FailsWithInvalidFormat([&] { m.Get("blank7", i); }));
}

TEST_F(MementoTest, ScalarKindsRoundTrip)
{
    EXPECT_EQ(RoundTrip(std::string("a\r\nb")), "a\r\nb");
    // The bytes 0 and 255 show that binary data is neither cut at a zero nor treated as text.
    EXPECT_EQ(RoundTrip(Memento::BinaryType{0, 255, 7}), (Memento::BinaryType{0, 255, 7}));
    EXPECT_EQ(RoundTrip(kObjectId), kObjectId);
    EXPECT_EQ(RoundTrip(Color(0xff00ff00u)), Color(0xff00ff00u));
    const pt::ptime time(boost::gregorian::date(2024, 3, 5), pt::hours(7) + pt::microseconds(250000));
    EXPECT_EQ(RoundTrip(time), time);
    EXPECT_TRUE(RoundTrip(pt::ptime(pt::not_a_date_time)).is_not_a_date_time());
    // A duration may be negative and longer than a day, so it cannot be stored as a time of day.
    EXPECT_EQ(RoundTrip(pt::time_duration(-100, 0, 0)), pt::time_duration(-100, 0, 0));
    EXPECT_EQ(RoundTrip(mw::date::Date(2031, 7, 1, 12)), mw::date::Date(2031, 7, 1, 12));
    EXPECT_FALSE(RoundTrip(mw::date::Date()).IsValid());
    EXPECT_EQ(RoundTrip(mw::geometry::Point(2, -3)), mw::geometry::Point(2, -3));
    EXPECT_EQ(RoundTrip(std::optional<double>(2.5)), std::optional<double>(2.5));
    // The target of this read is empty from the start, so the proof lies in RoundTrip's check that
    // Get returned true: the field was there. The next lines show that it is stored as FT_NULL.
    EXPECT_EQ(RoundTrip(std::optional<double>()), std::nullopt);
    Make(Memento::STORE).Set("none", std::optional<int>());
    EXPECT_EQ(Field("none").GetType(), SnapshotField::FT_NULL);
}

TEST_F(MementoTest, StringAndBinaryAcceptOnlyTheirFieldsOrBase64)
{
    AddRaw("number", SnapshotField::FT_INT32, std::int32_t{1});
    AddText("base64", "AAEC");
    auto m = Make(Memento::RESTORE);
    std::string text = "kept";
    // A number is not turned into text, and the refused read leaves the string as it was.
    EXPECT_TRUE(FailsWithInvalidFormat([&] { m.Get("number", text); }));
    EXPECT_EQ(text, "kept");
    // A text field read as binary is decoded as base64, so four characters give three bytes here.
    EXPECT_EQ(m.Get<Memento::BinaryType>("base64"), (Memento::BinaryType{0, 1, 2}));
}

TEST_F(MementoTest, DatesFromOtherFieldsAndClamping)
{
    using mw::date::Date;
    AddRaw("seconds", SnapshotField::FT_INT64, std::int64_t{86400});
    AddRaw("negative", SnapshotField::FT_INT64, std::int64_t{-1});
    // An integer field counts seconds from 1970-01-01. Day 2932896 after that is 9999-12-31, the
    // last day accepted, and one day more is refused. The multiplication has to be done in 64
    // bits, since the product is about 253 billion.
    AddRaw("lastDay", SnapshotField::FT_INT64, std::int64_t{2932896} * 86400);
    AddRaw("beyond", SnapshotField::FT_INT64, std::int64_t{2932897} * 86400);
    AddRaw("billions", SnapshotField::FT_UINT64, std::uint64_t{9'000'000'000'000'000'000ULL});
    AddText("text", "2024-03-05T07:30:00.250000");
    AddText("bad", "yesterday");
    // A stray byte before a long run of digits overflows inside Boost's date parser.
    AddText("overflow", "2024-03-05T07:30:0)50000");
    auto m = Make(Memento::RESTORE);
    EXPECT_EQ(m.Get<pt::ptime>("seconds"), pt::ptime(boost::gregorian::date(1970, 1, 2)));
    EXPECT_EQ(m.Get<pt::ptime>("text"),
              pt::ptime(boost::gregorian::date(2024, 3, 5), pt::time_duration(7, 30, 0) + pt::milliseconds(250)));
    pt::ptime time;
    // Although a ptime can hold moments before 1970, negative seconds are refused.
    EXPECT_TRUE(FailsWithInvalidFormat([&] { m.Get("negative", time); }));
    EXPECT_EQ(m.Get<pt::ptime>("lastDay"), pt::ptime(boost::gregorian::date(9999, 12, 31)));
    EXPECT_TRUE(FailsWithInvalidFormat([&] { m.Get("beyond", time); }));
    EXPECT_TRUE(FailsWithInvalidFormat([&] { m.Get("billions", time); }));
    EXPECT_TRUE(FailsWithInvalidFormat([&] { m.Get("bad", time); }));
    EXPECT_TRUE(FailsWithInvalidFormat([&] { m.Get("overflow", time); }));

    struct Clamp {
        pt::ptime stored;
        Date expected;
    };
    // Reading a stored time as a Date pulls values outside the range to the nearest limit, even
    // the infinities, where the ptime reads above raise an error. The 2050 case shows that a day
    // inside the range passes unchanged.
    const Clamp clamps[] = {
        {pt::ptime(boost::gregorian::date(1999, 12, 31), pt::time_duration(23, 59, 59)), Date::GetMinimum()},
        {pt::ptime(boost::gregorian::date(2100, 1, 1)), Date::GetMaximum()},
        {pt::ptime(pt::pos_infin), Date::GetMaximum()},
        {pt::ptime(pt::neg_infin), Date::GetMinimum()},
        {pt::ptime(boost::gregorian::date(2050, 6, 1)), Date(2050, 6, 1)},
    };
    int index = 0;
    for (const auto& c : clamps) {
        const std::string id = "clamp" + std::to_string(index++);
        Make(Memento::STORE).Set(id, c.stored);
        EXPECT_EQ(Make(Memento::RESTORE).Get<Date>(id), c.expected) << c.stored;
    }
}

TEST_F(MementoTest, ColoursFromText)
{
    struct Case {
        const char* text;
        std::uint32_t expected;
    };
    // Digits are hexadecimal with or without "#" or "0x", and reading stops at the first character
    // that is not one, so "12zz" gives 0x12. Six digits leave the top byte at 0: "#00ff00" becomes
    // 0x0000ff00, not 0xff00ff00.
    const Case cases[] = {{"#ff00ff00", 0xff00ff00u}, {"0x1A", 0x1au}, {"ff", 0xffu}, {"12zz", 0x12u},
                          {"#00ff00", 0x0000ff00u}};
    int index = 0;
    for (const auto& c : cases) {
        const std::string id = "c" + std::to_string(index++);
        AddText(id, c.text);
        EXPECT_EQ(Make(Memento::RESTORE).Get<Color>(id).GetValue(), c.expected) << c.text;
    }
    AddText("empty", "");
    AddText("hash", "#");
    Color colour(5);
    // At least one digit is needed. With none the read is refused and the colour keeps its 5.
    EXPECT_TRUE(FailsWithInvalidFormat([&] { Make(Memento::RESTORE).Get("empty", colour); }));
    EXPECT_TRUE(FailsWithInvalidFormat([&] { Make(Memento::RESTORE).Get("hash", colour); }));
    EXPECT_EQ(colour.GetValue(), 5u);
}

TEST_F(MementoTest, AnyValues)
{
    const std::any values[] = {std::any(), std::any(short{-4}), std::any(1.25f), std::any(std::string("x")),
                               std::any(Memento::BinaryType{1}), std::any(kObjectId), std::any(Color(9)),
                               std::any(pt::time_duration(1, 30, 0)),
                               std::any(std::vector<std::any>{std::any(1), std::any(std::string("y"))})};
    for (const auto& value : values) {
        const std::any read = RoundTrip(value);
        // The contained type has to be rebuilt from the stored field type alone, so a short must
        // return as a short and not as an int.
        EXPECT_EQ(read.type(), value.type());
        EXPECT_TRUE(AreEqual(read, value)) << value.type().name();
    }
    // Types that have no field of their own are refused when storing, not when reading.
    EXPECT_EQ(mw::test::ErrorOf([&] { Make(Memento::STORE).Set("c", std::any('c')); }), "false");
    EXPECT_EQ(mw::test::ErrorOf([&] { Make(Memento::STORE).Set("l", std::any(5L)); }), "false");
    Make(Memento::STORE).Set("empty", std::any());
    EXPECT_EQ(Field("empty").GetType(), SnapshotField::FT_NULL);

    // The contained types must match before the values count, so 1 and 1u differ. Values then
    // follow their own equality, which is why two NaNs are unequal, and lists are compared by
    // content.
    EXPECT_FALSE(AreEqual(std::any(1), std::any(1u)));
    EXPECT_TRUE(AreEqual(std::any(), std::any()));
    EXPECT_FALSE(AreEqual(std::any(std::nan("")), std::any(std::nan(""))));
    EXPECT_FALSE(AreEqual(std::any(std::vector<std::any>{std::any(1)}), std::any(std::vector<std::any>{std::any(2)})));
}

TEST_F(MementoTest, MonostateReadsFromBoolTextAndRefusesUuid)
{
    AddText("text", "true");
    AddRaw("uuid", SnapshotField::FT_UUID, kObjectId);
    std::monostate empty;
    // A monostate has no value to look at, so the returned true and the exception below are all
    // there is to check.
    EXPECT_TRUE(Make(Memento::RESTORE).Get("text", empty));
    EXPECT_TRUE(FailsWithInvalidFormat([&] { Make(Memento::RESTORE).Get("uuid", empty); }));
}

TEST_F(MementoTest, MapOfPointsGivesNestedFieldIds)
{
    Make(Memento::STORE).Set("centerline", std::map<double, mw::geometry::Point>{{1.5, {2, 3}}});
    struct Expected {
        const char* id;
        SnapshotField::Type type;
        std::size_t size;
    };
    // One map entry becomes a container of two, with the key at [0] and the value at [1]; the
    // point is again a container of its two coordinates. The size is a child count for containers
    // and a byte count for the doubles, hence 1 and 2 beside 8.
    const Expected expected[] = {
        {"centerline", SnapshotField::FT_CONTAINER, 1},      {"centerline[0]", SnapshotField::FT_CONTAINER, 2},
        {"centerline[0][0]", SnapshotField::FT_DOUBLE, 8},   {"centerline[0][1]", SnapshotField::FT_CONTAINER, 2},
        {"centerline[0][1][0]", SnapshotField::FT_DOUBLE, 8}, {"centerline[0][1][1]", SnapshotField::FT_DOUBLE, 8},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(Field(e.id).GetType(), e.type) << e.id;
        EXPECT_EQ(Field(e.id).GetDataSize(), e.size) << e.id;
    }
    // The loop would not notice surplus fields; comparing the totals does.
    EXPECT_EQ(m_object->GetFields().size(), std::size(expected));
    auto read = Make(Memento::RESTORE).Get<std::map<double, mw::geometry::Point>>("centerline");
    EXPECT_EQ(read, (std::map<double, mw::geometry::Point>{{1.5, {2, 3}}}));
}

TEST_F(MementoTest, SequencesAndCounts)
{
    EXPECT_TRUE(RoundTrip(std::vector<int>{}).empty());
    // An empty vector still leaves a container field, which is how a reader tells it from a
    // missing one.
    EXPECT_EQ(Field("value").GetType(), SnapshotField::FT_CONTAINER);

    std::vector<int> untouched{1};
    EXPECT_FALSE(Make(Memento::RESTORE).Get("missing", untouched));
    EXPECT_EQ(untouched, std::vector<int>{1});

    // An older count written as a plain number beside the children.
    AddRaw("old", SnapshotField::FT_INT32, std::int32_t{3});
    AddRaw("old[0]", SnapshotField::FT_INT32, std::int32_t{10});
    AddRaw("old[2]", SnapshotField::FT_INT32, std::int32_t{30});
    AddRaw("old[3]", SnapshotField::FT_INT32, std::int32_t{40});
    // The count of 3 limits the indices to 0, 1 and 2. The absent [1] is skipped without leaving a
    // gap and [3] lies past the count, so 10 and 30 remain.
    EXPECT_EQ(Make(Memento::RESTORE).Get<std::vector<int>>("old"), (std::vector<int>{10, 30}));

    AddText("text", "abc");
    std::vector<int> fromText{5};
    // A text field counts as found but has no children, so the read succeeds and the earlier 5 is
    // dropped.
    EXPECT_TRUE(Make(Memento::RESTORE).Get("text", fromText));
    EXPECT_TRUE(fromText.empty());
}

TEST_F(MementoTest, ChildCountsFromTheFileDoNotDriveAllocation)
{
    // A crafted count far beyond the children present reads what is there and stops.
    AddContainer("huge", std::numeric_limits<std::size_t>::max() / 2);
    AddRaw("huge[0]", SnapshotField::FT_INT32, std::int32_t{1});
    std::vector<int> values;
    // That this call returns at all is half the test: reserving or looping by the stored count
    // would exhaust memory or time.
    EXPECT_TRUE(Make(Memento::RESTORE).Get("huge", values));
    EXPECT_EQ(values, std::vector<int>{1});
}

TEST_F(MementoTest, TuplesPairsAndArrays)
{
    AddContainer("three", 3);
    for (int i = 0; i < 3; ++i) {
        AddRaw("three[" + std::to_string(i) + "]", SnapshotField::FT_INT32, std::int32_t{i});
    }
    std::pair<int, int> pair{1, 2};
    // A pair refuses more children than it has members, but accepts fewer: with one child, first
    // becomes 9 and second keeps its 2.
    EXPECT_TRUE(FailsWithInvalidFormat([&] { Make(Memento::RESTORE).Get("three", pair); }));

    AddContainer("one", 1);
    AddRaw("one[0]", SnapshotField::FT_INT32, std::int32_t{9});
    EXPECT_TRUE(Make(Memento::RESTORE).Get("one", pair));
    EXPECT_EQ(pair, std::make_pair(9, 2));

    AddContainer("short", 3);
    AddContainer("long", 9);
    for (int i = 0; i < 9; ++i) {
        // Both ids get nine children, so only the counts 3 and 9 tell them apart. The array reads
        // three flags from the first; from the second it takes seven and ignores the rest, where a
        // pair would refuse.
        AddRaw("short[" + std::to_string(i) + "]", SnapshotField::FT_BOOL, static_cast<unsigned char>(1));
        AddRaw("long[" + std::to_string(i) + "]", SnapshotField::FT_BOOL, static_cast<unsigned char>(1));
    }
    std::array<bool, 7> days{};
    EXPECT_TRUE(Make(Memento::RESTORE).Get("short", days));
    EXPECT_EQ(days, (std::array<bool, 7>{true, true, true, false, false, false, false}));
    EXPECT_TRUE(Make(Memento::RESTORE).Get("long", days));
    EXPECT_EQ(days, (std::array<bool, 7>{true, true, true, true, true, true, true}));

    const std::tuple<double, std::string, mw::date::Date> tuple{1.5, "x", mw::date::Date(2030, 1, 1)};
    EXPECT_EQ(RoundTrip(tuple), tuple);
}

TEST_F(MementoTest, MapsKeepTheFirstOfDuplicateKeysAndSortUnorderedOnes)
{
    AddContainer("map", 2);
    for (int i = 0; i < 2; ++i) {
        const std::string entry = "map[" + std::to_string(i) + "]";
        AddContainer(entry, 2);
        AddText(entry + "[0]", "key");
        AddRaw(entry + "[1]", SnapshotField::FT_DOUBLE, double(i + 1));
    }
    // Both entries have the key "key", with values 1.0 and 2.0. The map keeps the first, the
    // multimap both.
    EXPECT_EQ((Make(Memento::RESTORE).Get<std::map<std::string, double>>("map")),
              (std::map<std::string, double>{{"key", 1.0}}));
    EXPECT_EQ((Make(Memento::RESTORE).Get<std::multimap<std::string, double>>("map")).size(), 2u);

    const std::unordered_map<std::pair<int, int>, int, boost::hash<std::pair<int, int>>> pairs{
        {{2, 1}, 0}, {{1, 5}, 1}, {{1, 2}, 2}, {{0, 9}, 3}};
    Make(Memento::STORE).Set("pairs", pairs);
    auto m = Make(Memento::RESTORE);
    // Entries of an unordered map are written in key order, so the output does not depend on
    // hashing. The keys sort as (0,9), (1,2), (1,5), (2,1), which puts the values 3, 2, 1, 0 at
    // [0] to [3].
    EXPECT_EQ(m.Get<int>("pairs[0][1]"), 3);
    EXPECT_EQ(m.Get<int>("pairs[1][1]"), 2);
    EXPECT_EQ(m.Get<int>("pairs[2][1]"), 1);
    EXPECT_EQ(m.Get<int>("pairs[3][1]"), 0);

    Make(Memento::STORE).Set("names", std::unordered_set<std::string>{"b", "c", "a"});
    // The memento m was made before the names were stored and still finds them, because it works
    // on the shared object rather than on a copy of its fields.
    EXPECT_EQ(m.Get<std::string>("names[0]"), "a");
    EXPECT_EQ(m.Get<std::string>("names[2]"), "c");
    EXPECT_EQ((m.Get<std::unordered_set<std::string>>("names")), (std::unordered_set<std::string>{"a", "b", "c"}));
}

TEST_F(MementoTest, ContainersNestedThreeDeep)
{
    // The empty map, the empty vector and the empty optionals must all keep their places, or the
    // later elements would move to other indices.
    const std::vector<std::map<std::string, std::vector<std::optional<int>>>> nested{
        {{"a", {1, std::nullopt, 3}}, {"b", {}}},
        {},
        {{"c", {std::nullopt}}},
    };
    EXPECT_EQ(RoundTrip(nested), nested);
    // Read from the left, the id means first map, first entry, its value, third element, which is
    // the 3.
    EXPECT_EQ(Field("value[0][0][1][2]").GetType(), SnapshotField::FT_INT32);
}

TEST_F(MementoTest, IntervalContainers)
{
    boost::icl::split_interval_map<double, double, boost::icl::partial_enricher> amounts;
    amounts.add(std::make_pair(boost::icl::interval<double>::right_open(0, 10), 1.0));
    amounts.add(std::make_pair(boost::icl::interval<double>::right_open(10, 20), 2.0));
    EXPECT_EQ(RoundTrip(amounts), amounts);
    EXPECT_EQ(Field("value").GetDataSize(), 2u);
    // Each of the two segments is a container of three children.
    EXPECT_EQ(Field("value[1]").GetDataSize(), 3u);

    boost::icl::interval_set<int> closed;
    closed.add(boost::icl::interval<int>::closed(1, 4));
    Make(Memento::STORE).Set("closed", closed);
    boost::icl::interval_set<int> read;
    EXPECT_TRUE(Make(Memento::RESTORE).Get("closed", read));
    boost::icl::interval_set<int> expected;
    // The closed interval from 1 to 4 comes back as right-open, so 4 is no longer in the set that
    // is read.
    expected.add(boost::icl::interval<int>::right_open(1, 4));
    EXPECT_EQ(read, expected);
}

TEST_F(MementoTest, ManageFieldFollowsTheOperation)
{
    std::map<std::string, int> values{{"a", 1}};
    auto store = Make(Memento::STORE);
    // The same call stores, reads, clears or merely checks, depending on the operation of the
    // memento. RESET empties the variable it is given, while VALIDATE leaves it alone.
    EXPECT_TRUE(store.ManageField("values", values));
    std::map<std::string, int> read;
    auto restore = Make(Memento::RESTORE);
    EXPECT_TRUE(restore.ManageField("values", read));
    EXPECT_EQ(read, values);
    auto reset = Make(Memento::RESET);
    EXPECT_TRUE(reset.ManageField("values", read));
    EXPECT_TRUE(read.empty());
    auto validate = Make(Memento::VALIDATE);
    EXPECT_TRUE(validate.ManageField("values", values));
    EXPECT_EQ(values.size(), 1u);
}

TEST_F(MementoTest, NumbersOutsideAnEnumerationAreRefusedAndNotedWithTheObject)
{
    Document doc;
    ObjectManager& objects = doc.manager.GetObjectManager();
    // From here the Add helpers write to this Item instead of the object made by Reset, so the
    // object has to be switched before the fields are added.
    m_object = &SnapshotTestAccess::AddObject(*m_snapshot, Item::kClassId, Document::MakeId(), 2,
                                              pt::ptime(boost::gregorian::date(2020, 1, 1)),
                                              pt::ptime(boost::gregorian::date(2020, 1, 1)));
    AddText("name", "Pump");
    // The number 3 is refused although the larger 4 is Black, so membership in the enumeration
    // decides and not a range.
    AddRaw("shade", SnapshotField::FT_INT32, std::int32_t(3));
    AddRaw("black", SnapshotField::FT_INT32, std::int32_t(4));
    AddContainer("shades", 3);
    AddRaw("shades[0]", SnapshotField::FT_INT32, std::int32_t(1));
    AddRaw("shades[1]", SnapshotField::FT_INT32, std::int32_t(-8));
    AddRaw("shades[2]", SnapshotField::FT_INT32, std::int32_t(2));

    Memento memento(*m_snapshot, *m_object, Memento::RESTORE, &objects);
    Shade shade = Shade::Dark;
    EXPECT_FALSE(memento.Get("shade", shade));
    EXPECT_EQ(shade, Shade::Dark);
    EXPECT_TRUE(memento.Get("black", shade));
    EXPECT_EQ(shade, Shade::Black);
    std::vector<Shade> shades;
    EXPECT_TRUE(memento.Get("shades", shades));
    // A refused element is left out and the others close up, yet the read of the list as a whole
    // succeeds.
    EXPECT_EQ(shades, (std::vector<Shade>{Shade::Light, Shade::Dark}));
    // Each note names the object by its class and the text of its "name" field, then the full
    // field id, with the index for a list element.
    EXPECT_EQ(objects.GetRepairs(), (std::vector<std::string>{"Item \"Pump\": unknown shade 3 ignored",
                                                              "Item \"Pump\": unknown shades[1] -8 ignored"}));

    // A scratch snapshot has no object manager to note it: refused all the same.
    shade = Shade::Light;
    EXPECT_FALSE(Memento(*m_snapshot, *m_object, Memento::RESTORE, nullptr).Get("shade", shade));
    EXPECT_EQ(shade, Shade::Light);
    EXPECT_EQ(objects.GetRepairs().size(), 2u);
}

}  // namespace
