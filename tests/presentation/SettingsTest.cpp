/*
 * Checks the Settings object of a project, which owns a filter, view settings, grid settings and
 * print settings as children. One table of property names, classes and a destruction rule drives
 * the tests for creation, destruction, saving and cloning, and each row is read through the
 * generic property interface. The other tests cover grid columns, older element names in saved
 * files, and the rule that the map view lists the locations of the project. Changes run in
 * transactions, so that a single undo can take each one back, and CheckObject serves as the test
 * of consistency after them.
 */
#include <any>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/TestUtils.h"

#include "PresentationTestUtils.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/scheduling/Resource.h"
#include "domain/scheduling/UsageBreak.h"
#include "domain/tasks/Task.h"
#include "presentation/filters/Criterion.h"
#include "presentation/filters/Filter.h"
#include "presentation/filters/ObjectFilter.h"
#include "presentation/graphics/Rectangle.h"
#include "presentation/reports/PrintSettings.h"
#include "presentation/views/ChartViewSettings.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/MassCurveViewSettings.h"
#include "presentation/views/MassHaulViewSettings.h"
#include "presentation/views/ObjectGridViewSettings.h"
#include "presentation/views/ResourceGraphViewSettings.h"
#include "presentation/views/Settings.h"
#include "presentation/views/TimeLocationViewSettings.h"
#include "serialization/Exception.h"
#include "serialization/Property.h"

namespace mw::presentation::test {
namespace {

using mw::test::ErrorOf;

using serialization::ClassIdType;
using serialization::StateObject;

// One owned property of Settings with the class expected of its object.
struct OwnedCase {
    const char* property;
    ClassIdType classId;
    // True if destroying the object is refused with an Indestructible error, false if Settings
    // puts a new object in its place.
    bool guarded;
};

// Built on each call, so the class ids are asked for while a test runs and not during static
// initialisation. Callers that pair the rows with a list of their own rely on the order staying
// the same between calls.
std::vector<OwnedCase> OwnedCases()
{
    // Seven grids share this class, so the class id cannot tell them apart; where it matters, the
    // tests compare pointers, object ids or columns.
    const ClassIdType grid = ObjectGridViewSettings::GetStaticClassId();
    return {
        {"defaultFilter", Filter::GetStaticClassId(), true},
        {"projectViewSettings", ProjectViewSettings::GetStaticClassId(), true},
        {"ganttViewSettings", GanttViewSettings::GetStaticClassId(), true},
        {"massHaulViewSettings", MassHaulViewSettings::GetStaticClassId(), true},
        {"timeLocationViewSettings", TimeLocationViewSettings::GetStaticClassId(), true},
        {"massCurveViewSettings", MassCurveViewSettings::GetStaticClassId(), true},
        {"resourceGraphViewSettings", ResourceGraphViewSettings::GetStaticClassId(), false},
        {"mapViewSettings", MapViewSettings::GetStaticClassId(), true},
        {"chartViewSettings", ChartViewSettings::GetStaticClassId(), true},
        {"taskGridViewSettings", grid, false},
        {"materialGridViewSettings", grid, false},
        {"resourceGridViewSettings", grid, false},
        {"haulResourceGridViewSettings", grid, false},
        {"locationGridViewSettings", grid, false},
        {"intersectionGridViewSettings", grid, false},
        {"usageBreakGridViewSettings", grid, false},
        {"printSettings", PrintSettings::GetStaticClassId(), true},
    };
}

// Reads an owned object by property name. The caller gets a plain pointer and must not delete it;
// it is null if the property is empty or holds something other than a domain object.
domain::Object* Owned(const Settings& settings, const char* property)
{
    const std::any value = settings.GetPropertyValue(property);
    // any_cast matches the exact type and throws otherwise, so the property has to deliver a
    // StateObject pointer and not a pointer to the derived class. The cast to domain::Object comes
    // after that.
    return dynamic_cast<domain::Object*>(std::any_cast<StateObject*>(value));
}

class SettingsTest : public PresentationTest {};

TEST_F(SettingsTest, NewSettingsOwnEachObjectAsADistinctChild)
{
    Settings& settings = GetSettings();
    // Collects addresses: if two properties shared one object, the set would end up smaller than
    // the 17 rows of the table.
    std::set<const domain::Object*> distinct;
    for (const OwnedCase& owned : OwnedCases()) {
        SCOPED_TRACE(owned.property);
        const domain::Object* object = Owned(settings, owned.property);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetClassId(), owned.classId);
        EXPECT_EQ(object->parent(), &settings);
        distinct.insert(object);
    }
    EXPECT_EQ(distinct.size(), 17U);
    EXPECT_EQ(settings.defaultFilter()->id(), 0);
    EXPECT_EQ(settings.id(), 0);
    // The default filter is also listed among the filters, and new settings have no other.
    EXPECT_EQ(settings.GetFilters(), std::vector<Filter*>{settings.defaultFilter()});
    EXPECT_TRUE(settings.GetLocationLayouts().empty());
    EXPECT_EQ(FindSettings(GetProject()), &settings);
    EXPECT_NO_THROW(settings.CheckObject());
}

TEST_F(SettingsTest, GridSettingsBelongToTheirTables)
{
    Settings& settings = GetSettings();
    const struct {
        ClassIdType classId;
        const char* property;
        const char* firstColumns;
    } cases[] = {
        {domain::Task::GetStaticClassId(), "taskGridViewSettings", "name duration"},
        {domain::Material::GetStaticClassId(), "materialGridViewSettings", "name unit"},
        {domain::Resource::GetStaticClassId(), "resourceGridViewSettings", "name resourceUnits"},
        {domain::HaulResource::GetStaticClassId(), "haulResourceGridViewSettings", "name speedInUserUnit_u"},
        {domain::Location::GetStaticClassId(), "locationGridViewSettings", "name haulDirection"},
        {domain::Intersection::GetStaticClassId(), "intersectionGridViewSettings", "name locationFrom"},
        {domain::UsageBreak::GetStaticClassId(), "usageBreakGridViewSettings", "name location"},
    };
    // Gathered in table order, since the comparison after the loop also fixes the order in which
    // GetGridViewClassIds returns the classes. Reordering the cases breaks it.
    std::vector<ClassIdType> expectedIds;
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.property);
        const ObjectGridViewSettings* grid = settings.GetObjectGridViewSettings(entry.classId);
        EXPECT_EQ(grid, Owned(settings, entry.property));
        ASSERT_NE(grid, nullptr);
        // Stops the test before the two columns are indexed. Only these two are compared, so later
        // columns can change without touching this test.
        ASSERT_GE(grid->columns().size(), 2U);
        EXPECT_EQ(grid->columns()[0] + " " + grid->columns()[1], entry.firstColumns);
        expectedIds.push_back(entry.classId);
    }
    EXPECT_EQ(Settings::GetGridViewClassIds(), expectedIds);
    // Project has no grid, and asking for one raises an error with this text instead of returning
    // null.
    EXPECT_EQ(ErrorOf([&] { settings.GetObjectGridViewSettings(domain::Project::GetStaticClassId()); }), "false");
}

