/*
 * Checks the pane that lists hauls as a tree, grouped by source or by destination task, with the
 * single hauls at the lowest level. Most tests hand a set of objects to the widget, run the event
 * loop so that its tree is filled, and compare the rows as text. They cover the choice of
 * grouping, the summed amounts, the limit on tasks, objects destroyed before the update, and
 * deletion. The last test reaches the same pane through the main window, where a view's selection
 * supplies the objects.
 */
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "HaulPanelTest.h"
#include "QuietMainWindow.h"
#include "dock/DockManager.h"
#include "dock/DockWidget.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/panels/hauls/HaulWidget.h"
#include "gui/shell/MainWindow.h"
#include "presentation/views/GanttViewSettings.h"
#include "views/TestView.h"

namespace mw::gui {
namespace {

/// Two cuts of sand hauled into one fill (1 m3 of sand fills 0.5 m3 of it), one of them
/// also into a second fill.
class HaulWidgetTest : public test::HaulPanelTest {
protected:
    HaulWidgetTest()
    {
        InTransaction([this] {
            // Distances are compared as text such as "380 m", so the unit is fixed here.
            Project().lengthUnit.Set("m");
            sand = NewMaterial("sand", "m3");
            fill = NewMaterial("fill", "m3");
            fill->AddOrUpdateSource(*sand, 0.5);
            // NewTask below dereferences road, so the location has to exist before the first task.
            road = new domain::Location(Project());
            road->NotifyCreated();
            cut1 = &NewTask("cut 1", *sand, 0, 100, 100);
            cut2 = &NewTask("cut 2", *sand, 100, 200, 100);
            fill1 = &NewTask("fill 1", *fill, 300, 400, 100);
            fill2 = &NewTask("fill 2", *fill, 500, 600, 100);
            // Cut 1 sends out 30 + 20 = 50 m3 and fill 1 receives 30 + 10 = 40 m3, both measured
            // as sand.
            haul11 = &NewHaul(*cut1, *fill1, 30, 300);
            haul21 = &NewHaul(*cut2, *fill1, 10, 100);
            haul12 = &NewHaul(*cut1, *fill2, 20, 500);
        });
    }

    /// The pane's rows as "text of column 0 | column `column`", depth-first, indented by level.
    std::vector<std::string> Rows(int column) const
    {
        std::vector<std::string> rows;
        QTreeWidget& tree = *m_widget.GetTree();
        // Reading sorts the tree itself, here and again at each level below, so the expected rows
        // do not depend on the order in which hauls were added.
        tree.sortByColumn(0, Qt::AscendingOrder);
        // A std::function, captured by reference, lets the lambda call itself for the children.
        std::function<void(QTreeWidgetItem*, int)> visit = [&](QTreeWidgetItem* item, int depth) {
            // A haul's own row has no text in column 0. At depth 2 it becomes four spaces of
            // indent plus the separator, which is why the expected strings begin with five spaces
            // before the bar.
            rows.push_back(std::string(2 * depth, ' ') + item->text(0).toStdString() + " | " +
                           item->text(column).toStdString());
            item->sortChildren(0, Qt::AscendingOrder);
            for (int i = 0; i < item->childCount(); ++i) {
                visit(item->child(i), depth + 1);
            }
        };
        for (int i = 0; i < tree.topLevelItemCount(); ++i) {
            visit(tree.topLevelItem(i), 0);
        }
        return rows;
    }

    // Sets the objects and runs pending events, since the tree is filled only when the event loop
    // gets a turn. A test that must act before that update calls SetObjects itself.
    void Show(const ObjectSet& objects)
    {
        m_widget.SetObjects(objects, nullptr);
        QCoreApplication::processEvents();
    }

    // Takes stations, centres of mass and material from the two tasks, so both need these set, as
    // tasks made with a range and an amount have. The quantity counts in the source's material: 30
    // is 30 m3 of sand, whatever it fills at the destination.
    domain::Haul& NewHaul(domain::Task& source, domain::Task& destination, double quantity, double distance)
    {
        auto* haul = new domain::Haul(source, *source.GetStartStation(), *source.GetCenterOfMass(),
                                      *source.GetEndStation(), destination, *destination.GetStartStation(),
                                      *destination.GetCenterOfMass(), *destination.GetEndStation(), quantity,
                                      *source.GetMaterial(), nullptr, distance, {}, date::Date(), date::Date(), false);
        haul->NotifyCreated();
        return *haul;
    }

