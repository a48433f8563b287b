/*
 * Builds small legacy projects in memory, imports them and checks the images, location layouts and
 * haul resources that come out. AddImage and AddLocations write the records that recur, and each
 * test adds its own before a single call of Import. Results are then looked up with Find by the id
 * of the record they came from, so ids must be unique within a builder but may repeat between
 * tests. References may name records that are added later.
 */
#include <cmath>
#include <optional>

#include <gtest/gtest.h>

#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/tasks/Task.h"
#include "legacy/LegacyImportFixture.h"
#include "presentation/charts/LocationLayout.h"
#include "presentation/graphics/Image.h"
#include "presentation/views/Settings.h"

namespace mw::importexport::test {
namespace {

using V = LegacyValue;

// Midnight UTC on 1 January 2000, used as the start that counts as no start at all.
constexpr std::int64_t k2000 = 946684800;

void AddImage(LegacyArchiveBuilder& builder, std::uint64_t id, const std::string& name, std::int64_t start,
              std::int64_t finish, bool visible = true)
{
    // The escape ends at P, which is no hex digit, so the data is 1 + 14 = 15 bytes, the size
    // checked after the import. Fields 201 to 208 get the distinct values 1 to 8, so a swapped
    // coordinate shows up.
    AddNamedRecord(builder, id, 147, name)
        .Add(200, V::Binary("\x89PNG not really"))
        .Add(201, V::Double(1))
        .Add(202, V::Double(2))
        .Add(203, V::Double(3))
        .Add(204, V::Double(4))
        .Add(205, V::Double(5))
        .Add(206, V::Double(6))
        .Add(207, V::Double(7))
        .Add(208, V::Double(8))
        .Add(210, V::Bool(visible))
        .Add(211, V::Time(start))
        .Add(212, V::Time(finish));
}

/// Location records: 20 of class 23 (stack station in "300"), 21 of class 148, under 10.
void AddLocations(LegacyArchiveBuilder& builder)
{
    AddStyle(builder, 9, 0x00FF00, 11);
    AddFont(builder, 11);
    // The shape that both locations below share through field 216. It has an empty map and takes
    // its font from record 11.
    builder.AddRecord(12, 1).Add(202, V::Map({})).Add(206, V::Double(1)).Add(201, V::Ref(11));
    AddNamedRecord(builder, 10, 1, "Road");
    AddNamedRecord(builder, 20, 23, "Main line")
        .Add(217, V::Ref(10))
        .Add(216, V::Ref(12))
        .Add(316, V::Double(6))
        .Add(317, V::Map({}))
        .Add(318, V::Bool(false))
        .Add(319, V::Int32(0))
        .Add(300, V::Double(120));
    AddNamedRecord(builder, 21, 148, "Ramp").Add(217, V::Ref(10)).Add(216, V::Ref(12));
}

class LegacyImageTest : public LegacyImportTest {};

TEST_F(LegacyImageTest, ImagesWithATimeSpanGetATimingTask)
{
    LegacyArchiveBuilder builder;
    AddImage(builder, 30, "Aerial 2024", k2024_05_01, k2024_05_01 + 86400);
    // Because 29 February 2024 lies in between, 365 days back is 2 May 2023. The span ends exactly
    // where that of image 30 begins.
    AddImage(builder, 31, "Aerial 2023", k2024_05_01 - 365 * 86400, k2024_05_01);
    AddImage(builder, 32, "Old map", k2000, k2024_05_01, false);
    Import(builder);
    auto* image = Find<presentation::Image>(30);
    ASSERT_NE(image, nullptr);
    // The fields are paired by axis, not by corner: 201 and 202 are X1 and X2, 203 and 204 are Y1
    // and Y2. Hence Y1 is 3 and X2 is 2.
    EXPECT_EQ(image->imageX1.Get(), 1);
    EXPECT_EQ(image->imageY1.Get(), 3);
    EXPECT_EQ(image->imageX2.Get(), 2);
    EXPECT_EQ(image->imageY2.Get(), 4);
    EXPECT_EQ(image->worldX1.Get(), 5);
    EXPECT_EQ(image->worldY2.Get(), 8);
    EXPECT_TRUE(image->invertY.Get());
    EXPECT_EQ(image->data.Get().size(), 15U);
    // Each image with a span gets a task of its own name, placed under a task called Images.
    for (const std::uint64_t id : {30, 31}) {
        const auto* task = dynamic_cast<const domain::Task*>(Find<presentation::Image>(id)->link.Get());
        ASSERT_NE(task, nullptr) << id;
        EXPECT_EQ(task->name.Get(), Find<presentation::Image>(id)->name.Get());
        EXPECT_EQ(dynamic_cast<const domain::Task*>(task->parent.Get())->name.Get(), "Images");
    }
    EXPECT_EQ(dynamic_cast<const domain::Task*>(image->link.Get())->startTime.Get(), date::Date(2024, 5, 1));
    // A span from the first supported date on is no span.
    auto* old = Find<presentation::Image>(32);
    EXPECT_EQ(old->link.Get(), nullptr);
    EXPECT_FALSE(old->visible.Get());
    EXPECT_TRUE(old->locked.Get());
    EXPECT_TRUE(old->maintainAspectRatio.Get());
}

TEST_F(LegacyImageTest, LocationLayoutsStackSideLocations)
{
    LegacyArchiveBuilder builder;
    AddLocations(builder);
    // Field 201 names the side location, 202 the station on the parent, 203 the scale, and 204
    // whether the location is stacked.
    builder.AddRecord(40, 1).Add(201, V::Ref(20)).Add(202, V::Int32(250)).Add(203, V::Double(0.5)).Add(204, V::Bool(true));
    builder.AddRecord(41, 1).Add(201, V::Ref(21)).Add(202, V::Int32(300)).Add(203, V::Double(2)).Add(204, V::Bool(true));
    builder.AddRecord(42, 1).Add(201, V::Ref(21)).Add(202, V::Int32(0)).Add(203, V::Double(1)).Add(204, V::Bool(false));
    // Location 21 has an empty list and gives no layout, which is why exactly one is expected
    // below.
    builder.AddRecord(50, 141).Add(201, V::Map({{V::Ref(10), Refs({40, 41, 42})}, {V::Ref(21), Refs({})}}));
    domain::Project& project = Import(builder);
    const auto layouts = presentation::FindSettings(project)->GetLocationLayouts();
    ASSERT_EQ(layouts.size(), 1U);
    const presentation::LocationLayout* top = layouts.front();
    EXPECT_EQ(top->name.Get(), "Road");
    ASSERT_EQ(top->children.Get().size(), 1U);
    const auto* main = dynamic_cast<const presentation::LocationLayout*>(top->children.Get().front());
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->location.Get(), Find<domain::Location>(10));
    // Copied once and then moved to a vector, so that both iterators come from the same container
    // and the sides can be reached by index.
    const auto children = main->children.Get();
    const std::vector<domain::Object*> sides(children.begin(), children.end());
    ASSERT_EQ(sides.size(), 3U);
    const auto side = [&](std::size_t i) { return dynamic_cast<const presentation::LocationLayout*>(sides[i]); };
    EXPECT_EQ(side(0)->location.Get(), Find<domain::Location>(20));
    EXPECT_EQ(side(0)->stationParent.Get(), 250.0);
    EXPECT_EQ(side(0)->scale.Get(), 0.5);
    // The stack station comes from field 300 of location 20. Location 21 has no such field and
    // falls back to 0, and the third entry has its flag off, so it gets no value.
    EXPECT_EQ(side(0)->stackStation.Get(), std::optional<double>(120));
    EXPECT_EQ(side(1)->stackStation.Get(), std::optional<double>(0.0));
    EXPECT_EQ(side(2)->stackStation.Get(), std::nullopt);
}

TEST_F(LegacyImageTest, HaulResourcesTakeSpeedDistanceExceptionsAndCapacities)
{
    LegacyArchiveBuilder builder;
    AddLocations(builder);
    AddNamedRecord(builder, 7, 1, "t");
    AddNamedRecord(builder, 8, 1, "m3");
    // Materials with a factor for "t": 1.5 and 0 (which would give no finite capacity).
    for (const auto& [id, factor] : {std::pair<std::uint64_t, double>{60, 1.5}, {61, 0.0}}) {
        AddNamedRecord(builder, id, 48, "Material " + std::to_string(id))
            .Add(210, V::Ref(8))
            .Add(408, V::Map({{V::Ref(7), V::Double(factor)}}))
            .Add(405, Refs({}))
            .Add(400, Refs({}))
            .Add(201, V::Ref(9));
    }
    // Field 303 maps distances to rates, and field 305 lists the exceptions. Reference 7 there is
    // the unit t and no location, so it must be skipped and a single exception remains.
    AddNamedRecord(builder, 70, 41, "Truck")
        .Add(300, V::Double(10))
        .Add(304, V::Ref(7))
        .Add(303, V::Map({{V::Double(100), V::Double(50)}, {V::Double(400), V::Double(30)}}))
        .Add(305, Refs({20, 7}))
        .Add(203, V::Ref(9));
    AddNamedRecord(builder, 71, 41, "Broken scale")
        .Add(300, V::Double(0))
        .Add(304, V::Ref(7))
        .Add(303, V::Map({{V::Double(100), V::Double(50)}}))
        .Add(305, Refs({}))
        .Add(203, V::Ref(9));
    Import(builder);
    auto* truck = Find<domain::HaulResource>(70);
    ASSERT_NE(truck, nullptr);
    EXPECT_EQ(truck->maxDistance.Get(), std::optional<double>(400));
    // The 2.4 fits the entry with the greatest distance: 30 / 10 = 3, times 2 * 400 gives 2400,
    // and a thousandth of that is 2.4. The entry for 100 would give 1.
    EXPECT_NEAR(truck->speedInUserUnit.Get(), 2.4, 1e-12);
    EXPECT_TRUE(truck->suitable.Get());
    EXPECT_EQ(truck->exceptions.Get().size(), 1U);
    EXPECT_EQ(truck->exceptions.Get().count("Main line"), 1U);
    EXPECT_EQ(Find<domain::Location>(20)->roadClass.Get(), "Main line");
    // Field 300 divided by the factor of the material, about 6.67. Material 61 has factor 0 and
    // must be absent from the map. The comparison is exact, so the import has to do the same
    // division.
    const domain::HaulResource::CapacityMap capacities{{Find<domain::Material>(60), 10 / 1.5}};
    EXPECT_EQ(truck->capacities.Get(), capacities);

    auto* broken = Find<domain::HaulResource>(71);
    // With 0 in field 300 no speed can be worked out, so the default stays, while the maximum
    // distance is still read from the map.
    EXPECT_EQ(broken->speed.Get(), domain::HaulResource::kDefaultSpeed);
    EXPECT_EQ(broken->maxDistance.Get(), std::optional<double>(100));
    EXPECT_TRUE(std::isfinite(broken->speedInUserUnit.Get()));
}

}  // namespace
}  // namespace mw::importexport::test
