/*
 * Checks how GUI code reads, writes and lists properties of domain objects by a text path. The
 * fixture creates its objects inside transactions, and its Set helper sends a QVariant through
 * SetPropertyVariant in a transaction of its own. Where it matters the tests read back twice:
 * through the GUI function GetPropertyValue, which may redirect to a material or fall back to a
 * default, and through the object's own GetPropertyValue, which shows what that object holds. The
 * last tests cover listings by class and the text shown for a path.
 */
#include <algorithm>
#include <any>
#include <string>

#include <QColor>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "date/Date.h"
#include "domain/core/Quantity.h"
#include "domain/core/Variant.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/PropertyAccess.h"
#include "gui/foundation/PropertyManager.h"
#include "gui/properties/ObjectHelpers.h"
#include "serialization/Color.h"
#include "serialization/StateManager.h"

namespace mw::gui {
namespace {

using serialization::Color;

class PropertyAccessTest : public test::GuiTest {
protected:
    // The pointer is declared outside the lambda because the object is built inside the
    // transaction but handed out after it. NotifyCreated has to run before the transaction ends.
    domain::Material& MakeMaterial()
    {
        domain::Material* material = nullptr;
        InTransaction([&] {
            material = new domain::Material(Project());
            material->NotifyCreated();
        });
        return *material;
    }
    domain::Task& MakeTask(const domain::Material* material)
    {
        domain::Task* task = nullptr;
        InTransaction([&] {
            task = new domain::Task(*Project().rootTask(), material, nullptr);
            task->NotifyCreated();
        });
        return *task;
    }
    // Returns what SetPropertyVariant reported, so a refused value shows up as false. A
    // transaction is opened in either case.
    bool Set(serialization::StateObject& object, const char* name, const QVariant& value)
    {
        bool result = false;
        InTransaction([&] { result = SetPropertyVariant(object, QString::fromUtf8(name), value); });
        return result;
    }
};

TEST_F(PropertyAccessTest, ATaskWithAMaterialShowsAndEditsTheMaterialsColour)
{
    domain::Material& material = MakeMaterial();
    domain::Task& task = MakeTask(&material);
    // Read before the write below, so the test can show later that the task's own colour did not
    // move.
    const std::any own = task.GetPropertyValue("color");
    bool editable = false;
    const std::any shown = GetPropertyValue(task, QStringLiteral("color"), &editable);
    EXPECT_TRUE(editable);
    EXPECT_TRUE(domain::AreValuesEqual(shown, material.GetPropertyValue("color")));
    // The write goes to the task's path but must land in the material. QColor(10, 20, 30) is
    // opaque, so it is stored as FF, 0A, 14, 1E, that is 0xFF0A141E.
    EXPECT_TRUE(Set(task, "color", QColor(10, 20, 30)));
    EXPECT_EQ(std::any_cast<Color>(material.GetPropertyValue("color")).GetValue(), 0xFF0A141Eu);
    EXPECT_TRUE(domain::AreValuesEqual(task.GetPropertyValue("color"), own));
    EXPECT_EQ(std::any_cast<Color>(GetPropertyValue(task, QStringLiteral("color"))).GetValue(), 0xFF0A141Eu);
    // A null flag pointer must behave like the call that leaves the argument out.
    EXPECT_EQ(std::any_cast<Color>(GetPropertyValue(task, QStringLiteral("color"), nullptr)).GetValue(), 0xFF0A141Eu);

    // Without a material of its own the task keeps its own colour.
    domain::Task& plain = MakeTask(nullptr);
    EXPECT_TRUE(Set(plain, "color", QColor(1, 2, 3)));
    EXPECT_EQ(std::any_cast<Color>(plain.GetPropertyValue("color")).GetValue(), 0xFF010203u);
    EXPECT_EQ(std::any_cast<Color>(GetPropertyValue(plain, QStringLiteral("color"))).GetValue(), 0xFF010203u);
}

TEST_F(PropertyAccessTest, PresentationDefaultsUntilTheObjectCarriesAValue)
{
    domain::Task& task = MakeTask(nullptr);
    bool editable = false;
    // Nothing has been set yet, so the text comes from the presentation default. The path still
    // counts as editable, because writing to it creates the value.
    EXPECT_EQ(std::any_cast<std::string>(GetPropertyValue(task, QStringLiteral("GanttView/label"), &editable)),
              "[name]");
    EXPECT_TRUE(editable);
    EXPECT_TRUE(Set(task, "GanttView/label", QStringLiteral("[WBS]")));
    EXPECT_EQ(std::any_cast<std::string>(GetPropertyValue(task, QStringLiteral("GanttView/label"))), "[WBS]");
    // The project's settings come from the same records.
    EXPECT_EQ(std::any_cast<int>(GetPropertyValue(Project(), QStringLiteral("durationResolution"))), 3);
    EXPECT_EQ(std::any_cast<std::string>(GetPropertyValue(Project(), QStringLiteral("defaultObjectName"))),
              "[className] [id]");
    // A presentation path without a record for this class gives an empty value, not an error.
    EXPECT_FALSE(GetPropertyValue(task, QStringLiteral("MapView/opacity")).has_value());

    // The flag starts at the opposite of the expected result here and again below, which proves
    // that the function writes it. An unset custom name is empty but editable; an unknown plain
    // name is empty and not editable.
    editable = false;
    EXPECT_FALSE(GetPropertyValue(task, QStringLiteral("custom/Soil"), &editable).has_value());
    EXPECT_TRUE(editable);
    editable = true;
    EXPECT_FALSE(GetPropertyValue(task, QStringLiteral("nothingAtAll"), &editable).has_value());
    EXPECT_FALSE(editable);
    EXPECT_FALSE(GetPropertyValue(task, QStringLiteral("location.nothing")).has_value());
}

TEST_F(PropertyAccessTest, TextListsAndOptionsGoToTheirSetters)
{
    domain::Task& task = MakeTask(nullptr);
    // A list is refused by a property that takes plain text, and by a name the object does not
    // have.
    EXPECT_FALSE(Set(task, "name", QStringList{"a"}));
    EXPECT_FALSE(Set(task, "nothing", QStringList{"a"}));
    // The refused list must not leave a new dynamic property behind, although a plain string under
    // an unknown name would create one.
    EXPECT_EQ(task.FindProperty("nothing"), nullptr);
    EXPECT_FALSE(Set(task, "name", QVariant::fromValue(MultiOptionItem{})));
    EXPECT_TRUE(Set(task, "comment", QStringList{"one", "two"}));
    // The comment setter joins the lines with "; ", so "one" and "two" are stored as a single
    // string.
    EXPECT_EQ(task.comment.Get(), "one; two");
    EXPECT_FALSE(Set(task, "name", QVariant()));
    bool editable = false;
    GetPropertyValue(task, QStringLiteral("comment"), &editable);
    EXPECT_TRUE(editable);
}

TEST_F(PropertyAccessTest, CustomDatesStayRawAndUnitTwinsTakeQuantities)
{
    domain::Task& task = MakeTask(nullptr);
    const boost::posix_time::ptime time(boost::gregorian::date(2026, 3, 1), boost::posix_time::hours(6));
    EXPECT_TRUE(Set(task, "custom/Inspected", QVariant::fromValue(date::Date(time))));
    // The cast names the exact stored type: a custom property keeps a bare ptime, and
    // std::any_cast would throw if a date::Date had been stored.
    EXPECT_EQ(std::any_cast<boost::posix_time::ptime>(task.GetPropertyValue("custom/Inspected")), time);
    WorkDateItem item;
    item.date = date::Date(time);
    EXPECT_TRUE(Set(task, "custom/Cleared", QVariant::fromValue(item)));
    EXPECT_EQ(std::any_cast<boost::posix_time::ptime>(task.GetPropertyValue("custom/Cleared")), time);
    WorkTimeDurationItem span;
    span.duration = date::TimeDuration(boost::posix_time::hours(3));
    EXPECT_TRUE(Set(task, "custom/Wait", QVariant::fromValue(span)));
    EXPECT_EQ(std::any_cast<boost::posix_time::time_duration>(task.GetPropertyValue("custom/Wait")),
              boost::posix_time::hours(3));
    // The same item that became a bare ptime under a custom name becomes a date::Date here,
    // because this property is declared by the class.
    EXPECT_TRUE(Set(task, "constraintDate", QVariant::fromValue(item)));
    EXPECT_EQ(std::any_cast<date::Date>(task.GetPropertyValue("constraintDate")).GetTime(), time);

    // The "_u" name is a second way to the same property: 1200.0 written to the twin is read back
    // from maximumHaulDistance as an optional double.
    EXPECT_TRUE(Set(task, "maximumHaulDistance_u", 1200.0));
    const auto limit = std::any_cast<std::optional<double>>(task.GetPropertyValue("maximumHaulDistance"));
    EXPECT_EQ(limit, 1200.0);
}

TEST_F(PropertyAccessTest, AnUnresolvedPathCreatesNothing)
{
    domain::Task& task = MakeTask(nullptr);
    // Taken after creation, so the checks below do not depend on how many dynamic properties a new
    // task starts with.
    const auto before = task.GetDynamicProperties().size();
    // The first path fails at its last step, the second at its first. Neither may fall back to
    // creating a property named after the whole path.
    EXPECT_FALSE(Set(task, "material.nmae", QStringLiteral("x")));
    EXPECT_FALSE(Set(task, "noSuchReference.name", QStringLiteral("x")));
    EXPECT_EQ(task.GetDynamicProperties().size(), before);
    // A plain new name is a new dynamic property, a custom one even with a dot in it.
    EXPECT_TRUE(Set(task, "scratch", QStringLiteral("x")));
    EXPECT_TRUE(Set(task, "custom/v1.2", QStringLiteral("y")));
    EXPECT_EQ(std::any_cast<std::string>(task.GetPropertyValue("scratch")), "x");
    EXPECT_EQ(std::any_cast<std::string>(task.GetPropertyValue("custom/v1.2")), "y");
    EXPECT_EQ(task.GetDynamicProperties().size(), before + 2);
}

TEST_F(PropertyAccessTest, ObjectPropertyListings)
{
    domain::Task& task = MakeTask(nullptr);
    // The listing below is asked for by class and manager, not by task, so these values have to be
    // set on a task before it is called.
    EXPECT_TRUE(Set(task, "GanttView/visible", false));
    EXPECT_TRUE(Set(task, "custom/Soil", QStringLiteral("clay")));
    auto& manager = Project().GetManager();
    // Runs one listing for a combination of flags and checks that it comes back sorted by name in
    // byte order.
    const auto names = [&](unsigned flags) {
        std::vector<std::string> list;
        for (const auto& info : GetObjectProperties(domain::Task::GetStaticClassId(), &manager, flags)) {
            list.push_back(info.name);
        }
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end())) << flags;
        return list;
    };
    // Counts instead of searching, so that a name listed twice fails as well.
    const auto has = [](const std::vector<std::string>& list, const char* name) {
        return std::count(list.begin(), list.end(), name);
    };
    const auto plain = names(0);
    EXPECT_EQ(has(plain, "maximumHaulDistance"), 1);
    EXPECT_EQ(has(plain, "maximumHaulDistance_u"), 0);
    EXPECT_EQ(has(plain, "GanttView/visible"), 0);
    EXPECT_EQ(has(plain, "custom/Soil"), 1);
    EXPECT_EQ(has(plain, "material.name"), 0);
    // With kListUnitTwins the twin replaces the plain name instead of joining it: the counts turn
    // from 1 and 0 into 0 and 1.
    const auto pane = names(kListPresentation | kListUnitTwins);
    EXPECT_EQ(has(pane, "maximumHaulDistance"), 0);
    EXPECT_EQ(has(pane, "maximumHaulDistance_u"), 1);
    EXPECT_EQ(has(pane, "GanttView/visible"), 1);
    EXPECT_EQ(has(pane, "fontColor"), 1);
    const auto deep = names(kListReferences);
    EXPECT_EQ(has(deep, "material.name"), 1);
    // Without a manager the presentation names of the class are still listed.
    const auto entry = GetObjectProperties(domain::Task::GetStaticClassId(), nullptr, kListPresentation);
    const auto label = std::find_if(entry.begin(), entry.end(), [](const auto& info) { return info.name == "MapView/label"; });
    // Has to stop the test on a miss, since the iterator is dereferenced next.
    ASSERT_NE(label, entry.end());
    EXPECT_TRUE(label->isReadOnly);
    EXPECT_TRUE(label->classId.is_nil());
}

TEST_F(PropertyAccessTest, PathTexts)
{
    struct Case {
        const char* path;
        const char* text;
    };
    // The text is built from the path alone, without an object. The "custom/" prefix and the "_u"
    // suffix disappear, and one unknown or empty step empties the whole text: "material.nothing"
    // does not give "Material".
    const Case cases[] = {
        {"material.name", "Material > Name"},
        {"custom/Soil class", "Soil class"},
        {"location.custom/Zone", "Location > Zone"},
        {"quantity_u", "Quantity"},
        {"material.nothing", ""},
        {"material..name", ""},
        {"", ""},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(GetPropertyPathText(QString::fromUtf8(test.path)), QString::fromUtf8(test.text)) << test.path;
    }
}

}  // namespace
}  // namespace mw::gui
