/*
 * Checks how domain objects are shown and made in the GUI: their colours, pens, fonts, tool tips,
 * labels and generated names, and the creation of new objects from a class id and a selection. The
 * fixtures build objects inside transactions, then the tests read them back through the free
 * helper functions. Results combine an object's own properties with its material, the project's
 * templates and the global preferences, so tests that change the preferences put them back. The
 * last tests compare names read inside a NameReadBatch with names read singly, which depends on
 * when the batch is opened and closed.
 */
#include <string>

#include <QSettings>
#include <boost/uuid/uuid_io.hpp>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/scheduling/Resource.h"
#include "domain/scheduling/UsageBreak.h"
#include "domain/tasks/Baseline.h"
#include "domain/tasks/Task.h"
#include "domain/tasks/TaskStatus.h"
#include "gui/document/Document.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Preferences.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/shell/MainWindow.h"
#include "presentation/charts/Chart.h"
#include "presentation/charts/LocationLayout.h"
#include "presentation/charts/MassCurve.h"
#include "presentation/filters/Filter.h"
#include "presentation/graphics/TileMap.h"
#include "presentation/graphics/WmsMap.h"
#include "presentation/reports/Report.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/Settings.h"
#include "serialization/Color.h"
#include "views/TestView.h"

namespace mw::gui {
namespace {

using serialization::Color;

class ObjectPresentationTest : public test::GuiTest {
protected:
    // Builds any object class inside a transaction of its own and announces it with NotifyCreated
    // before the transaction ends. Properties are set by the tests in later transactions, so each
    // call is a separate step for the document.
    template <class T, class... Args>
    T& Make(Args&&... args)
    {
        T* object = nullptr;
        InTransaction([&] {
            object = new T(std::forward<Args>(args)...);
            object->NotifyCreated();
        });
        return *object;
    }
    domain::Task& MakeTask(const domain::Material* material)
    {
        return Make<domain::Task>(*Project().rootTask(), material, nullptr);
    }
};

TEST_F(ObjectPresentationTest, ATaskTakesItsMaterialsColourEvenWithAColourOfItsOwn)
{
    auto& material = Make<domain::Material>(Project());
    // The number is read as alpha, red, green, blue: 0xFF102030 is opaque with red 0x10, green
    // 0x20 and blue 0x30.
    InTransaction([&] { material.SetProperty("color", Color(0xFF102030u)); });
    domain::Task& task = MakeTask(&material);
    InTransaction([&] { task.SetProperty("color", Color(0xFFA0B0C0u)); });
    // The second argument becomes the alpha of the result, in place of the 0xFF that the stored
    // colour carries.
    const QColor color = GetObjectColor(task, 0.5, true);
    EXPECT_EQ(color.rgb(), QColor(0x10, 0x20, 0x30).rgb());
    EXPECT_NEAR(color.alphaF(), 0.5, 0.01);

    // Without a real material the task's own colour shows.
    domain::Task& plain = MakeTask(nullptr);
    // The same colour was ignored on the first task; here it decides, since this task was made
    // with a null material.
    InTransaction([&] { plain.SetProperty("color", Color(0xFFA0B0C0u)); });
    EXPECT_EQ(GetObjectColor(plain, 1.0, false).rgb(), QColor(0xA0, 0xB0, 0xC0).rgb());
}

TEST_F(ObjectPresentationTest, ALocationWithoutStatusStartsFromTheLocationColour)
{
    auto& location = Make<domain::Location>(Project());
    // NotStarted is just the fallback for a missing value, so getting Unknown proves that the
    // property itself says so. The rest of the test rests on this, hence the assertion.
    ASSERT_EQ(location.GetPropertyValue<domain::TaskStatus>("status", domain::TaskStatus::NotStarted),
              domain::TaskStatus::Unknown);
    // The property may hold no Color, in which case the preference is expected. An empty any
    // reports typeid(void), so the comparison below also covers a value that is missing
    // altogether.
    const std::any own = location.GetPropertyValue("color");
    const QColor expected = own.type() == typeid(Color)
                                ? QColor::fromRgba(std::any_cast<Color>(own).GetValue())
                                : GetPreferences().locationColor;
    const QColor color = GetObjectColor(location, 0.25, true);
    EXPECT_EQ(color.rgb(), expected.rgb());
    EXPECT_NEAR(color.alphaF(), 0.25, 0.01);
}

TEST_F(ObjectPresentationTest, StatusColourNames)
{
    using domain::TaskStatus;
    const std::pair<TaskStatus, const char*> cases[] = {{TaskStatus::NotStarted, "colorNotStarted"},
                                                        {TaskStatus::InProgress, "colorInProgress"},
                                                        {TaskStatus::Finished, "colorFinished"},
                                                        {TaskStatus::Downtime, "colorDowntime"},
                                                        {TaskStatus::Unknown, ""}};
    for (const auto& [status, name] : cases) {
        EXPECT_EQ(GetStatusColorName(status), QString::fromLatin1(name));
    }
}

TEST_F(ObjectPresentationTest, PenFontAndFontColourFallBackToThePreferences)
{
    // Nothing but the material, which is null, is passed in here, so the pen and font below show
    // the values used when an object sets none.
    domain::Task& task = MakeTask(nullptr);
    const QPen pen = GetObjectPen(task, 1.0);
    EXPECT_EQ(pen.widthF(), 3.0);
    EXPECT_EQ(int(pen.style()), GetPreferences().lineStyle);
    EXPECT_EQ(pen.capStyle(), Qt::SquareCap);
    EXPECT_EQ(pen.joinStyle(), Qt::BevelJoin);
    const QFont font = GetObjectFont(task);
    EXPECT_EQ(font.pointSize(), GetPreferences().fontSize);
    EXPECT_EQ(font.weight(), QFont::Normal);
    EXPECT_FALSE(font.italic() || font.underline() || font.strikeOut());
    // The preferred family until the object has its own, a changed preference at once.
    const QString preferred = GetPreferences().fontFamily;
    EXPECT_EQ(font.family(), preferred);
    // GetPreferences gives access to shared state, so the change is seen by the next call and has
    // to be undone at the end of this part.
    GetPreferences().fontFamily = QStringLiteral("Gill Sans \u00C6");
    EXPECT_EQ(GetObjectFont(task).family(), QStringLiteral("Gill Sans \u00C6"));
    InTransaction([&] { task.SetProperty("fontFamily", std::string("Serif \u00C6")); });
    EXPECT_EQ(GetObjectFont(task).family(), QStringLiteral("Serif \u00C6"));
    // The checks above do not leave the test when they fail, so this line is still reached and the
    // next test starts from the old family.
    GetPreferences().fontFamily = preferred;

    InTransaction([&] {
        task.SetProperty("fontColor", Color(0x80112233u));
        task.SetProperty("fontBold", true);
    });
    // The stored alpha 0x80 is dropped: QColor made from three components is opaque, and its
    // comparison includes the alpha.
    EXPECT_EQ(GetObjectFontColor(task), QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(GetObjectFont(task).weight(), QFont::Bold);
    const QBrush brush = GetObjectBrush(MakeTask(nullptr), 0.5);
    EXPECT_EQ(brush.style(), Qt::SolidPattern);
    EXPECT_NEAR(brush.color().alphaF(), 0.5, 0.01);
}

TEST_F(ObjectPresentationTest, DrawingAttributesReadEachObjectsOwnValues)
{
    // The objects differ in which attributes they set, so a value carried over from one object to
    // the next would show up as a wrong width, style, size or flag.
    auto& material = Make<domain::Material>(Project());
    InTransaction([&] { material.SetProperty("color", Color(0xFF102030u)); });
    domain::Task& coloured = MakeTask(&material);
    domain::Task& plain = MakeTask(nullptr);
    domain::Task& bare = MakeTask(nullptr);
    auto& location = Make<domain::Location>(Project());
    auto& styled = Make<domain::Location>(Project());
    InTransaction([&] {
        // This colour must not appear in the table: the material's 0x102030 wins for the task, as
        // in the first test.
        coloured.SetProperty("color", Color(0xFFA0B0C0u));
        coloured.SetProperty("lineWidth", 1);
        coloured.SetProperty("lineStyle", 3);
        coloured.SetProperty("fontItalic", true);
        plain.SetProperty("color", Color(0xFFA0B0C0u));
        plain.SetProperty("fontSize", 14);
        plain.SetProperty("fontUnderline", true);
        location.SetProperty("color", Color(0xFF405060u));
        location.SetProperty("fontStrikeout", true);
        styled.SetProperty("color", Color(0xFF708090u));
        styled.SetProperty("lineWidth", 7);
        styled.SetProperty("fontBold", true);
        styled.SetProperty("fontSize", 9);
        // Set on the material and expected for the material alone; the task made of it keeps its
        // own style 3.
        material.SetProperty("lineStyle", 2);
    });
    Preferences& preferences = GetPreferences();
    struct Case {
        const char* what;
        // A reference to the common base class lets tasks, materials and locations share one
        // table. The objects belong to the project and outlive the table.
        const domain::Object& object;
        QRgb color;
        int width;
        int style;
        int size;
        bool bold;
        bool italic;
        bool underline;
        bool strikeOut;
    };
    // Read once before the loops, as the expected style for objects that set none. The loops
    // change the font preferences but leave the line style alone.
    const int lineStyle = preferences.lineStyle;
    // The preferred size: the table is read again once it has changed.
    constexpr int size = -1;
    // A task without a material of its own shows its "color" as the pane reads it.
    const std::any bareColor = GetPropertyValue(bare, QStringLiteral("color"));
    // Checked before the any_cast below, which would throw for another type.
    ASSERT_EQ(bareColor.type(), typeid(Color));
    const QRgb bareRgb = QColor::fromRgba(std::any_cast<Color>(bareColor).GetValue()).rgb();
    const Case cases[] = {
        {"task of a material", coloured, qRgb(0x10, 0x20, 0x30), 1, 3, size, false, true, false, false},
        {"task of its own colour", plain, qRgb(0xA0, 0xB0, 0xC0), 3, lineStyle, 14, false, false, true, false},
        {"task of nothing of its own", bare, bareRgb, 3, lineStyle, size, false, false, false, false},
        {"material", material, qRgb(0x10, 0x20, 0x30), 3, 2, size, false, false, false, false},
        {"location", location, qRgb(0x40, 0x50, 0x60), 3, lineStyle, size, false, false, false, true},
        {"styled location", styled, qRgb(0x70, 0x80, 0x90), 7, lineStyle, 9, true, false, false, false},
    };
    // Both font preferences are saved here and written back after the loops, because each pass
    // overwrites them.
    const int preferredSize = preferences.fontSize;
    const QString preferredFamily = preferences.fontFamily;
    // Each object is read with the preferred font, then with its size changed, then its family.
    const std::pair<int, QString> preferredFonts[] = {{preferredSize, preferredFamily},
                                                      {preferredSize + 3, preferredFamily},
                                                      {preferredSize + 3, QStringLiteral("Serif \u00C6")}};
    // The object loop is the outer one, so each object is read again after a preference has
    // changed between two reads. A font remembered for an object without regard to the preferences
    // would fail in the second or third pass.
    for (const Case& c : cases) {
        for (const auto& [preferred, family] : preferredFonts) {
            SCOPED_TRACE(c.what);
            preferences.fontSize = preferred;
            preferences.fontFamily = family;
            // None of these objects has a status colour to show, so asking with and without the
            // status has to give the same result.
            for (const bool status : {false, true}) {
                const QColor color = GetObjectColor(c.object, 0.75, status);
                // QColor::rgb() reports full alpha whatever the colour holds, so this compares
                // red, green and blue; the alpha is checked on the next line.
                EXPECT_EQ(color.rgb(), c.color);
                EXPECT_NEAR(color.alphaF(), 0.75, 0.01);
            }
            const QPen pen = GetObjectPen(c.object, 0.5);
            EXPECT_EQ(pen.color().rgb(), c.color);
            EXPECT_NEAR(pen.color().alphaF(), 0.5, 0.01);
            EXPECT_EQ(pen.widthF(), double(c.width));
            EXPECT_EQ(int(pen.style()), c.style);
            const QFont font = GetObjectFont(c.object);
            // The marker -1 stands for the preference of this pass, while a size of the object's
            // own stays fixed. The task with size 14 expects 14 in all three passes; the bare task
            // follows the preference and grows by 3 in the second.
            const int expectedSize = c.size == size ? preferred : c.size;
            EXPECT_EQ(font.pointSize(), expectedSize);
            EXPECT_EQ(font.weight(), c.bold ? QFont::Bold : QFont::Normal);
            EXPECT_EQ(font.italic(), c.italic);
            EXPECT_EQ(font.underline(), c.underline);
            EXPECT_EQ(font.strikeOut(), c.strikeOut);
            EXPECT_EQ(font.family(), preferences.fontFamily);
            // The same font, with the same attributes marked as set, as one made afresh.
            QFont expected;
            // Each setter is called even where the value equals Qt's default, because a QFont also
            // records which attributes have been set explicitly.
            expected.setFamily(preferences.fontFamily);
            expected.setPointSize(expectedSize);
            expected.setWeight(c.bold ? QFont::Bold : QFont::Normal);
            expected.setItalic(c.italic);
            expected.setUnderline(c.underline);
            expected.setStrikeOut(c.strikeOut);
            EXPECT_EQ(font, expected);
            // The mask decides which attributes survive when Qt merges this font with another, so
            // two fonts that look equal can still behave differently if their masks differ.
            EXPECT_EQ(font.resolveMask(), expected.resolveMask());
            EXPECT_EQ(font.key(), expected.key());
        }
    }
    // Restores the shared preferences, which the last pass left at the larger size and the other
    // family.
    preferences.fontSize = preferredSize;
    preferences.fontFamily = preferredFamily;
}

TEST_F(ObjectPresentationTest, PerViewFlagsAreKeptPerView)
{
    domain::Task& task = MakeTask(nullptr);
    test::TestView view(presentation::GanttViewSettings::GetStaticClassId());
    // Nothing has been stored for this view yet, so these are the defaults: visible and not
    // locked.
    EXPECT_TRUE(IsObjectVisible(view, task));
    EXPECT_FALSE(IsObjectLocked(view, task));
    InTransaction([&] {
        SetObjectVisible(view, task, false);
        SetObjectLocked(view, task, true);
    });
    EXPECT_FALSE(IsObjectVisible(view, task));
    EXPECT_TRUE(IsObjectLocked(view, task));
    // The flag is an ordinary property of the task under a key made by the view. The fallback is
    // true, so a false result must come from the stored value.
    EXPECT_FALSE(task.GetPropertyValue<bool>(view.MakeSettingsKey(QStringLiteral("visible")).toStdString(), true));
}

TEST_F(ObjectPresentationTest, PerProjectValuesLiveInTheSettingsUnderTheProjectsId)
{
    const domain::Project& project = Project();
    // Called outside a transaction, since the value goes to QSettings and not into the project.
    SetDefaultPropertyValue(project, QStringLiteral("dockState"), QStringLiteral("layout"));
    const QString key = QStringLiteral("Properties/%1/dockState")
                            .arg(QString::fromStdString(boost::uuids::to_string(project.GetObjectId())).toLower());
    // Reads the value past the helper, which pins the layout of the key: group, project id, then
    // name. Changing that layout would cut projects off from values already stored.
    EXPECT_EQ(QSettings().value(key).toString(), QStringLiteral("layout"));
    EXPECT_EQ(GetDefaultPropertyValue(project, QStringLiteral("dockState"), 7).toString(), QStringLiteral("layout"));
    // A key that was not stored gives back the caller's fallback.
    EXPECT_EQ(GetDefaultPropertyValue(project, QStringLiteral("neverStored"), 7).toInt(), 7);

    domain::Task& task = MakeTask(nullptr);
    // An object is written and read through its own pair of functions, which turn the stored text
    // back into a pointer.
    SetDefaultPropertyObject(project, QStringLiteral("last"), &task);
    EXPECT_EQ(GetDefaultPropertyObject(project, QStringLiteral("last")), &task);
    SetDefaultPropertyObject(project, QStringLiteral("last"), nullptr);
    EXPECT_EQ(GetDefaultPropertyObject(project, QStringLiteral("last")), nullptr);
    // Text that is no id makes the object reader throw, whereas the null stored before reads back
    // as null. Callers have to tell the two cases apart.
    SetDefaultPropertyValue(project, QStringLiteral("last"), QStringLiteral("not an id"));
    EXPECT_ANY_THROW(GetDefaultPropertyObject(project, QStringLiteral("last")));
    // QSettings keeps its values beyond the test, so the whole group is removed to leave nothing
    // for later runs.
    QSettings().remove(QStringLiteral("Properties"));
}

}  // namespace
}  // namespace mw::gui

namespace mw::gui {
namespace {

class ObjectTextTest : public ObjectPresentationTest {};

TEST_F(ObjectTextTest, ToolTipsEscapeNamesValuesAndComments)
{
    domain::Task& task = MakeTask(nullptr);
    InTransaction([&] { task.SetProperty("name", std::string("<b>Pit</b> & co")); });
    // With an empty title the object's name becomes the heading, and its markup is escaped so that
    // "<b>" shows as typed. An empty property list adds no lines below it.
    EXPECT_EQ(MakeToolTip(task, {}, QString()),
              QStringLiteral("<p style='white-space: pre'><b>&lt;b&gt;Pit&lt;/b&gt; &amp; co</b></p>"));
    const QString withName = MakeToolTip(task, {QStringLiteral("name")}, QStringLiteral("T<i>"));
    // A given title replaces the name in the heading and is escaped in the same way.
    EXPECT_TRUE(withName.startsWith(QStringLiteral("<p style='white-space: pre'><b>T&lt;i&gt;</b></p>")))
        << withName.toStdString();
    EXPECT_TRUE(withName.contains(QStringLiteral("Name: &lt;b&gt;Pit&lt;/b&gt; &amp; co</p>"))) << withName.toStdString();

    // The comment is stored as rich text; the tool tip shows what the user typed, as text.
    InTransaction([&] { task.SetProperty("comment", QStringLiteral("a <script> & b").toHtmlEscaped().toStdString()); });
    const QString commented = MakeToolTip(task, {}, QStringLiteral("t"));
    EXPECT_TRUE(commented.endsWith(QStringLiteral("<p>a &lt;script&gt; &amp; b</p>"))) << commented.toStdString();
    EXPECT_FALSE(commented.contains(QLatin1String("<script>")));
    // An unknown property name throws here, unlike in GetPropertyValue, which answers it with an
    // empty value.
    EXPECT_ANY_THROW(MakeToolTip(task, {QStringLiteral("noSuchProperty")}, QString()));
}

TEST_F(ObjectTextTest, NamesMaterialsAndCreatableClasses)
{
    domain::Task& task = MakeTask(nullptr);
    InTransaction([&] { task.SetProperty("name", std::string("Cut")); });
    EXPECT_EQ(GetObjectName(task), QStringLiteral("Cut"));
    InTransaction([&] { task.SetProperty("comment", std::string("note")); });
    // A comment adds a space and a memo character after the name. The result is meant for display
    // and differs from the stored "name" property.
    EXPECT_EQ(GetObjectName(task), QStringLiteral("Cut \U0001F4DD"));

    auto& material = Make<domain::Material>(Project());
    InTransaction([&] { material.SetProperty("name", std::string("Clay")); });
    EXPECT_EQ(MakeTaskMaterialName(MakeTask(&material)), QStringLiteral("Clay"));
    // A task without a material is named by its class instead of by an empty string.
    EXPECT_EQ(MakeTaskMaterialName(task), GetClassName(domain::Task::GetStaticClassId(), false));

    EXPECT_TRUE(IsCreatableClassId(domain::Task::GetStaticClassId()));
    EXPECT_TRUE(IsCreatableClassId(domain::Material::GetStaticClassId()));
    // Projects are refused here, and creating one from its class id fails further down, so the two
    // functions agree on this class.
    EXPECT_FALSE(IsCreatableClassId(domain::Project::GetStaticClassId()));
    EXPECT_FALSE(IsCreatableClassId(serialization::ClassIdType{}));
}

}  // namespace
}  // namespace mw::gui

namespace mw::gui {
namespace {

class ObjectCreationTest : public ObjectPresentationTest {
protected:
    // Runs the creation in a transaction of its own, which makes it one undo step. An exception
    // from the creation passes through to the caller, which the failure test relies on.
    domain::Object* CreateInTransaction(const serialization::ClassIdType& classId, const ObjectSet& context)
    {
        domain::Object* object = nullptr;
        InTransaction([&] { object = CreateObjectFromClassId(classId, context); });
        return object;
    }
};

TEST_F(ObjectCreationTest, EveryClassOfTheTableIsMadeUnderItsParent)
{
    presentation::Settings& settings = *GetSettings();
    const domain::Object* map = settings.mapViewSettings();
    struct Case {
        serialization::ClassIdType classId;
        // Null means that the exact parent is not known beforehand; the loop then checks just that
        // it is a location.
        const domain::Object* parent;
    };
    const Case cases[] = {
        {domain::Resource::GetStaticClassId(), &Project()},
        {domain::Calendar::GetStaticClassId(), &Project()},
        {domain::Material::GetStaticClassId(), &Project()},
        {domain::Location::GetStaticClassId(), Project().rootLocation()},
        {domain::Task::GetStaticClassId(), Project().rootTask()},
        {presentation::LocationLayout::GetStaticClassId(), &settings},
        {presentation::Filter::GetStaticClassId(), &settings},
        {domain::HaulResource::GetStaticClassId(), &Project()},
        {presentation::WmsMap::GetStaticClassId(), map},
        {presentation::TileMap::GetStaticClassId(), map},
        // Under a location made for it: the root location takes no usage break.
        {domain::UsageBreak::GetStaticClassId(), nullptr},
        {presentation::MassCurve::GetStaticClassId(), &settings},
        {domain::Baseline::GetStaticClassId(), &Project()},
        // Not offered by the selection dialogs, yet made the same way.
        {presentation::Chart::GetStaticClassId(), &settings},
        {presentation::Report::GetStaticClassId(), &settings},
    };
    for (const Case& c : cases) {
        // Adds the class name to any failure in this pass, since the checks below are the same for
        // every row.
        SCOPED_TRACE(GetClassName(c.classId).toStdString());
        const domain::Object* object = CreateInTransaction(c.classId, {});
        // Protects the calls below from a null object. It ends the whole test, so later rows go
        // unchecked once one class cannot be made.
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetClassId(), c.classId);
        EXPECT_TRUE(object->IsCreated());
        if (c.parent) {
            EXPECT_EQ(object->parent(), c.parent);
        } else {
            // dynamic_cast gives null for a null parent too, so this also fails if the object has
            // no parent.
            EXPECT_NE(dynamic_cast<const domain::Location*>(object->parent()), nullptr);
        }
    }
    // One undo step removes what the creation made.
    const auto count = Project().GetMaterials().size();
    CreateInTransaction(domain::Material::GetStaticClassId(), {});
    EXPECT_EQ(Project().GetMaterials().size(), count + 1);
    // The creation was the last transaction, so a single undo has to bring the count back.
    Doc().Undo();
    EXPECT_EQ(Project().GetMaterials().size(), count);
}

TEST_F(ObjectCreationTest, TheContextChoosesParentsAndReferences)
{
    auto& clay = Make<domain::Material>(Project());
    auto& road = Make<domain::Location>(Project());
    // Made first and then passed in the context, where it serves as the parent of a new task.
    auto& summary = MakeTask(nullptr);

    // The context holds a material and no task, so the parent falls back to the root task while
    // the material is taken over.
    auto* task = dynamic_cast<domain::Task*>(CreateInTransaction(domain::Task::GetStaticClassId(), {&clay}));
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->parent(), Project().rootTask());
    EXPECT_EQ(task->GetMaterial(), &clay);
    // Given the root location, the domain places the task at the last top-level location.
    EXPECT_EQ(task->location(), &road);

