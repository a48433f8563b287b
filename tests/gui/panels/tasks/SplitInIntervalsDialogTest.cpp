/*
 * Checks a dialog that cuts tasks into pieces, either at regular stations or by a fixed quantity.
 * Tests set the dialog up through its child widgets, run it with OK, a rejection or a cancelled
 * progress, and then compare the station ranges of the project's tasks per material. They also
 * check the history, since a run has to be one step that a single undo takes back.
 */
#include <algorithm>
#include <utility>
#include <vector>

#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include "gui/panels/tasks/SplitInIntervalsDialog.h"
#include "panels/tasks/TaskDialogTest.h"
#include "utils/Exception.h"

namespace mw::gui {
namespace {

using Range = std::pair<double, double>;

// Reaches the dialog's controls by their position among its children: radio button 1 and spin box
// 1 belong to the fixed quantities, spin box 0 to the intervals. A new or reordered control in the
// dialog shifts these indices.
class SplitInIntervalsDialogTest : public test::TaskDialogTest {
protected:
    static QRadioButton& QuantitiesButton(SplitInIntervalsDialog& dialog)
    {
        return *dialog.findChildren<QRadioButton*>().at(1);
    }
    static QSpinBox& IntervalBox(SplitInIntervalsDialog& dialog) { return *dialog.findChildren<QSpinBox*>().at(0); }
    static QSpinBox& QuantityBox(SplitInIntervalsDialog& dialog) { return *dialog.findChildren<QSpinBox*>().at(1); }
    /// Runs the dialog; `change` sets it up before OK is clicked.
    template <class F>
    static int ExecWithOk(SplitInIntervalsDialog& dialog, F&& change)
    {
        // The zero timer fires once exec() has started its event loop, so `change` and the click
        // act on a running dialog. Capturing by reference is fine because exec() returns only
        // after the click.
        QTimer::singleShot(0, &dialog, [&] {
            change();
            dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        return dialog.exec();
    }
    /// The station ranges of the tasks on the material, in station order.
    std::vector<Range> Ranges(const domain::Material& material) const
    {
        std::vector<Range> ranges;
        for (const domain::Task* task : Project().GetTasks(true)) {
            if (task->GetMaterial() == &material) {
                // A task without stations gives {-1, -1}, which sorts ahead of the real ranges and
                // so comes first in the expected lists.
                ranges.emplace_back(task->GetStartStation().value_or(-1), task->GetEndStation().value_or(-1));
            }
        }
        std::sort(ranges.begin(), ranges.end());
        return ranges;
    }
};

// Two different materials with the same unit still allow fixed quantities; a different unit, or a
// material without one, rules them out and leaves the suffix empty.
TEST_F(SplitInIntervalsDialogTest, FixedQuantitiesAreOfferedOnlyForACommonUnit)
{
    domain::Material& cubic = MakeMaterial("m3", "Cubic");
    domain::Material& alsoCubic = MakeMaterial("m3", "Also cubic");
    domain::Material& tonnes = MakeMaterial("t", "Tonnes");
    domain::Material& none = MakeMaterial("", "None");
    domain::Task& a = MakeTask("a", &cubic, nullptr, 0, 100, 10);
    domain::Task& b = MakeTask("b", &alsoCubic, nullptr, 0, 100, 10);
    domain::Task& c = MakeTask("c", &tonnes, nullptr, 0, 100, 10);
    domain::Task& d = MakeTask("d", &none, nullptr, 0, 100, 10);
    const struct {
        domain::TaskSet tasks;
        bool offered;
        QString suffix;
    } cases[] = {
        {{&a}, true, QStringLiteral(" m3")},
        {{&a, &b}, true, QStringLiteral(" m3")},
        {{&a, &c}, false, QString()},
        {{&a, &d}, false, QString()},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.tasks.size());
        SplitInIntervalsDialog dialog(test.tasks, nullptr);
        EXPECT_EQ(QuantitiesButton(dialog).isEnabled(), test.offered);
        EXPECT_EQ(QuantityBox(dialog).suffix(), test.suffix);
        EXPECT_EQ(IntervalBox(dialog).suffix(), QStringLiteral(" m"));
        EXPECT_TRUE(IntervalBox(dialog).isEnabled());
        // Disabled even where quantities are offered, because the dialog starts with the intervals
        // chosen.
        EXPECT_FALSE(QuantityBox(dialog).isEnabled());
        EXPECT_EQ(IntervalBox(dialog).minimum(), 1);
        // The name holds just the number of tasks, so the cases with two tasks share a picture and
        // the last one stays.
        SaveShot(dialog, QStringLiteral("split-in-intervals-%1.png").arg(test.tasks.size()));
    }
}

// The dialog runs with its preset interval, which the expected ranges show to be 100 m. Cuts fall
// on multiples of it and not at steps from the start: 250 to 720 is cut at 300, 400, 500, 600 and
// 700, leaving shorter pieces at both ends.
TEST_F(SplitInIntervalsDialogTest, IntervalsCutAtMultiplesAboveTheStartInOneStep)
{
    domain::Material& first = MakeMaterial("m3", "First");
    domain::Material& second = MakeMaterial("m3", "Second");
    domain::Task& a = MakeTask("a", &first, nullptr, 250, 720, 470);
    // A start on a multiple: the first cut lies one interval further on.
    domain::Task& b = MakeTask("b", &second, nullptr, 200, 450, 250);
    // Counted before the run and again after the undo. The undo returns to this same head, which
    // must then have exactly one new child, the run as a single step.
    const std::size_t before = History().GetHead().GetChildren().size();
    SplitInIntervalsDialog dialog({&a, &b}, nullptr);
    EXPECT_EQ(ExecWithOk(dialog, [] {}), QDialog::Accepted);
    EXPECT_EQ(Ranges(first), (std::vector<Range>{{250, 300}, {300, 400}, {400, 500}, {500, 600}, {600, 700},
                                                 {700, 720}}));
    EXPECT_EQ(Ranges(second), (std::vector<Range>{{200, 300}, {300, 400}, {400, 450}}));
    EXPECT_EQ(Head(), "Split Tasks in Intervals");
    Doc().Undo();
    EXPECT_EQ(Ranges(first), (std::vector<Range>{{250, 720}}));
    EXPECT_EQ(Ranges(second), (std::vector<Range>{{200, 450}}));
    EXPECT_EQ(History().GetHead().GetChildren().size(), before + 1);
}

// "small" holds less than one piece of 100. "exact" holds just that and is not cut either, so no
// empty piece arises at its end.
TEST_F(SplitInIntervalsDialogTest, FixedQuantitiesLeaveSmallAndEmptyTasksWhole)
{
    domain::Material& material = MakeMaterial("m3");
    MakeTask("cut", &material, nullptr, 0, 100, 250);
    MakeTask("small", &material, nullptr, 200, 300, 80);
    MakeTask("exact", &material, nullptr, 400, 500, 100);
    MakeTask("empty", &material, nullptr, 0, 0, 0);
    domain::TaskSet tasks;
    // Hands all tasks of the project to the dialog, "empty" included, which has no stations to cut
    // at and must pass through unchanged.
    for (domain::Task* task : Project().GetTasks(true)) {
        tasks.insert(task);
    }
    SplitInIntervalsDialog dialog(tasks, nullptr);
    // The button is checked while the dialog runs, before OK; the piece size stays at its preset
    // of 100.
    EXPECT_EQ(ExecWithOk(dialog, [&] { QuantitiesButton(dialog).setChecked(true); }), QDialog::Accepted);
    // 250 in pieces of 100 from the low end: 100, 100 and the rest, at 40 and 80 m.
    EXPECT_EQ(Ranges(material), (std::vector<Range>{{-1, -1}, {0, 40}, {40, 80}, {80, 100}, {200, 300},
                                                    {400, 500}}));
    EXPECT_EQ(Head(), "Split Tasks in Intervals");
}

// Rejecting the dialog does not return a result: exec() throws the user's cancellation. The inner
// block destroys the dialog before the project is compared, so its destructor is covered too.
TEST_F(SplitInIntervalsDialogTest, CancelChangesNothing)
{
    domain::Material& material = MakeMaterial("m3");
    domain::Task& task = MakeTask("a", &material, nullptr, 250, 720, 470);
    const std::string before = Head();
    {
        SplitInIntervalsDialog dialog({&task}, nullptr);
        QTimer::singleShot(0, &dialog, [&] { dialog.reject(); });
        EXPECT_THROW(dialog.exec(), utils::UserCancelledException);
    }
    EXPECT_EQ(TaskCount(), 1u);
    EXPECT_EQ(Head(), before);
}

TEST_F(SplitInIntervalsDialogTest, ACancelledProgressTakesTheRunBackAndKeepsTheDialogOpen)
{
    domain::Material& material = MakeMaterial("m3");
    domain::TaskSet tasks;
    InTransaction([&] {
        // Many equal tasks give the run enough work for the cancellation to arrive while it is
        // under way.
        for (int i = 0; i < 250; ++i) {
            tasks.insert(
                domain::AnnounceCreated(new domain::Task(*Project().rootTask(), &material, nullptr, 0, 300, 30)));
        }
    });
    SplitInIntervalsDialog dialog(tasks, nullptr);
    AcceptCancelled(dialog);
    // Pieces made before the cancellation must be gone again, and the tasks whole.
    EXPECT_EQ(TaskCount(), 250u);
    // A second OK splits every task once.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The range 0 to 300 is cut at 100 and 200, so a task ends up as three: 250 * 3 = 750.
    // Leftovers of the cancelled run would make the number differ.
    EXPECT_EQ(TaskCount(), 750u);
}

}  // namespace
}  // namespace mw::gui
