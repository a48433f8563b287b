#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "QuietMainWindow.h"
#include "ModalAnswerer.h"
#include "dock/DockWidget.h"
#include "domain/TaskTestUtils.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/Transaction.h"
#include "gui/foundation/Exception.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/properties/RenameDialog.h"
#include "gui/schedule/ObjectGridView.h"
#include "gui/services/ActionManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/widgets/TextEdit.h"
#include "presentation/views/GanttViewSettings.h"
#include "serialization/StateManager.h"
#include "views/TestView.h"

namespace mw::gui {
namespace {

/// A view whose Copy and Cut fail as a command can: with the program's own error, and with
/// an internal one; Duplicate works.
class FailingView : public test::TestView {
public:
    FailingView() : TestView(presentation::GanttViewSettings::GetStaticClassId()) {}
    void OnCopy() override { throw Exception(QStringLiteral("The clipboard is held by another program")); }
    void OnCut() override { throw std::logic_error("cut without a selection"); }
    void OnDuplicate() override { ++duplicates; }
    int duplicates = 0;
};

/// What a rename must leave alone: every field of the task but its name.
struct TaskFields {
    domain::QuantityIntervalMap intervals;
    std::optional<double> quantity;
    std::optional<double> startStation;
    std::optional<double> endStation;
    std::optional<double> centerOfMass;
    const domain::Location* location;
    date::Date startTime;
    date::Date finishTime;

    explicit TaskFields(const domain::Task& task)
        : intervals(task.GetIntervals()), quantity(task.GetQuantity()), startStation(task.GetStartStation()),
          endStation(task.GetEndStation()), centerOfMass(task.GetCenterOfMass()), location(task.location.Get()),
          startTime(task.startTime.Get()), finishTime(task.finishTime.Get())
    {
    }
    bool operator==(const TaskFields& other) const = default;
};

/// The real main window with the program's dialog hooks and a road to put tasks on.
class ActionCommandTest : public ::testing::Test {
protected:
    ActionCommandTest()
    {
        m_window->NewDocument();
        InTransaction([this] {
            road = &domain::test::CreateStraightLocation(*m_window->GetDocument()->GetProject(), "Road",
                                                         {0.0, 0.0, 0.0}, {1000.0, 1000.0, 0.0});
        });
        QApplication::setActiveWindow(&Window());
        Window().resize(1400, 800);
        Window().show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Window()));
    }

    ~ActionCommandTest() override { test::CloseQuietMainWindow(m_window); }

    MainWindow& Window() { return *m_window; }

    template <class F>
    void InTransaction(F&& action)
    {
        Transaction transaction(m_window->GetDocument()->GetStateManager().GetTransactionManager(),
                                TransactionFlags::None);
        action();
        transaction.Commit(QStringLiteral("test"));
    }

    /// A task "Cut" on the road, stations 100 to 300 with 2000 m3, in the first week of March.
    domain::Task& NewTask()
    {
        domain::Task* task = nullptr;
        InTransaction([this, &task] {
            task = &domain::test::Create<domain::Task>(*m_window->GetDocument()->GetProject()->rootTask());
            task->SetName("Cut");
            task->location.Set(road);
            task->Add(100.0, 300.0, 2000.0, true);
            task->startTime.Set(date::Date(2024, 3, 4));
            task->finishTime.Set(date::Date(2024, 3, 8));
        });
        return *task;
    }

    ObjectGridView& OpenGrid(const ClassIdType& kind)
    {
        dock::DockWidget* pane = Window().NewView(kind);
        EXPECT_NE(pane, nullptr);
        auto* view = pane != nullptr ? dynamic_cast<ObjectGridView*>(pane->GetWidget()) : nullptr;
        EXPECT_NE(view, nullptr);
        // Back to the window, as the user comes back from the dialog of a round before.
        QApplication::setActiveWindow(&Window());
        QApplication::processEvents();
        return *view;
    }

    /// The ribbon button of a command, as the user clicks it.
    QToolButton* FindCommandButton(const QString& id)
    {
        QAction* action = ActionManager::GetInstance()->GetAction(id);
        for (QToolButton* button : Window().findChildren<QToolButton*>()) {
            if (action != nullptr && button->defaultAction() == action && button->isVisible()) {
                return button;
            }
        }
        return nullptr;
    }

