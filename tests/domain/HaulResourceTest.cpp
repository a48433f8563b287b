/*
 * Tests the properties of a haul resource: what a new one starts with, which values its setters
 * refuse, replace or convert, and what a reload repairs. Changes are committed through the
 * fixture's transactions, while refused ones go through ExpectError and are followed by a check
 * that the old value survived. Unit tests first set the project's length unit, because speeds and
 * distances in user units are derived from it.
 */
#include <optional>
#include <regex>
#include <string>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <gtest/gtest.h>

#include "domain/core/Exception.h"
#include "domain/core/Quantity.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/scheduling/Resource.h"
#include "serialization/Color.h"
#include "SchedulingTestUtils.h"

namespace mw::domain::test {
namespace {

using Capacities = HaulResource::CapacityMap;

class HaulResourceTest : public SchedulingTest {
protected:
    void SetLengthUnit(const std::string& unit)
    {
        InTransaction([&] { GetProject().lengthUnit.Set(unit); });
    }
};

TEST_F(HaulResourceTest, NewHaulResourceDefaults)
{
    HaulResource& truck = Make<HaulResource>();
    // With the metre as length unit this is 40 km/h: 100 / 9 is about 11.11 per second, times 3.6.
    EXPECT_EQ(truck.speed(), 100.0 / 9.0);
    EXPECT_EQ(truck.extraDuration(), date::Seconds(0));
    EXPECT_TRUE(truck.capacities().empty());
    EXPECT_TRUE(truck.suitable());
    EXPECT_FALSE(truck.maxDistance().has_value());
    EXPECT_TRUE(truck.exceptions().empty());
    EXPECT_TRUE(truck.IsKindOf(HaulResource::GetStaticClassId()));
    // Despite the similar name, a haul resource does not count as a kind of Resource.
    EXPECT_FALSE(truck.IsKindOf(Resource::GetStaticClassId()));
}

TEST_F(HaulResourceTest, SpeedUnitFollowsTheLengthUnit)
{
    struct Case {
        const char* lengthUnit;
        const char* speedUnit;
        double factor;
    };
    // Metres give km/h, feet and yards give mph, and the other units tested are shown per second
    // with a factor of 1. The empty unit becomes a dash, and the capital M shows that case
    // matters. The mph factors are rounded (3600 / 5280 is 0.681818...) and compared exactly, so a
    // more precise constant would fail here.
    const Case cases[] = {{"m", "km/h", 3.6},    {"ft", "mph", 0.681818}, {"yd", "mph", 2.04545},
                          {"km", "km/s", 1.0},   {"", "-/s", 1.0},        {"M", "M/s", 1.0}};
    HaulResource& truck = Make<HaulResource>();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.lengthUnit);
        SetLengthUnit(test.lengthUnit);
        const auto [unit, factor] = GetSpeedUnit(GetProject());
        EXPECT_EQ(unit, test.speedUnit);
        EXPECT_EQ(factor, test.factor);
        // The stored speed stays the same when the unit changes; only the displayed number
        // follows, for example about 7.58 mph for feet.
        EXPECT_DOUBLE_EQ(truck.speedInUserUnit(), 100.0 / 9.0 * test.factor);
        EXPECT_EQ(truck.speedInUserUnit_u().GetUnit(), test.speedUnit);
    }
    SetLengthUnit("m");
    EXPECT_DOUBLE_EQ(truck.speedInUserUnit(), 40.0);
    // Writing goes through the factor in reverse: 72 / 3.6 is stored as 20.
    InTransaction([&] { truck.speedInUserUnit.Set(72.0); });
    EXPECT_DOUBLE_EQ(truck.speed(), 20.0);
}

