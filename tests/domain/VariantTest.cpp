/*
 * Checks how property values held in std::any become Variant cell values, how such values compare,
 * and what is left of them after a project is saved and read again. ToVariant first maps many
 * source types onto a few alternatives, and the equality cases build on that mapping: an int and a
 * double can match because both become a double. The storage test then puts one value of each
 * alternative in a node, sends the project through RoundTrip and compares the cells by position.
 */
#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <gtest/gtest.h>

#include "CoreTestObjects.h"
#include "DomainTestUtils.h"
#include "domain/core/Object.h"
#include "domain/core/Quantity.h"
#include "domain/core/Variant.h"
#include "domain/project/Project.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"
#include "serialization/StateObject.h"

namespace mw::domain {
namespace {

/// A persistent object that is no domain object.
class PlainState : public serialization::StateObject {
public:
    explicit PlainState(serialization::StateManager& manager) : StateObject(manager, MakeRandomObjectId()) {}
    const char* GetClassName() const override { return "PlainState"; }
    serialization::ClassIdType GetClassId() const override { return {}; }
    serialization::VersionType GetClassVersion() const override { return 1; }
};

// The state manager is declared first because both objects are constructed with it. Members are
// destroyed in reverse order, so the objects go before the manager they belong to.
class VariantTest : public ::testing::Test {
protected:
    serialization::StateManager manager{0};
    std::unique_ptr<Object> object = std::make_unique<Object>(manager, MakeRandomObjectId());
    std::unique_ptr<PlainState> plain = std::make_unique<PlainState>(manager);

