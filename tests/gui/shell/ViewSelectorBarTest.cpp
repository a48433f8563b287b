// The location, filter and highlight boxes below a view, picked as the user picks them: each
// choice is one step that the view, its title and the boxes follow, through undo and redo and
// after the chosen filter is deleted.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QApplication>
#include <QByteArray>
#include <QKeySequence>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "QuietMainWindow.h"
#include "dock/DockWidget.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/schedule/GanttView.h"
#include "gui/shell/MainWindow.h"
#include "gui/widgets/ObjectComboBox.h"
#include "presentation/filters/Filter.h"
#include "presentation/filters/ObjectFilter.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/ChartViewSettings.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/MassCurveViewSettings.h"
#include "presentation/views/MassHaulViewSettings.h"
#include "presentation/views/ResourceGraphViewSettings.h"
#include "presentation/reports/Report.h"
#include "presentation/views/Settings.h"
#include "presentation/views/TimeLocationViewSettings.h"

namespace mw::gui {
namespace {

/// The main window, shown, with the tasks "Cut A", "Fill B" and "Cut C", a location "Road" under
/// Cut A and Fill B, and a filter "Cuts" that lets the two cuts through.
class ViewSelectorBarTest : public ::testing::Test {
protected:
    // The members are already built when this body runs, so m_window can be used from its first
    // line. The order counts: the document must exist before the transaction fills it, and the
    // window is shown, activated and exposed before a test sends it keys.
    ViewSelectorBarTest()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_window->NewDocument();
        test::InDocumentTransaction(*m_window, [this] {
            domain::Project& project = *m_window->GetDocument()->GetProject();
            std::vector<domain::Task*> tasks;
            for (const char* name : {"Cut A", "Fill B", "Cut C"}) {
                auto* task = new domain::Task(*project.rootTask());
                // Tasks, location and filter are each announced with NotifyCreated before their
                // properties are set; keep that order when adding objects. The fixture holds them
                // by raw pointer and never deletes them.
                task->NotifyCreated();
                task->name.Set(name);
                tasks.push_back(task);
            }
            road = new domain::Location(project);
            road->NotifyCreated();
            road->name.Set("Road");
            // Cut C stays without a location, so the selectors give different results: Road alone
            // leaves Cut A and Fill B, Cuts alone leaves Cut A and Cut C, and both together leave
            // Cut A. A mix-up of the two boxes therefore shows in the rows.
            tasks[0]->SetLocation(road);
            tasks[1]->SetLocation(road);
            cuts = new presentation::Filter(*presentation::FindSettings(project));
            cuts->NotifyCreated();
            cuts->name.Set("Cuts");
            presentation::ObjectFilter* taskFilter = cuts->MakeFilterForClass(domain::Task::GetStaticClassId());
            // The filter picks single tasks, not a rule on their names: index 0 is Cut A and index
            // 2 is Cut C. Fill B, index 1, is not picked and so drops out while the filter is
            // active.
            taskFilter->SetCherry(tasks[0], true);
            taskFilter->SetCherry(tasks[2], true);
        });
        m_window->resize(1400, 800);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        // An EXPECT and not an ASSERT, because a fatal assertion returns from its function in a
        // way that a constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    ~ViewSelectorBarTest() override { test::CloseQuietMainWindow(m_window); }

    MainWindow& Window() { return *m_window; }

    /// The view's box whose first entry reads `noneText`; null without one.
    static ObjectComboBox* Box(GraphicalView& view, const QString& noneText)
    {
        // The search goes through all descendants of the view, hidden boxes included, and tells
        // them apart by their first entry, which stays the same whatever is chosen. A box without
        // entries is passed over, since it has no first text to read.
        for (ObjectComboBox* box : view.findChildren<ObjectComboBox*>()) {
            if (box->count() > 0 && box->itemText(0) == noneText) {
                return box;
            }
        }
        return nullptr;
    }

