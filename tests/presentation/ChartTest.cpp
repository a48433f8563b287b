/*
 * Checks the chart's settings: switches that depend on other switches, materials with
 * coefficients, and locations. Charts are changed inside transactions, then read directly, through
 * the generic property interface, after an undo or after a reopen from XML. The helpers at the top
 * search and edit the saved XML as plain text, which allows a test to compare a single record or
 * to imitate a file with older field names.
 */
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "common/TestUtils.h"

#include "PresentationTestUtils.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "presentation/charts/Chart.h"
#include "presentation/graphics/Polygon.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/Settings.h"
#include "serialization/Property.h"

namespace mw::presentation::test {
namespace {

using mw::test::ErrorOf;

/// `xml` with every `from` inside the first element named `element` replaced by `to`.
std::string ReplaceInElement(const std::string& xml, const std::string& element, const std::string& from,
                             const std::string& to)
{
    // The space after the name keeps longer element names with the same beginning from matching,
    // so the element must have at least one attribute. The part ends at the first closing tag of
    // that name.
    const std::size_t begin = xml.find("<" + element + " ");
    const std::size_t end = xml.find("</" + element + ">", begin);
    if (begin == std::string::npos || end == std::string::npos) {
        throw std::runtime_error("no element " + element);
    }
    std::string inside = xml.substr(begin, end - begin);
    std::size_t count = 0;
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again and the loop ends.
    for (std::size_t at = inside.find(from); at != std::string::npos; at = inside.find(from, at + to.size())) {
        inside.replace(at, from.size(), to);
        ++count;
    }
    // Without this a misspelt or renamed field would leave the XML as it was, and the test would
    // pass without testing anything.
    if (count == 0) {
        throw std::runtime_error("not in " + element + ": " + from);
    }
    return xml.substr(0, begin) + inside + xml.substr(end);
}

/// The text of the first element named `element`.
std::string ElementOf(const std::string& xml, const std::string& element)
{
    const std::size_t begin = xml.find("<" + element + " ");
    const std::size_t end = xml.find("</" + element + ">", begin);
    if (begin == std::string::npos || end == std::string::npos) {
        throw std::runtime_error("no element " + element);
    }
    // The closing tag is not included, which makes no difference when two records are compared.
    return xml.substr(begin, end - begin);
}

// Returns the first chart or null, so it is meant for documents with a single chart.
Chart* FindChart(Settings& settings)
{
    const std::vector<domain::Object*> charts = settings.GetChildrenOfClass(Chart::GetStaticClassId());
    return charts.empty() ? nullptr : dynamic_cast<Chart*>(charts.front());
}

/// Coefficients by material name, comparable across documents.
std::map<std::string, double> ByName(const Chart::MaterialMap& materials)
{
    // The chart's own map is keyed by pointers, which differ between a document and its reopened
    // copy. Materials with equal names would fall together here.
    std::map<std::string, double> result;
    for (const auto& [material, coefficient] : materials) {
        result[material->GetName()] = coefficient;
    }
    return result;
}

// NewChart opens a transaction of its own, while the other helpers expect the caller to have one
// open. Each announces the new object before anything else is done with it.
class ChartTest : public PresentationTest {
protected:
    Chart& NewChart()
    {
        // The return type is spelled out because a lambda would otherwise deduce a value and try
        // to copy the chart.
        return InTransaction([&]() -> Chart& {
            auto* chart = new Chart(GetSettings());
            chart->NotifyCreated();
            return *chart;
        });
    }

    domain::Material& NewMaterial(const std::string& name)
    {
        auto* material = new domain::Material(static_cast<domain::Object&>(GetProject()));
        material->NotifyCreated();
        material->name.Set(name);
        return *material;
    }

    domain::Location& NewLocation(const std::string& name)
    {
        auto* location = new domain::Location(GetProject());
        location->NotifyCreated();
        location->name.Set(name);
        return *location;
    }