    // Constructed before the constructor's body runs, so the widget already exists while the
    // project is being filled.
    HaulWidget m_widget{nullptr};
    domain::Material* sand = nullptr;
    domain::Material* fill = nullptr;
    domain::Location* road = nullptr;
    domain::Task* cut1 = nullptr;
    domain::Task* cut2 = nullptr;
    domain::Task* fill1 = nullptr;
    domain::Task* fill2 = nullptr;
    domain::Haul* haul11 = nullptr;
    domain::Haul* haul21 = nullptr;
    domain::Haul* haul12 = nullptr;

private:
    // Puts every task of this fixture on road. This overload hides the base class's NewTask, so
    // the call has to name HaulPanelTest.
    domain::Task& NewTask(const std::string& name, const domain::Material& material, double from, double to,
                          double amount)
    {
        return HaulPanelTest::NewTask(name, material, *road, from, to, amount);
    }
};

TEST_F(HaulWidgetTest, ACutAndAFillAreListedBySourceWithEveryHaulOnce)
{
    // The fill's incoming hauls appear under their sources; the haul selected with its
    // source task is listed once.
    Show({cut1, fill1, haul11});
    EXPECT_TRUE(m_widget.IsSourceView());
    EXPECT_TRUE(m_widget.isEnabled());
    EXPECT_EQ(m_widget.GetTree()->headerItem()->text(0), QStringLiteral("Source/Destination"));
    // Cut 2 was not selected; its haul into the selected fill 1 brings it in, with only that 10
    // m3. Fill 2 appears in the same way, through cut 1. The 50 m3 of cut 1 would read 80 if the
    // selected haul were counted again.
    EXPECT_EQ(Rows(1), (std::vector<std::string>{"cut 1 | 50 m3", "  fill 1 | 30 m3", "     | 30 m3",
                                                 "  fill 2 | 20 m3", "     | 20 m3", "cut 2 | 10 m3",
                                                 "  fill 1 | 10 m3", "     | 10 m3"}));
    // Weighted by amount: (30 x 300 + 20 x 500) / 50.
    EXPECT_EQ(Rows(6).front(), "cut 1 | 380 m");
    // Saves a picture of the pane only when the variable names a folder; no check depends on it.
    if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
        m_widget.resize(1000, 250);
        m_widget.GetTree()->expandAll();
        m_widget.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("hauls-pane.png")));
    }
}

TEST_F(HaulWidgetTest, FillsAloneAreListedByDestinationInTheirOwnAmounts)
{
    Show({fill1});
    EXPECT_FALSE(m_widget.IsSourceView());
    EXPECT_EQ(m_widget.GetTree()->headerItem()->text(0), QStringLiteral("Destination/Source"));
    EXPECT_EQ(m_widget.GetTree()->headerItem()->text(2), QStringLiteral("Destination material"));
    // Amounts are converted to fill at 0.5: 30 m3 of sand gives 15, 10 m3 gives 5, and fill 1
    // totals 20.
    EXPECT_EQ(Rows(1), (std::vector<std::string>{"fill 1 | 20 m3", "  cut 1 | 15 m3", "     | 15 m3",
                                                 "  cut 2 | 5 m3", "     | 5 m3"}));
    EXPECT_EQ(Rows(2).front(), "fill 1 | fill");
}

TEST_F(HaulWidgetTest, MoreThanTwentyTasksShowOnlyAWarning)
{
    ObjectSet tasks;
    InTransaction([&] {
        // Counting from 1 to 19 makes nineteen tasks; cut 1 is the twentieth, which is still
        // within the limit.
        for (int i = 1; i < 20; ++i) {
            auto* task = new domain::Task(*Project().rootTask());
            task->NotifyCreated();
            tasks.insert(task);
        }
    });
    tasks.insert(cut1);
    Show(tasks);
    EXPECT_TRUE(m_widget.isEnabled());
    EXPECT_EQ(Rows(0).front(), "cut 1 | cut 1");

    // The twenty-first task crosses the limit: the rows give way to a single message row and the
    // widget is disabled.
    tasks.insert(cut2);
    Show(tasks);
    EXPECT_FALSE(m_widget.isEnabled());
    ASSERT_EQ(m_widget.GetTree()->topLevelItemCount(), 1);
    EXPECT_EQ(m_widget.GetTree()->topLevelItem(0)->text(0), QStringLiteral("Too many hauls to show"));
}

