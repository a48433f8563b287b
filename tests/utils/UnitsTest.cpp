/*
 * The tests pin the unit table and the functions built on it: parsing unit names, converting,
 * choosing a readable unit and bridging dimensions. A table factor is the size of a unit in
 * metres, square metres, cubic metres or kilograms, so a conversion within one dimension is a
 * quotient of two factors. Crossing from mass or a free name such as "load" to volume needs a
 * ConversionTable supplied by the caller. Where no path exists the result is std::nullopt, which
 * the OrOne variants turn into a factor of 1.
 */
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "utils/Units.h"

using namespace mw::utils;

TEST(UnitsTest, TableRows)
{
    struct Row {
        Unit unit;
        const char* name;
        int dimension;
        int system;
        double factor;
    };
    // The rows stand in the order of the enumerators, and the loop checks that each enumerator's
    // number equals its row index. A unit inserted in the middle would shift all those after it.
    const Row rows[] = {
        {Unit::mm, "mm", kLength, kMetric, 0.001},
        {Unit::cm, "cm", kLength, kMetric, 0.01},
        {Unit::m, "m", kLength, kMetric, 1},
        {Unit::km, "km", kLength, kMetric, 1000},
        {Unit::mm2, "mm2", kArea, kMetric, 1e-6},
        {Unit::cm2, "cm2", kArea, kMetric, 1e-4},
        {Unit::m2, "m2", kArea, kMetric, 1},
        {Unit::km2, "km2", kArea, kMetric, 1e6},
        {Unit::a, "a", kArea, kMetric, 100},
        {Unit::ha, "ha", kArea, kMetric, 10000},
        {Unit::mm3, "mm3", kVolume, kMetric, 1e-9},
        {Unit::cm3, "cm3", kVolume, kMetric, 1e-6},
        {Unit::m3, "m3", kVolume, kMetric, 1},
        {Unit::km3, "km3", kVolume, kMetric, 1e9},
        {Unit::kg, "kg", kMass, kMetric, 1},
        {Unit::t, "t", kMass, kMetric, 1000},
        {Unit::in, "in", kLength, kImperial, 0.0254},
        {Unit::ft, "ft", kLength, kImperial, 0.3048},
        {Unit::yd, "yd", kLength, kImperial, 0.9144},
        {Unit::mi, "mi", kLength, kImperial, 1609.344},
        {Unit::in2, "in2", kArea, kImperial, 6.4516e-4},
        {Unit::ft2, "ft2", kArea, kImperial, 0.09290304},
        {Unit::yd2, "yd2", kArea, kImperial, 0.83612736},
        {Unit::mi2, "mi2", kArea, kImperial, 2589988.11},
        {Unit::in3, "in3", kVolume, kImperial, 1.6387064e-5},
        {Unit::ft3, "ft3", kVolume, kImperial, 0.0283168466},
        {Unit::yd3, "yd3", kVolume, kImperial, 0.764554858},
        {Unit::mi3, "mi3", kVolume, kImperial, 4168181825.44},
        {Unit::lb, "lb", kMass, kImperial, 0.45359237},
        {Unit::ton, "ton", kMass, kImperial, 1016.0469088},
        {Unit::usft, "usft", kLength, kImperial, 1200.0 / 3937.0},
        {Unit::usft2, "usft2", kArea, kImperial, 0.0929034116},
        {Unit::usft3, "usft3", kVolume, kImperial, 0.0283170165},
        {Unit::tn, "tn", kMass, kImperial, 907.18474},
    };
    // Asserted before the loop, which indexes rows up to kUnitCount.
    ASSERT_EQ(std::size(rows), static_cast<std::size_t>(kUnitCount));
    for (int i = 0; i < kUnitCount; ++i) {
        const Row& row = rows[i];
        EXPECT_EQ(static_cast<int>(row.unit), i);
        const UnitInfo info = GetUnitInfo(row.unit);
        EXPECT_STREQ(info.name, row.name);
        EXPECT_EQ(info.dimension, row.dimension) << row.name;
        EXPECT_EQ(info.system, row.system) << row.name;
        // The tolerance is relative, as factors run from 1e-9 to above 4e9 and several rows hold
        // rounded figures.
        EXPECT_NEAR(info.factor, row.factor, row.factor * 1e-9) << row.name;
    }
}

TEST(UnitsTest, FactorsAreDerivedInTableOrder)
{
    // Stored projects carry these exact doubles; 0.3048 itself would be a different number.
    EXPECT_EQ(GetUnitInfo(Unit::ft).factor, 0.30479999999999996);
    EXPECT_NE(GetUnitInfo(Unit::ft).factor, 0.3048);
    EXPECT_EQ(GetConversionFactor(Unit::ft, Unit::m), 0.30479999999999996);
}