TEST_F(SettingsTest, GuardedObjectsRefuseDestructionTheOthersAreReplaced)
{
    Settings& settings = GetSettings();
    for (const OwnedCase& owned : OwnedCases()) {
        SCOPED_TRACE(owned.property);
        domain::Object* object = Owned(settings, owned.property);
        // Read before the destruction, after which the pointer can no longer be relied on; from
        // there on objects are compared by id.
        const auto oldId = object->GetObjectId();
        if (owned.guarded) {
            // Written as try and catch because the error code matters, not just that something was
            // thrown. If Destroy succeeds, ADD_FAILURE records it and the loop still goes on to
            // the next row.
            try {
                InTransaction([&] { object->Destroy(); });
                ADD_FAILURE() << "destroyed";
            } catch (const serialization::Exception& error) {
                EXPECT_EQ(error.GetCode(), serialization::ExceptionCode::Indestructible);
            }
            // The refused transaction must leave the very same object in place, not an equal new
            // one.
            EXPECT_EQ(Owned(settings, owned.property)->GetObjectId(), oldId);
            continue;
        }
        InTransaction([&] { object->Destroy(); });
        // The replacement is already there when the transaction ends, so the settings are not left
        // with an empty property.
        const domain::Object* replacement = Owned(settings, owned.property);
        ASSERT_NE(replacement, nullptr);
        EXPECT_NE(replacement->GetObjectId(), oldId);
        EXPECT_EQ(replacement->parent(), &settings);
        EXPECT_EQ(replacement->GetClassId(), owned.classId);
        EXPECT_NO_THROW(settings.CheckObject());
        // Destruction and replacement form one step: a single undo brings back the old object
        // under its old id, which also leaves the settings unchanged for the next row.
        Undo();
        EXPECT_EQ(Owned(settings, owned.property)->GetObjectId(), oldId);
    }
    // The replaced material grid still has its table's columns.
    InTransaction([&] { settings.materialGridViewSettings()->Destroy(); });
    // Fetched again, because the transaction above replaced the grid. The class is the same for
    // all grids, so the columns are what shows that the new one was set up for materials.
    const ObjectGridViewSettings* grid = settings.materialGridViewSettings();
    EXPECT_EQ(grid->columns(), grid->GetDefaultColumns(domain::Material::GetStaticClassId()));
}

