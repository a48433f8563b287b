/*
 * Drives the editor of a report through its widgets and checks what reaches the report, and the
 * reverse. Edits go into the report at once, each as a history step whose message is compared. The
 * widget of the fixture does not follow changes by itself, so tests call Update before they rely
 * on rows or enabled states that depend on a change. The last tests cover an editor that rebuilds
 * itself from the event loop, alone and as a tab of the object dialog.
 */
#include <memory>
#include <string>

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/TaskTestUtils.h"
#include "domain/locations/Haul.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/panels/ObjectDialog.h"
#include "gui/reports/ReportWidget.h"
#include "gui/widgets/PropertySelectionWidget.h"
#include "gui/widgets/TreeOrderWidget.h"
#include "presentation/reports/Report.h"
#include "presentation/views/Settings.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"

namespace mw::gui {
namespace {

using presentation::Report;

// The report has four columns, and the tree shows one row for each in the same order: 0 name, 1
// startTime, 2 completion, 3 quantity. The tests address rows by these numbers.
class ReportWidgetTest : public test::GuiTest {
protected:
    ReportWidgetTest()
    {
        InTransaction([&] {
            m_report = &domain::test::Create<Report>(*presentation::FindSettings(Project()));
            m_report->useHierarchy.Set(false);
            m_report->columns.Set({"name", "startTime", "completion", "quantity"});
        });
        // The false makes an editor that waits for Update; the self-refreshing one is made with
        // true.
        m_widget = std::make_unique<ReportWidget>(nullptr, false);
        m_widget->SetReport(m_report);
    }

    QTreeWidget& Columns() { return *m_widget->GetColumnsWidget()->GetTreeWidget(); }
    // The row must exist, since topLevelItem gives null outside the range. Items are looked up
    // anew at each call, so no test holds on to a row across an Update.
    QTreeWidgetItem& Row(int row) { return *Columns().topLevelItem(row); }
    std::string LastStep() { return History().GetHead().GetMessage(); }
    bool HasEditor(int row, int column) { return Columns().isPersistentEditorOpen(&Row(row), column); }
    // Update is needed here because the change goes to the report past the widget.
    void Group(const Report::ColumnList& columns)
    {
        InTransaction([&] { m_report->groupBy.Set(columns); });
        m_widget->Update();
    }