    /// Clicks the command's ribbon button as the user does; the contexts would enable it only
    /// with objects in the focus, the path of the command is under test.
    void Click(const char* id)
    {
        ActionManager::GetInstance()->GetAction(QString::fromUtf8(id))->setEnabled(true);
        QToolButton* button = FindCommandButton(QString::fromUtf8(id));
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    test::ScopedDialogHooks hooks;
    std::unique_ptr<MainWindow> m_window = test::MakeQuietMainWindow();
    domain::Location* road = nullptr;
};

TEST_F(ActionCommandTest, RenameWithTheNameCellsEditorOpenChangesOnlyTheName)
{
    for (const ClassIdType& kind :
         {presentation::GanttViewSettings::GetStaticClassId(), domain::Task::GetStaticClassId()}) {
        SCOPED_TRACE(kind == domain::Task::GetStaticClassId() ? "Tasks sheet" : "Gantt grid");
        domain::Task* task = &NewTask();
        const TaskFields before(*task);
        ASSERT_TRUE(before.quantity.has_value());
        ASSERT_TRUE(before.startStation.has_value());
        ObjectGridView& view = OpenGrid(kind);
        GraphicalView::Table& grid = *view.GetGrid();
        const int row = [&] {
            for (int i = 0; i < grid.model()->rowCount(); ++i) {
                if (view.GetObjectOfRow(i) == task) {
                    return i;
                }
            }
            return -1;
        }();
        ASSERT_GE(row, 0);
        const int nameColumn = static_cast<int>(view.GetColumns().indexOf(QStringLiteral("name")));
        ASSERT_GE(nameColumn, 0);
        ASSERT_GE(view.GetColumns().indexOf(QStringLiteral("quantity_u")), 0);

        // The row header selects the row; a click on its name cell opens the cell's editor.
        QHeaderView& rows = *grid.verticalHeader();
        QTest::mouseClick(rows.viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(rows.width() / 2, rows.sectionViewportPosition(row) + rows.sectionSize(row) / 2));
        const QModelIndex name = grid.model()->index(row, nameColumn);
        grid.scrollTo(name);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, grid.visualRect(name).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid.indexWidget(name) != nullptr; }));

        QString shownName;
        test::ModalAnswerer answerer([&shownName](QWidget& modal) {
            auto* dialog = qobject_cast<RenameDialog*>(&modal);
            if (dialog == nullptr) {
                return false;
            }
            auto* edit = dialog->findChild<TextEdit*>();
            shownName = edit->GetText();
            if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
                dialog->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("rename.png")));
            }
            QTest::keyClicks(edit->GetLineEdit(), QStringLiteral("Excavation"));
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            return true;
        });
        QToolButton* rename = FindCommandButton(QStringLiteral("Rename"));
        ASSERT_NE(rename, nullptr);
        QTest::mouseClick(rename, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return answerer.answered == 1; }));
        QApplication::processEvents();

        EXPECT_EQ(shownName, QStringLiteral("Cut"));
        EXPECT_EQ(task->GetName(), "Excavation");
        EXPECT_TRUE(TaskFields(*task) == before);
        EXPECT_EQ(task->GetQuantity(), before.quantity);
        EXPECT_EQ(task->GetStartStation(), before.startStation);
        EXPECT_EQ(task->GetEndStation(), before.endStation);
        EXPECT_EQ(task->GetCenterOfMass(), before.centerOfMass);
        EXPECT_EQ(grid.indexWidget(name), nullptr);
    }
}

TEST_F(ActionCommandTest, AFailingCommandShowsItsMessageAndTheProgramGoesOn)
{
    FailingView view;
    Window().SetCurrentView(&view);
    Click("Copy");
    EXPECT_EQ(test::TakeMessageBoxTexts(Window()),
              std::vector<QString>{QStringLiteral("The clipboard is held by another program")});
    Click("Cut");
    EXPECT_EQ(test::TakeMessageBoxTexts(Window()), std::vector<QString>{QStringLiteral("Internal error")});
    // The same button and the next command still answer.
    Click("Copy");
    EXPECT_EQ(test::TakeMessageBoxTexts(Window()).size(), 1u);
    Click("Duplicate");
    EXPECT_EQ(view.duplicates, 1);
    EXPECT_TRUE(test::TakeMessageBoxTexts(Window()).empty());
    Window().SetCurrentView(nullptr);
}

}  // namespace
}  // namespace mw::gui
