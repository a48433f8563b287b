/*
 * Mass curves are tested for three behaviours: a ground zero station that depends on a location, a
 * material map that changes through its own operations, and the reading of files with former field
 * names. The fixture creates curves, locations and materials in a transaction apiece, so a later
 * Undo reverts exactly the last step of a test. Saved and reopened projects hold different
 * objects, which is why the free helpers look the curve up by class and compare materials by name.
 */
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/TestUtils.h"

#include "PresentationTestUtils.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "presentation/charts/MassCurve.h"
#include "presentation/views/Settings.h"
#include "serialization/Property.h"

namespace mw::presentation::test {
namespace {

using mw::test::ErrorOf;

// Returns the first curve, or null if there is none, so callers assert the result before using it.
// The tests reopen a file while it holds a single curve; with several, the choice would depend on
// the order of the children.
MassCurve* FindMassCurve(Settings& settings)
{
    const std::vector<domain::Object*> curves = settings.GetChildrenOfClass(MassCurve::GetStaticClassId());
    return curves.empty() ? nullptr : dynamic_cast<MassCurve*>(curves.front());
}

// The map is keyed by material pointers, which differ after reopening, so names stand in for them.
// Two materials with the same name would collapse into one entry; tests therefore need distinct
// names and no null key.
std::map<std::string, double> ByName(const MassCurve::MaterialMap& materials)
{
    std::map<std::string, double> result;
    for (const auto& [material, coefficient] : materials) {
        result[material->GetName()] = coefficient;
    }
    return result;
}

/// `xml` with the first `from` inside the mass curve's element replaced by `to`.
std::string ReplaceInMassCurve(const std::string& xml, const std::string& from, const std::string& to)
{
    const std::string element = "mw__presentation__MassCurve";
    // The trailing space keeps a longer element name with the same beginning from matching. If
    // nothing is found, the search for the end tag starts at npos and fails too.
    const std::size_t begin = xml.find("<" + element + " ");
    const std::size_t end = xml.find("</" + element + ">", begin);
    if (begin == std::string::npos || end == std::string::npos) {
        throw std::runtime_error("no mass curve element");
    }
    std::string inside = xml.substr(begin, end - begin);
    std::size_t count = 0;
    // The search resumes behind the inserted text, so a replacement that itself contains `from` is
    // not matched again.
    for (std::size_t at = inside.find(from); at != std::string::npos; at = inside.find(from, at + to.size())) {
        inside.replace(at, from.size(), to);
        ++count;
    }
    // A rename that hits nothing must stop the test. Otherwise the file would be reopened with its
    // current names and the test would pass without reading a former one.
    if (count == 0) {
        throw std::runtime_error("not in the mass curve: " + from);
    }
    return xml.substr(0, begin) + inside + xml.substr(end);
}

class MassCurveTest : public PresentationTest {
protected:
    MassCurve& NewMassCurve()
    {
        // The explicit return type matters: a lambda without it would deduce a plain MassCurve and
        // try to return a copy.
        return InTransaction([&]() -> MassCurve& {
            auto* curve = new MassCurve(GetSettings());
            curve->NotifyCreated();
            return *curve;
        });
    }

    domain::Location& NewLocation()
    {
        return InTransaction([&]() -> domain::Location& {
            auto* location = new domain::Location(GetProject());
            location->NotifyCreated();
            return *location;
        });
    }

    domain::Material& NewMaterial(const std::string& name)
    {
        return InTransaction([&]() -> domain::Material& {
            auto* material = new domain::Material(static_cast<domain::Object&>(GetProject()));
            material->NotifyCreated();
            material->name.Set(name);
            return *material;
        });
    }
};

// Without a location the station reads 0 while the member keeps its value; with one, the member
// shows through. Saving, cloning and destroying the location treat the hidden value differently,
// and the steps below go through them in turn.
TEST_F(MassCurveTest, GroundZeroStationReadsZeroWithoutLocationButKeepsItsMember)
{
    MassCurve& curve = NewMassCurve();
    EXPECT_TRUE(curve.unit().empty());
    EXPECT_TRUE(curve.materials().empty());
    EXPECT_EQ(curve.groundZeroLocation(), nullptr);
    EXPECT_FALSE(curve.onlyMustHaulTasks());
    EXPECT_FALSE(curve.IsGroundZeroStationEditable());

    // Set succeeds although the property reports itself as not editable, so IsEditable does not
    // block writing from code.
    InTransaction([&] { curve.groundZeroStation.Set(1250.0); });
    EXPECT_EQ(curve.GetGroundZeroStation(), 0.0);
    // The fallback of -1.0 differs from the expected 0.0, so a property that could not be read
    // would show up.
    EXPECT_EQ(curve.GetPropertyValue<double>("groundZeroStation", -1.0), 0.0);
    EXPECT_EQ(curve.groundZeroStation.GetStored(), 1250.0);
    EXPECT_FALSE(curve.FindProperty("groundZeroStation")->IsEditable());

    // Stored as the member: the reopened curve shows it once a location is set.
    MassCurve* reopened = FindMassCurve(RoundTripSettings());
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->groundZeroStation.GetStored(), 1250.0);
    // Unlike the file, a clone made without a location does not carry the hidden 1250; its member
    // is 0.
    MassCurve& cloneWithout = InTransaction([&]() -> MassCurve& { return *curve.Clone(); });
    EXPECT_EQ(cloneWithout.groundZeroStation.GetStored(), 0.0);