    Report* m_report = nullptr;
    std::unique_ptr<ReportWidget> m_widget;
};

TEST_F(ReportWidgetTest, OptionsAreEnabledByTheSubjectAndTheNumberOfGroups)
{
    struct Case {
        Report::ColumnList groups;
        bool hierarchy;
        bool totals;
        bool crosstab;
    };
    // Hierarchy needs a report without groups, totals need at least one group, and cross
    // tabulation needs exactly two: a third group disables it again.
    const Case cases[] = {
        {{}, true, false, false},
        {{"name"}, false, true, false},
        {{"name", "startTime"}, false, true, true},
        {{"name", "startTime", "completion"}, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.groups.size());
        Group(c.groups);
        EXPECT_EQ(m_widget->GetHierarchyCheckBox()->isEnabled(), c.hierarchy);
        EXPECT_EQ(m_widget->GetTotalsCheckBox()->isEnabled(), c.totals);
        EXPECT_EQ(m_widget->GetCrosstabCheckBox()->isEnabled(), c.crosstab);
        EXPECT_TRUE(m_widget->GetSummariesCheckBox()->isEnabled());
    }
    // With no groups the hierarchy box would be enabled for tasks, as in the first case, so the
    // change of class alone disables it here.
    InTransaction([&] {
        m_report->groupBy.Set({});
        m_report->classId.Set(domain::Haul::GetStaticClassId());
    });
    m_widget->Update();
    EXPECT_FALSE(m_widget->GetHierarchyCheckBox()->isEnabled());

    // Without a report the widget is disabled and emptied: no rows and no chosen subject.
    m_widget->SetReport(nullptr);
    EXPECT_FALSE(m_widget->isEnabled());
    EXPECT_EQ(Columns().topLevelItemCount(), 0);
    EXPECT_EQ(m_widget->GetSubjectComboBox()->currentIndex(), -1);
}

TEST_F(ReportWidgetTest, FunctionAndWeightEditorsFollowTheGrouping)
{
    ASSERT_EQ(Columns().topLevelItemCount(), 4);
    for (int row = 0; row < 4; ++row) {
        EXPECT_FALSE(HasEditor(row, ReportWidget::FunctionColumn));
    }
    // A grouped column gets no function editor, the other three do. No function is chosen yet, so
    // there is no weight editor either.
    Group({"name"});
    EXPECT_EQ(Row(0).checkState(ReportWidget::GroupColumn), Qt::Checked);
    EXPECT_FALSE(HasEditor(0, ReportWidget::FunctionColumn));
    for (int row = 1; row < 4; ++row) {
        EXPECT_TRUE(HasEditor(row, ReportWidget::FunctionColumn));
        EXPECT_FALSE(HasEditor(row, ReportWidget::WeightColumn));
    }
    // Average brings the weight editor; the chosen position names a report column.
    Row(2).setData(ReportWidget::FunctionColumn, Qt::EditRole, static_cast<int>(Report::AVERAGE));
    EXPECT_EQ(m_report->GetAggregate("completion"), Report::AVERAGE);
    EXPECT_EQ(LastStep(), "Change report column function");
    // The weight editor appears with the rebuild after the function has changed, not with the edit
    // itself.
    m_widget->Update();
    ASSERT_TRUE(HasEditor(2, ReportWidget::WeightColumn));
    struct Case {
        int position;
        const char* stored;
    };
    // Position 0 means no weight, and the columns count from 1: 2 is startTime and 4 is quantity.
    // A position of -1, nothing chosen, clears the weight as well.
    const Case cases[] = {{4, "quantity"}, {0, ""}, {2, "startTime"}, {-1, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        Row(2).setData(ReportWidget::WeightColumn, Qt::EditRole, c.position);
        EXPECT_EQ(m_report->GetAggregateWeightColumn("completion"), c.stored);
        EXPECT_EQ(LastStep(), "Change report column weight");
    }
    // A stale position past the columns writes nothing.
    InTransaction([&] { m_report->SetAggregateWeightColumn("completion", "quantity"); });
    // With four columns 4 is the last valid position, so 5 must leave quantity in place.
    Row(2).setData(ReportWidget::WeightColumn, Qt::EditRole, 5);
    EXPECT_EQ(m_report->GetAggregateWeightColumn("completion"), "quantity");
}

TEST_F(ReportWidgetTest, IntervalCellsAreReadPerPropertyType)
{
    // Row 1 is a date and row 2 a number. The date cell holds an OptionItem with a position, the
    // number cell a list of texts.
    Group({"startTime", "completion"});
    QVariant dates = Row(1).data(ReportWidget::IntervalColumn, Qt::EditRole);
    ASSERT_EQ(dates.metaType(), QMetaType::fromType<OptionItem>());
    // No interval is stored yet, which the cell shows as -1.
    EXPECT_EQ(dates.value<OptionItem>().value, -1);
    EXPECT_TRUE(HasEditor(1, ReportWidget::IntervalColumn));
    OptionItem monthly = dates.value<OptionItem>();
    // Position 3 is stored under the name MONTH, as the single entry of the interval list.
    monthly.value = 3;
    Row(1).setData(ReportWidget::IntervalColumn, Qt::EditRole, QVariant::fromValue(monthly));
    ASSERT_EQ(m_report->GetGroupInterval("startTime").size(), 1U);
    EXPECT_EQ(std::get<std::string>(m_report->GetGroupInterval("startTime")[0]), "MONTH");
    EXPECT_EQ(LastStep(), "Change report column intervals");

    // A stored name outside the eight shows 8; reading that back writes nothing.
    InTransaction([&] { m_report->SetGroupInterval("startTime", {std::string("FORTNIGHT")}); });
    m_widget->Update();
    OptionItem unknown = Row(1).data(ReportWidget::IntervalColumn, Qt::EditRole).value<OptionItem>();
    EXPECT_EQ(unknown.value, 8);
    Row(1).setData(ReportWidget::IntervalColumn, Qt::EditRole, QStringList{});
    unknown.mode = 0;
    Row(1).setData(ReportWidget::IntervalColumn, Qt::EditRole, QVariant::fromValue(unknown));
    // The empty list has left no interval, and the 8 written after it has not brought a name back.
    EXPECT_TRUE(m_report->GetGroupInterval("startTime").empty());
    InTransaction([&] { m_report->SetGroupInterval("startTime", {std::string("FORTNIGHT")}); });
    // Here a name is stored when the 8 is written, and it must still be there afterwards.
    Row(1).setData(ReportWidget::IntervalColumn, Qt::EditRole, QVariant::fromValue(unknown));
    EXPECT_EQ(std::get<std::string>(m_report->GetGroupInterval("startTime")[0]), "FORTNIGHT");

    struct Case {
        QStringList entries;
        std::size_t stored;
        bool open;
    };
    // Numbers are stored as doubles and a closing "..." as text, which marks the open end. On its
    // own the "..." stores nothing, and an entry that is no number is left out: of 0, many, 5 two
    // remain.
    const Case cases[] = {
        {{"0", "10", "20", "..."}, 4, true},
        {{"..."}, 0, false},
        {{"0", "many", "5"}, 2, false},
    };
    ASSERT_EQ(Row(2).data(ReportWidget::IntervalColumn, Qt::EditRole).metaType(), QMetaType::fromType<QStringList>());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries.join(u';').toStdString());
        Row(2).setData(ReportWidget::IntervalColumn, Qt::EditRole, c.entries);
        const Report::IntervalList stored = m_report->GetGroupInterval("completion");
        ASSERT_EQ(stored.size(), c.stored);
        // Only the first case is open; its four entries make the access to the second one valid.
        if (c.open) {
            EXPECT_EQ(std::get<std::string>(stored.back()), "...");
            EXPECT_EQ(std::get<double>(stored[1]), 10.0);
        }
    }
    // Entries are read with the default locale, so under German "1,5" is one and a half.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Row(2).setData(ReportWidget::IntervalColumn, Qt::EditRole, QStringList{"1,5", "3"});
    // Set before the checks: a failing ASSERT_EQ returns from the test and would leave the German
    // locale to later tests.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const Report::IntervalList stored = m_report->GetGroupInterval("completion");
    ASSERT_EQ(stored.size(), 2U);
    EXPECT_EQ(std::get<double>(stored[0]), 1.5);
}

TEST_F(ReportWidgetTest, ColumnEditsEachMakeOneNamedStep)
{
    m_widget->GetNameEdit()->setText(QStringLiteral("Quarterly"));
    // setText does not send editingFinished, so the signal that ends a user's edit is sent by
    // hand.
    Q_EMIT m_widget->GetNameEdit()->editingFinished();
    EXPECT_EQ(LastStep(), "Change report name");
    EXPECT_EQ(m_report->GetName(), "Quarterly");

    Columns().clearSelection();
    Row(1).setSelected(true);
    // A double click on a row removes its column, here startTime.
    Q_EMIT Columns().itemDoubleClicked(&Row(1), 0);
    EXPECT_EQ(m_report->columns(), (Report::ColumnList{"name", "completion", "quantity"}));
    EXPECT_EQ(LastStep(), "Change report columns");

    // Brings the rows in line with the three remaining columns. Now row 2 is quantity; before the
    // update it may still be completion.
    m_widget->Update();
    Columns().clearSelection();
    Row(2).setSelected(true);
    m_widget->GetColumnsWidget()->GetMoveToTopButton()->click();
    EXPECT_EQ(m_report->columns(), (Report::ColumnList{"quantity", "name", "completion"}));
    EXPECT_EQ(LastStep(), "Change report column order");

    m_widget->GetPropertySelection()->GetResetButton()->click();
    EXPECT_TRUE(m_report->columns().empty());
    EXPECT_EQ(LastStep(), "Reset report columns");

    m_widget->Update();
    QTreeWidget& catalogue = *m_widget->GetPropertySelection()->GetAvailableTree();
    QTreeWidgetItem* heading = catalogue.topLevelItem(0);
    ASSERT_NE(heading, nullptr);
    ASSERT_GT(heading->childCount(), 0);
    // The property path is kept in the item's user role. It is read before the click, so the check
    // does not depend on what adding does to the catalogue.
    const QString added = heading->child(0)->data(0, Qt::UserRole).toString();
    heading->child(0)->setSelected(true);
    m_widget->GetPropertySelection()->GetAddButton()->click();
    EXPECT_EQ(m_report->columns(), (Report::ColumnList{added.toStdString()}));
    EXPECT_EQ(LastStep(), "Change report columns");

    // There are no groups, so the box is disabled for the user, but setChecked still changes it
    // and sends its signal.
    m_widget->GetTotalsCheckBox()->setChecked(true);
    EXPECT_TRUE(m_report->grandTotals());
    EXPECT_EQ(LastStep(), "Change report totals option");
}

TEST_F(ReportWidgetTest, SelectionAndCurrentItemSurviveARebuild)
{
    Row(1).setSelected(true);
    Row(3).setSelected(true);
    // NoUpdate moves the current item without touching the selection; otherwise row 1 could lose
    // its selection.
    Columns().setCurrentItem(&Row(3), 0, QItemSelectionModel::NoUpdate);
    // A change of groups affects what the rows show but not the columns, so row numbers mean the
    // same before and after the rebuild.
    InTransaction([&] { m_report->groupBy.Set({"name"}); });
    m_widget->Update();
    EXPECT_TRUE(Row(1).isSelected());
    EXPECT_TRUE(Row(3).isSelected());
    EXPECT_FALSE(Row(0).isSelected());
    EXPECT_EQ(Columns().currentItem(), &Row(3));
}

TEST_F(ReportWidgetTest, TheSelfRefreshingEditorRebuildsAfterItsOwnEdits)
{
    // Shows the same report as the fixture's widget, so one edit can be followed in both.
    ReportWidget editor(nullptr, true);
    editor.SetReport(m_report);
    editor.GetColumnsWidget()->GetTreeWidget()->topLevelItem(0)->setCheckState(ReportWidget::GroupColumn,
                                                                                Qt::Checked);
    EXPECT_EQ(m_report->groupBy(), Report::ColumnList{"name"});
    // The report has its group already, but the rebuild is still waiting in the event queue. It
    // does not run inside the tree's own change signal, and the box changes after processEvents.
    EXPECT_FALSE(editor.GetTotalsCheckBox()->isEnabled());
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor.GetTotalsCheckBox()->isEnabled());
    // The pane's editor waits for the main window.
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_widget->GetTotalsCheckBox()->isEnabled());
}