    // All three objects find their role by class: the task becomes the parent, the location
    // becomes the place of work, and the material is passed along with them.
    auto* inner = dynamic_cast<domain::Task*>(
        CreateInTransaction(domain::Task::GetStaticClassId(), {&summary, &road, &clay}));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->parent(), &summary);
    EXPECT_EQ(inner->location(), &road);

    // A selected location becomes the parent of the new one. With an empty context the parent is
    // the root location, as the table test shows.
    const domain::Object* location = CreateInTransaction(domain::Location::GetStaticClassId(), {&road});
    EXPECT_EQ(location->parent(), &road);

    // A resource made while resources are selected groups them, one unit each.
    auto& digger = Make<domain::Resource>(Project());
    auto& loader = Make<domain::Resource>(Project());
    // Selected resources become members of the new one and not its parent: the map holds each of
    // them with 1.0 units.
    auto* group =
        dynamic_cast<domain::Resource*>(CreateInTransaction(domain::Resource::GetStaticClassId(), {&digger, &loader}));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetPropertyValue<domain::ResourceUnitsMap>("resourceUnits", {}),
              (domain::ResourceUnitsMap{{&digger, 1.0}, {&loader, 1.0}}));

    // One location gives an intersection with itself at both ends, two one between them.
    auto& other = Make<domain::Location>(Project());
    auto* self = dynamic_cast<domain::Intersection*>(
        CreateInTransaction(domain::Intersection::GetStaticClassId(), {&road}));
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->locationFrom(), &road);
    EXPECT_EQ(self->locationTo(), &road);
    auto* between = dynamic_cast<domain::Intersection*>(
        CreateInTransaction(domain::Intersection::GetStaticClassId(), {&road, &other}));
    ASSERT_NE(between, nullptr);
    // Compared as a set, so the test does not fix which of the two locations becomes the start and
    // which the end.
    const std::unordered_set<domain::Location*> ends{
        between->locationFrom(),
        between->locationTo()};
    EXPECT_EQ(ends, (std::unordered_set<domain::Location*>{&road, &other}));
}

