#include <memory>
#include <string>

#include <boost/uuid/uuid_io.hpp>

#include <QAction>
#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "TestView.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/services/ActionManager.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/MapViewSettings.h"
#include "utils/Log.h"

namespace mw::gui {
namespace {

using test::TestView;

class ViewTest : public test::GuiTest {
protected:
    domain::Task& MakeTask(const std::string& name)
    {
        domain::Task* task = nullptr;
        InTransaction([&] {
            task = new domain::Task(*Project().rootTask());
            task->NotifyCreated();
            task->name.Set(name);
        });
        return *task;
    }
    void DestroyTask(domain::Task& task)
    {
        InTransaction([&] { task.Destroy(); });
    }
    std::unique_ptr<TestView> MakeGanttView()
    {
        return std::make_unique<TestView>(presentation::GanttViewSettings::GetStaticClassId());
    }
};

TEST_F(ViewTest, NamesAndKeysFollowTheClassName)
{
    struct Case {
        ClassIdType id;
        const char* name;
    };
    const Case cases[] = {
        {presentation::GanttViewSettings::GetStaticClassId(), "GanttView"},
        {presentation::MapViewSettings::GetStaticClassId(), "MapView"},
        {domain::Calendar::GetStaticClassId(), "CalendarView"},
    };
    for (const Case& c : cases) {
        TestView view(c.id);
        EXPECT_EQ(view.GetViewName(), QString::fromLatin1(c.name));
        EXPECT_EQ(view.MakeSettingsKey(QStringLiteral("row")), QString::fromLatin1(c.name) + QStringLiteral("/row"));
    }
}

TEST_F(ViewTest, AViewOfAnObjectIsNamedByTheIdAndTitledByClassAndName)
{
    domain::Task& task = MakeTask("Excavation");
    TestView view(task.GetObjectId());
    const QString idText = QString::fromStdString(boost::uuids::to_string(task.GetObjectId()));
    EXPECT_EQ(idText.size(), 36);
    EXPECT_EQ(view.GetViewName(), idText);
    EXPECT_EQ(view.MakeSettingsKey(QStringLiteral("visible")), idText + QStringLiteral("/visible"));
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Task: Excavation"));
    EXPECT_FALSE(view.windowIcon().isNull());
}

TEST_F(ViewTest, ASettingsViewIsTitledByTheTranslatorRow)
{
    auto view = MakeGanttView();
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Gantt View"));
}

TEST_F(ViewTest, AnIdThatIsNeitherClassNorObjectFailsItsCheck)
{
    const ViewIdType unknown = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
    try {
        TestView view(unknown);
        FAIL() << "no check failed";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "false");
    }
}

TEST_F(ViewTest, AnEqualSelectionLogsAndEmitsNothing)
{
    domain::Task& a = MakeTask("A");
    domain::Task& b = MakeTask("B");
    auto view = MakeGanttView();
    QSignalSpy spy(view.get(), &View::SelectionChanged);
    utils::LogCapture log;
    view->SetSelection({&a, &b});
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<ObjectSet>(), (ObjectSet{&a, &b}));
    EXPECT_TRUE(spy.at(0).at(1).value<ObjectSet>().empty());
    EXPECT_NE(log.GetText().find("GanttView: Select: {"), std::string::npos) << log.GetText();
    log.Clear();
    view->SetSelection({&b, &a});
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(log.GetText().find("Select"), std::string::npos);
    view->SetSelection({&b});
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(1).value<ObjectSet>(), (ObjectSet{&a, &b}));
    EXPECT_TRUE(view->IsSelected(&b));
    EXPECT_FALSE(view->IsSelected(&a));
}

TEST_F(ViewTest, OnlyTheCurrentViewUpdatesTheActions)
{
    domain::Task& task = MakeTask("A");
    auto view = MakeGanttView();
    auto other = MakeGanttView();
    QSignalSpy spy(view.get(), &View::SelectionChanged);
    Window().SetCurrentView(other.get());
    view->SetSelection({&task});
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(view->actionUpdates, 0);
    EXPECT_FALSE(view->IsActiveView());
    // Becoming current updates the actions once, and so does each selection change after it.
    Window().SetCurrentView(view.get());
    EXPECT_EQ(view->actionUpdates, 1);
    view->ResetSelection();
    EXPECT_EQ(view->actionUpdates, 2);
    EXPECT_TRUE(view->IsActiveView());
    Window().SetCurrentView(nullptr);
}

