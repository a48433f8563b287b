#include <string>

#include <QSettings>
#include <boost/uuid/uuid_io.hpp>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "domain/tasks/TaskStatus.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/shell/Preferences.h"
#include "presentation/views/GanttViewSettings.h"
#include "serialization/Color.h"
#include "views/TestView.h"

namespace mw::gui {
namespace {

using serialization::Color;

class ObjectPresentationTest : public test::GuiTest {
protected:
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
    InTransaction([&] { material.SetProperty("color", Color(0xFF102030u)); });
    domain::Task& task = MakeTask(&material);
    InTransaction([&] { task.SetProperty("color", Color(0xFFA0B0C0u)); });
    const QColor color = GetObjectColor(task, 0.5, true);
    EXPECT_EQ(color.rgb(), QColor(0x10, 0x20, 0x30).rgb());
    EXPECT_NEAR(color.alphaF(), 0.5, 0.01);

    // Without a real material the task's own colour shows.
    domain::Task& plain = MakeTask(nullptr);
    InTransaction([&] { plain.SetProperty("color", Color(0xFFA0B0C0u)); });
    EXPECT_EQ(GetObjectColor(plain, 1.0, false).rgb(), QColor(0xA0, 0xB0, 0xC0).rgb());
}

TEST_F(ObjectPresentationTest, ALocationWithoutStatusStartsFromTheLocationColour)
{
    auto& location = Make<domain::Location>(Project());
    ASSERT_EQ(location.GetPropertyValue<domain::TaskStatus>("status", domain::TaskStatus::NotStarted),
              domain::TaskStatus::Unknown);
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

    InTransaction([&] {
        task.SetProperty("fontColor", Color(0x80112233u));
        task.SetProperty("fontBold", true);
    });
    EXPECT_EQ(GetObjectFontColor(task), QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(GetObjectFont(task).weight(), QFont::Bold);
    const QBrush brush = GetObjectBrush(MakeTask(nullptr), 0.5);
    EXPECT_EQ(brush.style(), Qt::SolidPattern);
    EXPECT_NEAR(brush.color().alphaF(), 0.5, 0.01);
}

TEST_F(ObjectPresentationTest, PerViewFlagsAreKeptPerView)
{
    domain::Task& task = MakeTask(nullptr);
    test::TestView view(presentation::GanttViewSettings::GetStaticClassId());
    EXPECT_TRUE(IsObjectVisible(view, task));
    EXPECT_FALSE(IsObjectLocked(view, task));
    InTransaction([&] {
        SetObjectVisible(view, task, false);
        SetObjectLocked(view, task, true);
    });
    EXPECT_FALSE(IsObjectVisible(view, task));
    EXPECT_TRUE(IsObjectLocked(view, task));
    EXPECT_FALSE(task.GetPropertyValue<bool>(view.MakeSettingsKey(QStringLiteral("visible")).toStdString(), true));
}

TEST_F(ObjectPresentationTest, PerProjectValuesLiveInTheSettingsUnderTheProjectsId)
{
    const domain::Project& project = Project();
    SetDefaultPropertyValue(project, QStringLiteral("dockState"), QStringLiteral("layout"));
    const QString key = QStringLiteral("Properties/%1/dockState")
                            .arg(QString::fromStdString(boost::uuids::to_string(project.GetObjectId())).toLower());
    EXPECT_EQ(QSettings().value(key).toString(), QStringLiteral("layout"));
    EXPECT_EQ(GetDefaultPropertyValue(project, QStringLiteral("dockState"), 7).toString(), QStringLiteral("layout"));
    EXPECT_EQ(GetDefaultPropertyValue(project, QStringLiteral("neverStored"), 7).toInt(), 7);

    domain::Task& task = MakeTask(nullptr);
    SetDefaultPropertyObject(project, QStringLiteral("last"), &task);
    EXPECT_EQ(GetDefaultPropertyObject(project, QStringLiteral("last")), &task);
    SetDefaultPropertyObject(project, QStringLiteral("last"), nullptr);
    EXPECT_EQ(GetDefaultPropertyObject(project, QStringLiteral("last")), nullptr);
    SetDefaultPropertyValue(project, QStringLiteral("last"), QStringLiteral("not an id"));
    EXPECT_ANY_THROW(GetDefaultPropertyObject(project, QStringLiteral("last")));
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
    EXPECT_EQ(MakeToolTip(task, {}, QString()),
              QStringLiteral("<p style='white-space: pre'><b>&lt;b&gt;Pit&lt;/b&gt; &amp; co</b></p>"));
    const QString withName = MakeToolTip(task, {QStringLiteral("name")}, QStringLiteral("T<i>"));
    EXPECT_TRUE(withName.startsWith(QStringLiteral("<p style='white-space: pre'><b>T&lt;i&gt;</b></p>")))
        << withName.toStdString();
    EXPECT_TRUE(withName.contains(QStringLiteral("Name: &lt;b&gt;Pit&lt;/b&gt; &amp; co</p>"))) << withName.toStdString();

    // The comment is stored as rich text; the tool tip shows what the user typed, as text.
    InTransaction([&] { task.SetProperty("comment", QStringLiteral("a <script> & b").toHtmlEscaped().toStdString()); });
    const QString commented = MakeToolTip(task, {}, QStringLiteral("t"));
    EXPECT_TRUE(commented.endsWith(QStringLiteral("<p>a &lt;script&gt; &amp; b</p>"))) << commented.toStdString();
    EXPECT_FALSE(commented.contains(QLatin1String("<script>")));
    EXPECT_ANY_THROW(MakeToolTip(task, {QStringLiteral("noSuchProperty")}, QString()));
}

TEST_F(ObjectTextTest, NamesMaterialsAndCreatableClasses)
{
    domain::Task& task = MakeTask(nullptr);
    InTransaction([&] { task.SetProperty("name", std::string("Cut")); });
    EXPECT_EQ(GetObjectName(task), QStringLiteral("Cut"));
    InTransaction([&] { task.SetProperty("comment", std::string("note")); });
    EXPECT_EQ(GetObjectName(task), QStringLiteral("Cut \U0001F4DD"));

    auto& material = Make<domain::Material>(Project());
    InTransaction([&] { material.SetProperty("name", std::string("Clay")); });
    EXPECT_EQ(MakeTaskMaterialName(MakeTask(&material)), QStringLiteral("Clay"));
    EXPECT_EQ(MakeTaskMaterialName(task), GetClassName(domain::Task::GetStaticClassId(), false));

    EXPECT_TRUE(IsCreatableClassId(domain::Task::GetStaticClassId()));
    EXPECT_TRUE(IsCreatableClassId(domain::Material::GetStaticClassId()));
    EXPECT_FALSE(IsCreatableClassId(domain::Project::GetStaticClassId()));
    EXPECT_FALSE(IsCreatableClassId(serialization::ClassIdType{}));
}

}  // namespace
}  // namespace mw::gui