TEST_F(ReportWidgetTest, TheObjectDialogOfAReportHasASelfRefreshingReportTab)
{
    ObjectDialog dialog(*m_report, nullptr);
    QTabWidget& tabs = *dialog.GetTabWidget();
    // Stays -1 when no tab has that title, which the check after the loop catches before the index
    // is used.
    int index = -1;
    for (int tab = 0; tab < tabs.count(); ++tab) {
        if (tabs.tabText(tab) == QStringLiteral("Report")) {
            index = tab;
        }
    }
    ASSERT_NE(index, -1);
    // Gives null when the page is of another type, so the title alone is not enough to pass.
    auto* editor = qobject_cast<ReportWidget*>(tabs.widget(index));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetReport(), m_report);
    tabs.setCurrentIndex(index);
    editor->GetColumnsWidget()->GetTreeWidget()->topLevelItem(0)->setCheckState(ReportWidget::GroupColumn,
                                                                                Qt::Checked);
    // Runs the waiting rebuild; nobody calls Update here, so an enabled box shows that the dialog
    // made the self-refreshing kind.
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor->GetTotalsCheckBox()->isEnabled());
    // Pictures are written only when the variable names a folder. Both widgets are shown and their
    // events handled before the grab, so that layout is done.
    if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
        dialog.resize(640, 720);
        dialog.show();
        QCoreApplication::processEvents();
        dialog.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/report-tab.png"));
        m_widget->resize(360, 720);
        m_widget->show();
        QCoreApplication::processEvents();
        m_widget->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/report-pane.png"));
    }
}

}  // namespace
}  // namespace mw::gui