TEST_F(ViewTest, ADestroyedObjectLeavesSelectionAndClipboardAtTheNextRefresh)
{
    domain::Task& kept = MakeTask("Kept");
    domain::Task& gone = MakeTask("Gone");
    auto view = MakeGanttView();
    view->SetSelection({&kept, &gone});
    view->OnCut();
    QSignalSpy spy(view.get(), &View::SelectionChanged);
    DestroyTask(gone);
    view->Refresh();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(view->GetSelection(), (ObjectSet{&kept}));
    EXPECT_EQ(view->GetClipboard(), (ObjectSet{&kept}));
    EXPECT_TRUE(view->IsClipboardCut());
    view->Refresh();
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(ViewTest, AnObjectBroughtBackByUndoStaysSelected)
{
    domain::Task& task = MakeTask("A");
    const ObjectIdType id = task.GetObjectId();
    auto view = MakeGanttView();
    view->SetSelection({&task});
    DestroyTask(task);
    Doc().Undo();
    view->Refresh();
    domain::Object* restored = FindObject(id);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(view->GetSelection(), (ObjectSet{restored}));
    // Redo destroys it again: the next refresh lets it go.
    Doc().Redo();
    view->Refresh();
    EXPECT_TRUE(view->GetSelection().empty());
}

TEST_F(ViewTest, ClosingTheProjectEmptiesSelectionAndClipboard)
{
    domain::Task& task = MakeTask("A");
    auto view = MakeGanttView();
    view->SetSelection({&task});
    view->OnCopy();
    Window().SetDocument(nullptr);
    view->Refresh();
    EXPECT_TRUE(view->GetSelection().empty());
    EXPECT_TRUE(view->GetClipboard().empty());
}

TEST_F(ViewTest, ManyScheduledRefreshesRunOnce)
{
    auto view = MakeGanttView();
    for (int i = 0; i < 5; ++i) {
        view->ScheduleRefresh();
    }
    EXPECT_EQ(view->updates, 0);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(view->updates, 1);
    EXPECT_EQ(view->contentUpdates, 1);
}

TEST_F(ViewTest, AnUpdateWithoutChangeSkipsTheOtherSteps)
{
    auto view = MakeGanttView();
    view->updateResult = false;
    view->Refresh();
    EXPECT_EQ(view->updates, 1);
    EXPECT_EQ(view->contentUpdates, 0);
}

TEST_F(ViewTest, StateIsRestoredOnceAndSavedOnClose)
{
    auto view = MakeGanttView();
    QSignalSpy closed(view.get(), &View::Closed);
    Window().SetPositionText(QStringLiteral("x = 12"));
    view->show();
    view->hide();
    view->show();
    EXPECT_EQ(view->steps, (std::vector<std::string>{"RestoreState"}));
    view->close();
    EXPECT_EQ(view->steps, (std::vector<std::string>{"RestoreState", "SaveState"}));
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(Window().GetPositionText().isEmpty());
}

TEST_F(ViewTest, VisibilityFollowsThePerViewProperty)
{
    domain::Task& task = MakeTask("A");
    auto view = MakeGanttView();
    EXPECT_TRUE(view->IsObjectShown(task));
    InTransaction([&] { task.SetDynamicProperty("GanttView/visible", std::any(false)); });
    EXPECT_FALSE(view->IsObjectShown(task));
    InTransaction([&] { task.SetDynamicProperty("GanttView/visible", std::any(true)); });
    EXPECT_TRUE(view->IsObjectShown(task));
    // Another view's key does not hide it here.
    auto map = std::make_unique<TestView>(presentation::MapViewSettings::GetStaticClassId());
    InTransaction([&] { task.SetDynamicProperty("GanttView/visible", std::any(false)); });
    EXPECT_TRUE(map->IsObjectShown(task));
}

TEST_F(ViewTest, ActivationAddsContextsAndChecksTheViewAction)
{
    auto view = MakeGanttView();
    QAction action(QStringLiteral("Gantt"));
    ActionManager::GetInstance()->Register(QStringLiteral("GanttView"), &action, QStringLiteral("Global"));
    view->OnActivated();
    const ContextSet& active = ContextManager::Instance().GetActiveContexts();
    EXPECT_EQ(active.count(QStringLiteral("View")), 1u);
    EXPECT_EQ(active.count(QStringLiteral("GanttView")), 1u);
    EXPECT_TRUE(action.isCheckable());
    EXPECT_TRUE(action.isChecked());
    view->OnDeactivated();
    const ContextSet& after = ContextManager::Instance().GetActiveContexts();
    EXPECT_EQ(after.count(QStringLiteral("View")), 0u);
    EXPECT_EQ(after.count(QStringLiteral("GanttView")), 0u);
    EXPECT_FALSE(action.isChecked());
    EXPECT_FALSE(action.isCheckable());
    ActionManager::GetInstance()->Clear();
}

TEST_F(ViewTest, SelectionByClassGroupsByClassId)
{
    domain::Task& a = MakeTask("A");
    domain::Task& b = MakeTask("B");
    auto view = MakeGanttView();
    view->SetSelection({&a, &b, &Project()});
    const auto byClass = view->GetSelectionByClass();
    ASSERT_EQ(byClass.size(), 2u);
    EXPECT_EQ(byClass.at(domain::Task::GetStaticClassId()).size(), 2u);
    EXPECT_EQ(byClass.at(Project().GetClassId()).size(), 1u);
}

}  // namespace
}  // namespace mw::gui