    Polygon& NewPolygon()
    {
        auto* polygon = new Polygon({{0, 0}, {10, 0}, {10, 10}}, *GetSettings().mapViewSettings());
        polygon->NotifyCreated();
        return *polygon;
    }
};

// Stacking takes effect only if it is asked for and exactly one of the four series is shown;
// facility hauls need the planned hauls. With only actual hauls shown and both asked for, stacking
// is on and facility hauls are off. The stored choices stay, so they take effect again once the
// series allow it.
TEST_F(ChartTest, DependentSwitchesAreMaskedOnlyWhenRead)
{
    // The first four flags choose the series, the next two are what the user asks for, and the
    // rest is what the chart should report.
    struct Case {
        const char* label;
        bool plannedQuantities, actualQuantities, plannedHauls, actualHauls;
        bool stackTypes, includeFacilityHauls;
        bool isStackTypes, isStackTypesEditable, isIncludeFacilityHauls, isIncludeFacilityHaulsEditable;
    };
    const Case cases[] = {
        {"new chart", true, true, true, true, false, false, false, false, false, true},
        {"stacking asked with four series", true, true, true, true, true, true, false, false, true, true},
        {"only planned hauls", false, false, true, false, true, true, true, true, true, true},
        {"only actual hauls", false, false, false, true, true, true, true, true, false, false},
        {"two series", true, false, false, true, true, false, false, false, false, false},
        {"no series", false, false, false, false, true, true, false, false, false, false},
    };
    // One chart goes through all rows. Each row sets all six switches, so nothing carries over
    // from the row before.
    Chart& chart = NewChart();
    EXPECT_TRUE(chart.unit().empty());
    EXPECT_TRUE(chart.materials().empty());
    EXPECT_TRUE(chart.locations().empty());
    EXPECT_TRUE(chart.cumulative());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        InTransaction([&] {
            chart.plannedQuantities.Set(c.plannedQuantities);
            chart.actualQuantities.Set(c.actualQuantities);
            chart.plannedHauls.Set(c.plannedHauls);
            chart.actualHauls.Set(c.actualHauls);
            chart.stackTypes.Set(c.stackTypes);
            chart.includeFacilityHauls.Set(c.includeFacilityHauls);
        });
        EXPECT_EQ(chart.IsStackTypes(), c.isStackTypes);
        EXPECT_EQ(chart.IsStackTypesEditable(), c.isStackTypesEditable);
        EXPECT_EQ(chart.IsIncludeFacilityHauls(), c.isIncludeFacilityHauls);
        EXPECT_EQ(chart.IsIncludeFacilityHaulsEditable(), c.isIncludeFacilityHaulsEditable);
        // The generic read gives the effective value, the stored member stays.
        EXPECT_EQ(chart.GetPropertyValue<bool>("stackTypes", !c.isStackTypes), c.isStackTypes);
        // The default passed in is the opposite of the expected value, so a property that was not
        // found could not pass by accident.
        EXPECT_EQ(chart.GetPropertyValue<bool>("includeFacilityHauls", !c.isIncludeFacilityHauls),
                  c.isIncludeFacilityHauls);
        EXPECT_EQ(chart.FindProperty("stackTypes")->IsEditable(), c.isStackTypesEditable);
        EXPECT_EQ(chart.stackTypes.GetStored(), c.stackTypes);
        EXPECT_EQ(chart.includeFacilityHauls.GetStored(), c.includeFacilityHauls);
    }
}

// The switches are saved as chosen, not as they take effect, whereas a clone stores the effective
// values.
TEST_F(ChartTest, StoredMembersSurviveAReopenAndClonesCarryEffectiveValues)
{
    Chart& chart = NewChart();
    InTransaction([&] {
        domain::Material& sand = NewMaterial("sand");
        domain::Material& rock = NewMaterial("rock");
        domain::Location& area = NewLocation("area");
        Polygon& polygon = NewPolygon();
        chart.unit.Set("m3");
        chart.SetMaterialCoefficient(&sand, 2.5);
        // A second coefficient for the same material replaces the first, so 0.5 remains and not
        // 2.5. Negative coefficients are kept as well.
        chart.SetMaterialCoefficient(&sand, 0.5);
        chart.SetMaterialCoefficient(&rock, -1.0);
        chart.AddLocation(&area);
        chart.AddLocation(&polygon);
        // Adding a location again has no effect: three calls leave two entries, one of them a
        // polygon.
        chart.AddLocation(&area);
        // Hiding the planned hauls masks both switches set below, so that stored and effective
        // values differ.
        chart.plannedHauls.Set(false);
        chart.stackTypes.Set(true);
        chart.includeFacilityHauls.Set(true);
    });
    EXPECT_EQ(ByName(chart.materials()), (std::map<std::string, double>{{"sand", 0.5}, {"rock", -1.0}}));
    EXPECT_EQ(chart.locations().size(), 2u);

    const std::string xml = SaveXml();
    Chart* reopened = FindChart(RoundTripSettings());
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->unit(), "m3");
    EXPECT_EQ(ByName(reopened->materials()), ByName(chart.materials()));
    EXPECT_EQ(reopened->locations().size(), 2u);
    EXPECT_TRUE(reopened->stackTypes.GetStored());
    EXPECT_FALSE(reopened->IsStackTypes());
    EXPECT_TRUE(reopened->includeFacilityHauls.GetStored());
    EXPECT_FALSE(reopened->IsIncludeFacilityHauls());
    // Other addresses, other hash orders: the chart's record must not change.
    EXPECT_EQ(ElementOf(SaveXml(reopened->GetManager()), "mw__presentation__Chart"),
              ElementOf(xml, "mw__presentation__Chart"));