TEST_F(SettingsTest, OwnedPropertiesRefuseGenericSets)
{
    Settings& settings = GetSettings();
    domain::Object* gantt = settings.ganttViewSettings();
    // Both calls report refusal by returning false and do not throw. The second passes an object
    // of the right class, so the refusal does not depend on a wrong type.
    InTransaction([&] {
        EXPECT_FALSE(settings.SetProperty("ganttViewSettings", static_cast<StateObject*>(nullptr)));
        EXPECT_FALSE(settings.SetProperty("taskGridViewSettings",
                                          static_cast<StateObject*>(settings.materialGridViewSettings())));
    });
    EXPECT_EQ(settings.ganttViewSettings(), gantt);
    // Had the second call been accepted, two properties would now share one grid.
    EXPECT_NE(settings.taskGridViewSettings(), settings.materialGridViewSettings());
    const serialization::Property* property = settings.FindProperty("printSettings");
    ASSERT_NE(property, nullptr);
    EXPECT_TRUE(property->IsReadOnly());
    EXPECT_FALSE(property->IsEditable());
    EXPECT_EQ(property->GetClassId(), PrintSettings::GetStaticClassId());
}

TEST_F(SettingsTest, RoundTripKeepsEveryReference)
{
    // Ids in table order; the loop after loading walks the same table and takes them one by one
    // through index.
    std::vector<serialization::ObjectIdType> ids;
    for (const OwnedCase& owned : OwnedCases()) {
        ids.push_back(Owned(GetSettings(), owned.property)->GetObjectId());
    }
    Settings& restored = RoundTripSettings();
    std::size_t index = 0;
    for (const OwnedCase& owned : OwnedCases()) {
        SCOPED_TRACE(owned.property);
        const domain::Object* object = Owned(restored, owned.property);
        ASSERT_NE(object, nullptr);
        // An equal id shows that the reference leads to the stored object and not to a new one
        // created while loading.
        EXPECT_EQ(object->GetObjectId(), ids[index++]);
        EXPECT_EQ(object->parent(), &restored);
    }
    EXPECT_NO_THROW(restored.CheckObject());
}

// Each case saves the project, renames one element to its legacy name and opens the result, which
// imitates a file that still uses that name.
TEST_F(SettingsTest, LegacyKeysRestoreIntoTheCurrentProperties)
{
    const struct {
        const char* current;
        const char* legacy;
    } cases[] = {
        {"materialGridViewSettings", "materialTypeGridViewSettings"},
        {"haulResourceGridViewSettings", "haulResourceTypeGridViewSettings"},
        {"resourceGraphViewSettings", "resourceViewSettings"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.legacy);
        const auto id = Owned(GetSettings(), entry.current)->GetObjectId();
        // Fields are elements named after their ids.
        std::string xml = SaveXml();
        // The opening tag is matched with the space before its attributes and the closing tag with
        // its bracket, so a longer name with the same beginning cannot match. For the first case
        // "<materialGridViewSettings " becomes "<materialTypeGridViewSettings ".
        for (const auto& [from, to] : {std::pair(std::string("<") + entry.current + " ",
                                                 std::string("<") + entry.legacy + " "),
                                       std::pair(std::string("</") + entry.current + ">",
                                                 std::string("</") + entry.legacy + ">")}) {
            const auto position = xml.find(from);
            ASSERT_NE(position, std::string::npos) << from;
            xml.replace(position, from.size(), to);
            // A second occurrence would leave the current name in the text, and the test could
            // then pass without using the legacy one.
            ASSERT_EQ(xml.find(from), std::string::npos) << from;
        }
        Settings& restored = GetSettings(OpenXml(xml));
        // The old id proves that the object was read from the renamed element; a default created
        // in its place would have another id.
        EXPECT_EQ(Owned(restored, entry.current)->GetObjectId(), id);
        EXPECT_NO_THROW(restored.CheckObject());
    }
}