TEST_F(ObjectCreationTest, AClassOutsideTheTableOrNoProjectFailsItsCheck)
{
    // Checks both that creation throws and that the message is the text of the failed condition.
    // Exceptions other than runtime_error are not caught here and would fail the test by
    // themselves.
    const auto expectFailure = [&](const serialization::ClassIdType& classId, const char* check) {
        try {
            CreateInTransaction(classId, {});
            // Reached when nothing was thrown, which would otherwise let the test pass unnoticed.
            ADD_FAILURE() << "no failure for " << check;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), check);
        }
    };
    expectFailure(domain::Project::GetStaticClassId(), "false");
    expectFailure(domain::Haul::GetStaticClassId(), "false");
    // From here on there is no document, so the two table checks above have to come first.
    Window().SetDocument(nullptr);
    // Calls the function directly, without the transaction helper, now that no project is open.
    // Here the type of the exception matters and not its text.
    EXPECT_THROW(CreateObjectFromClassId(domain::Task::GetStaticClassId(), {}), std::runtime_error);
}

TEST_F(ObjectCreationTest, LabelsAndDefaultNames)
{
    auto& gravel = Make<domain::Material>(Project());
    auto& task = MakeTask(&gravel);
    InTransaction([&] {
        gravel.SetProperty("name", std::string("Gravel"));
        task.SetProperty("name", std::string("Pit <1>"));
    });
    // The root task shows a fixed text, whatever pattern is given.
    EXPECT_EQ(GetObjectLabel(*Project().rootTask(), QStringLiteral("[name]")), QStringLiteral("(None)"));
    // Labels are plain text: "Pit <1>" is inserted as it is, without the escaping that tool tips
    // apply.
    EXPECT_EQ(GetObjectLabel(task, QStringLiteral("[material]: [name] ([className])")),
              QStringLiteral("Gravel: Pit <1> (%1)").arg(GetClassName(domain::Task::GetStaticClassId())));
    // A dotted field goes through the reference; an inserted value is not searched again.
    InTransaction([&] { gravel.SetProperty("name", std::string("[name]")); });
    EXPECT_EQ(GetObjectLabel(task, QStringLiteral("[material.name]/[material]")), QStringLiteral("[name]/[name]"));

    // The description is the template and not the filled text. For a task it refers to the
    // material; for a resource it refers to the class name and id.
    EXPECT_EQ(MakeObjectDescription(task), QStringLiteral("[material] [materialBasedId]"));
    EXPECT_EQ(MakeObjectDescription(Make<domain::Resource>(Project())), QStringLiteral("[className] [id]"));
    // A template set on the project takes the place of the built-in one for a resource.
    InTransaction([&] { Project().SetProperty("defaultObjectName", std::string("R[id]")); });
    EXPECT_EQ(MakeObjectDescription(Make<domain::Resource>(Project())), QStringLiteral("R[id]"));
    // The template has to be stored as a string. A number is not converted, and reading it throws.
    InTransaction([&] { Project().SetProperty("defaultObjectName", 3); });
    EXPECT_THROW(MakeObjectDescription(gravel), std::bad_any_cast);

    // The per-view label: the class default "[name]" in the Gantt view, nothing for a class
    // that registers none.
    test::TestView gantt(presentation::GanttViewSettings::GetStaticClassId());
    EXPECT_EQ(MakeObjectLabel(task, gantt), QStringLiteral("Pit <1>"));
    EXPECT_EQ(MakeObjectLabel(gravel, gantt), QString());
    // A pattern stored on the task under the view's key replaces the class default for this view,
    // as the filled "#" and id below show.
    InTransaction([&] { task.SetProperty(gantt.MakeSettingsKey(QStringLiteral("label")).toStdString(), std::string("#[id]")); });
    EXPECT_EQ(MakeObjectLabel(task, gantt), QStringLiteral("#%1").arg(task.GetPropertyValue<int>("id", 0)));
}

