/*
 * Tests how materials are tied to each other and how their own settings are cleaned up. Sources,
 * destinations and refinings can be read at both ends of a link, so an edit made on one material
 * is checked on the other, and CheckObjects of the object manager is run over many of the results.
 * From those links follow the mass usage, the haul roles and the suitability of a pair. The
 * remaining tests cover units and haul limits, cloning, destruction, undo and a trip through the
 * file, including one with damaged numbers.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LocationTestUtils.h"
#include "date/TimeDuration.h"

namespace mw::domain::test {
namespace {

class MaterialTest : public LocationTestBase {
protected:
    // Returns the first material of that name. When there is none it records a failure but does
    // not stop the test, so callers have to check the pointer before they use it.
    Material* FindMaterial(Project& project, const std::string& name)
    {
        for (Material* material : project.GetMaterials()) {
            if (material->GetName() == name) {
                return material;
            }
        }
        ADD_FAILURE() << "no material " << name;
        return nullptr;
    }

    /// True when no link container of any material of the project names `id`.
    static bool IsNamedNowhere(Project& project, const serialization::ObjectIdType& id)
    {
        // Compares ids, since the object that had this id may already be destroyed.
        const auto names = [&id](const Material* material) { return material->GetObjectId() == id; };
        for (const Material* m : project.GetMaterials()) {
            for (const auto& [source, entry] : m->sources()) {
                if (names(source)) {
                    return false;
                }
                for (const auto& [refined, r] : entry.second) {
                    if (names(refined)) {
                        return false;
                    }
                }
            }
            for (const auto& [destination, c] : m->destinations()) {
                if (names(destination)) {
                    return false;
                }
            }
            // Each refining is keyed by the pair of source and facility, and either of them may be
            // the material looked for.
            for (const auto& [key, r] : m->refiningSources()) {
                if (names(key.first) || names(key.second)) {
                    return false;
                }
            }
            for (const auto& [predecessor, d] : m->predecessors()) {
                if (names(predecessor)) {
                    return false;
                }
            }
            for (const Material* successor : m->successors()) {
                if (names(successor)) {
                    return false;
                }
            }
        }
        return true;
    }
};

TEST_F(MaterialTest, MassUsageFollowsTheLinks)
{
    Material* cut = nullptr;
    Material* fill = nullptr;
    Material* source = nullptr;
    Material* facility = nullptr;
    Material* refined = nullptr;
    Material* both = nullptr;
    Material* unlinked = nullptr;
    InTransaction([&] {
        cut = &NewMaterial("cut");
        fill = &NewMaterial("fill");
        source = &NewMaterial("source");
        facility = &NewMaterial("facility");
        refined = &NewMaterial("refined");
        both = &NewMaterial("both");
        unlinked = &NewMaterial("unlinked");
        // A coefficient of 0 is still a link: below, GetCoeffTo gives 0.0 while HasSource is true,
        // so 0 must not be read as not linked.
        fill->AddOrUpdateSource(*cut, 0.0);
        // Refining an absent source makes it a source with coefficient 1.
        facility->AddOrUpdateRefining(*source, *refined, 0.5);
        both->AddOrUpdateSource(*cut, 1.0);
        both->AddOrUpdateDestination(*fill, 1.0);
    });
    EXPECT_EQ(cut->GetCoeffTo(*fill), 0.0);
    EXPECT_TRUE(fill->HasSource(*cut));
    EXPECT_EQ(facility->GetCoeffFrom(*source), 1.0);
    EXPECT_EQ(facility->GetRefiningCoeff(*source, *refined), 0.5);
    EXPECT_TRUE(facility->IsOutput(*refined));
    EXPECT_TRUE(facility->IsFacilityOutput(*refined));
    EXPECT_EQ(refined->refiningSources().at({source, facility}), 0.5);

    struct Case {
        const Material* material;
        MassUsage usage;
        bool haulSource;
        bool haulDestination;
    };
    const auto check = [](const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.material->GetName());
            EXPECT_EQ(c.material->GetMassUsage(), c.usage);
            EXPECT_EQ(c.material->massUsage(), c.usage);
            EXPECT_EQ(CanBeHaulSource(*c.material), c.haulSource);
            EXPECT_EQ(CanBeHaulDestination(*c.material), c.haulDestination);
        }
    };
    // Destinations alone make a Cut, sources alone a Fill, and sources with a refining a Facility,
    // which can stand at either end of a haul. Having both sources and destinations without a
    // refining gives None, as does being only an output of a facility or having no link at all.
    check({
        {cut, MassUsage::Cut, true, false},
        {fill, MassUsage::Fill, false, true},
        {source, MassUsage::Cut, true, false},
        {facility, MassUsage::Facility, true, true},
        {refined, MassUsage::None, false, false},
        {both, MassUsage::None, false, false},
        {unlinked, MassUsage::None, false, false},
    });

    InTransaction([&] {
        facility->RemoveRefining(*source, *refined);
        both->RemoveDestination(*fill);
    });
    // Taking away the refining leaves the source it once added, still at 1.0, so the facility
    // becomes a plain Fill.
    EXPECT_EQ(facility->GetCoeffFrom(*source), 1.0);
    EXPECT_TRUE(refined->refiningSources().empty());
    check({
        {facility, MassUsage::Fill, false, true},
        {fill, MassUsage::Fill, false, true},
        {both, MassUsage::Fill, false, true},
    });
    EXPECT_NO_THROW(Manager().GetObjectManager().CheckObjects());
}

TEST_F(MaterialTest, CoefficientsUpdateBothSidesWithinTolerance)
{
    Material* source = nullptr;
    Material* destination = nullptr;
    InTransaction([&] {
        source = &NewMaterial();
        destination = &NewMaterial();
        destination->AddOrUpdateSource(*source, 2.0);
    });
    // A change this small counts as none: the stored value stays exactly 2.0, not 2.000000000001,
    // on both sides.
    InTransaction([&] { destination->AddOrUpdateSource(*source, 2.0 + 1e-12); }, "no change");
    EXPECT_EQ(destination->GetCoeffFrom(*source), 2.0);
    EXPECT_EQ(source->destinations().at(destination), 2.0);

    InTransaction([&] { source->AddOrUpdateDestination(*destination, 3.0); });
    EXPECT_EQ(destination->GetCoeffFrom(*source), 3.0);
    EXPECT_EQ(source->GetCoeffTo(*destination), 3.0);

    const double nan = std::nan("");
    struct Case {
        const char* name;
        std::function<void()> edit;
    };
    Material* refined = InTransaction([&] { return &NewMaterial(); });
    // NaN is not less than 0 and infinity is not negative, so a plain sign test would let both
    // through; they are refused under the same code NEGATIVE.
    const std::vector<Case> refused{
        {"negative source", [&] { destination->AddOrUpdateSource(*refined, -1.0); }},
        {"NaN source", [&] { destination->AddOrUpdateSource(*refined, nan); }},
        {"infinite source", [&] { destination->AddOrUpdateSource(*refined, INFINITY); }},
        {"negative refining", [&] { destination->AddOrUpdateRefining(*refined, *refined, -0.5); }},
        {"NaN refining", [&] { destination->AddOrUpdateRefining(*source, *refined, nan); }},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DomainErrorOf([&] { InTransaction(c.edit); }), ExceptionCode::NEGATIVE);
        // refined was not a source before, and a refining on an absent source normally adds it;
        // the refused edit must not leave such a source behind.
        EXPECT_FALSE(refined->HasConversions());
        EXPECT_EQ(destination->sources().size(), 1u);
        EXPECT_TRUE(destination->GetRefinings(*source).empty());
    }
}

TEST_F(MaterialTest, SuitabilityLooksOneFacilityLevelDeep)
{
    Material* cut = nullptr;
    Material* other = nullptr;
    Material* facility = nullptr;
    Material* output = nullptr;
    Material* takesOutput = nullptr;
    Material* secondFacility = nullptr;
    InTransaction([&] {
        cut = &NewMaterial("cut");
        other = &NewMaterial("other");
        facility = &NewMaterial("facility");
        output = &NewMaterial("output");
        takesOutput = &NewMaterial("takes output");
        secondFacility = &NewMaterial("second facility");
        facility->AddOrUpdateRefining(*cut, *output, 0.8);
        facility->AddOrUpdateRefining(*other, *output, 0.6);
        takesOutput->AddOrUpdateSource(*output, 1.0);
        // A facility whose output is itself a facility: outputs of outputs are not followed.
        secondFacility->AddOrUpdateRefining(*cut, *facility, 1.0);
    });
    struct Case {
        const Material* source;
        const Material* destination;
        bool viaFacility;
        bool suitable;
    };
    // Via a facility, one of its outputs has to be a source of the destination: facility yields
    // output, which takesOutput accepts. cut is no facility, so going via its outputs finds
    // nothing. secondFacility yields facility, and although facility would yield output in turn,
    // the search stops after the first step.
    const std::vector<Case> cases{
        {facility, takesOutput, true, true},
        {facility, takesOutput, false, false},
        {cut, takesOutput, true, false},
        {cut, facility, false, true},
        {secondFacility, takesOutput, true, false},
        {output, takesOutput, false, true},
        {takesOutput, output, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source->GetName() + " -> " + c.destination->GetName() + (c.viaFacility ? " via" : ""));
        EXPECT_EQ(IsSuitable(*c.source, *c.destination, c.viaFacility), c.suitable);
    }

    // Refined from two sources, listed twice.
    EXPECT_EQ(GetFacilityOutputs(*facility), (std::vector<const Material*>{output, output}));
    // cut has destinations only and so is no Facility; asking for its outputs breaks the
    // function's precondition.
    EXPECT_EQ(InternalErrorOf([&] { GetFacilityOutputs(*cut); }), "material.massUsage() == MassUsage::Facility");
}

TEST_F(MaterialTest, UnitsAndHaulDistanceLimitsAreNormalised)
{
    Material& material = InTransaction([&]() -> Material& {
        // The project's length unit is fixed to metres because the haul limits below are expressed
        // in it: 1.5 km becomes 1500.
        GetProject().lengthUnit.Set("m");
        Material& m = NewMaterial();
        m.unit.Set("t");
        m.unitConversions.Set({{"", 5.0}, {"t", 1.0}, {"m3", 1.8}, {"load", 12.0}});
        return m;
    });
    // The entry for t is gone, because t is the material's own unit and needs no factor.
    EXPECT_EQ(material.unitConversions(), (Material::UnitConversions{{"m3", 1.8}, {"load", 12.0}}));
    InTransaction([&] { material.unit.Set("m3"); });
    EXPECT_EQ(material.unit(), "m3");
    // m3 is now the own unit, so its entry goes too. The factor of load stays at 12 and is not
    // divided by 1.8: it now counts m3 per load where it counted t before.
    EXPECT_EQ(material.unitConversions(), (Material::UnitConversions{{"load", 12.0}}));
    // Quantities of the material convert through its factors: one load is 12 m3.
    const Quantity loads = Quantity(2.0, &material, "load").ConvertTo("m3", &material);
    EXPECT_TRUE(loads.IsValid());
    EXPECT_NEAR(loads.GetValue(), 24.0, 1e-9);
    // A unit without a factor gives an invalid quantity, not an exception.
    EXPECT_FALSE(Quantity(2.0, &material, "crate").ConvertTo("m3", &material).IsValid());

    struct Case {
        const char* name;
        std::function<void()> edit;
        std::optional<double> limit;
    };
    // Unlike a bad coefficient, a limit that is zero, negative, NaN or not a length is accepted
    // and means no limit.
    const std::vector<Case> cases{
        {"positive", [&] { material.maximumHaulDistance.Set(120.0); }, 120.0},
        {"zero", [&] { material.maximumHaulDistance.Set(0.0); }, std::nullopt},
        {"negative", [&] { material.maximumHaulDistance.Set(-5.0); }, std::nullopt},
        {"NaN", [&] { material.maximumHaulDistance.Set(std::nan("")); }, std::nullopt},
        {"in km", [&] { material.maximumHaulDistance_u.Set(Quantity(1.5, "km")); }, 1500.0},
        {"in no length unit", [&] { material.maximumHaulDistance_u.Set(Quantity(2.0, "kg")); }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a limit of 77, so an empty result shows that the edit cleared it
        // and not that none was set.
        InTransaction([&] { material.maximumHaulDistance.Set(77.0); });
        InTransaction(c.edit);
        EXPECT_EQ(material.maximumHaulDistance(), c.limit);
        const Quantity twin = material.get_maximumHaulDistance_u();
        EXPECT_EQ(twin.IsValid(), c.limit.has_value());
        if (c.limit) {
            EXPECT_EQ(twin.GetValue(), *c.limit);
            EXPECT_EQ(twin.GetUnit(), "m");
        }
    }
}

TEST_F(MaterialTest, CopyStandsInEveryRelationAndDestructionLeavesNoTrace)
{
    Material* m = nullptr;
    Material* s = nullptr;
    Material* r = nullptr;
    Material* d = nullptr;
    Material* f = nullptr;
    Material* p = nullptr;
    Material* w = nullptr;
    InTransaction([&] {
        m = &NewMaterial("m");
        s = &NewMaterial("s");
        r = &NewMaterial("r");
        d = &NewMaterial("d");
        f = &NewMaterial("f");
        p = &NewMaterial("p");
        w = &NewMaterial("w");
        // Refining s makes it a source with coefficient 1, which the next line raises to 2.
        // Together with d and f, m ends up in three roles: facility, source of another facility,
        // and refined output.
        m->AddOrUpdateRefining(*s, *r, 0.5);
        m->AddOrUpdateSource(*s, 2.0);
        d->AddOrUpdateRefining(*m, *r, 0.25);
        d->AddOrUpdateSource(*m, 3.0);
        f->AddOrUpdateRefining(*s, *m, 0.7);
        m->SetPredecessor(*p, date::Hours(1));
        w->SetPredecessor(*m, date::Hours(2));
        m->lastTaskId.Set(12);
    });
    Material& copy = InTransaction([&]() -> Material& { return *m->Clone(); });
    // The copy does not take over the 12 set on m.
    EXPECT_EQ(copy.lastTaskId(), 0);
    EXPECT_EQ(copy.GetCoeffFrom(*s), 2.0);
    EXPECT_EQ(copy.GetRefiningCoeff(*s, *r), 0.5);
    // The partners have to hold their half as well: s, r, d, f, p and w now name the copy beside
    // m, each with the coefficient or delay of the original link.
    EXPECT_EQ(s->GetCoeffTo(copy), 2.0);
    EXPECT_EQ(r->refiningSources().at({s, &copy}), 0.5);
    EXPECT_EQ(d->GetCoeffFrom(copy), 3.0);
    EXPECT_EQ(d->GetRefiningCoeff(copy, *r), 0.25);
    EXPECT_EQ(copy.GetCoeffTo(*d), 3.0);
    EXPECT_EQ(f->GetRefiningCoeff(*s, copy), 0.7);
    EXPECT_EQ(copy.refiningSources().at({s, f}), 0.7);
    EXPECT_EQ(copy.GetPredecessorDelay(*p), date::Hours(1));
    EXPECT_TRUE(p->HasSuccessor(copy, false));
    EXPECT_EQ(w->GetPredecessorDelay(copy), date::Hours(2));
    EXPECT_TRUE(copy.HasSuccessor(*w, false));
    EXPECT_EQ(copy.GetMassUsage(), m->GetMassUsage());
    EXPECT_NO_THROW(Manager().GetObjectManager().CheckObjects());

    // Taken as a copy beforehand, because m must not be touched once it is destroyed.
    const auto id = m->GetObjectId();
    InTransaction([&] { m->Destroy(); });
    EXPECT_TRUE(IsNamedNowhere(GetProject(), id));
    EXPECT_NO_THROW(Manager().GetObjectManager().CheckObjects());
    // The copy keeps its own links.
    EXPECT_EQ(d->GetCoeffFrom(copy), 3.0);

    Undo();
    Material* back = FindMaterial(GetProject(), "m");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(s->GetCoeffTo(*back), 2.0);
    EXPECT_TRUE(w->HasPredecessor(*back, false));
    EXPECT_NO_THROW(Manager().GetObjectManager().CheckObjects());
}

TEST_F(MaterialTest, OnlyTheNullMaterialIsInvisible)
{
    Material& material = InTransaction([&]() -> Material& { return NewMaterial(); });
    EXPECT_TRUE(GetProject().nullMaterial.Get()->IsInvisible());
    // The null material keeps id 0, while an announced material has a positive one.
    EXPECT_EQ(GetProject().nullMaterial.Get()->id(), 0);
    EXPECT_FALSE(material.IsInvisible());
    EXPECT_GT(material.id(), 0);
}

TEST_F(MaterialTest, LinksSurviveTheArchiveAndNumbersThatAreNotFiniteAreRepaired)
{
    InTransaction([&] {
        Material& cut = NewMaterial("cut");
        Material& facility = NewMaterial("facility");
        Material& output = NewMaterial("output");
        facility.AddOrUpdateSource(cut, 2.5);
        facility.AddOrUpdateRefining(cut, output, 0.75);
        facility.SetPredecessor(cut, date::Minutes(30));
        facility.maximumHaulDistance.Set(900.0);
    });
    Project& reread = RoundTrip();
    // The materials are looked up by name in the reread project, since the references above ended
    // with the lambda.
    Material* cut = FindMaterial(reread, "cut");
    Material* facility = FindMaterial(reread, "facility");
    Material* output = FindMaterial(reread, "output");
    ASSERT_TRUE(cut && facility && output);
    EXPECT_EQ(cut->GetCoeffTo(*facility), 2.5);
    EXPECT_EQ(facility->GetRefiningCoeff(*cut, *output), 0.75);
    EXPECT_EQ(output->refiningSources().at({cut, facility}), 0.75);
    EXPECT_EQ(facility->GetPredecessorDelay(*cut), date::Minutes(30));
    EXPECT_EQ(facility->maximumHaulDistance(), 900.0);
    EXPECT_NO_THROW(reread.GetManager().GetObjectManager().CheckObjects());

    // Both sides of the 2.5 link, and the limit, carry numbers that are no numbers.
    std::string crafted = SaveXml();
    for (const std::string from : {">2.5<", ">900<"}) {
        std::size_t count = 0;
        // The search resumes at the place of the replacement; since the new text does not contain
        // the old one, the loop moves on and ends.
        for (auto at = crafted.find(from); at != std::string::npos; at = crafted.find(from, at)) {
            crafted.replace(at, from.size(), ">nan<");
            ++count;
        }
        // Were the numbers written differently, nothing would be replaced and the checks below
        // would run on an intact file; this count shows that it did not happen.
        EXPECT_GE(count, 1u) << from;
    }
    Project& repaired = OpenXml(crafted);
    cut = FindMaterial(repaired, "cut");
    facility = FindMaterial(repaired, "facility");
    ASSERT_TRUE(cut && facility);
    EXPECT_EQ(facility->GetCoeffFrom(*cut), 0.0);
    EXPECT_EQ(cut->GetCoeffTo(*facility), 0.0);
    // `at` would throw if the entry were missing, so the link itself survives with coefficient 0;
    // the limit, in contrast, is dropped.
    EXPECT_EQ(cut->destinations().at(facility), 0.0);
    EXPECT_FALSE(facility->maximumHaulDistance().has_value());
    EXPECT_NO_THROW(repaired.GetManager().GetObjectManager().CheckObjects());
}

}  // namespace
}  // namespace mw::domain::test