TEST_F(SettingsTest, NewLocationsBecomeMapLayersBeneathDrawnObjects)
{
    Settings& settings = GetSettings();
    MapViewSettings& map = *settings.mapViewSettings();
    auto* rectangle = InTransaction([&] {
        auto* created = new Rectangle(0, 0, 1, 1, map);
        created->NotifyCreated();
        return created;
    });
    // The list begins with a null entry, so code that walks it must allow for null. The rectangle
    // follows it.
    ASSERT_EQ(map.graphicsObjects(), (ViewSettings::ObjectVector{nullptr, rectangle}));
    auto* location = InTransaction([&] {
        auto* created = new domain::Location(GetProject());
        created->NotifyCreated();
        return created;
    });
    // The new location goes in after the null entry but before the rectangle, although the
    // rectangle was added first.
    EXPECT_EQ(map.graphicsObjects(), (ViewSettings::ObjectVector{nullptr, location, rectangle}));
    EXPECT_NO_THROW(settings.CheckObject());
    // The layer was added in the transaction that created the location, so one undo removes both
    // and the rectangle stays.
    Undo();
    EXPECT_EQ(map.graphicsObjects(), (ViewSettings::ObjectVector{nullptr, rectangle}));
    EXPECT_NO_THROW(settings.CheckObject());
}

TEST_F(SettingsTest, ValidationAddsLocationsTheMapViewLacks)
{
    Settings& settings = GetSettings();
    // The second location is a child of the first, so the rule is tested on a nested location and
    // not on one directly under the project.
    auto* location = InTransaction([&] {
        auto* top = new domain::Location(GetProject());
        top->NotifyCreated();
        auto* child = new domain::Location(*top);
        child->NotifyCreated();
        return child;
    });
    // Breaks the rule on purpose: the location stays in the project while the map view loses its
    // layer.
    InTransaction([&] { settings.mapViewSettings()->RemoveGraphicsObject(*location); });
    // CheckObject only reports the mismatch, with the failed condition as the error text. It is
    // saving and loading that puts the layer back.
    EXPECT_EQ(ErrorOf([&] { settings.CheckObject(); }), "projectLocations == mapViewLocations");
    Settings& restored = RoundTripSettings();
    const auto& layers = restored.mapViewSettings()->graphicsObjects();
    // The null entry, the top location and the child make three. The child that was missing is
    // added at the end.
    ASSERT_EQ(layers.size(), 3U);
    EXPECT_EQ(layers.back()->GetObjectId(), location->GetObjectId());
    EXPECT_NO_THROW(restored.CheckObject());
}

TEST_F(SettingsTest, CloneCopiesTheOwnedObjectsOnly)
{
    Settings& settings = GetSettings();
    // A second filter that no owned property refers to, used to show what cloning leaves out.
    InTransaction([&] { (new Filter(settings))->NotifyCreated(); });
    ASSERT_EQ(settings.GetFilters().size(), 2U);
    auto* clone = InTransaction([&] { return dynamic_cast<Settings*>(settings.Clone()); });
    ASSERT_NE(clone, nullptr);
    for (const OwnedCase& owned : OwnedCases()) {
        SCOPED_TRACE(owned.property);
        const domain::Object* copy = Owned(*clone, owned.property);
        ASSERT_NE(copy, nullptr);
        // The clone must hold copies of its own. Sharing an object with the original would also
        // break the parent check below.
        EXPECT_NE(copy, Owned(settings, owned.property));
        EXPECT_EQ(copy->parent(), clone);
        EXPECT_EQ(copy->GetClassId(), owned.classId);
    }
    // The extra filter was not copied, so the clone lists only its own default filter.
    EXPECT_EQ(clone->GetFilters(), std::vector<Filter*>{clone->defaultFilter()});
    EXPECT_EQ(clone->materialGridViewSettings()->columns(), settings.materialGridViewSettings()->columns());
}

}  // namespace
}  // namespace mw::presentation::test
