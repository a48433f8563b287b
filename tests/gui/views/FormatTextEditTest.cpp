/*
 * Checks how FormatTextEdit replaces the bracketed keys of a text. Page numbers, the title and the
 * filter come from the arguments and the view, and other keys from the properties of the given
 * object and then of the project. The fixture names the project "Ring road" and gives its view a
 * title with markup characters, so that a fallback to the project and an escaped value can be told
 * from the expected texts. Objects are created and changed inside transactions.
 */
#include <string>

#include <QGuiApplication>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ValueText.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/DocumentViewManager.h"
#include "gui/views/TextEdit.h"
#include "presentation/filters/Filter.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/Settings.h"
#include "presentation/views/ViewSettings.h"
#include "views/TestDocumentView.h"

namespace mw::gui {
namespace {

/// A document view on the Gantt settings, so that "[filter]" has settings to read.
class FormatSettingsView : public test::TestDocumentView {
public:
    using TestDocumentView::TestDocumentView;
    // Both overloads return the same Gantt settings, so a filter set on those settings is the one
    // the view reports.
    const presentation::ViewSettings* GetViewSettings() const override { return GetSettings()->ganttViewSettings(); }
    presentation::ViewSettings* GetViewSettings() override { return GetSettings()->ganttViewSettings(); }
};

class FormatTextEditTest : public test::GuiTest {
protected:
    // The view is built on the fixture's own manager, not on the window's.
    FormatTextEditTest()
        : manager(&Window()), view(manager, presentation::GanttViewSettings::GetStaticClassId())
    {
        // The name that "[name]" falls back to when there is no object or the object gives
        // nothing.
        InTransaction([&] { Project().name.Set("Ring road"); });
        view.setWindowTitle(QStringLiteral("Gantt <A & B>"));
    }

    // The task is announced before its name is set, and both happen in one transaction. The
    // reference stays usable afterwards; the caller does not delete the task.
    domain::Task& MakeTask(const std::string& name)
    {
        domain::Task* task = nullptr;
        InTransaction([&] {
            task = new domain::Task(Project());
            task->NotifyCreated();
            task->name.Set(name);
        });
        return *task;
    }

