// The seeds of the fuzz target fuzz_legacy_reader: record streams of a body (the target adds
// the headers and the zlib stream), a valid project and hostile ones. MW_UPDATE_FUZZ_CORPUS=1
// writes them again; every run checks that the committed seeds are these and that each one
// imports or fails with an exception.

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include <gtest/gtest.h>

#include "domain/locations/Location.h"
#include "domain/tasks/Task.h"

#include "legacy/LegacyImportFixture.h"

namespace mw::importexport::test {
namespace {

using V = LegacyValue;

/// The records of a body, without its 21 header bytes.
std::string Records(const LegacyArchiveBuilder& builder)
{
    // The 21 must equal the prefix length that SeedsAreCommittedAndImportOrFail puts back in front
    // of the records. For a body shorter than that, substr would throw std::out_of_range.
    return builder.MakeBody().substr(21);
}

/// A project with a calendar, locations, a shape, a usage break and an intersection.
LegacyArchiveBuilder MakeProject()
{
    LegacyArchiveBuilder builder;
    LegacyProjectOptions options;
    // This is the id of the calendar record added below, so the two have to change together.
    options.defaultCalendar = 20;
    options.columns = {{1, 0, 200, true}, {16, 1, 90, true}, {18, 2, 60, false}};
    AddProject(builder, options);
    CalendarBlobBuilder blob;
    // After the leading 14 comes the number of entries, here 2 for the two Head calls that follow.
    // If an entry is added or removed, this count has to follow, or the blob becomes like the
    // broken calendars in MakeSeeds.
    blob.Int32(14).Int32(2).Head(1, u"Week", 0, 4000000000LL);
    // Six day lists, the first one empty. Read as seconds of a day, 28800 to 57600 is 08:00 to
    // 16:00, and the last list stops at 43200, which is 12:00.
    blob.Week({{}, {{28800, 57600}}, {{28800, 57600}}, {{28800, 57600}}, {{28800, 57600}}, {{28800, 43200}}});
    // The two times are 86400 seconds apart, so the second entry spans a single day, 17 June 2022
    // in UTC.
    blob.Head(2, u"Midsummer", 1655424000, 1655510400).Int32(2).Int64(0).Int32(4).Int32(1);
    for (int i = 0; i < 7; ++i) {
        blob.Int32(0);
    }
    blob.Int32(6).Int32(24).Int32(0).Int32(0).Hours(8, 40, 160, 1920);
    AddNamedRecord(builder, 20, 100, "Standard").Add(100, V::Binary(blob.GetBytes()));

    AddFont(builder, 31);
    builder.AddRecord(30, 1)
        .Add(202, V::Map({{V::Int32(1), V::UInt32(0xC08040)}, {V::Int32(6), V::UInt32(0x202020)}}))
        .Add(206, V::Double(0.7))
        .Add(201, V::Ref(31));
    // Refers to record 41, which is added only further down, so the import has to resolve
    // references by id and not by position in the stream. Field 217 leads to the parent: 40 and 42
    // hang under 41, while 41 itself holds reference 0.
    AddNamedRecord(builder, 40, 23, "Main line", "the old road")
        .Add(217, V::Ref(41))
        .Add(216, V::Ref(30))
        .Add(316, V::Double(8))
        .Add(317, V::Map({{V::Double(0), V::List({V::Double(0), V::Double(0), V::Double(4), V::Double(4)})},
                          {V::Double(500), V::List({V::Double(500), V::Double(30), V::Double(4), V::Double(4)})}}))
        .Add(318, V::Bool(true))
        .Add(319, V::Int32(1));
    AddNamedRecord(builder, 41, 148, "Road").Add(217, V::Ref(0)).Add(216, V::Ref(30));
    AddNamedRecord(builder, 42, 148, "Ramp").Add(217, V::Ref(41)).Add(216, V::Ref(30));
    AddNamedRecord(builder, 45, 150, "Pit").Add(200, V::Ref(42)).Add(300,
        V::List({V::Pair(V::Double(0), V::Double(0)), V::Pair(V::Double(5), V::Double(0)),
                 V::Pair(V::Double(5), V::Double(5))}));
    // A polygon of one point with reference 0 in field 200, next to the three-point polygon of
    // record 45 on location 42. Both have to be accepted, since project.bin is expected to import.
    AddNamedRecord(builder, 46, 150, "Lake").Add(200, V::Ref(0)).Add(300, V::List({V::Pair(V::Double(1), V::Double(1))}));

    AddStyle(builder, 70, 0x0000FF, 31);
    AddNamedRecord(builder, 60, 1, "Earthworks");
    // Task record 60 is referenced here and twice more by record 80. The seed
    // timing-task-missing.bin relies on this: it takes record 60 away and expects the import to
    // fail.
    AddNamedRecord(builder, 50, 25, "Bridge")
        .Add(200, V::Ref(60))
        .Add(201, V::Ref(0))
        .Add(202, V::Int32(2))
        .Add(203, V::Int32(1))
        .Add(204, V::Time(0))
        .Add(205, V::Time(1684540800))
        .Add(304, V::Ref(40))
        .Add(300, V::Int32(100))
        .Add(301, V::Int32(200))
        .Add(312, V::Ref(70));
    // Pairs a location with a position on it: 250 on record 40 here, 0 on record 42 in the next
    // record. Record 80 joins the two through its references to 81 and 82.
    builder.AddRecord(81, 1).Add(203, V::Ref(40)).Add(204, V::Double(250));
    builder.AddRecord(82, 1).Add(203, V::Ref(42)).Add(204, V::Double(0));
    // Codes 201 to 203 are added twice with values of different types: first a reference and two
    // integers, then a double and two references. The code alone does not tell them apart, so keep
    // the order of these calls.
    AddNamedRecord(builder, 80, 89, "")
        .Add(200, V::Ref(60))
        .Add(201, V::Ref(60))
        .Add(202, V::Int32(2))
        .Add(203, V::Int32(2))
        .Add(204, V::Time(0))
        .Add(205, V::Time(0))
        .Add(201, V::Double(30))
        .Add(202, V::Ref(81))
        .Add(203, V::Ref(82))
        .Add(206, V::Bool(false));
    // Materials, work sites with work places, links, filters, actuals and the rest.
    AddNamedRecord(builder, 200, 1, "m3");
    AddNamedRecord(builder, 201, 1, "t");
    // The relation in field 405 is written from one side only: 210 lists 211, while 211 gets an
    // empty list.
    for (const std::uint64_t id : {210, 211}) {
        AddNamedRecord(builder, id, 48, id == 210 ? "Sand" : "Fill")
            .Add(210, V::Ref(200))
            .Add(408, V::Map({{V::Ref(201), V::Double(1.6)}}))
            .Add(405, id == 210 ? V::List({V::Ref(211)}) : V::List({}))
            .Add(400, V::List({}))
            .Add(201, V::Ref(70))
            .Add(404, V::Int32(3));
    }
    builder.AddRecord(220, 1).Add(200, V::Map({{V::Int32(1), V::Int32(0)}, {V::Int32(4), V::Int32(9)}}));
    // Each site takes two helper records with derived ids: 230 gets 330 and 430, 231 gets 331 and
    // 431. The site refers to id + 200, which in turn refers to id + 100, so these ids must stay
    // free for other records.
    for (const auto& [id, classCode] : {std::pair<std::uint64_t, std::uint32_t>{230, 5}, {231, 14}}) {
        builder.AddRecord(id + 100, 1).Add(205, V::Ref(40)).Add(206, V::Double(0)).Add(208, V::Double(100));
        // The two times are midnight UTC on 1 and 2 May 2024, a span of one day.
        builder.AddRecord(id + 200, 1)
            .Add(209, V::Time(1714521600))
            .Add(210, V::Time(1714608000))
            .Add(200, V::Ref(id + 100))
            .Add(306, V::Double(500))
            .Add(307, V::Double(400))
            .Add(300, V::Double(0));
        // References run in a circle here: site 230 names record 250 in field 228, and 250 names
        // 230 back in its own field 200. Following references without remembering the visited
        // records would not end.
        AddNamedRecord(builder, id, classCode, "Site " + std::to_string(id))
            .Add(217, V::Ref(240))
            .Add(229, V::Bool(true))
            .Add(205, V::Ref(20))
            .Add(200, V::List({V::Ref(id + 200)}))
            .Add(318, V::Double(1))
            .Add(228, V::Map({{V::Int32(0), V::Ref(250)}}))
            .Add(202, V::Ref(70))
            .Add(213, V::String("comment"))
            .Add(216, V::Ref(220))
            .Add(402, V::Ref(210))
            .Add(404, V::Bool(true))
            .Add(401, V::Ref(210))
            .Add(400, V::Ref(211));
    }
    AddNamedRecord(builder, 240, 9, "Earthworks")
        .Add(206, V::Ref(0))
        .Add(211, V::String(""))
        .Add(223, V::Ref(70))
        .Add(207, V::Bool(true))
        .Add(233, V::Bool(false));
    AddNamedRecord(builder, 241, 28, "")
        .Add(201, V::Ref(230))
        .Add(202, V::Ref(231))
        .Add(203, V::Int32(2))
        .Add(206, V::Int32(1))
        .Add(207, V::Int32(2))
        .Add(209, V::Bool(true))
        .Add(210, V::Bool(true))
        .Add(211, V::Bool(true));
    AddNamedRecord(builder, 250, 38, "Excavator").Add(200, V::Map({{V::Ref(230), V::Int32(2)}})).Add(203, V::Ref(70));
    AddNamedRecord(builder, 251, 44, "Crew")
        .Add(212, V::Map({{V::Ref(250), V::Int32(1)}}))
        .Add(213, V::Map({{V::Ref(210), V::Pair(V::Double(3600), V::Double(0))}}))
        .Add(214, V::Ref(252));
    AddNamedRecord(builder, 252, 41, "Truck")
        .Add(300, V::Double(20))
        .Add(304, V::Ref(201))
        .Add(303, V::Map({{V::Double(1000), V::Double(40)}}))
        .Add(305, V::List({V::Ref(42)}))
        .Add(203, V::Ref(70));
    // Both class codes get the same fields, so one loop body serves them. The references need
    // records 40, 210, 230 and 231 from above.
    for (const auto& [id, classCode] : {std::pair<std::uint64_t, std::uint32_t>{260, 82}, {261, 93}}) {
        AddNamedRecord(builder, id, classCode, "Filter " + std::to_string(id))
            .Add(210, V::Bool(true))
            .Add(202, V::List({V::Ref(210)}))
            .Add(212, V::Bool(true))
            .Add(204, V::Map({{V::Ref(40), V::Pair(V::Double(0), V::Double(1))}}))
            .Add(207, V::List({V::Ref(230)}))
            .Add(206, V::List({V::Ref(231)}))
            .Add(301, V::Time(1714521600))
            .Add(302, V::Time(1714608000));
    }
    AddNamedRecord(builder, 262, 86, "")
        .Add(201, V::Ref(231))
        .Add(202, V::Time(1714521600))
        .Add(203, V::Time(1714608000))
        .Add(215, V::Double(50))
        .Add(211, V::Bool(false))
        .Add(206, V::Ref(210));
    AddNamedRecord(builder, 263, 145, "Balance").Add(202, V::Ref(70)).Add(200, V::List({V::Ref(210)})).Add(201,
        V::List({V::Ref(211)}));
    AddNamedRecord(builder, 264, 50, "").Add(200, V::Ref(210)).Add(201, V::Ref(211)).Add(202, V::Int32(2));
    AddNamedRecord(builder, 265, 147, "Aerial")
        .Add(200, V::Binary("image bytes"))
        .Add(201, V::Double(0))
        .Add(202, V::Double(100))
        .Add(203, V::Double(0))
        .Add(204, V::Double(100))
        .Add(205, V::Double(0))
        .Add(206, V::Double(0))
        .Add(207, V::Double(500))
        .Add(208, V::Double(500))
        .Add(210, V::Bool(true))
        .Add(211, V::Time(1714521600))
        .Add(212, V::Time(1714608000));
    // Sets location 42 beside location 40 at station 120: record 267 lists this entry under the
    // key 40.
    builder.AddRecord(266, 1).Add(201, V::Ref(42)).Add(202, V::Int32(120)).Add(203, V::Double(1)).Add(204, V::Bool(true));
    builder.AddRecord(267, 141).Add(201, V::Map({{V::Ref(40), V::List({V::Ref(266)})}}));
    builder.AddRecord(268, 1).Add(204, V::Bool(true)).Add(200, V::Double(10)).Add(201, V::Double(20));
    builder.AddRecord(269, 1).Add(200, V::UInt32(0xFFFF00)).Add(217, V::Ref(31));
    // Both entries of the map in field 201 lead to the same record 268, so a shared record must be
    // readable more than once. The text and the link contain characters that have a meaning in
    // markup.
    AddNamedRecord(builder, 270, 132, "Note")
        .Add(200, V::String("Culvert <here> & there"))
        .Add(201, V::Map({{V::Int32(4), V::Ref(268)}, {V::Int32(1), V::Ref(268)}}))
        .Add(202, V::Ref(269))
        .Add(203, V::Ref(40))
        .Add(204, V::String("https://example.org/a?b=1&c=2"))
        .Add(205, V::Bool(true))
        .Add(206, V::Time(1714521600))
        .Add(207, V::Time(1714608000));
    // Every other type code once, in a record that no conversion reads.
    builder.AddRecord(99, 999)
        .Add(1, V::Int16(-3))
        .Add(2, V::Float(0.5F))
        .Add(3, V::Raw(18, EncodeUInt32(2) + "ab"))
        .Add(4, V::Mixed({V::Ref(20), V::UInt64(5), V::SizeOnly(14, 0)}))
        .Add(5, V::Map({{V::Ref(20), V::Pair(V::Int32(1), V::String("x"))}}));
    return builder;
}

// Pairs a file name with the record bytes of one seed. The committed files are compared byte for
// byte, so the seeds must come out the same in every run: no random values, no current time.
std::vector<std::pair<std::string, std::string>> MakeSeeds()
{
    std::vector<std::pair<std::string, std::string>> seeds;
    const LegacyArchiveBuilder project = MakeProject();
    seeds.emplace_back("project.bin", Records(project));
    seeds.emplace_back("end-marker-only.bin", EncodeUInt32(0));
    // Drops the last four bytes, the zero word that end-marker-only.bin consists of, and leaves
    // the records themselves whole.
    seeds.emplace_back("no-end-marker.bin", Records(project).substr(0, Records(project).size() - 4));
    // The cut has to fall inside a record, not between two. When the first records of the project
    // change, check that 200 still does.
    seeds.emplace_back("cut-inside-a-record.bin", Records(project).substr(0, 200));

    // Wraps one value as field 100 of record 1, so that a seed differs from a valid stream only in
    // that value.
    const auto single = [](std::uint32_t classCode, const LegacyValue& value) {
        LegacyArchiveBuilder builder;
        builder.AddRecord(1, classCode).Add(100, value);
        return Records(builder);
    };
    // Announces 4294967280 bytes, 16 short of 4 GiB, and supplies three. The length has to be
    // checked against the bytes left before memory is reserved for it.
    seeds.emplace_back("string-of-4-gib.bin", single(1, V::Raw(15, EncodeUInt32(0xFFFFFFF0U) + "abc")));
    // The count 0x80000000 is 2147483648, which turns negative when held in a signed 32-bit
    // integer. Only two bytes follow it.
    seeds.emplace_back("list-of-2-pow-31.bin", single(1, V::Raw(20, EncodeUInt32(0x80000000U) + "\x01\x01")));
    seeds.emplace_back("map-of-2-pow-31.bin", single(1, V::Raw(21, EncodeUInt32(0x80000000U) + "\x01\x01\x01")));
    std::string nested;
    // Each round adds a list holding one element: the type byte 0x14, which is the 20 passed to
    // Raw below, and a count of 1. With the outer list that makes 3001 open lists in about 15000
    // bytes, enough to test the depth limit of a recursive reader.
    for (int i = 0; i < 3000; ++i) {
        nested += std::string(1, '\x14') + EncodeUInt32(1);
    }
    seeds.emplace_back("lists-3000-deep.bin", single(1, V::Raw(20, EncodeUInt32(1) + nested)));
    // Distinct field codes and container elements in miniature: each is a field id of its
    // own, which a read may make only so many of.
    LegacyArchiveBuilder codes;
    // A reference to the record inside the builder, so the fields added below end up in the stream
    // written from codes.
    LegacyRecord& codesRecord = codes.AddRecord(1, 1);
    // Uses the codes 5000 to 5999, clear of field 100 that takes the list of 1000 elements
    // afterwards. The seed stays within the limit and must import.
    for (std::uint32_t i = 0; i < 1000; ++i) {
        codesRecord.Add(5000 + i, V::Bool(true));
    }
    codesRecord.Add(100, V::List(std::vector<LegacyValue>(1000, V::Bool(false))));
    seeds.emplace_back("many-field-ids.bin", Records(codes));
    seeds.emplace_back("type-code-0.bin", single(1, V::Raw(0, "")));
    seeds.emplace_back("empty-string.bin", single(1, V::RawString("", 0)));
    LegacyArchiveBuilder overrun;
    // Replaces the size the builder would work out for the record, so the double no longer fits
    // the size the record claims.
    overrun.AddRecord(1, 1).Add(5, V::Double(1)).SetSizeWord(20);
    seeds.emplace_back("field-past-its-record.bin", Records(overrun));

    // Stores the blob as MakeProject does, in field 100 of a class 100 record with id 20, but
    // without a project around it.
    const auto calendar = [](const CalendarBlobBuilder& blob) {
        LegacyArchiveBuilder builder;
        AddNamedRecord(builder, 20, 100, "Cal").Add(100, V::Binary(blob.GetBytes()));
        return Records(builder);
    };
    CalendarBlobBuilder negative;
    // The -5 stands where MakeProject writes its entry count of 2. A loop up to it would run zero
    // times, while a conversion to unsigned would make it huge, so the sign needs a check of its
    // own.
    negative.Int32(14).Int32(-5).Hours(8, 40, 160, 1920);
    seeds.emplace_back("calendar-negative-count.bin", calendar(negative));
    CalendarBlobBuilder many;
    // Claims 2147483647 entries, the largest signed 32-bit number, though only the closing hours
    // follow.
    many.Int32(14).Int32(0x7FFFFFFF).Hours(8, 40, 160, 1920);
    seeds.emplace_back("calendar-count-beyond-blob.bin", calendar(many));
    CalendarBlobBuilder kind;
    // One entry, as counted, but of kind 7, where the valid calendar uses the kinds 1 and 2.
    kind.Int32(14).Int32(1).Head(7, u"x", 0, 0).Hours(8, 40, 160, 1920);
    seeds.emplace_back("calendar-kind-7.bin", calendar(kind));
    CalendarBlobBuilder spans;
    // The span count is 2 to the power of 62. Multiplied by an element size such as 16 it wraps to
    // 0 in 64 bits, so a bounds check has to divide the bytes left instead of multiplying the
    // count.
    spans.Int32(14).Int32(1).Head(1, u"x", 0, 4000000000LL).Int64(1LL << 62).Hours(8, 40, 160, 1920);
    seeds.emplace_back("calendar-span-count-beyond-blob.bin", calendar(spans));

    LegacyArchiveBuilder cycle;
    LegacyProjectOptions cycleOptions;
    // 1 is placed against 2 and 2 against 1, so no order satisfies both pairs and the import has
    // to give up with an error instead of looping.
    cycleOptions.shapeOrder = {{1, 2}, {2, 1}};
    AddProject(cycle, cycleOptions);
    seeds.emplace_back("shape-order-cycle.bin", Records(cycle));
    LegacyArchiveBuilder farDates;
    LegacyProjectOptions farOptions;
    // Both dates lie far outside any calendar range, one in the future and one, about -4.6e18
    // seconds, in the past. This seed is expected to import, so such values must not raise an
    // error.
    farOptions.start = std::int64_t(8339999328938) * 86400;
    farOptions.status = -(std::int64_t(1) << 62);
    AddProject(farDates, farOptions);
    seeds.emplace_back("dates-beyond-the-calendar.bin", Records(farDates));

    LegacyArchiveBuilder nilLocation;
    // Carries the same fields as the bridge in MakeProject, but field 304 holds reference 0 where
    // that one names location 40.
    AddNamedRecord(nilLocation, 50, 25, "Bridge")
        .Add(200, V::Ref(0))
        .Add(201, V::Ref(0))
        .Add(202, V::Int32(0))
        .Add(203, V::Int32(0))
        .Add(204, V::Time(0))
        .Add(205, V::Time(0))
        .Add(304, V::Ref(0))
        .Add(300, V::Int32(0))
        .Add(301, V::Int32(0));
    seeds.emplace_back("usage-break-without-location.bin", Records(nilLocation));

    LegacyArchiveBuilder noTask = MakeProject();
    // Overwrites record 60 in place with an empty record 61. The position in the stream stays the
    // same, and the references to 60 in records 50 and 80 now lead nowhere.
    for (LegacyRecord& record : noTask.records) {
        if (record.GetId() == 60) {
            record = LegacyRecord(61, 1);
        }
    }
    seeds.emplace_back("timing-task-missing.bin", Records(noTask));

    LegacyArchiveBuilder twoClasses;
    // Record 40 is its own parent and reaches itself again through 41, whose field 201 names it
    // where a font belongs. One record would have to become two kinds of object, which must end in
    // an error.
    AddNamedRecord(twoClasses, 40, 148, "Road").Add(217, V::Ref(40)).Add(216, V::Ref(41));
    twoClasses.AddRecord(41, 1).Add(202, V::Map({})).Add(206, V::Double(1)).Add(201, V::Ref(40));
    seeds.emplace_back("record-as-location-and-font.bin", Records(twoClasses));
    return seeds;
}

class LegacyCorpusTest : public LegacyImportTest {};

TEST_F(LegacyCorpusTest, SeedsAreCommittedAndImportOrFail)
{
    // Only the presence of the variable counts: setting it to 0 also turns the update on.
    const bool update = std::getenv("MW_UPDATE_FUZZ_CORPUS") != nullptr;
    for (const auto& [name, records] : MakeSeeds()) {
        const std::string path = std::string(MW_LEGACY_FUZZ_CORPUS_DIR) + "/" + name;
        if (update) {
            // The temporary stream closes at the end of this statement, so the file is complete
            // before the loop goes on. Updated seeds still run through the import check below.
            std::ofstream(path, std::ios::binary) << records;
        } else {
            std::ifstream file(path, std::ios::binary);
            // A missing seed ends the whole test here, while an outdated one is reported and the
            // remaining seeds are still checked.
            ASSERT_TRUE(file) << path << " is missing; run the test with MW_UPDATE_FUZZ_CORPUS=1";
            // The extra parentheses around the first iterator keep this from being parsed as a
            // function declaration.
            const std::string committed((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            EXPECT_EQ(committed, records) << path << " is outdated; run the test with MW_UPDATE_FUZZ_CORPUS=1";
        }
        LegacyArchiveBuilder wrapper;
        // An empty builder supplies the 21 header bytes that Records cut off.
        const std::string body = wrapper.MakeBody().substr(0, 21) + records;
        const std::string error = ErrorOf([&] { ImportFile(MakeLegacyFile(body)); });
        // An empty error text means the import succeeded. A new seed counts as hostile until its
        // name is added to this list.
        if (name == "project.bin" || name == "end-marker-only.bin" || name == "empty-string.bin" ||
            name == "dates-beyond-the-calendar.bin" || name == "many-field-ids.bin") {
            EXPECT_EQ(error, "") << name;
        } else {
            EXPECT_NE(error, "") << name;
        }
    }
}

TEST_F(LegacyCorpusTest, TheRichProjectGivesTheSameObjectsInEveryImport)
{
    // The records are visited in another order each time; the result must not follow it.
    std::string first;
    for (int round = 0; round < 6; ++round) {
        domain::Project& project = Import(MakeProject());
        // Child order follows creation, which follows the visiting order: compare sorted.
        std::vector<std::string> parts;
        for (const domain::Location* location : project.GetLocations(true)) {
            // Needs a parent on every location that GetLocations(true) returns, since the pointer
            // is followed without a test.
            parts.push_back(location->name.Get() + " under " + location->parent.Get()->name.Get() + ": " +
                            std::to_string(location->polygon.Get().size()) + " points");
        }
        for (const domain::Task* task : project.GetTasks(true)) {
            parts.push_back(task->name.Get() + " from " + boost::posix_time::to_simple_string(task->startTime.Get().GetTime()));
        }
        // The total also reveals a difference in objects that are neither locations nor tasks.
        parts.push_back(std::to_string(m_manager->GetObjectManager().GetObjects().size()) + " objects");
        std::sort(parts.begin(), parts.end());
        std::string summary;
        for (const std::string& part : parts) {
            summary += part + "\n";
        }
        // The first round sets the reference, and the other five are compared with it.
        if (round == 0) {
            first = summary;
        } else {
            EXPECT_EQ(summary, first);
        }
    }
}

}  // namespace
}  // namespace mw::importexport::test
