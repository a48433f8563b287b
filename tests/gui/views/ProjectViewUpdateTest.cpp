// The project explorer after one commit: a change that leaves every item where it was (a
// rename, a comment, a material coming into use, another default) only reads the items'
// texts and looks again, and must then show what an explorer built afresh shows; changes
// that add, remove or move what it lists must be refused, so that it rebuilds.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include "shell/ModalAnswerer.h"
#include "../schedule/CommitUpdateTest.h"
#include "domain/core/Exception.h"
#include "domain/TaskTestUtils.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Task.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/ProjectView.h"
#include "serialization/HistoryManager.h"
#include "signals/Signal.h"

namespace mw::gui::test {
namespace {

using domain::Task;

/// An explorer whose tree lays out its rows at once, as it does before it paints in the
/// program; the pictures are taken without running events.
class TestExplorer : public ProjectView {
public:
    using ProjectView::ProjectView;
    bool UpdateChanged(const serialization::DiffStats& changes) override
    {
        const bool taken = ProjectView::UpdateChanged(changes);
        GetTree()->doItemsLayout();
        return taken;
    }
};

/// A road with a cut of earth (with a part below it), a task named after what it is, a
/// second material nothing uses yet and a calendar.
class ProjectViewUpdateTest : public CommitUpdateTest {
protected:
    ProjectViewUpdateTest()
    {
        InTransaction([this] {
            road = &domain::test::CreateStraightLocation(Project(), "Road", {0.0, 0.0, 0.0}, {1000.0, 1000.0, 0.0});
            earth = &domain::test::Create<domain::Material>(Project());
            earth->SetName("Earth");
            rock = &domain::test::Create<domain::Material>(Project());
            rock->SetName("Rock");
            cut = &domain::test::Create<Task>(*Project().rootTask(), earth, road, 0.0, 300.0, 3000.0);
            cut->SetName("Cut");
            part = &domain::test::Create<Task>(*cut, earth, road, 0.0, 100.0, 1000.0);
            part->SetName("Cut part");
            unnamed = &domain::test::Create<Task>(*Project().rootTask(), earth, road, 400.0, 500.0, 800.0);
            other = &domain::test::Create<Task>(*Project().rootTask(), earth, road, 600.0, 700.0, 800.0);
            other->SetName("Other cut");
            calendar = &domain::test::Create<domain::Calendar>(Project());
            calendar->SetName("Night shifts");
        });
    }
    ~ProjectViewUpdateTest() override { m_view.reset(); }

    std::unique_ptr<TestExplorer> MakeExplorer()
    {
        auto explorer = std::make_unique<TestExplorer>(&Window());
        explorer->resize(320, 900);
        explorer->Refresh();
        explorer->GetTree()->expandAll();
        explorer->GetFilterEdit()->setText(m_filter);
        // A widget never shown keeps the scroll bars of its first layout: the pictures
        // compare the rows only.
        explorer->GetTree()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        explorer->GetTree()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QApplication::processEvents();
        return explorer;
    }

    /// Every item, hidden ones too, depth first: its text, look, state and the object or
    /// folder it stands for.
    static std::string Describe(const ProjectView& explorer)
    {
        std::string text;
        for (QTreeWidgetItemIterator it(explorer.GetTree()); *it != nullptr; ++it) {
            const QTreeWidgetItem& item = **it;
            int depth = 0;
            for (const QTreeWidgetItem* up = item.parent(); up != nullptr; up = up->parent()) {
                ++depth;
            }
            const QImage icon = item.icon(0).pixmap(16).toImage();
            text += std::string(static_cast<std::size_t>(depth), ' ') + item.text(0).toStdString() +
                    " bold=" + std::to_string(item.font(0).bold()) +
                    " font=" + std::to_string(item.data(0, Qt::FontRole).isValid()) +
                    " hidden=" + std::to_string(item.isHidden()) +
                    // A leaf opens nothing; a new one is shut where Expand all opened the others.
                    " open=" + (item.childCount() > 0 ? std::to_string(item.isExpanded()) : std::string("-")) +
                    " selected=" + std::to_string(item.isSelected()) +
                    " flags=" + std::to_string(item.flags().toInt()) +
                    " ids=" + item.data(0, Qt::UserRole + 1).toString().toStdString() + "/" +
                    item.data(0, Qt::UserRole + 2).toString().toStdString() +
                    " icon=" + std::to_string(qHashBits(icon.constBits(), static_cast<std::size_t>(icon.sizeInBytes()))) +
                    '\n';
        }
        return text;
    }