    /// The entries of a box, the current one in brackets.
    static QStringList Entries(const ObjectComboBox& box)
    {
        QStringList entries;
        for (int i = 0; i < box.count(); ++i) {
            // With "Cuts" chosen, the filter box gives "(No filter)" and "[Cuts]", so one string
            // comparison checks both that an entry exists and that it is current. A box with no
            // current entry has index -1 and gets no brackets.
            entries << (i == box.currentIndex() ? QStringLiteral("[%1]").arg(box.itemText(i)) : box.itemText(i));
        }
        return entries;
    }

    /// Opens the box's list with its key and takes the entry `text` with Return.
    static void Pick(ObjectComboBox& box, const QString& text)
    {
        // findText gives -1 for a text that is not listed. The ASSERT then leaves only this
        // helper, not the calling test, which goes on and fails at its own checks.
        const int index = box.findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box.setFocus();
        QTest::keyClick(&box, Qt::Key_F4);
        QAbstractItemView* list = box.view();
        ASSERT_TRUE(list->isVisible());
        // This only moves the mark inside the open list; the Return that follows commits it.
        // Setting the index on the box itself would bypass the way a user's choice is made, and
        // the steps under test start from such a choice.
        list->setCurrentIndex(box.model()->index(index, 0));
        QTest::keyClick(list->viewport(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_FALSE(list->isVisible());
        // The window is active again once the list is gone, as the window manager makes it.
        QApplication::setActiveWindow(box.window());
        QApplication::processEvents();
    }

    /// The names in the Gantt grid's rows, the entry row left out.
    static QStringList RowNames(const GanttView& gantt)
    {
        QStringList names;
        const GraphicalView::Table& grid = *gantt.GetGrid();
        // The column is looked up by its key, so the helper does not depend on the order of the
        // columns. Without such a column the index is -1 and the names come out as empty strings.
        const int column = static_cast<int>(gantt.GetColumns().indexOf(QStringLiteral("name")));
        for (int row = 0; row < grid.model()->rowCount(); ++row) {
            // Rows without an object behind them are skipped. The names come from the model and
            // not from the painted grid, so a filtered task must be gone from the model to be
            // missing here.
            if (gantt.GetObjectOfRow(row) != nullptr) {
                names << grid.model()->index(row, column).data(Qt::DisplayRole).toString();
            }
        }
        return names;
    }

    // Both are set inside the constructor's transaction and point to objects in the document.
    // After a test destroys one of them, it must not use the pointer again.
    domain::Location* road = nullptr;
    presentation::Filter* cuts = nullptr;

private:
    std::unique_ptr<MainWindow> m_window = test::MakeQuietMainWindow();
};

// One long run on a single view: each step of the table starts from the state the previous one
// left, so steps cannot be reordered or removed without working out the expectations of the later
// ones again.
TEST_F(ViewSelectorBarTest, TheGanttViewsBoxesSetItsFilterLocationAndHighlightInStepsThatUndoAndRedo)
{
    auto& gantt = dynamic_cast<GanttView&>(
        test::OpenGridView(Window(), presentation::GanttViewSettings::GetStaticClassId()));
    ObjectComboBox* const boxes[] = {Box(gantt, QStringLiteral("(All locations)")),
                                     Box(gantt, QStringLiteral("(No filter)")),
                                     Box(gantt, QStringLiteral("(No highlight)"))};
    // Box returns null when nothing matches, so all three pointers are checked before they are
    // turned into references.
    for (const ObjectComboBox* box : boxes) {
        ASSERT_NE(box, nullptr);
    }
    ObjectComboBox& locations = *boxes[0];
    ObjectComboBox& filters = *boxes[1];
    ObjectComboBox& highlights = *boxes[2];
    for (const ObjectComboBox* box : {&locations, &filters, &highlights}) {
        EXPECT_TRUE(box->isEnabled()) << box->itemText(0).toStdString();
        EXPECT_TRUE(box->isVisible()) << box->itemText(0).toStdString();
    }
    EXPECT_EQ(Entries(filters), (QStringList{"[(No filter)]", "Cuts"}));
    EXPECT_EQ(Entries(highlights), (QStringList{"[(No highlight)]", "Cuts"}));
    // Only the first two entries are compared, so this box may list more after Road, while the
    // filter and highlight boxes must match in full.
    EXPECT_EQ(Entries(locations).mid(0, 2), (QStringList{"[(All locations)]", "Road"}));
    const QStringList all{"Cut A", "Fill B", "Cut C"};
    const QStringList cutsOnly{"Cut A", "Cut C"};
    const QStringList cutsOnRoad{"Cut A"};
    ASSERT_EQ(RowNames(gantt), all);

    // One action and the full state expected after it. undoText names the step that the next undo
    // would take back, not the one just done: after the first Ctrl+Z removes the highlight, it is
    // "Set active location". The last three fields are entries in brackets, as Entries writes
    // them.
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* undoText;
        QStringList rows;
        QString title;
        QString filter;
        QString location;
        QString highlight;
    };
    GraphicalView::Table& grid = *gantt.GetGrid();
    // The keys where the user types them, in the grid.
    const auto keys = [&grid](QKeySequence::StandardKey key) {
        // The key is captured by copy because the closure runs later, from the table, when this
        // call has long returned. Focus is moved first, since picking from a box gives the focus
        // to that box.
        return [&grid, key] {
            grid.setFocus();
            QTest::keySequence(&grid, key);
        };
    };
    // The highlight changes neither rows nor title. "Set active location" is the undo text both
    // for picking Road and for going back to all locations, so the rows tell them apart: Cut A
    // alone after the first, both cuts after the second.
    const Step steps[] = {
        {"Cuts picked as filter", [&] { Pick(filters, QStringLiteral("Cuts")); }, "Set active filter", cutsOnly,
         "Gantt View [Cuts]", "[Cuts]", "[(All locations)]", "[(No highlight)]"},
        {"Road picked as location", [&] { Pick(locations, QStringLiteral("Road")); }, "Set active location",
         cutsOnRoad, "Gantt View: Road [Cuts]", "[Cuts]", "[Road]", "[(No highlight)]"},
        {"Cuts picked as highlight", [&] { Pick(highlights, QStringLiteral("Cuts")); }, "Set active highlight",
         cutsOnRoad, "Gantt View: Road [Cuts]", "[Cuts]", "[Road]", "[Cuts]"},
        {"Ctrl+Z", keys(QKeySequence::Undo), "Set active location", cutsOnRoad, "Gantt View: Road [Cuts]", "[Cuts]",
         "[Road]", "[(No highlight)]"},
        {"Ctrl+Z again", keys(QKeySequence::Undo), "Set active filter", cutsOnly, "Gantt View [Cuts]", "[Cuts]",
         "[(All locations)]", "[(No highlight)]"},
        {"redo", keys(QKeySequence::Redo), "Set active location", cutsOnRoad, "Gantt View: Road [Cuts]", "[Cuts]",
         "[Road]", "[(No highlight)]"},
        {"all locations picked", [&] { Pick(locations, QStringLiteral("(All locations)")); }, "Set active location",
         cutsOnly, "Gantt View [Cuts]", "[Cuts]", "[(All locations)]", "[(No highlight)]"},
        {"no filter picked", [&] { Pick(filters, QStringLiteral("(No filter)")); }, "Set active filter", all,
         "Gantt View", "[(No filter)]", "[(All locations)]", "[(No highlight)]"},
        {"Ctrl+Z after no filter", keys(QKeySequence::Undo), "Set active location",
         cutsOnly, "Gantt View [Cuts]", "[Cuts]", "[(All locations)]", "[(No highlight)]"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        QApplication::processEvents();
        EXPECT_EQ(Window().GetDocument()->GetUndoText(), QString::fromUtf8(step.undoText));
        EXPECT_EQ(RowNames(gantt), step.rows);
        EXPECT_EQ(gantt.windowTitle(), step.title);
        // The brackets make this a check of the current entry: "[Cuts]" is not found when Cuts is
        // merely listed.
        EXPECT_TRUE(Entries(filters).contains(step.filter)) << Entries(filters).join(u',').toStdString();
        EXPECT_TRUE(Entries(locations).contains(step.location)) << Entries(locations).join(u',').toStdString();
        EXPECT_TRUE(Entries(highlights).contains(step.highlight)) << Entries(highlights).join(u',').toStdString();
    }

    // The active filter deleted: every task comes back, the title and the boxes name it no more.
    test::InDocumentTransaction(Window(), [this] { cuts->Destroy(); });
    QApplication::processEvents();
    // The undo that ends the table made Cuts the active filter again, so the delete hits a filter
    // in use. Without that last step all rows would be there already and this check would prove
    // nothing.
    EXPECT_EQ(RowNames(gantt), all);
    EXPECT_EQ(gantt.windowTitle(), QStringLiteral("Gantt View"));
    EXPECT_EQ(Entries(filters), (QStringList{"[(No filter)]"}));
    EXPECT_EQ(Entries(highlights), (QStringList{"[(No highlight)]"}));
}

// The rename is made from code, not through the box, so title and entry have to follow a change of
// the location itself. For the first view the title goes from "Time-Location View: Road" to
// "Time-Location View: Road 2" and back.
TEST_F(ViewSelectorBarTest, ATitleAndItsBoxFollowTheRenamedActiveLocationAtOnce)
{
    const struct {
        const char* name;
        ClassIdType kind;
        const char* title;
    } views[] = {
        {"time-location", presentation::TimeLocationViewSettings::GetStaticClassId(), "Time-Location View"},
        {"mass haul", presentation::MassHaulViewSettings::GetStaticClassId(), "Mass Haul View"},
    };
    for (const auto& v : views) {
        SCOPED_TRACE(v.name);
        GraphicalView* view = test::OpenViewAndClickScene(Window(), v.kind);
        ASSERT_NE(view, nullptr);
        ObjectComboBox* box = Box(*view, QStringLiteral("(All locations)"));
        ASSERT_NE(box, nullptr);
        ObjectComboBox& locations = *box;
        Pick(locations, QString::fromStdString(road->GetName()));
        const QString title = QString::fromUtf8(v.title);
        EXPECT_EQ(view->windowTitle(), QStringLiteral("%1: %2").arg(title, QString::fromStdString(road->GetName())));
        // The new name is fixed before the transaction, because GetName returns a different text
        // once the rename is done.
        const std::string renamed = road->GetName() + " 2";
        test::InDocumentTransaction(Window(), [&] { road->name.Set(renamed); });
        QApplication::processEvents();
        EXPECT_EQ(view->windowTitle(), QStringLiteral("%1: %2").arg(title, QString::fromStdString(renamed)));
        EXPECT_TRUE(Entries(locations).contains(QStringLiteral("[%1]").arg(QString::fromStdString(renamed))))
            << Entries(locations).join(u',').toStdString();
        view->setFocus();
        // The key goes to whichever widget holds the focus after setFocus, which need not be the
        // view itself. This one undo takes back the rename and leaves the location chosen, so the
        // title still names it, and the next view starts with "Road" again.
        QTest::keySequence(QApplication::focusWidget(), QKeySequence::Undo);
        QApplication::processEvents();
        EXPECT_EQ(view->windowTitle(), QStringLiteral("%1: %2").arg(title, QString::fromStdString(road->GetName())));
    }
}


TEST_F(ViewSelectorBarTest, EachViewShowsTheBoxesItCanUseFilledAndNoOther)
{
    // Filled in by the transaction below. The report's view is opened with the id of this one
    // object, where the other rows pass a class id, so the report has to exist before its row is
    // run.
    presentation::Report* report = nullptr;
    test::InDocumentTransaction(Window(), [&] {
        report = new presentation::Report(*presentation::FindSettings(*Window().GetDocument()->GetProject()));
        report->NotifyCreated();
        report->SetName("Tasks");
    });
    // Returns a closure, so that each view is opened only when the loop reaches its row; kind is
    // copied to last until then. The result is null if no pane comes or its widget is not a
    // GraphicalView, and the loop's ASSERT catches that.
    const auto open = [this](const ClassIdType& kind) {
        return [this, kind]() -> GraphicalView* {
            dock::DockWidget* pane = Window().NewView(kind);
            QApplication::processEvents();
            return pane != nullptr ? dynamic_cast<GraphicalView*>(pane->GetWidget()) : nullptr;
        };
    };
    // The flag filters stands for two boxes, filter and highlight, which are expected together or
    // not at all. The map has neither flag set, so none of the three boxes may show there.
    const struct {
        const char* name;
        std::function<GraphicalView*()> open;
        bool location;
        bool filters;
    } views[] = {
        {"Gantt", open(presentation::GanttViewSettings::GetStaticClassId()), true, true},
        {"time-location", open(presentation::TimeLocationViewSettings::GetStaticClassId()), true, true},
        {"mass haul", open(presentation::MassHaulViewSettings::GetStaticClassId()), true, true},
        {"mass curve", open(presentation::MassCurveViewSettings::GetStaticClassId()), true, true},
        {"map", open(presentation::MapViewSettings::GetStaticClassId()), false, false},
        {"chart", open(presentation::ChartViewSettings::GetStaticClassId()), false, true},
        {"resource graph", open(presentation::ResourceGraphViewSettings::GetStaticClassId()), false, true},
        {"report", [&] { return open(report->GetObjectId())(); }, false, true},
        {"Tasks sheet", open(domain::Task::GetStaticClassId()), false, true},
    };
    for (const auto& v : views) {
        SCOPED_TRACE(v.name);
        GraphicalView* view = v.open();
        ASSERT_NE(view, nullptr);
        // A child counts as visible only if its parents are, so in a hidden view each box would
        // look absent and the rows that expect none would pass for the wrong reason.
        ASSERT_TRUE(view->isVisible());
        const struct {
            const char* noneText;
            bool used;
            const char* entry;
        } boxes[] = {
            {"(All locations)", v.location, "Road"},
            {"(No filter)", v.filters, "Cuts"},
            {"(No highlight)", v.filters, "Cuts"},
        };
        const QList<ObjectComboBox*> shown = view->findChildren<ObjectComboBox*>();
        for (const auto& b : boxes) {
            SCOPED_TRACE(b.noneText);
            const QString noneText = QString::fromUtf8(b.noneText);
            // Hidden boxes are among the children found, so visibility is part of the match: a box
            // that exists but is hidden counts as not offered.
            const auto found = std::find_if(shown.begin(), shown.end(), [&](const ObjectComboBox* box) {
                return box->isVisible() && box->count() > 0 && box->itemText(0) == noneText;
            });
            // Checked in both directions: a missing box fails where it is used, and a visible one
            // fails where it is not, such as the location box in the chart view.
            EXPECT_EQ(found != shown.end(), b.used);
            if (found != shown.end()) {
                EXPECT_TRUE((*found)->isEnabled());
                // The entry is searched without brackets, which works because nothing has been
                // picked in this test and the none entry is the current one.
                EXPECT_TRUE(Entries(**found).contains(QString::fromUtf8(b.entry))) << Entries(**found).join(u',').toStdString();
            }
        }
        // No box of the bar is left on the screen empty or disabled.
        for (const ObjectComboBox* box : shown) {
            // The search above skips boxes without entries, so an empty box left visible would go
            // unnoticed there; this loop looks at each visible box, whatever its first entry is.
            if (box->isVisible()) {
                EXPECT_TRUE(box->isEnabled() && box->count() > 0) << Entries(*box).join(u',').toStdString();
            }
        }
        // Pictures are written only when the variable is set, one per view, such as
        // "selectors-Gantt.png". The result of save is not checked, so a failed write does not
        // fail the test.
        if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
            view->grab().save(QStringLiteral("%1/selectors-%2.png").arg(QString::fromLocal8Bit(folder), QString::fromUtf8(v.name)));
        }
    }
}

}  // namespace
}  // namespace mw::gui