    domain::Location& location = NewLocation();
    // The kept 1250 becomes visible again without a second Set on the station.
    InTransaction([&] { curve.groundZeroLocation.Set(&location); });
    EXPECT_EQ(curve.GetGroundZeroStation(), 1250.0);
    EXPECT_TRUE(curve.IsGroundZeroStationEditable());
    MassCurve& cloneWith = InTransaction([&]() -> MassCurve& { return *curve.Clone(); });
    EXPECT_EQ(cloneWith.GetGroundZeroStation(), 1250.0);
    EXPECT_EQ(cloneWith.groundZeroLocation(), &location);

    // The location goes: the curve loses it and its station in the same step.
    InTransaction([&] { location.Destroy(); });
    // The clone refers to the same location, so one Destroy has to clear both curves.
    for (const MassCurve* c : {&curve, &cloneWith}) {
        EXPECT_EQ(c->groundZeroLocation(), nullptr);
        EXPECT_EQ(c->groundZeroStation.GetStored(), 0.0);
    }
    Undo();
    // The location is reached through the curve, because `location` is not to be used after
    // Destroy.
    ASSERT_NE(curve.groundZeroLocation(), nullptr);
    EXPECT_EQ(curve.GetGroundZeroStation(), 1250.0);
}

TEST_F(MassCurveTest, MaterialsChangeOnlyThroughTheirOperations)
{
    MassCurve& curve = NewMassCurve();
    domain::Material& cut = NewMaterial("cut");
    domain::Material& fill = NewMaterial("fill");
    // The second call for cut overwrites 2.0 with 1.8. A coefficient of 0.0 is a real entry and
    // not a removal, and removing null inside a transaction changes nothing.
    InTransaction([&] {
        curve.SetMaterialCoefficient(&cut, 2.0);
        curve.SetMaterialCoefficient(&cut, 1.8);
        curve.SetMaterialCoefficient(&fill, 0.0);
        curve.RemoveMaterial(nullptr);
    });
    EXPECT_EQ(ByName(curve.materials()), (std::map<std::string, double>{{"cut", 1.8}, {"fill", 0.0}}));
    EXPECT_TRUE(curve.HasMaterial(&fill));
    // Even a removal that has nothing to remove announces a change, so it needs a transaction.
    EXPECT_EQ(ErrorOf([&] { curve.RemoveMaterial(nullptr); }), "no active transaction during NotifyChange");
    // Generic writing through the property is refused with false, even inside a transaction, and
    // the two entries stay.
    InTransaction([&] { EXPECT_FALSE(curve.FindProperty("materials")->SetValue(std::any(MassCurve::MaterialMap{}))); });
    EXPECT_EQ(curve.materials().size(), 2u);

    InTransaction([&] { cut.Destroy(); });
    EXPECT_EQ(ByName(curve.materials()), (std::map<std::string, double>{{"fill", 0.0}}));
    // The material and its entry return together, with the coefficient 1.8 it had before.
    Undo();
    EXPECT_EQ(ByName(curve.materials()), (std::map<std::string, double>{{"cut", 1.8}, {"fill", 0.0}}));
}

TEST_F(MassCurveTest, OlderFilesUseTheFormerFieldNames)
{
    MassCurve& curve = NewMassCurve();
    domain::Material& cut = NewMaterial("cut");
    InTransaction([&] {
        curve.SetMaterialCoefficient(&cut, 0.7);
        curve.onlyMustHaulTasks.Set(true);
        curve.unit.Set("t");
    });
    // The file is written with current names and then given the former ones inside the curve's
    // element, which imitates an older file.
    std::string xml = SaveXml();
    xml = ReplaceInMassCurve(xml, "materials", "materialTypes");
    xml = ReplaceInMassCurve(xml, "onlyMustHaulTasks", "onlyMaximizeUsageTasks");
    MassCurve* reopened = FindMassCurve(GetSettings(OpenXml(xml)));
    ASSERT_NE(reopened, nullptr);
    EXPECT_TRUE(reopened->onlyMustHaulTasks());
    EXPECT_EQ(ByName(reopened->materials()), (std::map<std::string, double>{{"cut", 0.7}}));
    // The unit was not renamed, so it shows that ordinary fields still load beside the former
    // names.
    EXPECT_EQ(reopened->unit(), "t");
}

}  // namespace
}  // namespace mw::presentation::test
