/*
 * Checks how amounts with units convert, add, scale, compare and come out of property values,
 * first with plain unit texts and then with materials that bring conversion factors of their own.
 * Tables of cases build operands from a small literal type and share one result check. A failed
 * conversion shows up as an invalid quantity in arithmetic, as false in equality and as an
 * exception in ordering, and the tests keep these three outcomes apart. The material tests need a
 * project, so their fixture creates two materials in a transaction before the test body runs.
 */
#include <any>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "DomainTestUtils.h"
#include "domain/core/Exception.h"
#include "domain/core/Quantity.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"

namespace mw::domain::test {
namespace {

/// A quantity written as a table entry: valid when `valid`, with value and unit.
struct Q {
    bool valid;
    double value;
    const char* unit;

    // An entry marked invalid becomes a default-constructed quantity; its value and unit then
    // serve only for failure messages.
    Quantity Make() const { return valid ? Quantity(value, std::string(unit)) : Quantity(); }
};

// Value and unit are compared only when both sides are valid, so the zeros in invalid table
// entries are never checked and a validity mismatch is reported once.
void ExpectQuantity(const Quantity& actual, const Q& expected, const std::string& context)
{
    EXPECT_EQ(actual.IsValid(), expected.valid) << context;
    if (expected.valid && actual.IsValid()) {
        EXPECT_DOUBLE_EQ(actual.GetValue(), expected.value) << context;
        EXPECT_EQ(actual.GetUnit(), expected.unit) << context;
    }
}

TEST(QuantityTest, ConvertsBetweenUnitsOfOneDimension)
{
    struct Case {
        Q from;
        const char* unit;
        Q expected;
    };
    // Three feet at 0.3048 m each give 0.9144 m. A unit without a factor (furlong) and a unit of
    // another dimension (m3) both yield an invalid quantity, while bags converts to itself because
    // the two texts are equal.
    const Case cases[] = {
        {{true, 1500, "m"}, "km", {true, 1.5, "km"}},
        {{true, 2, "km"}, "m", {true, 2000, "m"}},
        {{true, 3, "ft"}, "m", {true, 0.9144, "m"}},
        {{true, 1500, "m"}, "furlong", {false, 0, ""}},
        {{true, 1, "m"}, "m3", {false, 0, ""}},
        // Without a unit the value is taken to be in the target unit already.
        {{true, 7, ""}, "km", {true, 7, "km"}},
        {{true, 7, "bags"}, "bags", {true, 7, "bags"}},
        // An invalid quantity stays invalid, whether or not a factor exists.
        {{false, 0, ""}, "m", {false, 0, ""}},
    };
    for (const Case& c : cases) {
        const Quantity from = c.from.valid ? Quantity(c.from.value, std::string(c.from.unit)) : Quantity();
        ExpectQuantity(from.ConvertTo(c.unit, nullptr), c.expected,
                       std::to_string(c.from.value) + " " + c.from.unit + " -> " + c.unit);
    }
    Quantity invalidInMeters(5, std::string("m"));
    // Reset must wipe validity even though the quantity held 5 m before, and the conversion must
    // not revive it.
    invalidInMeters.Reset();
    EXPECT_FALSE(invalidInMeters.ConvertTo("km", nullptr).IsValid());
}

TEST(QuantityTest, AddsAndSubtractsInTheUnitOfTheLeftOperand)
{
    struct Case {
        Q a;
        char op;
        Q b;
        Q expected;
    };
    // The right operand is converted into the left unit first: 500 m becomes 0.5 km, so 1 km plus
    // 500 m is 1.5 km. An invalid operand on either side, or a conversion that fails, makes the
    // result invalid.
    const Case cases[] = {
        {{true, 5, "m"}, '+', {true, 3, ""}, {true, 8, "m"}},
        // Nothing converts into the empty unit.
        {{true, 3, ""}, '+', {true, 5, "m"}, {false, 0, ""}},
        {{true, 1, "km"}, '+', {true, 500, "m"}, {true, 1.5, "km"}},
        {{true, 1, "km"}, '-', {true, 500, "m"}, {true, 0.5, "km"}},
        {{true, 1, "m"}, '+', {true, 1, "m3"}, {false, 0, ""}},
        {{false, 0, ""}, '+', {true, 1, "m"}, {false, 0, ""}},
        {{true, 1, "m"}, '-', {false, 0, ""}, {false, 0, ""}},
    };
    for (const Case& c : cases) {
        Quantity result = c.a.Make();
        if (c.op == '+') {
            result += c.b.Make();
        } else {
            result -= c.b.Make();
        }
        ExpectQuantity(result, c.expected,
                       std::to_string(c.a.value) + c.a.unit + " " + c.op + " " + std::to_string(c.b.value) + c.b.unit);
    }
}

TEST(QuantityTest, NegationAndScalingKeepValidity)
{
    ExpectQuantity(-Quantity(3, std::string("m")), {true, -3, "m"}, "-(3 m)");
    EXPECT_FALSE((-Quantity()).IsValid());

    Quantity scaled(6, std::string("t"));
    // 6 times 2.5 is 15, and 15 divided by 3 is 5; the unit t is untouched by either step.
    scaled *= 2.5;
    scaled /= 3;
    ExpectQuantity(scaled, {true, 5, "t"}, "6 t * 2.5 / 3");
    Quantity invalid;
    invalid *= 2;
    EXPECT_FALSE(invalid.IsValid());
}

TEST(QuantityTest, OrdersInvalidFirstAndComparesConvertedValues)
{
    struct Case {
        Q a;
        Q b;
        bool less;
    };
    // Two invalid quantities are not less than each other, which keeps the order usable for
    // sorting. With units on both sides the converted amounts count: 1 km is 1000 m and so not
    // less than 999 m. If one unit is empty the bare numbers count, so 2000 m is not less than 3.
    const Case cases[] = {
        {{false, 0, ""}, {true, -100, "m"}, true},
        {{true, -100, "m"}, {false, 0, ""}, false},
        {{false, 0, ""}, {false, 0, ""}, false},
        {{true, 1, "km"}, {true, 999, "m"}, false},
        {{true, 999, "m"}, {true, 1, "km"}, true},
        // A quantity without unit compares by value.
        {{true, 2, ""}, {true, 3, "km"}, true},
        {{true, 2000, "m"}, {true, 3, ""}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.Make() < c.b.Make(), c.less)
            << std::to_string(c.a.value) << c.a.unit << " < " << std::to_string(c.b.value) << c.b.unit;
    }
    // Metres and cubic metres have no common scale, so ordering them must throw instead of
    // returning an arbitrary answer. The cast to void discards the unused result, and the failure
    // is recorded if the comparison returns normally.
    try {
        static_cast<void>(Quantity(1, std::string("m")) < Quantity(1, std::string("m3")));
        ADD_FAILURE() << "units of different dimensions were ordered";
    } catch (const Exception& exception) {
        EXPECT_EQ(exception.GetCode(), ExceptionCode::INCOMPATIBLE_UNITS);
    }
}

TEST(QuantityTest, EqualityConvertsWithToleranceAndNeverMatchesUnrelatedUnits)
{
    struct Case {
        Q a;
        Q b;
        bool equal;
    };
    // In binary floating point 0.1 + 0.2 is slightly more than 0.3, so exact comparison would fail
    // here; a difference of 0.001 must still count. An invalid quantity equals another invalid one
    // but not a valid 0 m.
    const Case cases[] = {
        {{true, 1, "km"}, {true, 1000, "m"}, true},
        {{true, 0.1 + 0.2, "m"}, {true, 0.3, "m"}, true},
        {{true, 1, "m"}, {true, 1.001, "m"}, false},
        {{true, 5, ""}, {true, 5, "m"}, true},
        {{false, 0, ""}, {false, 0, ""}, true},
        {{false, 0, ""}, {true, 0, "m"}, false},
        {{true, 0, "m"}, {false, 0, ""}, false},
        // The value of a failed conversion is no amount: 0 m is not 5 m3.
        {{true, 0, "m"}, {true, 5, "m3"}, false},
        {{true, 0, "m"}, {true, 5, "bags"}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.Make() == c.b.Make(), c.equal)
            << std::to_string(c.a.value) << c.a.unit << " == " << std::to_string(c.b.value) << c.b.unit;
    }
}

TEST(QuantityTest, UnitPropertyNames)
{
    struct Case {
        const char* name;
        bool isUnitName;
        const char* withSuffix;
        const char* withoutSuffix;
    };
    // The suffix is the two characters "_u", so "menu" and "u" do not count as unit names. Adding
    // it to a name that already ends in it changes nothing, and removing it from "_u" leaves an
    // empty name.
    const Case cases[] = {
        {"quantity", false, "quantity_u", "quantity"},
        {"quantity_u", true, "quantity_u", "quantity"},
        {"_u", true, "_u", ""},
        {"u", false, "u_u", "u"},
        {"", false, "_u", ""},
        {"menu", false, "menu_u", "menu"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsUnitPropertyName(c.name), c.isUnitName) << c.name;
        EXPECT_EQ(MakeUnitPropertyName(c.name), c.withSuffix) << c.name;
        EXPECT_EQ(RemoveUnitSuffix(c.name), c.withoutSuffix) << c.name;
    }
}

TEST(QuantityTest, GetQuantityReadsNumericPropertyValues)
{
    struct Case {
        std::any value;
        Q expected;
    };
    // Plain numbers and filled optionals come out valid with an empty unit, and a stored Quantity
    // keeps its own. An empty optional, a long, a text and an empty any give an invalid quantity:
    // a long is not widened and "7" is not parsed.
    const Case cases[] = {
        {std::any(7), {true, 7, ""}},
        {std::any(2.5), {true, 2.5, ""}},
        {std::any(std::optional<int>(4)), {true, 4, ""}},
        {std::any(std::optional<double>(-1.5)), {true, -1.5, ""}},
        {std::any(std::optional<double>()), {false, 0, ""}},
        {std::any(std::optional<int>()), {false, 0, ""}},
        {std::any(Quantity(3, std::string("km"))), {true, 3, "km"}},
        {std::any(7L), {false, 0, ""}},
        {std::any(std::string("7")), {false, 0, ""}},
        {std::any(), {false, 0, ""}},
    };
    for (const Case& c : cases) {
        // An empty any reports its type as void, so the message uses a word of its own for that
        // case.
        ExpectQuantity(GetQuantity(c.value), c.expected, c.value.has_value() ? c.value.type().name() : "empty");
    }
}

class QuantityMaterialTest : public DomainTest {
protected:
    QuantityMaterialTest()
    {
        InTransaction([this] {
            soil = MakeMaterial("m3");
            // One tonne of soil is half a cubic metre.
            soil->unitConversions.Set(Material::UnitConversions{{"t", 0.5}});
            // Rock shares the unit m3 with soil but gets no conversions, so the tests can tell a
            // missing factor from a mismatch of materials.
            rock = MakeMaterial("m3");
        });
    }