TEST_F(HaulResourceTest, SpeedMustBePositive)
{
    HaulResource& truck = Make<HaulResource>();
    // 1e-10 is above zero but still refused, so the setters compare with a tolerance.
    for (const double speed : {0.0, -1.0, 1e-10}) {
        SCOPED_TRACE(speed);
        ExpectError(ExceptionCode::NEGATIVE_OR_ZERO, [&] { truck.speed.Set(speed); });
        ExpectError(ExceptionCode::NEGATIVE_OR_ZERO, [&] { truck.speedInUserUnit.Set(speed); });
        EXPECT_EQ(truck.speed(), 100.0 / 9.0);
    }
    // Setting the value the truck already has is accepted.
    EXPECT_NO_THROW(InTransaction([&] { truck.speed.Set(100.0 / 9.0); }));
}

TEST_F(HaulResourceTest, ExtraDurationIsNeverNegativeNorSpecial)
{
    using boost::posix_time::time_duration;
    struct Case {
        const char* name;
        date::TimeDuration value;
        std::optional<date::TimeDuration> stored;  // empty: refused with NEGATIVE
    };
    // Special values are split: minus infinity is refused like a negative duration, while plus
    // infinity and an invalid duration are stored as zero.
    const Case cases[] = {
        {"ten minutes", date::Seconds(600), date::Seconds(600)},
        {"zero", date::Seconds(0), date::Seconds(0)},
        {"minus one second", date::Seconds(-1), std::nullopt},
        {"minus infinity", time_duration(boost::posix_time::neg_infin), std::nullopt},
        {"not a duration", date::TimeDuration(), date::Seconds(0)},
        {"plus infinity", time_duration(boost::posix_time::pos_infin), date::Seconds(0)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        HaulResource& truck = Make<HaulResource>();
        // Starting from 60 seconds makes the outcomes distinguishable: a replaced value reads 0, a
        // refused one leaves 60. The default of 0 would hide the difference.
        InTransaction([&] { truck.extraDuration.Set(date::Seconds(60)); });
        if (test.stored) {
            InTransaction([&] { truck.extraDuration.Set(test.value); });
            EXPECT_EQ(truck.extraDuration(), *test.stored);
        } else {
            ExpectError(ExceptionCode::NEGATIVE, [&] { truck.extraDuration.Set(test.value); });
            EXPECT_EQ(truck.extraDuration(), date::Seconds(60));
        }
        EXPECT_TRUE(truck.extraDuration().IsValid());
    }
}

TEST_F(HaulResourceTest, SpecialExtraDurationFromAFileBecomesZero)
{
    HaulResource& truck = Make<HaulResource>();
    // The invalid duration is put into the saved state and not set on a live truck, so it is the
    // restore that has to turn it into zero.
    auto& manager = ReloadWith(truck, std::regex("extraDuration"), [](serialization::Memento& memento) {
        memento.Set("extraDuration", date::TimeDuration());
    });
    EXPECT_EQ(Find<HaulResource>(manager, truck).extraDuration(), date::Seconds(0));
}

TEST_F(HaulResourceTest, CapacitiesAndTheirMaterials)
{
    Material& gravel = Make<Material>();
    Material& sand = Make<Material>();
    HaulResource& truck = Make<HaulResource>();
    InTransaction([&] { truck.capacities.Set(Capacities{{&gravel, 12.0}, {&sand, 10.0}}); });
    // One bad entry refuses the whole map: gravel keeps 12 and does not become 14.
    ExpectError(ExceptionCode::NEGATIVE_OR_ZERO,
                [&] { truck.capacities.Set(Capacities{{&gravel, 14.0}, {&sand, 0.0}}); });
    EXPECT_EQ(truck.capacities(), (Capacities{{&gravel, 12.0}, {&sand, 10.0}}));
    EXPECT_EQ(truck.GetCapacity(&gravel), 12.0);

    // Destroying a material also removes its entry, so the map is not left with a pointer to it.
    InTransaction([&] { sand.Destroy(); });
    EXPECT_EQ(truck.capacities(), (Capacities{{&gravel, 12.0}}));
    Material& rock = Make<Material>();
    EXPECT_FALSE(truck.HasCapacity(&rock));
    // A material without an entry reads as 0. That cannot be confused with a stored capacity,
    // since 0 is refused above.
    EXPECT_EQ(truck.GetCapacity(&rock), 0.0);

    InTransaction([&] { truck.capacities.Set(Capacities{}); });
    EXPECT_TRUE(truck.capacities().empty());
}

TEST_F(HaulResourceTest, MaximumDistance)
{
    SetLengthUnit("m");
    HaulResource& truck = Make<HaulResource>();
    InTransaction([&] { truck.maxDistance.Set(500.0); });
    for (const double limit : {0.0, -5.0}) {
        // Restores a real limit in each round; otherwise the second value would find the limit
        // already cleared and prove nothing.
        InTransaction([&] { truck.maxDistance.Set(500.0); });
        InTransaction([&] { truck.maxDistance.Set(limit); });
        EXPECT_FALSE(truck.maxDistance().has_value()) << limit;
    }
    // Converted to the project's unit on writing: 2 km is stored as 2000 and read back in metres.
    InTransaction([&] { truck.maxDistance_u.Set(Quantity(2.0, std::string("km"))); });
    ASSERT_TRUE(truck.maxDistance().has_value());
    EXPECT_DOUBLE_EQ(*truck.maxDistance(), 2000.0);
    EXPECT_EQ(truck.maxDistance_u().GetUnit(), "m");
    // A mass cannot become a length, so the limit is cleared without an error. The speed below
    // reacts differently to the same wrong unit and keeps its value.
    InTransaction([&] { truck.maxDistance_u.Set(Quantity(3.0, std::string("kg"))); });
    EXPECT_FALSE(truck.maxDistance().has_value());
    EXPECT_FALSE(truck.maxDistance_u().IsValid());

    InTransaction([&] { truck.speedInUserUnit_u.Set(Quantity(3.0, std::string("kg"))); });
    EXPECT_EQ(truck.speed(), 100.0 / 9.0);
}

TEST_F(HaulResourceTest, SuitableIsExclusiveOrOfTheExceptions)
{
    struct Case {
        bool suitable;
        const char* roadClass;
        bool expected;
    };
    // The exception list holds only A. Being listed inverts the `suitable` flag: true with A gives
    // false, false with A gives true. B and the empty road class are not listed, so the flag
    // stands as it is.
    const Case cases[] = {{true, "A", false}, {true, "B", true},  {true, "", true},
                          {false, "A", true}, {false, "B", false}, {false, "", false}};
    HaulResource& truck = Make<HaulResource>();
    Location& location = Make<Location>();
    InTransaction([&] { truck.exceptions.Set(HaulResource::StringSet{"A"}); });
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.roadClass) + (test.suitable ? " suitable" : " unsuitable"));
        InTransaction([&] {
            truck.suitable.Set(test.suitable);
            location.roadClass.Set(std::string(test.roadClass));
        });
        EXPECT_EQ(truck.IsSuitable(location), test.expected);
    }
}

TEST_F(HaulResourceTest, RestoreSuppliesAMissingColour)
{
    HaulResource& truck = Make<HaulResource>();
    // Emptying this entry takes the colour out of the saved state, so the reload has to provide
    // one.
    auto& manager = ReloadWith(truck, std::regex("_dynamic.*"),
                               [](serialization::Memento& memento) { memento.Set("_dynamic", std::vector<int>{}); });
    // The fallback has all bits set, a value that the checks below exclude, so a colour that is
    // still missing cannot pass as a supplied one.
    const auto color =
        Find<HaulResource>(manager, truck).GetPropertyValue<serialization::Color>("color", serialization::Color(~0u));
    EXPECT_EQ(color.GetAlpha(), 0);
    EXPECT_NE(color, serialization::Color(~0u));
}

}  // namespace
}  // namespace mw::domain::test