TEST(UnitsTest, UnknownUnitInfoIsNeutral)
{
    // 34 is one past the last unit and -7 is below the first, so out-of-range numbers must be
    // caught as well as Unknown. The result looks like a metre with an empty name, so its
    // dimension and factor alone do not reveal an unknown unit.
    for (auto unit : {Unit::Unknown, static_cast<Unit>(34), static_cast<Unit>(-7)}) {
        const UnitInfo info = GetUnitInfo(unit);
        EXPECT_EQ(info.dimension, kLength);
        EXPECT_EQ(info.factor, 1.0);
        EXPECT_EQ(info.system, kMetric);
        EXPECT_STREQ(info.name, "");
    }
}

TEST(UnitsTest, NameMapHoldsTableNamesAndUston)
{
    const auto& map = GetUnitNameMap();
    // 34 table names plus the alias "uston", which shares a unit with "tn".
    EXPECT_EQ(map.size(), 35u);
    EXPECT_EQ(map.at("uston"), Unit::tn);
    EXPECT_EQ(map.at("ton"), Unit::ton);
    EXPECT_EQ(map.at("usft3"), Unit::usft3);
}

TEST(UnitsTest, ParseUnit)
{
    struct Case {
        const char* text;
        Unit expected;
    };
    // Names are normalised before the lookup: letters are lowered, superscript digits become plain
    // ones, and spaces and other symbols are dropped. So "m^3" and "M3" both become "m3". Nothing
    // is cut off at a symbol: "km/h" turns into "kmh", which is no unit, and is not mistaken for
    // km.
    const Case cases[] = {
        {"M3", Unit::m3},
        {"m\xC2\xB3", Unit::m3},
        {"m^3", Unit::m3},
        {"  m3 ", Unit::m3},
        {"M\xC2\xB2", Unit::m2},
        {"m 2", Unit::m2},
        {"USft", Unit::usft},
        {"US ton", Unit::tn},
        {"Ton", Unit::ton},
        {"KM", Unit::km},
        {"ft.", Unit::ft},
        {"", Unit::Unknown},
        {"truck", Unit::Unknown},
        {"km/h", Unit::Unknown},
        // Only ASCII letters fold: the Latin capital M with a grave accent is dropped, not lowered.
        {"\xC3\x80m", Unit::m},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseUnit(c.text), c.expected) << c.text;
    }
    EXPECT_EQ(NormalizeUnitName("US ton"), "uston");
    EXPECT_EQ(NormalizeUnitName("km/h"), "kmh");
}

TEST(UnitsTest, ConversionBetweenUnits)
{
    EXPECT_EQ(GetConversionFactor(Unit::km, Unit::m), 1000.0);
    EXPECT_EQ(GetConversionFactor(Unit::t, Unit::t), 1.0);
    EXPECT_EQ(GetConversionFactor(Unit::m, Unit::kg), std::nullopt);
    EXPECT_EQ(GetConversionFactor(Unit::m, Unit::Unknown), std::nullopt);
    // Equal units normally give 1, but Unknown has no factor even to itself.
    EXPECT_EQ(GetConversionFactor(Unit::Unknown, Unit::Unknown), std::nullopt);
    EXPECT_DOUBLE_EQ(*GetConversionFactor(Unit::ha, Unit::a), 100.0);
    // A ton of 1016.0469088 kg over a tn of 907.18474 kg gives 1.12.
    EXPECT_DOUBLE_EQ(*GetConversionFactor(Unit::ton, Unit::tn), 1.12);

    EXPECT_EQ(Convert(2.5, Unit::km, Unit::m), 2500.0);
    EXPECT_EQ(Convert(3.0, Unit::m3, Unit::m3), 3.0);
    EXPECT_DOUBLE_EQ(*Convert(1.0, Unit::yd3, Unit::ft3), 27.0);
    EXPECT_EQ(Convert(1.0, Unit::m2, Unit::m3), std::nullopt);
    EXPECT_EQ(Convert(1.0, Unit::Unknown, Unit::Unknown), std::nullopt);
}

TEST(UnitsTest, Shorten)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        Unit unit;
        double expectedValue;
        Unit expectedUnit;
    };
    // The chosen unit keeps the number short without dropping below 1 where a smaller unit exists:
    // 0.5 m becomes 50 cm, not 500 mm, and 25000 m2 becomes 2.5 ha, as one ha is 10000 m2. Zero,
    // infinity and unknown units come back unchanged.
    const Case cases[] = {
        // No unit reaches the score 0 here: the walk must still end, at km.
        {12345, Unit::m, 12.345, Unit::km},
        {-12345, Unit::m, -12.345, Unit::km},
        {0.5, Unit::m, 50, Unit::cm},
        {5, Unit::m, 5, Unit::m},
        {25000, Unit::m2, 2.5, Unit::ha},
        {2500, Unit::kg, 2.5, Unit::t},
        {0, Unit::m, 0, Unit::m},
        // Stays imperial although 1.609 km would score the same.
        {5280, Unit::ft, 1, Unit::mi},
        {0.004, Unit::t, 4, Unit::kg},
        {7, Unit::Unknown, 7, Unit::Unknown},
        {kInf, Unit::m, kInf, Unit::m},
        // Every smaller unit overflows to infinity, which never wins.
        {1e308, Unit::km, 1e308, Unit::km},
    };
    for (const auto& c : cases) {
        const auto [value, unit] = Shorten(c.value, c.unit);
        EXPECT_DOUBLE_EQ(value, c.expectedValue) << c.value;
        EXPECT_EQ(unit, c.expectedUnit) << c.value;
    }
    // NaN is tested apart from the table because it equals nothing, itself included, so the loop's
    // comparison would fail.
    const auto [nanValue, nanUnit] = Shorten(std::nan(""), Unit::m);
    EXPECT_TRUE(std::isnan(nanValue));
    EXPECT_EQ(nanUnit, Unit::m);
}

