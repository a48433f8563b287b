/*
 * Tests the settings page that chooses and orders the columns of an object grid, first alone and
 * then inside the dialog of a Gantt view. A test stores a column list, builds the page on those
 * settings, operates its tree, list and buttons, and reads the list back from the settings. Most
 * checks on writing also count history steps, which needs the head noted after the columns are
 * prepared and before the page is used. Columns are stored as property names, while the page shows
 * their texts.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QListWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "QuietMainWindow.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/PropertyAccess.h"
#include "gui/panels/ObjectDialog.h"
#include "gui/panels/settings/ObjectGridViewColumnsWidget.h"
#include "gui/schedule/GanttView.h"
#include "gui/shell/MainWindow.h"
#include "gui/widgets/ListOrderWidget.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/ObjectGridViewSettings.h"
#include "presentation/views/Settings.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"

namespace mw::gui {
namespace {

using Columns = presentation::ObjectGridViewSettings::ColumnList;

// Works on the settings of the document's material grid, with helpers to prepare columns and to
// see what the page shows and what the history recorded.
class ObjectGridViewColumnsWidgetTest : public test::GuiTest {
protected:
    presentation::ObjectGridViewSettings& MaterialGrid() const
    {
        presentation::ObjectGridViewSettings* settings =
            GetSettings()->GetObjectGridViewSettings(domain::Material::GetStaticClassId());
        EXPECT_NE(settings, nullptr);
        return *settings;
    }
    // Runs in a transaction of its own, so use it before noting the head that StepsSince counts
    // from.
    void SetColumns(presentation::ObjectGridViewSettings& settings, const Columns& columns)
    {
        InTransaction([&] { settings.columns.Set(columns); });
    }
    static QStringList Texts(const ObjectGridViewColumnsWidget& page)
    {
        QStringList texts;
        for (const ListBuilderWidget::Item& item : page.GetSelectedItems()) {
            texts.append(item.text);
        }
        return texts;
    }
    // Searches the tree at every depth for the property name kept in the item's user data, not for
    // the shown text. Gives null when the property is not offered.
    static QTreeWidgetItem* FindAvailable(const ObjectGridViewColumnsWidget& page, const QString& name)
    {
        for (QTreeWidgetItemIterator it(page.GetAvailableTree()); *it != nullptr; ++it) {
            if ((*it)->data(0, Qt::UserRole).toString() == name) {
                return *it;
            }
        }
        return nullptr;
    }
    /// The messages of the steps made since `head`, oldest first.
    std::vector<std::string> StepsSince(const serialization::Snapshot* head) const
    {
        std::vector<std::string> messages;
        // Follows parents from the newest step and inserts at the front, which turns the order
        // round to oldest first. The null test ends the walk at the first snapshot if head is not
        // among the ancestors; the result then holds the messages of the whole line.
        for (const serialization::Snapshot* step = &History().GetHead(); step != head && step != nullptr;
             step = step->GetParent()) {
            messages.insert(messages.begin(), step->GetMessage());
        }
        return messages;
    }
};

TEST_F(ObjectGridViewColumnsWidgetTest, ShowsTheRowClassPropertiesAndTheChosenColumnsInOrder)
{
    // The order is not alphabetical, so a page that sorted its columns would fail.
    SetColumns(MaterialGrid(), {"unit", "name"});
    ObjectGridViewColumnsWidget page(MaterialGrid(), domain::Material::GetStaticClassId(), nullptr);
    ASSERT_NE(page.GetAvailableTree(), nullptr);
    ASSERT_NE(page.GetSelectedList(), nullptr);
    ASSERT_NE(page.GetResetButton(), nullptr);
    EXPECT_EQ(Texts(page), (QStringList{GetPropertyPathText("unit"), GetPropertyPathText("name")}));
    EXPECT_NE(FindAvailable(page, "massUsage"), nullptr);
    // A task property is no column of a material grid.
    EXPECT_EQ(FindAvailable(page, "startTime"), nullptr);
}

TEST_F(ObjectGridViewColumnsWidgetTest, EveryChangeWritesTheColumnsAsOneStep)
{
    struct Case {
        const char* what;
        Columns before;
        std::function<void(ObjectGridViewColumnsWidget&)> change;
        Columns after;
    };
    const std::vector<Case> cases = {
        {"move up",
         {"name", "unit", "massUsage"},
         [](ObjectGridViewColumnsWidget& page) {
             // Row 2 is massUsage; one step up puts it before unit.
             page.GetSelectedList()->SetRowSelected(2, true);
             page.GetSelectedList()->GetMoveUpButton()->click();
         },
         {"name", "massUsage", "unit"}},
        {"move to top",
         {"name", "unit", "massUsage"},
         [](ObjectGridViewColumnsWidget& page) {
             // Taken from the middle row, this would end the same with a plain move up: unit goes
             // from row 1 to row 0, and the others keep their order.
             page.GetSelectedList()->SetRowSelected(1, true);
             page.GetSelectedList()->GetMoveToTopButton()->click();
         },
         {"unit", "name", "massUsage"}},
        {"remove every column",
         {"name", "unit"},
         [](ObjectGridViewColumnsWidget& page) {
             // Both rows are selected before the single click, so the two removals have to be
             // written together as one step. An empty list is a valid result.
             page.GetSelectedList()->SetRowSelected(0, true);
             page.GetSelectedList()->SetRowSelected(1, true);
             page.GetRemoveButton()->click();
         },
         {}},
        {"add from the tree",
         {"name"},
         [](ObjectGridViewColumnsWidget& page) {
             QTreeWidgetItem* unit = FindAvailable(page, "unit");
             // A failure here leaves only the lambda; the case then also fails on its columns and
             // steps.
             ASSERT_NE(unit, nullptr);
             page.GetAvailableTree()->setCurrentItem(unit);
             page.GetAddButton()->click();
         },
         {"name", "unit"}},
    };
    for (const Case& c : cases) {
        // Comes before the page, which is to start from these columns, and before the head, so
        // this step is not counted.
        SetColumns(MaterialGrid(), c.before);
        ObjectGridViewColumnsWidget page(MaterialGrid(), domain::Material::GetStaticClassId(), nullptr);
        const serialization::Snapshot* head = &History().GetHead();
        c.change(page);
        // Moves announce themselves from the event loop.
        QCoreApplication::processEvents();
        EXPECT_EQ(MaterialGrid().columns(), c.after) << c.what;
        // One message in the list means one step, so a page that wrote once for each moved or
        // removed row would fail.
        EXPECT_EQ(StepsSince(head), std::vector<std::string>{"Set columns"}) << c.what;
    }
}

TEST_F(ObjectGridViewColumnsWidgetTest, ResetWritesTheDefaultsOfTheSettingsClass)
{
    struct Case {
        const char* what;
        // A function instead of a reference, so the settings are fetched when the case runs.
        std::function<presentation::ObjectGridViewSettings&()> settings;
        ClassIdType rowClass;
        Columns defaults;
    };
    // Created by the test in a transaction of its own, so its step lies before the heads noted in
    // the loop.
    presentation::GanttViewSettings* gantt = nullptr;
    InTransaction([&] {
        gantt = new presentation::GanttViewSettings(*GetSettings());
        gantt->NotifyCreated();
    });
    const Columns ganttColumns = {"name", "duration", "startTime", "finishTime", "quantity_u", "predecessors",
                                  "successors"};
    const std::vector<Case> cases = {
        {"material grid", [this]() -> presentation::ObjectGridViewSettings& { return MaterialGrid(); },
         domain::Material::GetStaticClassId(),
         {"name", "unit", "massUsage", "sources", "destinations", "refiningSources"}},
        // The Gantt settings give their own list whatever the row class.
        {"gantt of materials", [gantt]() -> presentation::ObjectGridViewSettings& { return *gantt; },
         domain::Material::GetStaticClassId(), ganttColumns},
        {"gantt of tasks", [gantt]() -> presentation::ObjectGridViewSettings& { return *gantt; },
         domain::Task::GetStaticClassId(), ganttColumns},
    };
    for (const Case& c : cases) {
        presentation::ObjectGridViewSettings& settings = c.settings();
        // A column list that equals none of the expected defaults, so the reset has something to
        // change in each case.
        SetColumns(settings, {"comment"});
        ObjectGridViewColumnsWidget page(settings, c.rowClass, nullptr);
        const serialization::Snapshot* head = &History().GetHead();
        page.GetResetButton()->click();
        EXPECT_EQ(settings.columns(), c.defaults) << c.what;
        // The page's own list has to follow the reset, not just the stored columns.
        EXPECT_EQ(page.GetSelectedItems().size(), c.defaults.size()) << c.what;
        EXPECT_EQ(StepsSince(head), std::vector<std::string>{"Set columns"}) << c.what;
    }
}

TEST_F(ObjectGridViewColumnsWidgetTest, AnUnknownKeyStaysWithoutTextAndIsWrittenBackUnchanged)
{
    SetColumns(MaterialGrid(), {"name", "noSuchProperty", "unit"});
    ObjectGridViewColumnsWidget page(MaterialGrid(), domain::Material::GetStaticClassId(), nullptr);
    // The unknown key keeps its place in the middle, with an empty text, instead of being dropped
    // or moved to the end.
    EXPECT_EQ(Texts(page), (QStringList{GetPropertyPathText("name"), QString(), GetPropertyPathText("unit")}));
    // Removing "name" makes the page write its list again, which is when a key it does not know
    // could get lost.
    page.GetSelectedList()->SetRowSelected(0, true);
    page.GetRemoveButton()->click();
    EXPECT_EQ(MaterialGrid().columns(), (Columns{"noSuchProperty", "unit"}));
}

/// The program's window with a new document, able to open its views, as the program starts.
class ObjectGridViewColumnsDialogTest : public ::testing::Test {
protected:
    // The default locale is fixed before the window is built, so the window and its views start
    // with US English whatever the system uses.
    ObjectGridViewColumnsDialogTest()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_window = test::MakeQuietMainWindow();
        QApplication::setActiveWindow(m_window.get());
        m_window->NewDocument();
        QCoreApplication::processEvents();
    }
    ~ObjectGridViewColumnsDialogTest() override
    {
        // The window is closed while the test's locale still holds; the system locale returns
        // afterwards.
        test::CloseQuietMainWindow(m_window);
        QLocale::setDefault(QLocale::system());
    }

    std::unique_ptr<MainWindow> m_window;
};

TEST_F(ObjectGridViewColumnsDialogTest, TheGanttSettingsDialogEditsTheColumnsAndCancelTakesThemBack)
{
    // The new document may have opened the view already.
    m_window->NewView(presentation::GanttViewSettings::GetStaticClassId());
    auto* view = m_window->findChild<GanttView*>();
    ASSERT_NE(view, nullptr);
    m_window->SetCurrentView(view);
    // The cast to a reference throws if the view has settings of another type, which ends the test
    // here.
    auto& settings = dynamic_cast<presentation::GanttViewSettings&>(*view->GetViewSettings());
    const Columns before = settings.columns();
    // With two columns or more, removing the first leaves a list that is neither empty nor equal
    // to the old one.
    ASSERT_GE(before.size(), 2u);
    {
        ObjectDialog dialog(settings, nullptr);
        // Takes the page the dialog opens on, so this also checks that the columns page is the one
        // shown first.
        auto* page = qobject_cast<ObjectGridViewColumnsWidget*>(dialog.GetTabWidget()->currentWidget());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetSelectedItems().size(), before.size());
        page->GetSelectedList()->SetRowSelected(0, true);
        page->GetRemoveButton()->click();
        // The removal is already in the settings while the dialog is open, so the comparison after
        // the block shows that closing it took the change back.
        EXPECT_EQ(settings.columns(), Columns(before.begin() + 1, before.end()));
        // Runs when a screenshot folder is set; the checks do not need the dialog on screen.
        if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
            dialog.resize(640, 480);
            dialog.show();
            QApplication::processEvents();
            dialog.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath("ColumnsPage.png"));
        }
    }
    // The dialog was never accepted.
    EXPECT_EQ(settings.columns(), before);
}

}  // namespace
}  // namespace mw::gui