TEST_F(ObjectCreationTest, TemplatesFillEachBracketedFieldOnce)
{
    auto& gravel = Make<domain::Material>(Project());
    auto& task = MakeTask(&gravel);
    InTransaction([&] {
        gravel.SetProperty("name", std::string("Gravel"));
        task.SetProperty("name", std::string("Pit"));
        // Looks like a field on purpose: it is inserted for the task's missing comment further
        // down and has to come out unchanged.
        Project().SetProperty("comment", std::string("[name]"));
    });
    // Read back from the task instead of assuming a number, so the expected texts hold whatever id
    // the project hands out.
    const QString id = QString::number(task.GetPropertyValue<int>("materialBasedId", -1));
    const QString className = GetClassName(domain::Task::GetStaticClassId(), false);
    // A field runs from an opening bracket to the next closing one. In "[x[name]" the field is
    // "x[name", which nothing fills, so the whole text vanishes. In "[[name] [name" the first
    // field is "[name" and vanishes too, while the unclosed rest stays. Empty brackets are no
    // field and are kept, as is a closing bracket left over after a field.
    const struct {
        const char* text;
        QString label;
    } cases[] = {
        {"", QString()},
        {"plain", QStringLiteral("plain")},
        {"[name]", QStringLiteral("Pit")},
        {"[name][material]", QStringLiteral("PitGravel")},
        {"a[material] [materialBasedId]b", QStringLiteral("aGravel %1b").arg(id)},
        {"[CLASSNAME]/[className]", className + QLatin1Char('/') + className},
        // Fields that nothing fills disappear; property names keep their case.
        {"[NAME] [zzz] [name]", QStringLiteral("  Pit")},
        {"[] [name]]", QStringLiteral("[] Pit]")},
        {"[[name] [name", QStringLiteral(" [name")},
        {"[x[name]", QString()},
        {"[material.name]", QStringLiteral("Gravel")},
        // The task's empty comment gives way to the project's, which is not filled again.
        {"<[comment]>", QStringLiteral("<[name]>")},
    };
    // The source text is added to a failure message, as the rows share one check.
    for (const auto& entry : cases) {
        EXPECT_EQ(GetObjectLabel(task, QString::fromUtf8(entry.text)), entry.label) << entry.text;
    }

    // A changed template names the objects anew, the same text twice alike.
    InTransaction([&] { task.SetProperty("autoname", true); });
    EXPECT_EQ(task.GetName(), "Gravel " + id.toStdString());
    // The first text comes back in the third round, so a result kept from the first or second
    // round under the wrong text would show.
    for (const char* text : {"T[materialBasedId]", "U[materialBasedId]", "T[materialBasedId]"}) {
        InTransaction([&] { Project().SetProperty("defaultTaskName", std::string(text)); });
        // Each template is one letter followed by the id field, so the expected name is that
        // letter and the id.
        EXPECT_EQ(task.GetName(), std::string(1, text[0]) + id.toStdString()) << text;
    }
}