TEST(UnitsTest, MaterialFactorsThroughTheTable)
{
    // The entries are counted in the third argument, here m3: one load is 12 m3 and one t is 1.8
    // m3. A single mass entry serves the other mass units, so kg goes through t as 0.001 * 1.8.
    // From load to t both sides are taken to m3 first, giving 12 / 1.8.
    const ConversionTable table{{"load", 12.0}, {"t", 1.8}};
    EXPECT_DOUBLE_EQ(GetConversionFactor("load", "m3", "m3", table).value(), 12.0);
    EXPECT_DOUBLE_EQ(GetConversionFactor("kg", "m3", "m3", table).value(), 0.001 * 1.8);
    EXPECT_DOUBLE_EQ(GetConversionFactor("load", "t", "m3", table).value(), 12.0 / 1.8);
    EXPECT_DOUBLE_EQ(GetConversionFactor("Load", "lb", "M3", table).value(), 12.0 / (0.45359237 * 1.8 / 1000));
    // Known units of one dimension never consult the table.
    EXPECT_DOUBLE_EQ(GetConversionFactor("t", "kg", "m3", table).value(), 1000.0);
    EXPECT_EQ(GetConversionFactor("truck", "m3", "m3", table), std::nullopt);
    // The table has no entry for an area, so nothing links m2 to m3.
    EXPECT_EQ(GetConversionFactor("load", "m2", "m3", table), std::nullopt);
    EXPECT_EQ(GetConversionFactorOrOne("truck", "m3", "m3", table), 1.0);
}

TEST(UnitsTest, FactorRelativeToTarget)
{
    const ConversionTable table{{"load", 12.0}, {"t", 1.8}};
    struct Case {
        const char* from;
        const char* to;
        std::optional<std::pair<double, bool>> expected;
    };
    // The flag is true for "load", a name only the conversion table knows, and false for known
    // units, even for kg, whose factor also goes through the table.
    const Case cases[] = {
        {"load", "m3", std::pair{12.0, true}},
        {"kg", "m3", std::pair{0.001 * 1.8, false}},
        {"m3", "M\xC2\xB3", std::pair{1.0, false}},
        {"km", "m", std::pair{1000.0, false}},
        {"truck", "m3", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto result = GetConversionFactor(c.from, c.to, table);
        // An assertion, because the lines below dereference the expected value as soon as there is
        // a result.
        ASSERT_EQ(result.has_value(), c.expected.has_value()) << c.from;
        if (result) {
            EXPECT_DOUBLE_EQ(result->first, c.expected->first) << c.from;
            EXPECT_EQ(result->second, c.expected->second) << c.from;
        }
    }
    // The fallback for an unresolved name carries the flag true.
    EXPECT_EQ(GetConversionFactorOrOne("truck", "m3", table), std::pair(1.0, true));
}

TEST(UnitsTest, NormalisedTableKeepsFirstKnownUnitOfADimension)
{
    // "kg" comes before "t" in key order, so the t entry is dropped and t goes through kg.
    const ConversionTable table{{"kg", 2.0}, {"t", 5000.0}};
    // With kg at 2 m3, one t is 1000 * 2 = 2000 m3; a result of 5000 would mean the second mass
    // entry had been used.
    EXPECT_DOUBLE_EQ(GetConversionFactor("t", "m3", "m3", table).value(), 2000.0);
    // Unknown names that normalise alike: the later key in order wins.
    const ConversionTable loads{{"LOAD", 10.0}, {"load", 12.0}};
    EXPECT_DOUBLE_EQ(GetConversionFactor("Load", "m3", "m3", loads).value(), 12.0);
}

TEST(UnitsTest, AvailableUnits)
{
    const ConversionTable table{{"load", 12.0}, {"t", 1.8}};
    // Besides m3 and the table's own names, the set holds the other volumes and, through the t
    // entry, the other masses, with the alias "uston" listed next to "tn". Lengths and areas are
    // absent because no entry links them to m3.
    const std::unordered_set<std::string> expected{"m3",  "load", "t",   "mm3", "cm3", "km3", "in3", "ft3",
                                                   "yd3", "mi3",  "usft3", "kg", "lb",  "ton", "tn",  "uston"};
    EXPECT_EQ(GetAvailableUnits("m3", table), expected);
    const std::unordered_set<std::string> onlyOwn{"truck"};
    // An unknown unit without a table can be exchanged only for itself.
    EXPECT_EQ(GetAvailableUnits("truck", {}), onlyOwn);
}