    // std::any remembers the exact static type, so a pointer stored as Object* would be a
    // different kind of value from a StateObject*. Taking the parameter as StateObject* gives
    // domain objects, plain ones and null the same stored type.
    static std::any State(serialization::StateObject* state) { return std::any(state); }
};

TEST_F(VariantTest, PropertyValuesBecomeCellValues)
{
    const auto day = boost::posix_time::ptime(boost::gregorian::date(2024, 3, 5), boost::posix_time::hours(7));
    struct Case {
        const char* what;
        std::any value;
        Variant expected;
    };
    // Integers of every listed width become double, and the values near the limits catch a detour
    // through a narrower type: 4000000000 does not fit a 32-bit signed int. Float, char pointer
    // and vector are not recognised and give the empty Variant. A state object that is no domain
    // object still selects the object alternative, but with a null pointer. An empty optional
    // reads as 0.0, so it cannot be told from a stored zero afterwards.
    const Case cases[] = {
        {"bool", std::any(true), Variant(true)},
        {"signed char", std::any(static_cast<signed char>(-3)), Variant(-3.0)},
        {"unsigned char", std::any(static_cast<unsigned char>(200)), Variant(200.0)},
        {"short", std::any(static_cast<short>(-7)), Variant(-7.0)},
        {"unsigned short", std::any(static_cast<unsigned short>(65535)), Variant(65535.0)},
        {"int", std::any(3), Variant(3.0)},
        {"unsigned int", std::any(4000000000u), Variant(4e9)},
        {"long long", std::any(-5LL), Variant(-5.0)},
        {"unsigned long long", std::any(7ULL), Variant(7.0)},
        {"long", std::any(-6L), Variant(-6.0)},
        {"unsigned long", std::any(8UL), Variant(8.0)},
        {"int64_t", std::any(std::int64_t(9)), Variant(9.0)},
        {"double", std::any(2.5), Variant(2.5)},
        {"float", std::any(1.5f), Variant()},
        {"string", std::any(std::string("1")), Variant(std::string("1"))},
        {"char pointer", std::any("1"), Variant()},
        {"ptime", std::any(day), Variant(date::Date(2024, 3, 5, 7, 0, 0))},
        {"Date", std::any(date::Date(2031, 1, 2)), Variant(date::Date(2031, 1, 2))},
        {"time_duration", std::any(boost::posix_time::time_duration(boost::posix_time::hours(2))),
         Variant(date::TimeDuration(boost::posix_time::hours(2)))},
        {"TimeDuration", std::any(date::TimeDuration(boost::posix_time::minutes(3))),
         Variant(date::TimeDuration(boost::posix_time::minutes(3)))},
        {"domain object", State(object.get()), Variant(object.get())},
        {"other state object", State(plain.get()), Variant(static_cast<Object*>(nullptr))},
        {"null state object", State(nullptr), Variant(static_cast<Object*>(nullptr))},
        {"colour", std::any(serialization::Color(0xff102030u)), Variant(serialization::Color(0xff102030u))},
        {"empty optional double", std::any(std::optional<double>()), Variant(0.0)},
        {"optional double", std::any(std::optional<double>(2.0)), Variant(2.0)},
        {"empty optional int", std::any(std::optional<int>()), Variant(0.0)},
        {"optional int", std::any(std::optional<int>(5)), Variant(5.0)},
        {"quantity", std::any(Quantity(1, std::string("km"))), Variant(Quantity(1, std::string("km")))},
        {"vector", std::any(std::vector<int>{1}), Variant()},
        {"empty", std::any(), Variant()},
    };
    for (const Case& c : cases) {
        const Variant result = ToVariant(c.value);
        // The index is checked apart from the value, so a failure shows whether the wrong
        // alternative was chosen or the right one holds a wrong value.
        EXPECT_EQ(result.index(), c.expected.index()) << c.what;
        EXPECT_TRUE(result.AsBase() == c.expected.AsBase()) << c.what;
    }
}

TEST_F(VariantTest, ValuesAreEqualAsCellValues)
{
    struct Case {
        const char* what;
        std::any a;
        std::any b;
        bool equal;
    };
    // Plain numbers compare exactly, so 0.1 + 0.2, which is 0.30000000000000004 as a double,
    // differs from 0.3, while the same two numbers as quantities in metres are equal within a
    // tolerance. Values without a cell form never equal anything, not even themselves: 1.5f turns
    // into the empty Variant, and two empty values count as unequal. A bare 1000.0 does not match
    // 1000 m, because number and quantity are different alternatives.
    const Case cases[] = {
        {"int and double", std::any(3), std::any(3.0), true},
        {"numbers compare exactly", std::any(0.1 + 0.2), std::any(0.3), false},
        {"empty optional and zero", std::any(std::optional<double>()), std::any(0.0), true},
        {"two empty values", std::any(), std::any(), false},
        {"two unknown kinds", std::any(1.5f), std::any(1.5f), false},
        {"text and number", std::any(std::string("1")), std::any(1), false},
        {"texts", std::any(std::string("a")), std::any(std::string("a")), true},
        {"texts byte for byte", std::any(std::string("a")), std::any(std::string("A")), false},
        {"kilometre and metres", std::any(Quantity(1, std::string("km"))), std::any(Quantity(1000, std::string("m"))),
         true},
        {"quantity tolerance", std::any(Quantity(0.1 + 0.2, std::string("m"))), std::any(Quantity(0.3, std::string("m"))),
         true},
        {"number and quantity", std::any(1000.0), std::any(Quantity(1000, std::string("m"))), false},
        {"same object", State(object.get()), State(object.get()), true},
        {"different objects", State(object.get()), State(nullptr), false},
        {"booleans", std::any(true), std::any(false), false},
        {"colours", std::any(serialization::Color(1)), std::any(serialization::Color(1)), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AreValuesEqual(c.a, c.b), c.equal) << c.what;
        // Equality must not depend on the order of the arguments, so each pair is also tried
        // reversed.
        EXPECT_EQ(AreValuesEqual(c.b, c.a), c.equal) << c.what << " (swapped)";
    }
}

// Unlike AreValuesEqual, this comparison treats two empty Variants as the same. It demands that
// both sides hold the same alternative and throws otherwise, so callers compare the indexes first.
// Quantities are compared after conversion, which makes 1 km and 1000 m alike, while 0 m and 5 m3
// have no common unit and differ.
TEST_F(VariantTest, IsDifferentComparesOneAlternative)
{
    EXPECT_FALSE(Variant::IsDifferent(Variant(), Variant()));
    EXPECT_TRUE(Variant::IsDifferent(Variant(0.1 + 0.2), Variant(0.3)));
    EXPECT_FALSE(Variant::IsDifferent(Variant(Quantity(1, std::string("km"))), Variant(Quantity(1000, std::string("m")))));
    EXPECT_TRUE(Variant::IsDifferent(Variant(Quantity(0, std::string("m"))), Variant(Quantity(5, std::string("m3")))));
    EXPECT_THROW(Variant::IsDifferent(Variant(1.0), Variant(true)), std::runtime_error);
}

class CellStorageTest : public test::DomainTest {
protected:
    // Registration happens in the constructor, so the test classes are known before the test body
    // creates or reads back any of their objects.
    CellStorageTest() { test::RegisterCoreTestClasses(); }
};

TEST_F(CellStorageTest, CellValuesSurviveTheArchiveAndQuantitiesKeepOnlyTheirValue)
{
    test::CellNode* node = nullptr;
    Object* target = nullptr;
    InTransaction([&] {
        target = &test::MakeObject<Object>(GetProject());
        node = &test::MakeObject<test::CellNode>(GetProject());
        // cells is a plain member assigned directly, with no property Set to announce the edit, so
        // the node reports the change itself.
        node->NotifyChange();
        // The values follow the order of Variant's alternatives, one for each index from 0 to 8.
        // The loop below relies on this when it expects cell i to have index i, so a new
        // alternative needs its value at the matching place. The duration of 26:00:05 is longer
        // than a day, which shows that hours are not wrapped at 24.
        node->cells = {Variant(),
                       Variant(true),
                       Variant(-2.75),
                       Variant(std::string("Täyttö")),
                       Variant(date::Date(2024, 3, 5, 7, 30, 0)),
                       Variant(date::TimeDuration(boost::posix_time::time_duration(26, 0, 5))),
                       Variant(target),
                       Variant(serialization::Color(0x80ff0000u)),
                       Variant(Quantity(3, std::string("km")))};
    });
    Project& reopened = RoundTrip();
    auto& objects = reopened.GetManager().GetObjectManager();
    // node and target still belong to the project that was saved. Their counterparts in the
    // reopened project are separate objects, found by the ids that the archive keeps.
    const auto* restored = dynamic_cast<const test::CellNode*>(objects.GetObject(node->GetObjectId()));
    ASSERT_NE(restored, nullptr);
    ASSERT_EQ(restored->cells.size(), node->cells.size());
    // The object cell must point to the reopened project's own target, so the expected list uses
    // this pointer and not the original one.
    Object* restoredTarget = dynamic_cast<Object*>(objects.GetObject(target->GetObjectId()));
    ASSERT_NE(restoredTarget, nullptr);
    const std::vector<Variant> expected{Variant(),
                                        Variant(true),
                                        Variant(-2.75),
                                        Variant(std::string("Täyttö")),
                                        Variant(date::Date(2024, 3, 5, 7, 30, 0)),
                                        Variant(date::TimeDuration(boost::posix_time::time_duration(26, 0, 5))),
                                        Variant(restoredTarget),
                                        Variant(serialization::Color(0x80ff0000u)),
                                        Variant(Quantity(3))};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(restored->cells[i].index(), i);
        EXPECT_TRUE(restored->cells[i].AsBase() == expected[i].AsBase()) << "cell " << i;
    }
    // The quantity was stored as 3 km and comes back as a bare 3, not as 3000: the number is
    // written as it stands and the unit is dropped. The result still counts as valid.
    const auto& quantity = std::get<Quantity>(restored->cells[8]);
    EXPECT_TRUE(quantity.IsValid());
    EXPECT_EQ(quantity.GetUnit(), "");
    EXPECT_EQ(quantity.GetMaterial(), nullptr);
}

}  // namespace
}  // namespace mw::domain