TEST_F(ObjectCreationTest, ABatchOfNameReadsNamesAsSingleReadsDo)
{
    auto& gravel = Make<domain::Material>(Project());
    auto& sand = Make<domain::Material>(Project());
    // Two tasks share a material, one has another and one has none. This lets a batch reuse work
    // between tasks while mixing them up would still be noticed.
    std::vector<domain::Task*> tasks = {&MakeTask(&gravel), &MakeTask(&sand), &MakeTask(&gravel), &MakeTask(nullptr)};
    auto& resource = Make<domain::Resource>(Project());
    InTransaction([&] {
        gravel.SetProperty("name", std::string("Gravel"));
        Project().SetProperty("defaultObjectName", std::string("R[id]"));
    });
    // Reads the names in a fixed order, so that two runs can be compared as lists: the resource at
    // 0, the sand at 1, then the tasks from 2 on.
    const auto readNames = [&] {
        std::vector<std::string> names;
        for (const domain::Object* object : std::initializer_list<const domain::Object*>{&resource, &sand}) {
            names.push_back(object->GetName());
        }
        for (const domain::Task* task : tasks) {
            names.push_back(task->GetName());
        }
        return names;
    };
    std::vector<std::string> single = readNames();
    // Tasks of gravel and sand must differ to begin with; otherwise a batch that gave every task
    // the same name would pass.
    EXPECT_NE(single[2], single[3]);
    {
        // The batch works through its lifetime: it is open from here to the closing brace, and the
        // name reads in between need no argument for it.
        const NameReadBatch batch;
        EXPECT_EQ(readNames(), single);
        // A second batch inside the first must not change any name. Both end at the same brace,
        // the inner one first.
        const NameReadBatch inner;
        EXPECT_EQ(readNames(), single);
    }
    // What a closed batch worked out is not kept: renamed materials and a changed template
    // show at once.
    InTransaction([&] {
        // Changed while no batch is open, since an open one may go on answering with names it has
        // already worked out.
        gravel.SetProperty("name", std::string("Fill"));
        Project().SetProperty("defaultTaskName", std::string("[material]-[materialBasedId]"));
    });
    // Read again without a batch, so the new reference list does not depend on what is being
    // tested.
    single = readNames();
    EXPECT_EQ(single[2].substr(0, 5), "Fill-");
    // Opened after the changes, so it has to work out the new names and not reuse those of the
    // first batch.
    const NameReadBatch batch;
    EXPECT_EQ(readNames(), single);
}