    // Both switches were stored as true but masked, so the clone stores false. It lives in the
    // same document, and its materials and locations can be compared by pointer.
    Chart& copy = InTransaction([&]() -> Chart& { return *chart.Clone(); });
    EXPECT_FALSE(copy.stackTypes.GetStored());
    EXPECT_FALSE(copy.includeFacilityHauls.GetStored());
    EXPECT_EQ(copy.materials(), chart.materials());
    EXPECT_EQ(copy.locations(), chart.locations());
    EXPECT_EQ(copy.parent(), chart.parent());
}

// The edits run outside a transaction and must fail even where they would change nothing, such as
// setting the coefficient that is already there.
TEST_F(ChartTest, ContainerEditsAlwaysRecordAChange)
{
    Chart& chart = NewChart();
    domain::Material* material = nullptr;
    domain::Location* location = nullptr;
    std::tie(material, location) = InTransaction([&] {
        domain::Material& m = NewMaterial("sand");
        domain::Location& l = NewLocation("area");
        chart.SetMaterialCoefficient(&m, 1.0);
        chart.AddLocation(&l);
        return std::pair<domain::Material*, domain::Location*>(&m, &l);
    });
    const domain::Material* absent = nullptr;
    // Four of these would leave the contents as they are; only clearing the locations would really
    // change them.
    const std::function<void()> edits[] = {
        [&] { chart.SetMaterialCoefficient(material, 1.0); }, [&] { chart.RemoveMaterial(absent); },
        [&] { chart.AddLocation(location); },                  [&] { chart.RemoveLocation(&GetSettings()); },
        [&] { chart.ClearLocations(); },
    };
    for (const auto& edit : edits) {
        EXPECT_EQ(ErrorOf(edit), "no active transaction during NotifyChange");
    }
    // The failed edits must leave the chart untouched, the clearing included.
    EXPECT_EQ(chart.materials().size(), 1u);
    EXPECT_EQ(chart.locations().size(), 1u);
    EXPECT_TRUE(chart.HasMaterial(material));
    EXPECT_TRUE(chart.HasLocation(location));

    // The generic interface cannot change the materials.
    serialization::Property* materials = chart.FindProperty("materials");
    ASSERT_NE(materials, nullptr);
    EXPECT_TRUE(materials->IsReadOnly());
    EXPECT_FALSE(materials->IsEditable());
    // The attempt is refused with a return value and not with an exception; had it worked, the
    // empty map would have removed the material.
    InTransaction([&] { EXPECT_FALSE(materials->SetValue(std::any(Chart::MaterialMap{}))); });
    EXPECT_EQ(chart.materials().size(), 1u);
}