TEST_F(HaulWidgetTest, AnObjectDestroyedBeforeTheUpdateIsLeftOut)
{
    // Show is avoided because it would run the update at once; the destruction has to fall between
    // SetObjects and the event loop. Haul 21 starts at cut 2, so it survives the loss of cut 1 and
    // is still listed.
    m_widget.SetObjects({cut1, haul21}, nullptr);
    InTransaction([this] { cut1->Destroy(); });
    QCoreApplication::processEvents();
    EXPECT_EQ(Rows(0), (std::vector<std::string>{"cut 2 | cut 2", "  fill 1 | fill 1", "     | "}));
}

TEST_F(HaulWidgetTest, DeletingAGroupRowDeletesEveryHaulUnderItInOneStep)
{
    Show({cut1});
    QTreeWidget& tree = *m_widget.GetTree();
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    // The only top-level row is cut 1, which groups its hauls to fill 1 and fill 2. Selecting just
    // this row must be enough to remove both, while the haul from cut 2 stays.
    tree.topLevelItem(0)->setSelected(true);
    // Without a name, findChild returns the first action found beneath the widget, so the test
    // relies on that being the delete action.
    QAction* remove = m_widget.findChild<QAction*>();
    ASSERT_TRUE(remove->isEnabled());
    remove->trigger();
    EXPECT_TRUE(cut1->GetOutgoingHauls().empty());
    EXPECT_EQ(cut2->GetOutgoingHauls().size(), 1U);
    EXPECT_EQ(Doc().GetUndoText(), QStringLiteral("Delete haul"));
}

/// The program's own window: its Hauls pane is the haul list, fed with the view's selection.
TEST(HaulsPaneTest, TheMainWindowsHaulsPaneFollowsTheSelection)
{
    std::unique_ptr<MainWindow> window = test::MakeQuietMainWindow();
    window->NewDocument();
    QCoreApplication::processEvents();
    domain::Task* cut = nullptr;
    domain::Task* fill = nullptr;
    {
        // The block ends the transaction object's life before the window is used further; the
        // commit comes last, once tasks and haul are all announced.
        Transaction transaction = StartTransaction(TransactionFlags::None);
        domain::Project& project = *GetProject();
        auto* sand = new domain::Material(project);
        sand->NotifyCreated();
        auto* location = new domain::Location(project);
        location->NotifyCreated();
        // The cut spans 0 to 100 and the fill 200 to 300. The haul below joins their midpoints, 50
        // and 250, hence its distance of 200.
        cut = new domain::Task(*project.rootTask(), sand, location, 0, 100, 10);
        cut->NotifyCreated();
        cut->name.Set("cut");
        fill = new domain::Task(*project.rootTask(), sand, location, 200, 300, 10);
        fill->NotifyCreated();
        fill->name.Set("fill");
        (new domain::Haul(*cut, 0, 50, 100, *fill, 200, 250, 300, 10, *sand, nullptr, 200, {}, date::Date(),
                          date::Date(), false))
            ->NotifyCreated();
        transaction.Commit(QStringLiteral("road"));
    }
    dock::DockWidget* dockPane = dock::DockManager::GetInstance().FindDockWidget(QStringLiteral("haulPane"));
    ASSERT_NE(dockPane, nullptr);
    // The dock returns its content as a general widget; the cast proves that the pane really is a
    // HaulWidget before its tree is read.
    auto* pane = qobject_cast<HaulWidget*>(dockPane->GetWidget());
    ASSERT_NE(pane, nullptr);
    test::TestView view(presentation::GanttViewSettings::GetStaticClassId());
    window->SetCurrentView(&view);
    view.SetSelection({cut});
    // The pane fills its tree on a turn of the event loop after it receives objects, so a
    // selection that is itself passed on by an event needs a second round.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // The view is a local declared after the window and is destroyed first, so it is detached
    // before the test ends. No events run between here and the checks, which read the rows already
    // filled.
    window->SetCurrentView(nullptr);
    ASSERT_EQ(pane->GetTree()->topLevelItemCount(), 1);
    EXPECT_EQ(pane->GetTree()->topLevelItem(0)->text(0), QStringLiteral("cut"));
    EXPECT_EQ(pane->GetTree()->topLevelItem(0)->child(0)->text(0), QStringLiteral("fill"));
    test::CloseQuietMainWindow(window);
}

}  // namespace
}  // namespace mw::gui
