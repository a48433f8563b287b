/*
 * Checks a dialog that writes the current timing of tasks into a baseline, for all tasks, for
 * those already in it, or for the selected ones. The objects handed to the dialog decide which
 * baseline it shows and which choices are open. Tests prepare baselines with an old date, so that
 * after a run a refreshed entry can be told from one left alone. The last test covers a project
 * without a baseline, where the dialog makes one itself and a cancellation has to take it back.
 */
#include <QCheckBox>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "domain/tasks/Baseline.h"
#include "gui/foundation/ViewTypes.h"
#include "gui/panels/tasks/UpdateBaselineDialog.h"
#include "gui/widgets/ObjectComboBox.h"
#include "panels/tasks/TaskDialogTest.h"
#include "utils/Exception.h"

namespace mw::gui {
namespace {

// Three tasks without material or stations, as only their times matter here. They share one start
// and finish, so the start of any of them can stand for the current timing.
class UpdateBaselineDialogTest : public test::TaskDialogTest {
protected:
    UpdateBaselineDialogTest()
        : m_a(MakeTask("a", nullptr, nullptr, 0, 0, 0)), m_b(MakeTask("b", nullptr, nullptr, 0, 0, 0)),
          m_c(MakeTask("c", nullptr, nullptr, 0, 0, 0))
    {
        InTransaction([&] {
            for (domain::Task* task : {&m_a, &m_b, &m_c}) {
                task->startTime.Set(date::Date(2026, 3, 2, 8));
                task->finishTime.Set(date::Date(2026, 3, 6, 16));
            }
        });
    }
    /// A baseline holding the tasks at an old timing.
    domain::Baseline& MakeBaseline(const domain::TaskSet& tasks)
    {
        domain::Baseline* baseline = nullptr;
        InTransaction([&] {
            // Cleared right after it is made, so that it holds exactly the entries set below,
            // whatever the constructor put in. Start and finish both get kOld.
            baseline = domain::AnnounceCreated(new domain::Baseline(static_cast<domain::Object&>(Project())));
            baseline->Clear();
            for (const domain::Task* task : tasks) {
                baseline->SetTiming(*task, kOld, kOld);
            }
        });
        return *baseline;
    }
    // Accepts or rejects from a zero timer, once the event loop of exec() runs. With `ok` false,
    // exec() throws UserCancelledException instead of returning.
    static int Exec(UpdateBaselineDialog& dialog, bool ok)
    {
        QTimer::singleShot(0, &dialog, [&dialog, ok] { ok ? dialog.accept() : dialog.reject(); });
        return dialog.exec();
    }
    // The chosen option as a number, in the order used by the case tables: 0 for all tasks, 1 for
    // those in the baseline, 2 for the selected ones.
    static int Checked(UpdateBaselineDialog& dialog)
    {
        return dialog.GetAllTasksButton().isChecked() ? 0 : dialog.GetExistingTasksButton().isChecked() ? 1 : 2;
    }