    void Run(const std::vector<Change>& changes,
             const std::function<void(TestExplorer&, const Change&)>& prepare = [](TestExplorer&, const Change&) {})
    {
        ExpectUpdatesShowWhatARebuildShows<TestExplorer>(
            changes, m_view, [this](bool) { return MakeExplorer(); },
            [](const TestExplorer& explorer) { return Describe(explorer); }, prepare);
    }

    domain::Location* road = nullptr;
    domain::Material* earth = nullptr;
    domain::Material* rock = nullptr;
    Task* cut = nullptr;
    Task* part = nullptr;
    Task* unnamed = nullptr;
    Task* other = nullptr;
    domain::Calendar* calendar = nullptr;
    std::unique_ptr<TestExplorer> m_view;
    /// What the explorers' filter field holds once they are built.
    QString m_filter;
};

TEST_F(ProjectViewUpdateTest, CommitsThatLeaveEveryItemInPlaceShowWhatARebuildShows)
{
    const std::vector<Change> changes = {
        {"a task renamed", [this] { cut->SetName("Cut north"); }, true, true},
        {"a task below another renamed", [this] { part->SetName("First part"); }, true, true},
        {"the material a task is named after renamed", [this] { earth->SetName("Clay"); }, true, true},
        {"a task given its name back to generate", [this] { other->SetName(""); }, true, true},
        {"a comment", [this] { cut->comment.Set("checked"); }, true, false},
        {"a material comes into use", [this] { other->SetMaterial(rock); }, true, true},
        {"another default calendar", [this] { Project().defaultCalendar.Set(calendar); }, true, true},
        {"a calendar comes into use", [this] { unnamed->calendar.Set(calendar); }, true, true},
        {"a new task", [this] { domain::test::Create<Task>(*cut); }, true, true},
        {"a new calendar", [this] { domain::test::Create<domain::Calendar>(Project()); }, true, true},
        // A branch that moves takes its item along, where its old parent keeps a child.
        {"a task moved below another", [this] { other->parent.Set(cut); }, true, true},
        {"a part moved to the top", [this] { part->parent.Set(Project().rootTask()); }, true, true},
    };
    Run(changes);
}

TEST_F(ProjectViewUpdateTest, ARenameAfterRowsMovedByHandRebuildsAndTheFilterStaysApplied)
{
    // Rows moved in the tree itself (a drop the model has not taken yet) leave no item to
    // read again.
    Run({{"a rename after a drop", [this] { cut->SetName("Cut north"); }, false, true}},
        [](TestExplorer& explorer, const Change&) {
            QTreeWidgetItem* project = explorer.GetTree()->topLevelItem(0);
            QTreeWidgetItem* folder = project->child(0);
            project->insertChild(project->childCount(), project->takeChild(project->indexOfChild(folder)));
        });

    // With a filter typed, a rename shows and hides items as the filter does, both when the
    // explorer reads its items again and when it rebuilds.
    m_filter = QStringLiteral("north");
    Run({{"a rename into the filter", [this] { other->SetName("Other north"); }, true, true}},
        [](TestExplorer& explorer, const Change&) {
            ASSERT_TRUE(explorer.GetTree()->findItems(QStringLiteral("Other cut"), Qt::MatchRecursive)[0]->isHidden());
        });
    m_filter = QStringLiteral("Other");
    std::unique_ptr<TestExplorer> explorer = MakeExplorer();
    Commit([this] { domain::test::Create<Task>(*cut).SetName("Third"); });
    explorer->Refresh();
    const QList<QTreeWidgetItem*> third = explorer->GetTree()->findItems(QStringLiteral("Third"), Qt::MatchRecursive);
    ASSERT_EQ(third.size(), 1);
    EXPECT_TRUE(third[0]->isHidden());
    EXPECT_FALSE(explorer->GetTree()->findItems(QStringLiteral("Other north"), Qt::MatchRecursive)[0]->isHidden());
}

TEST_F(ProjectViewUpdateTest, ANameTypedAndRefusedGivesWayToTheModelsNameAtTheNextCommit)
{
    // The refresh the refusal asks for waits for the event loop; a commit that comes first
    // must not leave the refused text in the item. Held back here, as the loop would.
    Run({{"a rename after a refused one", [this] { other->SetName("Other north"); }, true, true}},
        [this](TestExplorer& explorer, const Change&) {
            signals::Observer refuser;
            History().GetPreCommitSignal().Connect(
                refuser, [] { MW_THROW(domain::Exception(domain::ExceptionCode::INVALID_HIERARCHY)); });
            explorer.GetTree()
                ->findItems(QStringLiteral("Cut"), Qt::MatchExactly | Qt::MatchRecursive)[0]
                ->setText(0, QStringLiteral("Refused"));
            History().GetPreCommitSignal().Disconnect(refuser);
            for (QTimer* timer : explorer.findChildren<QTimer*>(Qt::FindDirectChildrenOnly)) {
                timer->stop();
            }
            ASSERT_EQ(cut->GetName(), "Cut");
            ASSERT_EQ(explorer.GetTree()->findItems(QStringLiteral("Refused"), Qt::MatchRecursive).size(), 1);
        });
    EXPECT_EQ(TakeMessageBoxTexts(Window()).size(), 1u);
}

TEST_F(ProjectViewUpdateTest, GeneratedNamesOutOfSightShowTheirNewTextOnceInSight)
{
    std::vector<Task*> unnamedTasks;
    InTransaction([this, &unnamedTasks] {
        for (int i = 0; i < 60; ++i) {
            unnamedTasks.push_back(&domain::test::Create<Task>(*Project().rootTask(), earth, road, 0.0, 10.0, 10.0));
        }
    });
    // Every item in the tree's viewport shows its object's name: the mismatches.
    const auto misnamedInSight = [](const ProjectView& explorer) {
        std::vector<std::string> misnamed;
        QTreeWidget& tree = *explorer.GetTree();
        for (QTreeWidgetItem* item = tree.itemAt(0, 0);
             item != nullptr && tree.visualItemRect(item).top() < tree.viewport()->height(); item = tree.itemBelow(item)) {
            const domain::Object* object = explorer.GetItemObject(*item);
            if (object != nullptr && item->text(0).toStdString() != object->GetName()) {
                misnamed.push_back(item->text(0).toStdString());
            }
        }
        return misnamed;
    };
    const auto tasksFolder = [](TestExplorer& explorer) {
        return explorer.GetTree()->findItems(QStringLiteral("Cut"), Qt::MatchRecursive)[0]->parent();
    };
    const struct {
        const char* way;
        std::function<void(TestExplorer&)> beforeCommit;
        std::function<void(TestExplorer&)> bringIntoSight;
    } ways[] = {
        {"scrolled to the end", [](TestExplorer&) {}, [](TestExplorer& explorer) { explorer.GetTree()->scrollToBottom(); }},
        {"made taller", [](TestExplorer&) {}, [](TestExplorer& explorer) { explorer.resize(320, 2400); }},
        {"a filter typed", [](TestExplorer&) {},
         [](TestExplorer& explorer) { explorer.GetFilterEdit()->setText(QStringLiteral("Clay")); }},
        {"their folder opened", [&](TestExplorer& explorer) { tasksFolder(explorer)->setExpanded(false); },
         [&](TestExplorer& explorer) { tasksFolder(explorer)->setExpanded(true); }},
    };
    int renames = 0;
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        std::unique_ptr<TestExplorer> explorer = MakeExplorer();
        Window().show();
        explorer->show();
        explorer->resize(320, 240);
        QApplication::processEvents();
        w.beforeCommit(*explorer);
        const std::string name = "Clay" + std::string(static_cast<std::size_t>(renames++), '+');
        const serialization::DiffStats& changes = Commit([this, &name] { earth->SetName(name); });
        ASSERT_TRUE(explorer->UpdateChanged(changes));
        explorer->FinishUpdate();
        EXPECT_EQ(misnamedInSight(*explorer), std::vector<std::string>{});
        w.bringIntoSight(*explorer);
        QApplication::processEvents();
        EXPECT_EQ(misnamedInSight(*explorer), std::vector<std::string>{});
        if (std::string(w.way) == "a filter typed") {
            for (const Task* task : unnamedTasks) {
                const auto found = explorer->GetTree()->findItems(QString::fromStdString(task->GetName()),
                                                                  Qt::MatchExactly | Qt::MatchRecursive);
                ASSERT_EQ(found.size(), 1u) << task->GetName();
                EXPECT_FALSE(found[0]->isHidden()) << task->GetName();
            }
        }
    }
}

}  // namespace
}  // namespace mw::gui::test
