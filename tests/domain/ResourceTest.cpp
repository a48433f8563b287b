/*
 * Checks resources: their limit and levelling flag, production rates, membership in groups, haul
 * resources, copying and reloading from saved data. Several properties have a stored value and an
 * effective one that can differ, and many tests compare the two. Groups derive rates from their
 * members until they get rates of their own, so the order in which members and groups are changed
 * matters. Changes are made in transactions, and refused changes are followed by a check that the
 * old state survived.
 */
#include <optional>
#include <regex>

#include <gtest/gtest.h>

#include "domain/core/Exception.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/scheduling/Resource.h"
#include "serialization/Color.h"
#include "SchedulingTestUtils.h"

namespace mw::domain::test {
namespace {

using Rates = Resource::ProductionRateMap;

class ResourceTest : public SchedulingTest {
protected:
    // Both materials are created while the fixture is constructed, so the tests can use them as
    // rate keys straight away.
    Material& m = Make<Material>();
    Material& n = Make<Material>();
};

TEST_F(ResourceTest, NewResourceDefaults)
{
    Resource& resource = Make<Resource>();
    EXPECT_TRUE(resource.productionRates().empty());
    EXPECT_FALSE(resource.maxUnits().has_value());
    // The stored flag starts as true, yet the effective value is false and not editable because
    // there is no maximum to level against.
    EXPECT_TRUE(resource.canLevel.GetStored());
    EXPECT_FALSE(resource.canLevel());
    EXPECT_FALSE(resource.canLevel.IsEditable());
    EXPECT_TRUE(resource.resourceUnits().empty());
    EXPECT_TRUE(resource.haulResources().empty());
    EXPECT_TRUE(resource.IsKindOf(Resource::GetStaticClassId()));
    EXPECT_TRUE(resource.IsKindOf(Object::GetStaticClassId()));
    EXPECT_FALSE(resource.IsKindOf(HaulResource::GetStaticClassId()));
}

TEST_F(ResourceTest, MaxUnitsAndCanLevel)
{
    Resource& resource = Make<Resource>();
    InTransaction([&] { resource.canLevel.Set(true); });
    EXPECT_FALSE(resource.canLevel());

    InTransaction([&] { resource.maxUnits.Set(3); });
    EXPECT_EQ(resource.maxUnits(), std::optional<int>(3));
    EXPECT_TRUE(resource.canLevel());
    EXPECT_TRUE(resource.canLevel.IsEditable());

    // A negative maximum is refused and the previous 3 stays. Zero is accepted but means no limit,
    // which turns effective levelling off while the stored flag survives.
    ExpectError(ExceptionCode::NEGATIVE, [&] { resource.maxUnits.Set(-1); });
    EXPECT_EQ(resource.maxUnits(), std::optional<int>(3));

    InTransaction([&] { resource.maxUnits.Set(0); });
    EXPECT_FALSE(resource.maxUnits().has_value());
    EXPECT_FALSE(resource.canLevel());
    EXPECT_TRUE(resource.canLevel.GetStored());
}

TEST_F(ResourceTest, SingleRates)
{
    struct Case {
        double rate;
        bool stored;
    };
    // The cutoff for a rate that counts as zero lies between 5e-10 and 2e-9.
    const Case cases[] = {{0.0, false}, {5e-10, false}, {2e-9, true}, {0.25, true}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.rate);
        Resource& resource = Make<Resource>();
        // Storing 1.0 first makes the test stronger: a rate that counts as zero has to erase an
        // existing entry, not merely avoid adding one.
        InTransaction([&] { resource.SetProductionRate(&m, 1.0); });
        InTransaction([&] { resource.SetProductionRate(&m, test.rate); });
        EXPECT_EQ(resource.productionRates().count(&m), test.stored ? 1u : 0u);
        EXPECT_EQ(resource.GetProductionRate(m), test.stored ? test.rate : 0.0);
    }
    Resource& resource = Make<Resource>();
    InTransaction([&] { resource.SetProductionRate(&m, 1.0); });
    ExpectError(ExceptionCode::NEGATIVE, [&] { resource.SetProductionRate(&m, -0.1); });
    EXPECT_EQ(resource.GetProductionRate(m), 1.0);
}

TEST_F(ResourceTest, RateMapsRefuseNonPositiveValues)
{
    Resource& resource = Make<Resource>();
    InTransaction([&] { resource.productionRates.Set(Rates{{&m, 2.0}}); });
    // Setting the whole map is stricter than setting one rate: a zero, or 1e-10 which counts as
    // zero, is refused here instead of removing the entry.
    for (const double rate : {0.0, -1.0, 1e-10}) {
        SCOPED_TRACE(rate);
        // The entry for m is valid by itself, but it must not be applied when n is refused, so the
        // old 2.0 remains.
        ExpectError(ExceptionCode::NEGATIVE_OR_ZERO, [&] { resource.productionRates.Set(Rates{{&m, 3.0}, {&n, rate}}); });
        EXPECT_EQ(resource.productionRates(), (Rates{{&m, 2.0}}));
    }
    InTransaction([&] { resource.productionRates.Set(Rates{}); });
    EXPECT_TRUE(resource.productionRates().empty());
}

TEST_F(ResourceTest, GroupRatesAreDerivedUntilTheGroupHasItsOwn)
{
    Resource& a = Make<Resource>();
    Resource& b = Make<Resource>();
    InTransaction([&] {
        a.productionRates.Set(Rates{{&m, 10.0}});
        b.productionRates.Set(Rates{{&m, 5.0}, {&n, 3.0}});
    });
    Resource& group = Make<Resource>(ResourceUnitsMap{{&a, 2.0}, {&b, 1.0}});
    // Members contribute rate times units: m gets 10 * 2 + 5 * 1 = 25 and n gets 3 * 1 = 3.
    EXPECT_EQ(group.productionRates(), (Rates{{&m, 25.0}, {&n, 3.0}}));
    EXPECT_EQ(group.GetProductionRate(n), 3.0);

    // Setting one rate turns the derived map into a stored one, so the derived 25 for m is kept
    // next to the new 4 for n.
    InTransaction([&] { group.SetProductionRate(&n, 4.0); });
    EXPECT_EQ(group.productionRates.GetStored(), (Rates{{&m, 25.0}, {&n, 4.0}}));
    // Derived again, m would now be 100 * 2 + 5 = 205; the group stays at 25 because it has its
    // own rates.
    InTransaction([&] { a.productionRates.Set(Rates{{&m, 100.0}}); });
    EXPECT_EQ(group.GetProductionRate(m), 25.0);

    // Nested groups multiply through every level.
    Resource& leaf = Make<Resource>();
    InTransaction([&] { leaf.productionRates.Set(Rates{{&m, 1.0}}); });
    Resource& middle = Make<Resource>(ResourceUnitsMap{{&leaf, 3.0}});
    Resource& top = Make<Resource>(ResourceUnitsMap{{&middle, 2.0}});
    // The leaf rate of 1 passes through 3 units in the middle and 2 at the top, giving 6.
    EXPECT_EQ(top.GetProductionRate(m), 6.0);
}

TEST_F(ResourceTest, MembersRefuseCyclesAndNonPositiveUnits)
{
    Resource& a = Make<Resource>();
    Resource& middle = Make<Resource>(ResourceUnitsMap{{&a, 1.0}});
    Resource& group = Make<Resource>(ResourceUnitsMap{{&middle, 1.0}});
    Resource& other = Make<Resource>();

    ExpectError(ExceptionCode::CIRCULAR_RESOURCE_GROUP, [&] { group.SetResourceUnits(&group, 1.0); });
    // The group already reaches a through middle, so this link would close a loop. A resource
    // outside the chain may take the same group as a member.
    ExpectError(ExceptionCode::CIRCULAR_RESOURCE_GROUP, [&] { a.SetResourceUnits(&group, 1.0); });
    EXPECT_TRUE(a.resourceUnits().empty());
    InTransaction([&] { other.SetResourceUnits(&group, 1.0); });
    EXPECT_EQ(other.GetResourceUnits(&group), 1.0);

    // Negative units are refused and leave the member as it was, whereas zero removes it.
    ExpectError(ExceptionCode::NEGATIVE_OR_ZERO, [&] { middle.SetResourceUnits(&a, -1.0); });
    EXPECT_EQ(middle.GetResourceUnits(&a), 1.0);
    InTransaction([&] { middle.SetResourceUnits(&a, 0.0); });
    EXPECT_FALSE(middle.HasResource(&a, false));
}

TEST_F(ResourceTest, ExpandedUnitsAreNotMultiplied)
{
    Resource& a = Make<Resource>();
    Resource& c = Make<Resource>();
    Resource& middle = Make<Resource>(ResourceUnitsMap{{&a, 3.0}, {&c, 4.0}});
    Resource& group = Make<Resource>(ResourceUnitsMap{{&a, 2.0}, {&middle, 1.0}});
    EXPECT_EQ(group.GetResourceUnitsMap(false), (ResourceUnitsMap{{&a, 2.0}, {&middle, 1.0}}));
    // The member a occurs with 2 units directly and 3 through middle; the expanded map shows 3,
    // not the sum of 5.
    EXPECT_EQ(group.GetResourceUnitsMap(true), (ResourceUnitsMap{{&a, 3.0}, {&middle, 1.0}, {&c, 4.0}}));
    EXPECT_FALSE(group.HasResource(&c, false));
    EXPECT_TRUE(group.HasResource(&c, true));
    // Looking up units for one resource considers direct members, so c, reached through middle,
    // counts as 0.
    EXPECT_EQ(group.GetResourceUnits(&c), 0.0);
}

TEST_F(ResourceTest, HaulResourcesOfGroups)
{
    HaulResource& own = Make<HaulResource>();
    HaulResource& deep = Make<HaulResource>();
    Resource& leaf = Make<Resource>();
    InTransaction([&] { leaf.AddHaulResource(&deep); });
    Resource& middle = Make<Resource>(ResourceUnitsMap{{&leaf, 1.0}});
    Resource& group = Make<Resource>(ResourceUnitsMap{{&middle, 1.0}});
    InTransaction([&] { group.AddHaulResource(&own); });

    EXPECT_EQ(group.GetHaulResources(false), (HaulResourceSet{&own}));
    // The truck of the leaf is two levels down, which shows that the search goes deeper than
    // direct members.
    EXPECT_EQ(group.GetHaulResources(true), (HaulResourceSet{&own, &deep}));
    EXPECT_FALSE(group.HasHaulResource(&deep, false));
    EXPECT_TRUE(group.HasHaulResource(&deep, true));

    InTransaction([&] { own.Destroy(); });
    EXPECT_EQ(group.GetHaulResources(false), HaulResourceSet{});
}

TEST_F(ResourceTest, DestroyedMembersAndMaterialsLeave)
{
    Resource& a = Make<Resource>();
    Resource& b = Make<Resource>();
    InTransaction([&] {
        a.productionRates.Set(Rates{{&m, 1.0}, {&n, 2.0}});
        b.productionRates.Set(Rates{{&m, 4.0}});
    });
    Resource& group = Make<Resource>(ResourceUnitsMap{{&a, 1.0}, {&b, 1.0}});

    InTransaction([&] { b.Destroy(); });
    EXPECT_EQ(group.resourceUnits(), (ResourceUnitsMap{{&a, 1.0}}));

    // The group derives its rates: the remaining derived ones become its own.
    InTransaction([&] { n.Destroy(); });
    EXPECT_EQ(a.productionRates(), (Rates{{&m, 1.0}}));
    // Before n was destroyed the group derived 1 for m and 2 for n from its one remaining member;
    // the removal leaves m and stores it.
    EXPECT_EQ(group.productionRates.GetStored(), (Rates{{&m, 1.0}}));
}

TEST_F(ResourceTest, CopyTakesEffectiveValues)
{
    Resource& a = Make<Resource>();
    InTransaction([&] {
        a.productionRates.Set(Rates{{&m, 2.0}});
        a.maxUnits.Set(2);
    });
    Resource& group = Make<Resource>(ResourceUnitsMap{{&a, 3.0}});
    InTransaction([&] { group.maxUnits.Set(5); });
    auto& copy = *InTransaction([&] { return dynamic_cast<Resource*>(group.Clone()); });
    // The original derives its rate as 2 * 3 = 6, and the copy holds that result as a stored
    // value.
    EXPECT_EQ(copy.productionRates.GetStored(), (Rates{{&m, 6.0}}));
    EXPECT_EQ(copy.resourceUnits(), group.resourceUnits());
    EXPECT_EQ(copy.maxUnits(), std::optional<int>(5));

    Resource& unlimited = Make<Resource>();
    auto& unlimitedCopy = *InTransaction([&] { return dynamic_cast<Resource*>(unlimited.Clone()); });
    // The original stores true but has no maximum, so its effective value is false, and that is
    // what the copy stores.
    EXPECT_FALSE(unlimitedCopy.canLevel.GetStored());
}

TEST_F(ResourceTest, LegacyFieldsWinAndColourIsSupplied)
{
    Resource& resource = Make<Resource>();
    InTransaction([&] { resource.maxUnits.Set(2); });
    // The older fields contradict the current ones on purpose: a constraint of 4 stands against
    // the maximum of 2 set above.
    auto& manager = ReloadWith(resource, std::regex("_dynamic.*"), [&](serialization::Memento& memento) {
        memento.Set("_dynamic", std::vector<int>{});
        memento.Set("constraint", std::optional<int>(4));
        memento.Set("leveling", false);
        memento.Set("map", Rates{{&m, 7.0}});
    });
    auto& back = Find<Resource>(manager, resource);
    EXPECT_EQ(back.maxUnits(), std::optional<int>(4));
    EXPECT_FALSE(back.canLevel.GetStored());
    // The reloaded map is keyed by the material of the other object manager, so the key cannot be
    // compared with the address of m; size and rate are checked instead.
    ASSERT_EQ(back.productionRates().size(), 1u);
    EXPECT_EQ(back.productionRates().begin()->second, 7.0);
    // The fallback has its top byte set, so an alpha of 0 shows that loading supplied a colour and
    // the fallback was not returned.
    const auto color = back.GetPropertyValue<serialization::Color>("color", serialization::Color(0xff000000));
    EXPECT_EQ(color.GetAlpha(), 0);

    // A colour of its own is kept.
    InTransaction([&] { resource.SetProperty("color", serialization::Color(0x00123456)); });
    // The pattern matches no name that has characters in it and the callback changes nothing, so
    // this is a plain reload.
    auto& kept = Find<Resource>(ReloadWith(resource, std::regex("$^"), [](serialization::Memento&) {}), resource);
    EXPECT_EQ(kept.GetPropertyValue<serialization::Color>("color", {}), serialization::Color(0x00123456));
}

TEST_F(ResourceTest, FileWithCircularGroupsIsRefused)
{
    Resource& a = Make<Resource>();
    Resource& b = Make<Resource>(ResourceUnitsMap{{&a, 1.0}});
    Resource& c = Make<Resource>(ResourceUnitsMap{{&b, 1.0}});
    // a -> c -> b -> a: every walk over the members of such a group would run for ever.
    try {
        // The setters refuse a loop, so it has to be put into the saved data, where loading is the
        // step that must notice it.
        ReloadWith(a, std::regex("resourceUnits.*"),
                   [&](serialization::Memento& memento) { memento.Set("resourceUnits", ResourceUnitsMap{{&c, 2.0}}); });
        ADD_FAILURE() << "a circular group was loaded";
    } catch (const Exception& error) {
        EXPECT_EQ(error.GetCode(), ExceptionCode::CIRCULAR_RESOURCE_GROUP);
        EXPECT_STREQ(error.what(), "CIRCULAR_RESOURCE_GROUP");
    }
    // The same link without a cycle loads.
    Resource& d = Make<Resource>();
    auto& manager = ReloadWith(d, std::regex("resourceUnits.*"),
                               [&](serialization::Memento& memento) { memento.Set("resourceUnits", ResourceUnitsMap{{&c, 2.0}}); });
    // Here d leads to a through c and b. Both objects are looked up in the new manager because
    // membership refers to the reloaded objects, not the originals.
    EXPECT_TRUE(Find<Resource>(manager, d).HasResource(&Find<Resource>(manager, a), true));
}

}  // namespace
}  // namespace mw::domain::test
