/*
 * Imports legacy work site records of several classes and checks the tasks they become: times,
 * material, station intervals with densities, labels, resources, stockpile times and the haul
 * flag. AddWorkSiteBasics supplies the records that a work site refers to, and AddWorkSite writes
 * the site with its work places and label record. The test then adds the fields that differ by
 * class, such as the material, before it calls Import. A quantity is written in three variants, so
 * the density of an interval shows whether the site was read as a supplier or as a receiver.
 * BadWorkSitesFail checks the error texts instead of a task.
 */
#include <gtest/gtest.h>

#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/Resource.h"
#include "domain/tasks/Task.h"
#include "legacy/LegacyImportFixture.h"
#include "legacy/LegacyTestAccess.h"

namespace mw::importexport::test {
namespace {

using V = LegacyValue;
using Access = MarlowenInputArchiveTestAccess;

// The tests fill this by position, so the order of the fields matters: times, station range,
// quantity, and a location that defaults to record 20.
struct WorkPlace {
    std::int64_t start;
    std::int64_t finish;
    double from;
    double to;
    double quantity;
    std::uint64_t location = 20;
};

/// Shared records: parent task 3, calendar 4 (8 hours a day), locations 20 and 21,
/// materials 30 and 31, resources 40 (class 38) and 41 (class 124), style 50, font 51.
void AddWorkSiteBasics(LegacyArchiveBuilder& builder)
{
    AddNamedRecord(builder, 3, 1, "Section 1");
    CalendarBlobBuilder blob;
    blob.Int32(14).Int32(1).Head(1, u"Always", 0, 4000000000LL);
    blob.Week(std::vector<std::vector<std::pair<int, int>>>(7, {{0, 86400}})).Hours(8, 40, 160, 1920);
    AddNamedRecord(builder, 4, 100, "Day").Add(100, V::Binary(blob.GetBytes()));
    AddNamedRecord(builder, 20, 1, "Main line");
    AddNamedRecord(builder, 21, 1, "Ramp");
    AddNamedRecord(builder, 30, 1, "Sand");
    AddNamedRecord(builder, 31, 1, "Rock");
    // Both records are listed as resources of each work site, but only class 38 becomes one. The
    // style reference is where its look comes from in the archive.
    AddNamedRecord(builder, 40, 38, "Excavator").Add(200, V::Map({})).Add(203, V::Ref(50));
    AddNamedRecord(builder, 41, 124, "Crew");
    // Low byte red, then green, then blue: 0x00FFFF is yellow, which the first test reads back as
    // FromArgb(255, 255, 255, 0).
    AddStyle(builder, 50, 0x00FFFF, 51);
    AddFont(builder, 51);
}

/// A work site record of `classCode` (id 10) with its work places (ids 100 up), station
/// ranges (ids 200 up) and label record 60; `fields` adds the class's own fields.
LegacyRecord& AddWorkSite(LegacyArchiveBuilder& builder, std::uint32_t classCode, const std::vector<WorkPlace>& places,
                          std::vector<std::pair<LegacyValue, LegacyValue>> labels = {}, double autoDuration = 1.0,
                          const std::string& comment = "by the river", std::uint64_t id = 10)
{
    // Ids are derived from the site's id. For id 10 the places are 1000, 1001 and so on, their
    // ranges 1050, 1051 and so on, and the label record is 5010. More than 50 places would run
    // into the ids of the ranges.
    std::vector<LegacyValue> placeRefs;
    std::uint64_t placeId = id * 100;
    for (const WorkPlace& place : places) {
        const std::uint64_t rangeId = placeId + 50;
        builder.AddRecord(rangeId, 1)
            .Add(205, V::Ref(place.location))
            .Add(206, V::Double(place.from))
            .Add(208, V::Double(place.to));
        // Each role has its own quantity field: the other two hold what a wrong pick would show.
        builder.AddRecord(placeId, 1)
            .Add(209, V::Time(place.start))
            .Add(210, V::Time(place.finish))
            .Add(200, V::Ref(rangeId))
            .Add(306, V::Double(place.quantity))
            .Add(307, V::Double(place.quantity * 2))
            .Add(300, V::Double(place.quantity * 3));
        // The place's own id goes into the list first, and then the counter moves on to the next
        // place.
        placeRefs.push_back(V::Ref(placeId++));
    }
    builder.AddRecord(id + 5000, 1).Add(200, V::Map(std::move(labels)));
    // The task's comment is expected from field 213, not from the "north end" text given here. The
    // returned record still lacks a material; each test adds it in the field that its class uses.
    return AddNamedRecord(builder, id, classCode, "Cut 1", "north end")
        .Add(217, V::Ref(3))
        .Add(229, V::Bool(false))
        .Add(205, V::Ref(4))
        .Add(200, V::List(std::move(placeRefs)))
        .Add(318, V::Double(autoDuration))
        .Add(228, V::Map({{V::Int32(2), V::Ref(41)}, {V::Int32(1), V::Ref(40)}}))
        .Add(202, V::Ref(50))
        .Add(213, V::String(comment))
        .Add(216, V::Ref(id + 5000));
}

class LegacyWorkSiteTest : public LegacyImportTest {
protected:
    // Flattens the interval map into lower bound, upper bound and density, which can be compared
    // with a plain list.
    static std::vector<std::tuple<double, double, double>> Intervals(const domain::Task& task)
    {
        std::vector<std::tuple<double, double, double>> result;
        for (const auto& [interval, density] : task.intervals.Get()) {
            result.emplace_back(interval.lower(), interval.upper(), density);
        }
        return result;
    }
};

// Class 5 is a supplier and takes the quantity as given: 500 over stations 0 to 100 is a density
// of 5, and 100 over 100 to 150 is 2.
TEST_F(LegacyWorkSiteTest, AnExcavationBecomesATaskWithItsWorkPlaces)
{
    LegacyArchiveBuilder builder;
    AddWorkSiteBasics(builder);
    // The place listed first starts later, so the task's times cannot simply be those of the first
    // place.
    AddWorkSite(builder, 5,
                {{k2024_05_01 + 2 * kDay, k2024_05_01 + 5 * kDay, 0, 100, 500},
                 {k2024_05_01, k2024_05_01 + 3 * kDay, 100, 150, 100}},
                {{V::Int32(1), V::Int32(3)}, {V::Int32(1), V::Int32(0)}, {V::Int32(1), V::Int32(1)},
                 {V::Int32(1), V::Int32(0)}, {V::Int32(2), V::Int32(5)}, {V::Int32(3), V::Int32(0)},
                 {V::Int32(4), V::Int32(9)}})
        .Add(402, V::Ref(30))
        .Add(404, V::Bool(false));
    Import(builder);
    auto* task = Find<domain::Task>(10);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->name.Get(), "Cut 1");
    EXPECT_EQ(task->parent.Get(), Find<domain::Task>(3));
    EXPECT_EQ(task->calendar.Get(), Find<domain::Calendar>(4));
    EXPECT_EQ(task->material.Get(), Find<domain::Material>(30));
    EXPECT_EQ(task->location.Get(), Find<domain::Location>(20));
    EXPECT_FALSE(task->mustHaul.Get());
    // Stored as read; a task that need not be hauled shows no order.
    EXPECT_EQ(task->order.GetStored(), domain::Task::Order::HIGH);
    EXPECT_EQ(task->constraintType.Get(), domain::Task::ConstraintType::NO_CONSTRAINT);
    // The earliest start of all places, here the second one's, and below it the latest finish,
    // here the first one's: May 1 plus 5 days is May 6.
    EXPECT_EQ(task->startTime.Get(), date::Date(2024, 5, 1));
    EXPECT_EQ(task->finishTime.Get(), date::Date(2024, 5, 6));
    // The supplier's quantities, as densities over their station ranges.
    EXPECT_EQ(Intervals(*task), (std::vector<std::tuple<double, double, double>>{{0, 100, 5}, {100, 150, 2}}));
    EXPECT_EQ(task->comment.Get(), "by the river");
    EXPECT_TRUE(task->autoDuration.GetStored());
    EXPECT_EQ(task->GetPropertyValue<std::string>("TimeLocationView/label", ""),
              "[name]\n[quantity] [material.unit]\n[location]");
    EXPECT_FALSE(task->GetPropertyValue("MapView/label").has_value());
    EXPECT_FALSE(task->GetPropertyValue("MassHaulView/label").has_value());
    EXPECT_EQ(task->GetPropertyValue<std::string>("GanttView/label", ""), "[completion]");
    // The class-124 entry is no resource.
    const domain::ResourceUnitsMap units{{Find<domain::Resource>(40), 1.0}};
    EXPECT_EQ(task->resourceUnits.Get(), units);
    // Not merely left out of the units: record 41 makes no object at all.
    EXPECT_EQ(Find<domain::Object>(41), nullptr);
    EXPECT_EQ(task->GetPropertyValue<serialization::Color>("color", {}),
              serialization::Color::FromArgb(255, 255, 255, 0));
}

// Class 8 receives, so the quantities double to 200 and 100. Over 100 stations each they give
// densities 2 and 1, and where both places cover stations 50 to 100 the sum is 3.
TEST_F(LegacyWorkSiteTest, OverlappingWorkPlacesAddTheirDensities)
{
    LegacyArchiveBuilder builder;
    AddWorkSiteBasics(builder);
    AddWorkSite(builder, 8, {{k2024_05_01, k2024_05_01 + kDay, 0, 100, 100}, {k2024_05_01, k2024_05_01 + kDay, 50, 150, 50}},
                {}, 0.0)
        .Add(400, V::Ref(31));
    Import(builder);
    auto* task = Find<domain::Task>(10);
    // A receiving work site takes the second quantity field: twice the quantities given.
    EXPECT_EQ(Intervals(*task),
              (std::vector<std::tuple<double, double, double>>{{0, 50, 2}, {50, 100, 3}, {100, 150, 1}}));
    EXPECT_EQ(task->material.Get(), Find<domain::Material>(31));
    // No haul flag was written for this record, and the task must be hauled.
    EXPECT_TRUE(task->mustHaul.Get());
    EXPECT_FALSE(task->autoDuration.GetStored());
}

// With no places there is nothing to take an earliest start or a latest finish from.
TEST_F(LegacyWorkSiteTest, AWorkSiteWithoutWorkPlacesKeepsItsTimes)
{
    LegacyArchiveBuilder builder;
    AddWorkSiteBasics(builder);
    AddWorkSite(builder, 7, {}).Add(301, V::Ref(30));
    Import(builder);
    auto* task = Find<domain::Task>(10);
    ASSERT_NE(task, nullptr);
    EXPECT_TRUE(task->intervals.Get().empty());
    // An earliest start searched over no places would stay at the greatest date, and a latest
    // finish at the smallest. Neither extreme may reach the task, and the two times must still be
    // in order.
    EXPECT_NE(task->startTime.Get(), date::Date::GetMaximum());
    EXPECT_NE(task->finishTime.Get(), date::Date::GetMinimum());
    EXPECT_LE(task->startTime.Get(), task->finishTime.Get());
}

// Field 401 gives the first task's material and field 400 the second's. Both tasks share the one
// work place: the supplier reads 20 over 10 stations as density 2, the receiver reads 40 as
// density 4.
TEST_F(LegacyWorkSiteTest, ATransferBecomesASupplierAndAReceiver)
{
    LegacyArchiveBuilder builder;
    AddWorkSiteBasics(builder);
    AddWorkSite(builder, 14, {{k2024_05_01, k2024_05_01 + kDay, 0, 10, 20}})
        .Add(401, V::Ref(30))
        .Add(400, V::Ref(31));
    Import(builder);
    auto* first = Find<domain::Task>(10);
    ASSERT_NE(first, nullptr);
    // The lookup by record id gives the first task, so the second comes from the map that the
    // archive keeps under the same id.
    domain::Task* second = Access::GetSecondTask(*m_archive, m_archive->MakeObjectId(10));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(first->material.Get(), Find<domain::Material>(30));
    EXPECT_EQ(second->material.Get(), Find<domain::Material>(31));
    EXPECT_EQ(Intervals(*first), (std::vector<std::tuple<double, double, double>>{{0, 10, 2}}));
    EXPECT_EQ(Intervals(*second), (std::vector<std::tuple<double, double, double>>{{0, 10, 4}}));
    for (const domain::Task* task : {first, second}) {
        EXPECT_EQ(task->parent.Get(), Find<domain::Task>(3));
        EXPECT_EQ(task->calendar.Get(), Find<domain::Calendar>(4));
        EXPECT_EQ(task->comment.Get(), "by the river");
        EXPECT_TRUE(task->mustHaul.Get());
        EXPECT_EQ(task->startTime.Get(), date::Date(2024, 5, 1));
    }
    EXPECT_EQ(first->name.Get(), "Cut 1");
    // The record's name goes to the first task alone; the second needs a different one.
    EXPECT_NE(second->name.Get(), "Cut 1");
}

// Three days of calendar 4 are 3 times 8, so 24 hours. Classes 3 and 4 set the time before as well
// as after, class 2 just the time after.
TEST_F(LegacyWorkSiteTest, StockpilesLastTheirDaysOfTheCalendar)
{
    // The same field number can mean different things: 402 is the flag of class 3 but the material
    // of classes 4 and 2. `source` tells which quantity is expected, density 2 for a supplier or 4
    // for a receiver.
    const struct {
        std::uint32_t classCode;
        std::uint32_t flagField;
        std::uint32_t daysField;
        std::uint32_t materialField;
        bool before;
        bool source;
    } cases[] = {
        {3, 402, 403, 400, true, false},
        {4, 416, 407, 402, true, true},
        {2, 404, 405, 402, false, false},
    };
    for (const auto& item : cases) {
        LegacyArchiveBuilder builder;
        AddWorkSiteBasics(builder);
        AddWorkSite(builder, item.classCode, {{k2024_05_01, k2024_05_01 + kDay, 0, 10, 20}})
            .Add(item.materialField, V::Ref(30))
            .Add(item.flagField, V::Bool(true))
            .Add(item.daysField, V::Int32(3));
        Import(builder);
        auto* task = Find<domain::Task>(10);
        ASSERT_NE(task, nullptr) << item.classCode;
        EXPECT_EQ(task->localStockPileAfter.Get(), date::Hours(24)) << item.classCode;
        // Compares two truth values, so for class 2 it asks merely that the time before is not 24
        // hours.
        EXPECT_EQ(task->localStockPileBefore.Get() == date::Hours(24), item.before) << item.classCode;
        EXPECT_EQ(Intervals(*task).front(), std::make_tuple(0.0, 10.0, item.source ? 2.0 : 4.0)) << item.classCode;
    }
}

// Classes 5 and 10 keep the flag in different fields, and field 402 is the material of one and the
// flag of the other. Each class runs with both values, so a fixed result would fail.
TEST_F(LegacyWorkSiteTest, MustHaulFollowsTheClass)
{
    const struct {
        std::uint32_t classCode;
        std::uint32_t materialField;
        std::uint32_t flagField;
        bool mustHaul;
    } cases[] = {{5, 402, 404, true}, {5, 402, 404, false}, {10, 401, 402, false}, {10, 401, 402, true}};
    for (const auto& item : cases) {
        LegacyArchiveBuilder builder;
        AddWorkSiteBasics(builder);
        AddWorkSite(builder, item.classCode, {})
            .Add(item.materialField, V::Ref(30))
            .Add(item.flagField, V::Bool(item.mustHaul));
        Import(builder);
        EXPECT_EQ(Find<domain::Task>(10)->mustHaul.Get(), item.mustHaul) << item.classCode;
    }
}

TEST_F(LegacyWorkSiteTest, BadWorkSitesFail)
{
    // Returns the text of the import's error, or an empty string when the import succeeds.
    const auto error = [this](const std::vector<WorkPlace>& places, std::uint64_t material) {
        LegacyArchiveBuilder builder;
        AddWorkSiteBasics(builder);
        AddWorkSite(builder, 8, places).Add(400, V::Ref(material));
        return ImportError(builder);
    };
    // Material 0 is a null reference, so the site has no type at all, while the check wants
    // exactly one.
    EXPECT_EQ(error({}, 0), "(sourceType ? 1 : 0) + (destinationType ? 1 : 0) + (otherType ? 1 : 0) == 1");
    // All places of a site must lie in one location; these two are in 20 and 21.
    EXPECT_EQ(error({{k2024_05_01, k2024_05_01, 0, 10, 1, 20}, {k2024_05_01, k2024_05_01, 10, 20, 1, 21}}, 30),
              "workPlaceLocation == location");
    // An empty range from 10 to 10 is refused, as there would be no length to spread the quantity
    // over.
    EXPECT_EQ(error({{k2024_05_01, k2024_05_01, 10, 10, 1}}, 30),
              "BEGIN_STATION_GREATER_THAN_OR_EQUAL_TO_END_STATION");
    EXPECT_EQ(error({{k2024_05_01, k2024_05_01, 0, 10, -1}}, 30), "NEGATIVE");
    // The valid counterpart of the cases above: one location, a range with length and a positive
    // quantity. Equal start and finish times are accepted, so they are not what made the others
    // fail.
    EXPECT_EQ(error({{k2024_05_01, k2024_05_01, 0, 10, 1}}, 30), "");
}

}  // namespace
}  // namespace mw::importexport::test