// Destroys a material, a location and a polygon in turn and undoes each step, so each round starts
// with one material and two locations.
TEST_F(ChartTest, DestroyedEntriesLeaveTheChartAndComeBackOnUndo)
{
    Chart& chart = NewChart();
    struct Made {
        domain::Material* material;
        domain::Location* location;
        Polygon* polygon;
    };
    const Made m = InTransaction([&] {
        Made made{&NewMaterial("sand"), &NewLocation("area"), &NewPolygon()};
        chart.SetMaterialCoefficient(made.material, 3.0);
        chart.AddLocation(made.location);
        chart.AddLocation(made.polygon);
        return made;
    });
    // Noted now because the pointer no longer leads to the chart's material once the destruction
    // has been undone.
    const serialization::ObjectIdType materialId = m.material->GetObjectId();
    // Each entry runs once, while its pointer still names the original object.
    const std::function<void()> destroy[] = {[&] { m.material->Destroy(); }, [&] { m.location->Destroy(); },
                                             [&] { m.polygon->Destroy(); }};
    // Indexed like the list of actions: the first removes the only material, the other two one of
    // the two locations each.
    const std::size_t expectedMaterials[] = {0, 1, 1};
    const std::size_t expectedLocations[] = {2, 1, 1};
    for (std::size_t i = 0; i < 3; ++i) {
        InTransaction(destroy[i]);
        EXPECT_EQ(chart.materials().size(), expectedMaterials[i]) << i;
        EXPECT_EQ(chart.locations().size(), expectedLocations[i]) << i;
        Undo();
        EXPECT_EQ(chart.materials().size(), 1u) << i;
        EXPECT_EQ(chart.locations().size(), 2u) << i;
    }
    // The undo brought back a material (a new object with the old id), and the chart follows it.
    ASSERT_EQ(chart.materials().size(), 1u);
    // The map's keys point to const materials, but Destroy changes the object.
    auto* restored = const_cast<domain::Material*>(chart.materials().begin()->first);
    EXPECT_EQ(restored->GetObjectId(), materialId);
    // Shows that the chart also reacts to the restored object and not just to the one it was first
    // given.
    InTransaction([&] { restored->Destroy(); });
    EXPECT_TRUE(chart.materials().empty());
}

// Writes a current file, gives three fields their former names in the chart's record and opens the
// result.
TEST_F(ChartTest, OlderFilesUseTheFormerFieldNames)
{
    Chart& chart = NewChart();
    InTransaction([&] {
        chart.SetMaterialCoefficient(&NewMaterial("sand"), 4.0);
        // Switched off so that a field the reader passes over would come back on and be noticed;
        // the planned hauls are left alone and stay on.
        chart.plannedQuantities.Set(false);
        chart.actualQuantities.Set(false);
    });
    std::string xml = SaveXml();
    // The helper replaces each occurrence within the chart's record and leaves the rest of the
    // document as it is.
    xml = ReplaceInElement(xml, "mw__presentation__Chart", "materials", "materialTypes");
    xml = ReplaceInElement(xml, "mw__presentation__Chart", "plannedQuantities", "plannedAmounts");
    xml = ReplaceInElement(xml, "mw__presentation__Chart", "actualQuantities", "actualAmounts");
    Chart* reopened = FindChart(GetSettings(OpenXml(xml)));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(ByName(reopened->materials()), (std::map<std::string, double>{{"sand", 4.0}}));
    EXPECT_FALSE(reopened->plannedQuantities());
    EXPECT_FALSE(reopened->actualQuantities());
    EXPECT_TRUE(reopened->plannedHauls());
}

}  // namespace
}  // namespace mw::presentation::test