TEST_F(ObjectCreationTest, ANameTemplateThatNamesItselfEnds)
{
    auto& task = MakeTask(nullptr);
    InTransaction([&] {
        // The task's name is made from a template that asks for the task's name, so every
        // expansion leads to another one. Without a limit on the nesting the read would not end.
        Project().SetProperty("defaultTaskName", std::string("x[name]"));
        task.SetProperty("autoname", true);
    });
    // Six nested templates, then the innermost empty name falls through to the project's.
    InTransaction([&] { Project().name.Set("Ring"); });
    EXPECT_EQ(task.GetName(), "xxxxxxRing");
}

TEST_F(ObjectCreationTest, ANameTemplateThatNamesItselfReadsAlikeInABatch)
{
    auto& task = MakeTask(nullptr);
    InTransaction([&] {
        Project().SetProperty("defaultTaskName", std::string("x[name]"));
        task.SetProperty("autoname", true);
        Project().name.Set("Ring");
    });
    // Read before the batch is opened, as the value that the reads inside it have to match.
    const std::string single = task.GetName();
    // The batch remembers the name read from outside, not one of the names nested in it.
    const NameReadBatch batch;
    EXPECT_EQ(task.GetName(), single);
    // The second read can be answered from memory. Had the batch kept a nested name in place of
    // the outer one, this would come out with fewer than six "x".
    EXPECT_EQ(task.GetName(), single);
}