    // Lies before the start set in the constructor, so an old entry never equals a refreshed one.
    static inline const date::Date kOld{2025, 1, 1};
    domain::Task& m_a;
    domain::Task& m_b;
    domain::Task& m_c;
};

TEST_F(UpdateBaselineDialogTest, TheChoicesFollowTheSelectionAndTheBaseline)
{
    // Made first on purpose: the dialog falls back to the project's first baseline when none is
    // selected, and the first three cases expect this one.
    domain::Baseline& some = MakeBaseline({&m_a});
    domain::Baseline& empty = MakeBaseline({});
    domain::Baseline& all = MakeBaseline({&m_a, &m_b, &m_c});
    // A choice is open only where it differs from taking all tasks: "existing" needs a baseline
    // that holds some tasks but not all, "selected" a selection of the same kind. The dialog
    // starts with the selected tasks where that is possible, otherwise with all.
    const struct {
        const char* name;
        ObjectSet selection;
        const domain::Baseline* shown;
        bool existing;
        bool selected;
        int checked;
    } cases[] = {
        // The project's baseline is its first.
        {"some tasks", {&m_a, &m_b}, &some, true, true, 2},
        {"every task", {&m_a, &m_b, &m_c}, &some, true, false, 0},
        {"no task", {}, &some, true, false, 0},
        {"an empty baseline", {&empty, &m_a}, &empty, false, true, 2},
        {"a baseline of every task", {&all}, &all, false, false, 0},
        {"the last of two baselines", {&all, &m_b}, &all, false, true, 2},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        UpdateBaselineDialog dialog(test.selection, nullptr);
        EXPECT_EQ(dialog.GetBaselineBox().GetCurrentObject(), test.shown);
        EXPECT_EQ(dialog.GetExistingTasksButton().isEnabled(), test.existing);
        EXPECT_EQ(dialog.GetSelectedTasksButton().isEnabled(), test.selected);
        EXPECT_EQ(Checked(dialog), test.checked);
        EXPECT_FALSE(dialog.GetRemoveOthersBox().isChecked());
    }
}

TEST_F(UpdateBaselineDialogTest, AnotherBaselineFallsBackToAllTasksWhereTheChoiceGoes)
{
    domain::Baseline& some = MakeBaseline({&m_a});
    domain::Baseline& empty = MakeBaseline({});
    // No baseline is selected, so the dialog begins with `some`, the project's first, which holds
    // only "a".
    UpdateBaselineDialog dialog({&m_c}, nullptr);
    dialog.GetExistingTasksButton().click();
    EXPECT_EQ(Checked(dialog), 1);
    // "c" is outside the selection's baseline entries only with the selected choice.
    EXPECT_FALSE(dialog.GetRemoveOthersBox().isEnabled());
    dialog.GetSelectedTasksButton().click();
    EXPECT_TRUE(dialog.GetRemoveOthersBox().isEnabled());
    dialog.GetExistingTasksButton().click();
    // The empty baseline has no existing tasks, so the checked choice becomes unavailable and the
    // dialog must move to all tasks instead of keeping a disabled button checked.
    dialog.GetBaselineBox().SetCurrentObject(&empty);
    EXPECT_FALSE(dialog.GetExistingTasksButton().isEnabled());
    EXPECT_EQ(Checked(dialog), 0);
    // The way back is open again: whether the choice is available follows the baseline shown, not
    // the earlier fallback.
    dialog.GetBaselineBox().SetCurrentObject(&some);
    EXPECT_TRUE(dialog.GetExistingTasksButton().isEnabled());
}

TEST_F(UpdateBaselineDialogTest, TheFourEffectsInOneStep)
{
    const date::Date now = m_a.startTime();
    // `after` lists the tasks in the baseline after the run and `refreshed` those with the current
    // timing. The baseline starts with "a" and "b", and "b" and "c" are selected: "selected tasks"
    // renews "b", adds "c" and leaves "a" at its old date, while removing the others drops "a".
    const struct {
        const char* name;
        int choice;
        bool removeOthers;
        domain::TaskSet after;
        domain::TaskSet refreshed;
    } cases[] = {
        {"all tasks", 0, false, {&m_a, &m_b, &m_c}, {&m_a, &m_b, &m_c}},
        {"existing tasks", 1, false, {&m_a, &m_b}, {&m_a, &m_b}},
        {"selected tasks", 2, false, {&m_a, &m_b, &m_c}, {&m_b, &m_c}},
        {"selected tasks only", 2, true, {&m_b, &m_c}, {&m_b, &m_c}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        domain::Baseline& baseline = MakeBaseline({&m_a, &m_b});
        // The baseline is part of the selection because those of earlier cases remain in the
        // project, and without it the dialog would show the first of them.
        UpdateBaselineDialog dialog({&baseline, &m_b, &m_c}, nullptr);
        (test.choice == 0   ? dialog.GetAllTasksButton()
         : test.choice == 1 ? dialog.GetExistingTasksButton()
                            : dialog.GetSelectedTasksButton())
            .click();
        // Comes after the choice, since the box is enabled only while the selected tasks are
        // chosen.
        dialog.GetRemoveOthersBox().setChecked(test.removeOthers);
        EXPECT_EQ(Exec(dialog, true), QDialog::Accepted);
        EXPECT_EQ(Head(), "Update Baseline");
        EXPECT_EQ(baseline.GetTasks(), test.after);
        for (const domain::Task* task : test.after) {
            // A task outside `refreshed` must still have kOld, which shows that a run leaves the
            // other entries untouched.
            EXPECT_EQ(baseline.GetStart(*task), test.refreshed.count(const_cast<domain::Task*>(task)) ? now : kOld)
                << task->GetName();
        }
    }
}

TEST_F(UpdateBaselineDialogTest, ABaselineMadeForAProjectWithoutOneGoesOnCancel)
{
    ASSERT_TRUE(Project().GetBaselines().empty());
    const std::string before = Head();
    {
        UpdateBaselineDialog dialog({&m_a}, nullptr);
        // The baseline is there as soon as the dialog is constructed, before exec() and before any
        // OK.
        ASSERT_EQ(Project().GetBaselines().size(), 1u);
        const auto* made = dynamic_cast<const domain::Baseline*>(dialog.GetBaselineBox().GetCurrentObject());
        ASSERT_EQ(made, Project().GetBaselines().front());
        // Made with every task's current timing.
        EXPECT_EQ(made->GetTasks(), (domain::TaskSet{&m_a, &m_b, &m_c}));
        // The throw comes out of exec() and is caught by the macro; the dialog is then destroyed
        // at the end of the block, before the project is checked.
        EXPECT_THROW(Exec(dialog, false), utils::UserCancelledException);
    }
    EXPECT_TRUE(Project().GetBaselines().empty());
    // The head is the same as before the dialog was built, so making the baseline and taking it
    // back leaves no step behind.
    EXPECT_EQ(Head(), before);
}

}  // namespace
}  // namespace mw::gui