    // Runs inside the transaction opened by the constructor, which is the one caller.
    Material* MakeMaterial(const std::string& unitText)
    {
        auto* material = new Material(GetProject());
        material->NotifyCreated();
        material->unit.Set(unitText);
        return material;
    }

    Material* soil = nullptr;
    Material* rock = nullptr;
};

TEST_F(QuantityMaterialTest, MaterialGivesUnitAndConversions)
{
    const Quantity soilAmount(4, soil);
    EXPECT_TRUE(soilAmount.IsValid());
    EXPECT_EQ(soilAmount.GetUnit(), "m3");
    EXPECT_EQ(soilAmount.GetMaterial(), soil);
    // An empty unit text falls back to the unit of the material; without a material there is
    // nothing to fall back to and the unit stays empty.
    EXPECT_EQ(Quantity(4, soil, "").GetUnit(), "m3");
    EXPECT_EQ(Quantity(4, static_cast<const Material*>(nullptr)).GetUnit(), "");

    // 1 m3 is 2 t, so 4 m3 is 8000 kg and 10 t is 5 m3.
    const Quantity inKilograms = soilAmount.ConvertTo("kg", nullptr);
    // The material lists a factor for t alone, so kg has to be reached through it: 4 m3 divided by
    // 0.5 is 8 t, which is 8000 kg.
    EXPECT_TRUE(inKilograms.IsValid());
    EXPECT_DOUBLE_EQ(inKilograms.GetValue(), 8000);
    EXPECT_EQ(inKilograms.GetMaterial(), soil);
    const Quantity inCubicMetres = Quantity(10, soil, "t").ConvertTo("m3", nullptr);
    EXPECT_TRUE(inCubicMetres.IsValid());
    EXPECT_DOUBLE_EQ(inCubicMetres.GetValue(), 5);
    EXPECT_EQ(inCubicMetres.GetUnit(), "m3");
    // Rock has no tonnes.
    EXPECT_FALSE(Quantity(4, rock).ConvertTo("t", nullptr).IsValid());
    // Equal unit texts are not enough: the amount is soil and the requested material is rock, so
    // the conversion must fail.
    EXPECT_FALSE(Quantity(4, soil).ConvertTo("m3", rock).IsValid());
}

TEST_F(QuantityMaterialTest, QuantitiesOfDifferentMaterialsDoNotMix)
{
    Quantity sum(2, soil);
    sum += Quantity(1, rock);
    EXPECT_FALSE(sum.IsValid());

    Quantity same(2, soil);
    // 3 t of soil at 0.5 m3 per tonne are 1.5 m3, which brings the sum to 3.5 m3.
    same += Quantity(3, soil, "t");
    EXPECT_TRUE(same.IsValid());
    EXPECT_DOUBLE_EQ(same.GetValue(), 3.5);

    // Zero soil against 5 rock would pass for equal if the zero left by a failed conversion were
    // compared; one against one catches a comparison that looks at the numbers alone.
    EXPECT_FALSE(Quantity(0, soil) == Quantity(5, rock));
    EXPECT_FALSE(Quantity(1, soil) == Quantity(1, rock));
    EXPECT_TRUE(Quantity(2, soil) == Quantity(4, soil, "t"));
    try {
        static_cast<void>(Quantity(1, soil) < Quantity(1, rock));
        ADD_FAILURE() << "quantities of two materials were ordered";
    } catch (const Exception& exception) {
        EXPECT_EQ(exception.GetCode(), ExceptionCode::INCOMPATIBLE_UNITS);
    }
}

TEST_F(QuantityMaterialTest, UnitFunctorsFollowProjectAndMaterial)
{
    InTransaction([this] {
        GetProject().lengthUnit.Set("ft");
        GetProject().currencySymbol.Set("EUR");
    });
    // Length and currency units follow the project that the material belongs to, while the
    // material unit stays m3 whatever the project says. A null material yields an empty text
    // instead of a dereference.
    EXPECT_EQ(LengthUnit{soil}(), "ft");
    EXPECT_EQ(CurrencyUnit{soil}(), "EUR");
    EXPECT_EQ(MaterialUnit{soil}(), "m3");
    EXPECT_EQ(LengthUnit{nullptr}(), "");
    EXPECT_EQ(CurrencyUnit{nullptr}(), "");
    EXPECT_EQ(MaterialUnit{nullptr}(), "");
}

}  // namespace
}  // namespace mw::domain::test