/// A batch that keeps only the shared parts works each whole name out again at every read;
/// the default one answers a second read from its memory (which is why a batch is opened
/// around reads only).
TEST_F(ObjectCreationTest, ABatchOfSharedPartsWorksOutEachWholeNameAgain)
{
    // The setup is again the template that contains itself: the project's name ends up at the
    // innermost level, so renaming the project changes the whole task name without touching the
    // task.
    auto& task = MakeTask(nullptr);
    InTransaction([&] {
        Project().SetProperty("defaultTaskName", std::string("x[name]"));
        task.SetProperty("autoname", true);
        Project().name.Set("Ring");
    });
    {
        const NameReadBatch batch;
        const std::string first = task.GetName();
        // Renames the project while the batch is open. The next read still gives the old name, so
        // code that changes objects and then needs fresh names must not do so inside a default
        // batch.
        InTransaction([&] { Project().name.Set("Road"); });
        EXPECT_EQ(task.GetName(), first);
    }
    // The block above has closed its batch, so the remembered "xxxxxxRing" is gone and the first
    // read here already shows "Road".
    const NameReadBatch batch(NameReadBatch::Keep::SharedParts);
    EXPECT_EQ(task.GetName(), "xxxxxxRoad");
    // The same change as before, now under the other mode: the new name shows at once, because
    // whole names are not kept.
    InTransaction([&] { Project().name.Set("Lane"); });
    EXPECT_EQ(task.GetName(), "xxxxxxLane");
    // One opened inside keeps what the outer one keeps.
    const NameReadBatch inner;
    InTransaction([&] { Project().name.Set("Path"); });
    EXPECT_EQ(task.GetName(), "xxxxxxPath");
}

}  // namespace
}  // namespace mw::gui