    // Declared before the view because members are built in this order and the view's constructor
    // takes the manager.
    DocumentViewManager manager;
    FormatSettingsView view;
};

TEST_F(FormatTextEditTest, DocumentKeysNeedAViewAndMatchInAnyCase)
{
    struct Case {
        const char* text;
        int pages;
        // False passes a null view. The document keys then become empty, even the page numbers
        // that are passed as arguments, and the text around them stays: "Page [page] of [pages]"
        // keeps both spaces in the middle.
        bool withView;
        QString expected;
    };
    // Unknown keys vanish with their brackets. In "[[page]]" the key runs from the first opening
    // bracket to the first closing one, so it is "[page", which nobody knows, and the last bracket
    // remains. An empty pair and a bracket that is never closed are plain text.
    const Case cases[] = {
        {"Page [page] of [pages]", 12, true, QStringLiteral("Page 3 of 12")},
        {"[pages]", 1234, true, QStringLiteral("1234")},
        {"[PAGE]/[Page]", 12, true, QStringLiteral("3/3")},
        {"Page [page] of [pages]", 12, false, QStringLiteral("Page  of ")},
        {"[view]", 12, true, QStringLiteral("Gantt <A & B>")},
        {"[view]", 12, false, QString()},
        // An unsaved document has no file, so neither name, path nor save date.
        {"<[file]|[path]|[savedate]>", 12, true, QStringLiteral("<||>")},
        {"[appName]", 12, true, QGuiApplication::applicationDisplayName()},
        // A view without a filter of its own uses the default filter.
        {"[filter]", 12, true, QString::fromStdString(GetSettings()->defaultFilter()->GetName())},
        // Property names keep their case: "[NAME]" is no field of the project.
        {"[NAME]", 12, true, QString()},
        {"Length [m]", 12, true, QStringLiteral("Length ")},
        {"[[page]]", 12, true, QStringLiteral("]")},
        {"[] and [", 12, true, QStringLiteral("[] and [")},
    };
    for (const Case& c : cases) {
        // The page is 3 in each case, while the page count varies.
        EXPECT_EQ(FormatTextEdit(QString::fromLatin1(c.text), c.withView ? &view : nullptr, 3, c.pages, &Project()),
                  c.expected)
            << c.text << (c.withView ? " with a view" : " without a view");
    }
    // A page number from a graphical view's label reads as given.
    EXPECT_EQ(FormatTextEdit(QStringLiteral("[page]"), &view, -1, -1, nullptr), QStringLiteral("-1"));
}

TEST_F(FormatTextEditTest, FilterKeyNamesTheViewsActiveFilter)
{
    // Creating the filter is not enough; it has to be set as active on the settings that the view
    // returns.
    InTransaction([&] {
        auto* filter = new presentation::Filter(*GetSettings());
        filter->NotifyCreated();
        filter->name.Set("Earthworks");
        GetSettings()->ganttViewSettings()->activeFilter.Set(filter);
    });
    // Neither the filter key nor the page numbers need an object, so null is passed.
    EXPECT_EQ(FormatTextEdit(QStringLiteral("Filter: [filter]"), &view, 1, 1, nullptr),
              QStringLiteral("Filter: Earthworks"));
}

TEST_F(FormatTextEditTest, ObjectKeysComeFromTheObjectThenTheProject)
{
    domain::Task& task = MakeTask("Cut 1");
    domain::Location* location = nullptr;
    domain::Material* material = nullptr;
    InTransaction([&] {
        location = new domain::Location(Project());
        location->NotifyCreated();
        location->name.Set("Km 1");
        material = new domain::Material(Project());
        material->NotifyCreated();
        material->name.Set("Rock");
        // Only the task gets the material. The location stays without one, which lets the last
        // case run past the object to the project.
        task.material.Set(material);
    });
    struct Case {
        const char* text;
        const domain::Object* object;
        QString expected;
    };
    // The keys "[uuid]" and "[UUID]" both work, unlike "[name]" and "[NAME]". A dotted key follows
    // a reference: "[material]" and "[material.name]" both end at "Rock".
    const Case cases[] = {
        {"[name]", &task, QStringLiteral("Cut 1")},
        {"[name]", nullptr, QStringLiteral("Ring road")},
        {"[uuid]", &task, ToString(task.GetObjectId())},
        {"[UUID]", nullptr, ToString(Project().GetObjectId())},
        {"[classId]", location, ToString(location->GetClassId())},
        {"[className]", location, GetClassName(domain::Location::GetStaticClassId(), false)},
        {"[material]", &task, QStringLiteral("Rock")},
        {"[material.name]", &task, QStringLiteral("Rock")},
        // The location has no material, so the key falls through to the project, which has none.
        {"[material.name]", location, QString()},
    };
    for (const Case& c : cases) {
        // No view and page numbers of -1: these keys must resolve from the objects alone.
        EXPECT_EQ(FormatTextEdit(QString::fromLatin1(c.text), nullptr, -1, -1, c.object), c.expected) << c.text;
    }
}

TEST_F(FormatTextEditTest, InsertedValuesAreNotSearchedAgainAndEscapedOnlyOnRequest)
{
    // The name contains a key and markup, so a second search or a missing escape would change the
    // result.
    domain::Task& task = MakeTask("[page] & <b>");
    // The "[page]" from the name stays as it is, while the one written in the text becomes 2.
    EXPECT_EQ(FormatTextEdit(QStringLiteral("[name] [page]"), &view, 2, 5, &task),
              QStringLiteral("[page] & <b> 2"));
    // Only inserted values are escaped. The bold tags of the text itself stay markup; those from
    // the name and the view's title become entities.
    EXPECT_EQ(FormatTextEdit(QStringLiteral("<b>[name]</b> [view]"), &view, 2, 5, &task, FieldValues::Html),
              QStringLiteral("<b>[page] &amp; &lt;b&gt;</b> Gantt &lt;A &amp; B&gt;"));
}

TEST_F(FormatTextEditTest, NestingEndsAtTheSeventhLevel)
{
    // The generator belongs to the project and is put back below, so the calls after it run with
    // the usual names.
    const domain::Project::NameGenerator saved = Project().GetNameGenerator();
    // Asks for the name of the same object again, so each call leads to another one and only the
    // depth limit ends it.
    Project().SetNameGenerator([](const domain::Object& object) {
        return FormatTextEdit(QStringLiteral("x[name]"), nullptr, -1, -1, &object).toStdString();
    });
    // The empty name makes the task take its name from the generator.
    domain::Task& task = MakeTask("");
    // Six levels add their "x"; the seventh gives nothing, so the sixth takes the project's name.
    const QString name = FormatTextEdit(QStringLiteral("[name]"), nullptr, -1, -1, &task);
    Project().SetNameGenerator(saved);
    // The outermost call is level one and its text has no "x". Levels two to six add one each,
    // which makes five, and the project's name stands where level seven gave nothing.
    EXPECT_EQ(name, QStringLiteral("xxxxxRing road"));
    // The count is back to zero: a fresh call nests just as deep again.
    EXPECT_EQ(FormatTextEdit(QStringLiteral("x[name]"), nullptr, -1, -1, &Project()), QStringLiteral("xRing road"));
}

}  // namespace
}  // namespace mw::gui
