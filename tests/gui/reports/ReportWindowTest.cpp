/*
 * Drives the main window as a user would and checks what a report shows on screen, on printed
 * pages, in an exported workbook and after saving and opening again. The fixture builds a small
 * road project and one report; the tests then change the project in a transaction or work the
 * widgets of the report editor, let the event loop run, and read the grid's texts. That order
 * matters, since the grid and the editor take in a change while events are processed. Expected row
 * counts and sums are worked out from the fixture's twelve tasks and three summaries. The last
 * test makes its own window and checks the name field of the report pane.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QSettings>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <QLocale>

#include <gtest/gtest.h>

#include "../../../bench/common/RoadProject.h"
#include "DesktopUrlRecorder.h"
#include "dialogs/print/PrintCommand.h"
#include "dock/DockWidget.h"
#include "dock/Frame.h"
#include "FileDialogAnswer.h"
#include "common/TransactionTestUtils.h"
#include "QuietMainWindow.h"
#include "domain/TaskTestUtils.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "gui/dialogs/print/PrintDialog.h"
#include "gui/document/Document.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/ObjectValues.h"
#include "GuiTestUtils.h"
#include "gui/foundation/Preferences.h"
#include "gui/foundation/PropertyConversion.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/reports/ReportView.h"
#include "gui/reports/ReportWidget.h"
#include "gui/schedule/ObjectGridView.h"
#include "gui/services/ActionManager.h"
#include "gui/tables/ItemDelegate.h"
#include "gui/widgets/PropertySelectionWidget.h"
#include "gui/widgets/TreeOrderWidget.h"
#include "importexport/excel/XlsxWorkbook.h"
#include "presentation/reports/PrintSettings.h"
#include "presentation/reports/Report.h"
#include "presentation/views/ObjectGridViewSettings.h"
#include "presentation/views/Settings.h"
#include "serialization/StateManager.h"
#include "shell/ModalAnswerer.h"
#include "utils/Log.h"

namespace mw::gui {
namespace {

using presentation::Report;

/// The program's window on a small road project (cuts of earth and fills, in m3, with hauls
/// between them) and one report of it shown as the active view.
class ReportWindowTest : public ::testing::Test {
protected:
    // Builds the window first, because the transaction needs its document, and opens the view
    // last, because it is addressed by the ID of the report made in that transaction. Print
    // choices stored by an earlier run are removed so that printing does not start from them.
    ReportWindowTest()
    {
        QStandardPaths::setTestModeEnabled(true);
        QSettings().remove(QStringLiteral("PrintDialog"));
        m_window = test::MakeQuietMainWindow();
        m_window->NewDocument();
        InTransaction([&] {
            domain::Project& project = Project();
            bench::RoadProject road;
            bench::BuildRoadProject(project, road, 12, 3, 12, 4, nullptr);
            for (domain::Object* child : project.children()) {
                if (auto* material = dynamic_cast<domain::Material*>(child)) {
                    material->unit.Set("m3");
                }
            }
            // Each task a day later than the one before, three days long.
            for (std::size_t i = 0; i < road.tasks.size(); ++i) {
                // The days run on from 1 March: with twelve tasks, the last one (i = 11) starts on
                // 12 March and finishes on 15 March, so the day number stays inside the month.
                // More than 28 tasks would push the finish past 31.
                road.tasks[i]->startTime.Set(date::Date(2027, 3, 1 + static_cast<int>(i)));
                road.tasks[i]->finishTime.Set(date::Date(2027, 3, 4 + static_cast<int>(i)));
            }
            // The road description is local to this lambda, so its list of tasks is copied into
            // the fixture; the tests address tasks by their index in it.
            m_tasks = road.tasks;
            auto* settings = presentation::FindSettings(project);
            // A fixed page size keeps the page counts that the print tests expect independent of
            // any default size. It is higher than wide; the print itself chooses portrait or
            // landscape.
            settings->printSettings()->layoutPageSizeWidth.Set(595);
            settings->printSettings()->layoutPageSizeHeight.Set(842);
            // The report is made under the project's settings, where the test of saving later
            // finds it among their children. The fixture keeps a plain pointer and does not delete
            // it.
            m_report = new Report(*settings);
            m_report->NotifyCreated();
            m_report->SetName("Quantities");
            // Without hierarchy and with more than summaries, the plain report lists the three
            // summary tasks and the twelve others, 15 rows in all. The row numbers in the tests
            // rest on this.
            m_report->useHierarchy.Set(false);
            m_report->onlySummaries.Set(false);
            // The order here is used throughout: the index of a column in the grid is also its row
            // in the report editor, so "material" is grid column 1 and editor row 1.
            m_report->columns.Set({"name", "material", "quantity_u", "hauledQuantity_u", "startTime", "finishTime"});
        });
        m_window->NewView(m_report->GetObjectId());
        m_window->resize(1200, 800);
        m_window->show();
        QApplication::processEvents();
    }
    // Closes the window in the destructor's body, while all members still exist; the members are
    // destroyed only after that.
    ~ReportWindowTest() override { test::CloseQuietMainWindow(m_window); }

    // Asked from the window on each call and not kept, because opening a saved file puts another
    // project behind the window.
    domain::Project& Project() { return *m_window->GetDocument()->GetProject(); }
    // The change has run and is committed when this returns: the constructor uses m_report, which
    // is set inside the change, right afterwards. The view still needs a processEvents() before
    // its grid is read.
    template <class F>
    void InTransaction(F&& change)
    {
        mw::test::CommitInTransaction(m_window->GetDocument()->GetStateManager(), std::forward<F>(change));
    }
    // Looks up the active view on each call, as tests open other views. It works only while a
    // report is the active view, so a test that opened a sheet must bring the report back first.
    ReportView& View()
    {
        auto* view = dynamic_cast<ReportView*>(m_window->GetActiveGraphicalView());
        EXPECT_NE(view, nullptr);
        return *view;
    }
    // Row -1 holds the column headings and column -1 the headers of the rows, so Text(-1, 5) is
    // the sixth heading and GetData(total, -1) is the header of the total row.
    GraphicalView::Table& Grid() { return *View().GetGrid(); }
    /// The cell's text as the grid draws it.
    QString Text(int row, int column) { return ToString(Grid().GetData(row, column), QLocale(), {}, nullptr, QString()); }

    /// File > Print, in portrait (0) or landscape (1), into a PDF under `path`.
    void PrintToPdf(int orientation, const QString& path) { test::PrintCurrentViewToPdf(orientation, path); }
    /// The text of each page of the PDF.
    static QStringList PageTexts(const QString& path)
    {
        QPdfDocument pdf;
        // An EXPECT and not an ASSERT, since an ASSERT can only be used in a function that returns
        // void. A file that does not load is recorded as a failure here.
        EXPECT_EQ(pdf.load(path), QPdfDocument::Error::None);
        QStringList pages;
        for (int page = 0; page < pdf.pageCount(); ++page) {
            pages.append(pdf.getAllText(page).text());
        }
        return pages;
    }
    /// Prints in both orientations and checks that every heading and every cell of the last
    /// column is on the pages, with at least `minimumPages` pages.
    void ExpectEveryColumnPrinted(int minimumPages)
    {
        // The expected texts are read from the grid before printing, so the print is compared with
        // what the screen shows, in whatever locale and units are in force.
        QStringList headings;
        for (int column = 0; column < Grid().GetColumnCount(); ++column) {
            headings.append(Text(-1, column));
        }
        QStringList lastCells;
        for (int row = 0; row < Grid().GetRowCount(); ++row) {
            lastCells.append(Text(row, Grid().GetColumnCount() - 1));
        }
        for (const int orientation : {0, 1}) {
            SCOPED_TRACE(orientation == 0 ? "portrait" : "landscape");
            // The counter goes up with each print, so that no check reads the PDF of an earlier
            // one. A test that calls this function twice writes report-1.pdf to report-4.pdf.
            const QString path = m_folder.filePath(QStringLiteral("report-%1.pdf").arg(++m_prints));
            PrintToPdf(orientation, path);
            const QStringList pages = PageTexts(path);
            EXPECT_GE(pages.size(), minimumPages);
            // The pages are searched as one text, because a wide report spreads its columns over
            // several pages and a heading may stand on any of them. The line break keeps the end
            // of one page from running into the start of the next.
            const QString all = pages.join(u'\n');
            for (const QString& heading : headings) {
                EXPECT_TRUE(all.contains(heading)) << heading.toStdString();
            }
            for (const QString& cell : lastCells) {
                EXPECT_TRUE(all.contains(cell)) << cell.toStdString();
            }
            // Only with MW_SCREENSHOT_DIR set are the pages also saved as pictures, at one and a
            // half times their size in points, for someone to look at. Nothing is checked here,
            // and the same switch serves the window pictures in the tests below.
            if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
                QPdfDocument pdf;
                pdf.load(path);
                for (int page = 0; page < pdf.pageCount(); ++page) {
                    pdf.render(page, (pdf.pagePointSize(page) * 1.5).toSize())
                        .save(QDir(QString::fromLocal8Bit(folder))
                                  .filePath(QStringLiteral("report-%1-%2-%3.png").arg(minimumPages).arg(m_prints).arg(page)));
                }
            }
        }
    }

    /// The settings and preferences the tests change come back as they were, however a test ends.
    test::ScopedSettingsRestore m_settings;
    // Declared after the settings, so it is constructed after them and destroyed before them: the
    // settings are put back when the window is gone.
    std::unique_ptr<MainWindow> m_window;
    // The tasks without the summaries, six cuts and six fills, owned by the project. Like
    // m_report, these pointers belong to the document made in the constructor and are of no use
    // after another file is opened.
    std::vector<domain::Task*> m_tasks;
    Report* m_report = nullptr;
    // Holds the PDFs, project files and workbooks of one test and is removed together with the
    // fixture.
    QTemporaryDir m_folder;
    int m_prints = 0;
};

// Checks the print for two kinds of object with one report: first the tasks, then the hauls.
// Column count and last heading are asserted first, so that the print is known to be compared with
// the intended columns.
TEST_F(ReportWindowTest, FilePrintHasEveryColumnOfTheReport)
{
    QApplication::processEvents();
    ASSERT_EQ(Grid().GetColumnCount(), 6);
    ASSERT_EQ(Text(-1, 5), QStringLiteral("Finish"));
    ExpectEveryColumnPrinted(1);

    // The hauls report ends with the haul's ID.
    InTransaction([&] {
        m_report->classId.Set(domain::Haul::GetStaticClassId());
        m_report->columns.Set({"sourceMaterial", "quantity_u", "id"});
    });
    // Lets the view rebuild its columns after the committed change; the count on the next line
    // would otherwise be that of the task report.
    QApplication::processEvents();
    ASSERT_EQ(Grid().GetColumnCount(), 3);
    ExpectEveryColumnPrinted(1);
}

TEST_F(ReportWindowTest, FilePrintWritesDatesInTheLocaleInForceNotInTheOneOfLoading)
{
    // Preferences without a chosen date format, loaded while another locale was the default.
    const Preferences kept = GetPreferences();
    {
        // A default-constructed QLocale is the current default, so this keeps it for the end of
        // the block. The preferences are loaded while US English is the default, and the old
        // default is back before anything is drawn.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QSettings().remove(QStringLiteral("dateTimeFormat"));
        GetPreferences().Load();
        QLocale::setDefault(before);
    }
    // Row 1 is checked below, not row 0, because a summary task is listed above the first task.
    QApplication::processEvents();
    // The first task finishes on 4 March.
    EXPECT_EQ(Text(1, 5), QLocale().toString(QDate(2027, 3, 4), QLocale().dateFormat(QLocale::ShortFormat)));
    ExpectEveryColumnPrinted(1);
    GetPreferences() = kept;
}

TEST_F(ReportWindowTest, AReportWiderThanAPageContinuesOnFurtherPages)
{
    // Wider than the window, too: the columns out of view print as well.
    InTransaction([&] {
        m_report->columns.Set({"name", "material", "quantity_u", "hauledQuantity_u", "unhauledQuantity_u",
                               "startTime", "finishTime", "duration", "startStation_u", "centerOfMass_u",
                               "endStation_u", "location", "taskParent", "completion", "earlyStart", "earlyFinish",
                               "lateStart", "lateFinish", "baselineStart", "baselineFinish", "totalFloat", "WBS"});
    });
    QApplication::processEvents();
    ASSERT_EQ(Grid().GetColumnCount(), 22);
    // Proves the premise of the test: the last of the 22 columns, index 21, begins to the right of
    // the visible part of the grid. A wider window or fewer columns would make the print check say
    // nothing about hidden columns.
    ASSERT_GT(Grid().columnViewportPosition(21), Grid().viewport()->width());
    // At least three pages in portrait and in landscape alike, and each heading must be found on
    // one of them.
    ExpectEveryColumnPrinted(3);
}

/// The report editor of the window's pane, which follows the active report view.
ReportWidget& Editor(MainWindow& window)
{
    // The window can hold more than one report editor. One that has no report set is passed over,
    // so that the helpers below work the widgets of an editor tied to a report.
    for (ReportWidget* editor : window.findChildren<ReportWidget*>()) {
        if (editor->GetReport() != nullptr) {
            return *editor;
        }
    }
    ADD_FAILURE() << "no report editor";
    return *window.findChild<ReportWidget*>();
}

/// Picks the text in the list editor of the editor's row and column, as a click into its list does.
void PickInList(MainWindow& window, int row, int column, const QString& text)
{
    // Rows of this tree are the report's columns in their order, and its columns are the settings
    // of each, such as function, group, interval and weight.
    QTreeWidget& tree = *Editor(window).GetColumnsWidget()->GetTreeWidget();
    QWidget* editor = tree.indexWidget(tree.model()->index(row, column));
    auto* box = qobject_cast<QComboBox*>(editor);
    // The cell's widget may be the combo box itself or a container around it, so both are tried. A
    // cell without any widget leaves the box null and fails below.
    if (box == nullptr && editor != nullptr) {
        box = editor->findChild<QComboBox*>();
    }
    // A failing ASSERT leaves only this helper, not the test that called it; the test then goes on
    // and its own checks fail as well. The row number in the message tells which pick it was.
    ASSERT_NE(box, nullptr) << row;
    const int index = box->findText(text);
    ASSERT_NE(index, -1) << text.toStdString();
    box->setCurrentIndex(index);
    // Qt emits activated() only when a user picks an entry, not when the index is set by code, so
    // the signal is sent by hand to reach handlers that listen for a user's choice.
    Q_EMIT box->activated(index);
    QApplication::processEvents();
}

/// Picks the function in the Function editor of the editor's row.
void PickFunction(MainWindow& window, int row, const QString& function)
{
    PickInList(window, row, ReportWidget::FunctionColumn, function);
}

// Ticks or clears the Group box of the report column at this row. The change of the check state is
// what makes the editor change the report, so callers check groupBy() right after to make sure
// that it arrived.
void TickGroup(MainWindow& window, int row, bool on)
{
    QTreeWidget& tree = *Editor(window).GetColumnsWidget()->GetTreeWidget();
    tree.topLevelItem(row)->setCheckState(ReportWidget::GroupColumn, on ? Qt::Checked : Qt::Unchecked);
    QApplication::processEvents();
}

// Follows one set of totals through the whole path: set in the editor, shown in group rows and in
// the total row, undone, redone, and shown again without the grouping. Editor rows 0 to 5 are the
// fixture's columns from name to finishTime.
TEST_F(ReportWindowTest, TheTotalsTickedInTheEditorAddUpCountAndAreNamedTotal)
{
    TickGroup(*m_window, 1, true);
    ASSERT_EQ(m_report->groupBy(), Report::ColumnList{"material"});
    // A count works on texts too, so the name column gets one. The material column is left without
    // a function, and its cell in the total row is expected to be empty.
    PickFunction(*m_window, 0, QStringLiteral("Count"));
    PickFunction(*m_window, 2, QStringLiteral("Sum"));
    PickFunction(*m_window, 3, QStringLiteral("Sum"));
    PickFunction(*m_window, 4, QStringLiteral("Minimum"));
    PickFunction(*m_window, 5, QStringLiteral("Maximum"));
    Editor(*m_window).GetTotalsCheckBox()->click();
    QApplication::processEvents();
    ASSERT_TRUE(m_report->grandTotals());
    EXPECT_EQ(m_report->GetAggregate("name"), Report::COUNT);
    // No message box may have come up for any of the picks, for instance about a function that
    // does not suit a column.
    EXPECT_EQ(test::TakeMessageBoxTexts(*m_window), std::vector<QString>{});

    // Group rows of the summaries (no material), of earth and of fill, each followed by its
    // tasks, and the total row.
    const int total = Grid().GetRowCount() - 1;
    // Three group rows, three summaries, six cuts and six fills make 18 rows with indices 0 to 17,
    // so the total row has index 18.
    ASSERT_EQ(total, 3 + 3 + 6 + 6);
    std::map<QString, int> groups;
    for (int row = 0; row < total; ++row) {
        // Group rows are told from task rows by their bold type. They are kept under their
        // material's text; the group of the summaries has no material and so gets the empty key.
        if (Grid().IsBold(row, 0)) {
            groups[Text(row, 1)] = row;
        }
    }
    // Three different keys also prove that no two bold rows share a material, since a second one
    // would have replaced the first in the map.
    ASSERT_EQ(groups.size(), 3U);
    for (const QString& material : {QStringLiteral("Earth"), QStringLiteral("Fill")}) {
        SCOPED_TRACE(material.toStdString());
        ASSERT_EQ(groups.count(material), 1U);
        const int row = groups[material];
        EXPECT_EQ(Text(row, 0), QStringLiteral("6"));
        // Six tasks of 1000 m3 each give 6000 m3. The hauled quantity is the same, as all of it is
        // moved by the hauls.
        EXPECT_EQ(Text(row, 2), QStringLiteral("6000 m3"));
        EXPECT_EQ(Text(row, 3), QStringLiteral("6000 m3"));
        EXPECT_FALSE(Text(row, 4).isEmpty());
        EXPECT_FALSE(Text(row, 5).isEmpty());
    }
    // The total counts every task and adds the two materials' cubic metres.
    EXPECT_EQ(Text(total, 0), QStringLiteral("15"));
    // Material has no function, so the total row shows nothing here.
    EXPECT_EQ(Text(total, 1), QString());
    EXPECT_EQ(Text(total, 2), QStringLiteral("12000 m3"));
    EXPECT_EQ(Text(total, 3), QStringLiteral("12000 m3"));
    // The first task (a cut) starts first, the last (a fill) finishes last.
    EXPECT_EQ(Text(total, 4), Text(groups[QStringLiteral("Earth")], 4));
    EXPECT_EQ(Text(total, 5), Text(groups[QStringLiteral("Fill")], 5));
    // Without these two lines the checks above could pass with equal dates in both groups. Earth
    // and fill must differ, so the total has to pick the right one of the two.
    EXPECT_NE(Text(total, 4), Text(groups[QStringLiteral("Fill")], 4));
    EXPECT_NE(Text(total, 5), Text(groups[QStringLiteral("Earth")], 5));
    // The first cell of the total row is taken by the count, so the label stands in the row's
    // header. In the report of hauls below, whose first column has no function, the label is in
    // the cell itself.
    EXPECT_EQ(Grid().GetData(total, -1).toString(), QStringLiteral("Total"));

    if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
        m_window->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("report-groups.png")));
    }
    // Undo takes the totals back, redo brings them again.
    ActionManager::GetInstance()->GetAction(QStringLiteral("Undo"))->trigger();
    QApplication::processEvents();
    // Only the last step, the tick for the totals, is undone. Grouping and functions stay, so the
    // grid loses just one row, from 19 to 18.
    EXPECT_EQ(Grid().GetRowCount(), total);
    ActionManager::GetInstance()->GetAction(QStringLiteral("Redo"))->trigger();
    QApplication::processEvents();
    ASSERT_EQ(Grid().GetRowCount(), total + 1);
    EXPECT_EQ(Text(total, 2), QStringLiteral("12000 m3"));

    // Without its group the report totals the same rows.
    TickGroup(*m_window, 1, false);
    ASSERT_TRUE(m_report->groupBy().empty());
    // The three group rows are gone: three summaries, twelve tasks and the total row give 16 rows,
    // with the total at index 15.
    ASSERT_EQ(Grid().GetRowCount(), 3 + 12 + 1);
    EXPECT_EQ(Text(15, 0), QStringLiteral("15"));
    EXPECT_EQ(Text(15, 2), QStringLiteral("12000 m3"));
    EXPECT_EQ(Grid().GetData(15, -1).toString(), QStringLiteral("Total"));
    if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
        m_window->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("report-totals.png")));
    }
}

// Grouping by a number with a unit must cope with summaries that have none, without a message box
// and without a log entry about units.
TEST_F(ReportWindowTest, GroupingByTheQuantityGroupsAndTheHaulsTotalIsNamedTotal)
{
    // Made before the grouping is ticked, so that whatever the grouping logs is caught.
    utils::LogCapture log;
    TickGroup(*m_window, 2, true);
    ASSERT_EQ(m_report->groupBy(), Report::ColumnList{"quantity_u"});
    EXPECT_EQ(test::TakeMessageBoxTexts(*m_window), std::vector<QString>{});
    EXPECT_EQ(log.GetText().find("Incompatible units"), std::string::npos) << log.GetText();
    // The summaries without quantity, and the twelve tasks of 1000 m3 of earth or fill.
    std::vector<QString> groups;
    for (int row = 0; row < Grid().GetRowCount(); ++row) {
        if (Grid().IsBold(row, 2)) {
            groups.push_back(Text(row, 2));
        }
    }
    // All twelve tasks have 1000 m3 and fall into one group whatever their material; the summaries
    // form the other, with an empty text.
    EXPECT_EQ(groups, (std::vector<QString>{QString(), QStringLiteral("1000 m3")}));
    EXPECT_EQ(Grid().GetRowCount(), 2 + 3 + 12);

    // The hauls report grouped by its one source material.
    InTransaction([&] {
        m_report->classId.Set(domain::Haul::GetStaticClassId());
        // The grouping is cleared together with the change of class, so that the report of hauls
        // starts without the grouping chosen for the tasks.
        m_report->groupBy.Set({});
        m_report->columns.Set({"sourceMaterial", "quantity_u", "id"});
    });
    QApplication::processEvents();
    TickGroup(*m_window, 0, true);
    ASSERT_EQ(m_report->groupBy(), Report::ColumnList{"sourceMaterial"});
    PickFunction(*m_window, 1, QStringLiteral("Sum"));
    Editor(*m_window).GetTotalsCheckBox()->click();
    QApplication::processEvents();
    const int total = Grid().GetRowCount() - 1;
    // One group row for the single source material and twelve hauls give 13 rows, and the total
    // row follows at index 13.
    ASSERT_EQ(total, 1 + 12);
    EXPECT_EQ(Text(0, 0), QStringLiteral("Earth"));
    EXPECT_EQ(Text(total, 0), QStringLiteral("Total"));
    EXPECT_EQ(Text(total, 1), QStringLiteral("6000 m3"));
}

/// The line edit of the Interval editor in the editor's row.
QLineEdit* IntervalEdit(MainWindow& window, int row)
{
    // Finds the widget in the same way as PickInList, but returns null when the cell has no line
    // edit. The callers assert on that, so that the test itself stops.
    QTreeWidget& tree = *Editor(window).GetColumnsWidget()->GetTreeWidget();
    QWidget* editor = tree.indexWidget(tree.model()->index(row, ReportWidget::IntervalColumn));
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (edit == nullptr && editor != nullptr) {
        edit = editor->findChild<QLineEdit*>();
    }
    return edit;
}

// Leaving an untouched box must not count as an edit, while typing a value and emptying the box
// again are edits. Both quantities have to differ for this, as otherwise a wrong interval would
// not show in the groups.
TEST_F(ReportWindowTest, AnEmptyIntervalBoxPassedThroughRecordsNothingAndGroupsOnEachQuantity)
{
    // Fills of 2000 m3 beside the cuts of 1000 m3.
    InTransaction([&] {
        for (domain::Task* task : m_tasks) {
            if (task->GetMaterial()->GetName() != "Earth") {
                task->quantity.Set(2000.0);
            }
        }
    });
    QApplication::processEvents();
    TickGroup(*m_window, 2, true);
    ASSERT_EQ(m_report->groupBy(), Report::ColumnList{"quantity_u"});
    // Reads the grid at the time of the call, so one lambda serves before and after each change.
    // Bold rows are the groups, in the order in which they are listed.
    const auto groups = [this] {
        std::vector<QString> texts;
        for (int row = 0; row < Grid().GetRowCount(); ++row) {
            if (Grid().IsBold(row, 2)) {
                texts.push_back(Text(row, 2));
            }
        }
        return texts;
    };
    // The summaries without quantity, the cuts and the fills, each group followed by its tasks.
    const std::vector<QString> each{QString(), QStringLiteral("1000 m3"), QStringLiteral("2000 m3")};
    ASSERT_EQ(groups(), each);
    ASSERT_EQ(Grid().GetRowCount(), 3 + 3 + 12);
    // The text of the latest undo step, here from the grouping. A recorded change of the interval
    // would put its own text in its place, as the second loop shows.
    const QString undoText = m_window->GetDocument()->GetUndoText();

    struct Way {
        const char* what;
        std::function<void()> leave;
    };
    // The widget with the focus is looked up when the function is called, after the click into the
    // box, not when this table is built.
    const Way ways[] = {
        {"a click on the report", [&] { QTest::mouseClick(Grid().viewport(), Qt::LeftButton); }},
        {"Tab", [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }},
        {"Enter", [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        // Fetched again on each pass, so that the loop does not hold on to an editor that the tree
        // may have replaced in the meantime.
        QLineEdit* edit = IntervalEdit(*m_window, 2);
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(edit->text().isEmpty());
        QTest::mouseClick(edit, Qt::LeftButton);
        // Tab and Enter go to whichever widget has the focus, so without this check they could
        // pass while acting on some other widget.
        ASSERT_TRUE(edit->hasFocus());
        way.leave();
        QApplication::processEvents();
        EXPECT_EQ(m_window->GetDocument()->GetUndoText(), undoText);
        EXPECT_EQ(groups(), each);
        EXPECT_EQ(Grid().GetRowCount(), 3 + 3 + 12);
    }

    // A width of 1500 puts both quantities into one bucket; the box emptied again groups on
    // each quantity, also once saved and opened again.
    for (const QString& typed : {QStringLiteral("1500"), QString()}) {
        SCOPED_TRACE(typed.toStdString());
        QLineEdit* edit = IntervalEdit(*m_window, 2);
        ASSERT_NE(edit, nullptr);
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        // Deletes what the box holds before typing. In the second pass the text to type is empty,
        // so this deletion of 1500 is the whole edit.
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
        // Typing the width and emptying the box again are both recorded, in contrast to passing
        // through.
        EXPECT_EQ(m_window->GetDocument()->GetUndoText(), QStringLiteral("Change report column intervals"));
    }
    // The emptied box leaves an entry for the column in the intervals instead of removing it. The
    // groups must still be one for each quantity, and the file must keep it that way.
    EXPECT_EQ(m_report->groupIntervals().count("quantity_u"), 1U);
    EXPECT_EQ(groups(), each);
    const QString path = m_folder.filePath(QStringLiteral("intervals.mwproj"));
    m_window->Save(path, QString());
    QApplication::processEvents();
    m_window->Open(path);
    QApplication::processEvents();
    const domain::Object* reopened = nullptr;
    // The report is searched for by its name under the settings of the opened project, because
    // m_report came from the document that was open before.
    for (domain::Object* child : presentation::FindSettings(Project())->children()) {
        if (dynamic_cast<Report*>(child) != nullptr && child->GetName() == "Quantities") {
            reopened = child;
        }
    }
    ASSERT_NE(reopened, nullptr);
    m_window->NewView(reopened->GetObjectId());
    QApplication::processEvents();
    EXPECT_EQ(groups(), each);
    EXPECT_EQ(Grid().GetRowCount(), 3 + 3 + 12);
}

// Grouping goes by the quantity as the plan displays it, not by its exact value. One case has
// different values that read alike, the other has values that read differently once a decimal is
// shown.
TEST_F(ReportWindowTest, QuantitiesThatReadAlikeInThePlanDecimalsMakeOneGroup)
{
    struct Case {
        const char* what;
        int decimals;
        double first, second;
        std::vector<QString> groups;
        int rows;
    };
    // The two first tasks get other quantities than the 1000 m3 of the rest.
    const Case cases[] = {
        {"values just off 1000 shown as 1000", 0, 1000.0 - 3e-10, 1000.0 + 3e-10,
         {QString(), QStringLiteral("1000 m3")}, 2 + 3 + 12},
        {"a tenth more, shown with one decimal", 1, 1000.3, 1000.3,
         {QString(), QStringLiteral("1000") + QLocale().decimalPoint() + QStringLiteral("0 m3"),
          QStringLiteral("1000") + QLocale().decimalPoint() + QStringLiteral("3 m3")}, 3 + 3 + 12},
    };
    // The grouping is ticked once. Each case then changes only the decimals and the two
    // quantities, and the report has to form its groups anew from them.
    TickGroup(*m_window, 2, true);
    ASSERT_EQ(m_report->groupBy(), Report::ColumnList{"quantity_u"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InTransaction([&] {
            Project().SetDynamicProperty("decimalPlaces", std::any(c.decimals));
            m_tasks[0]->quantity.Set(c.first);
            m_tasks[1]->quantity.Set(c.second);
        });
        QApplication::processEvents();
        for (const auto& [task, quantity] : {std::pair{m_tasks[0], c.first}, std::pair{m_tasks[1], c.second}}) {
            const double stored = task->GetQuantity().value_or(0.0);
            ASSERT_NEAR(stored, quantity, 1e-6);
            // If storing had rounded the value to 1000, the first case would pass without testing
            // anything. An offset of 3e-10 is small but well above the spacing of doubles near
            // 1000, about 1e-13, so it does not get lost.
            ASSERT_NE(stored, std::round(stored)) << "the value is not a whole number";
        }
        // The rows at the top level: the groups, and a group of one shown as its task.
        std::vector<QString> groups;
        for (int row = 0; row < Grid().GetRowCount(); ++row) {
            // A task inside a group is indented with spaces in the first column, so a text without
            // a leading space belongs to the top level.
            if (!Text(row, 0).startsWith(u' ')) {
                groups.push_back(Text(row, 2));
            }
        }
        EXPECT_EQ(groups, c.groups);
        EXPECT_EQ(Grid().GetRowCount(), c.rows);
        if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
            m_window->grab().save(
                QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("report-groups-%1.png").arg(c.decimals)));
        }
    }
}

// The task without material carries a quantity of 5000 on purpose. If that weight were counted
// while its rate is left out, the average weighted by quantity would be 1080000 / 29000, about 37,
// instead of 45.
TEST_F(ReportWindowTest, AWeightedAverageWeighsOnlyTheRatesItTakesIn)
{
    InTransaction([&] {
        // As in a new project, the tasks without material measure in no unit.
        Project().nullMaterial()->unit.Set("");
        // Six cuts of 1000 m3 at 30 m3/h and six fills of 3000 m3 at 50 m3/h.
        for (domain::Task* task : m_tasks) {
            const bool cut = task->GetMaterial()->GetName() == "Earth";
            task->quantity.Set(cut ? 1000.0 : 3000.0);
            task->productionPerHour.Set(cut ? 30.0 : 50.0);
        }
        // A task without material, whose rate no average of m3/h takes in: nor its weight.
        domain::Task& clearSite = domain::test::CreateTopTask(Project());
        clearSite.SetName("Clear site");
        clearSite.quantity.Set(5000.0);
        clearSite.productionPerHour.Set(10.0);
        clearSite.startTime.Set(date::Date(2027, 3, 1));
        clearSite.finishTime.Set(date::Date(2027, 3, 2));
        // The order sets the editor rows used below: status is row 1 and the rate is row 4.
        m_report->columns.Set({"name", "status", "priority", "quantity_u", "productionPerHour_u"});
    });
    QApplication::processEvents();
    TickGroup(*m_window, 1, true);
    ASSERT_EQ(m_report->groupBy(), Report::ColumnList{"status"});
    PickFunction(*m_window, 4, QStringLiteral("Average"));
    Editor(*m_window).GetTotalsCheckBox()->click();
    QApplication::processEvents();
    const auto averages = [this] {
        std::vector<QString> texts;
        for (int row = 0; row < Grid().GetRowCount(); ++row) {
            // Groups without an average are skipped. The total row is bold as well, so the result
            // has two entries: the group of the tasks first, then the total.
            if (Grid().IsBold(row, 0) && !Text(row, 4).isEmpty()) {
                texts.push_back(Text(row, 4));
            }
        }
        return texts;
    };
    // The tasks' group and the total: (6 x 30 + 6 x 50) / 12 = 40.
    const std::vector<QString> plain{QStringLiteral("40 m3/h"), QStringLiteral("40 m3/h")};
    ASSERT_EQ(averages(), plain);

    struct Case {
        const char* weight;
        std::vector<QString> expected;
    };
    // Equal weights must give the plain average again, and unequal ones must shift it towards the
    // fills, which have the greater quantity and the higher rate.
    const Case cases[] = {
        // 500 on every task: the plain average.
        {"Priority", plain},
        // (6000 x 30 + 18000 x 50) / 24000 = 45.
        {"Quantity", {QStringLiteral("45 m3/h"), QStringLiteral("45 m3/h")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        PickInList(*m_window, 4, ReportWidget::WeightColumn, QString::fromUtf8(c.weight));
        EXPECT_EQ(m_window->GetDocument()->GetUndoText(), QStringLiteral("Change report column weight"));
        EXPECT_EQ(test::TakeMessageBoxTexts(*m_window), std::vector<QString>{});
        // The same texts must come out for the group and for the total, as both take in the same
        // twelve tasks.
        EXPECT_EQ(averages(), c.expected);
    }
}

// Covers three things on one project: sums and averages that pass over a task without unit, the
// same numbers in the exported workbook, and the colour shown in a group row. Materials and tasks
// get different colours so that it can be told which one is shown.
TEST_F(ReportWindowTest, GroupSumsLeaveOutATaskWithoutMaterialAndGroupColoursAreTheTasksOwn)
{
    using serialization::Color;
    domain::Task* clearSite = nullptr;
    std::vector<domain::Task*> cuts;
    std::vector<domain::Task*> fills;
    InTransaction([&] {
        // As in a new project, the tasks without material measure in no unit.
        Project().nullMaterial()->unit.Set("");
        for (domain::Object* child : Project().children()) {
            // The invisible materials are passed over, so only earth and fill get a colour here.
            if (auto* material = dynamic_cast<domain::Material*>(child); material != nullptr && !material->IsInvisible()) {
                // Earth in light coral, fill in olive drab.
                material->SetProperty("color", Color(material->GetName() == "Earth" ? 0xfff08080 : 0xff6b8e23));
            }
        }
        for (domain::Task* task : m_tasks) {
            (task->GetMaterial()->GetName() == "Earth" ? cuts : fills).push_back(task);
            // A colour of the task's own, which a task of a real material does not show.
            task->SetProperty("color", Color(0xffd2b48c));
            task->productionPerHour.Set(50.0);
        }
        for (domain::Task* fill : fills) {
            fill->quantity.Set(2000.0);
            fill->productionPerHour.Set(50.0);
        }
        clearSite = &domain::test::CreateTopTask(Project());
        clearSite->SetName("Clear site");
        clearSite->quantity.Set(0.0);
        clearSite->startTime.Set(date::Date(2027, 3, 1));
        clearSite->finishTime.Set(date::Date(2027, 3, 2));
        clearSite->SetProperty("color", Color(0xffffb6c1));
        m_report->columns.Set({"name", "status", "quantity_u", "hauledQuantity_u", "productionPerHour_u", "color"});
    });
    ASSERT_EQ(fills.size(), 6U);
    ASSERT_EQ(cuts.size(), 6U);
    // The rest of the test rests on this: a task made without naming a material has the project's
    // null material, whose unit was set to nothing above.
    ASSERT_EQ(clearSite->GetMaterial(), Project().nullMaterial());
    QApplication::processEvents();
    std::map<QString, int> rows;
    for (int row = 0; row < Grid().GetRowCount(); ++row) {
        // Maps names to rows while the report is still ungrouped, so that the texts have no
        // indent. The row numbers hold only until the grouping changes.
        rows[Text(row, 0)] = row;
    }
    ASSERT_EQ(rows.count(QStringLiteral("Clear site")), 1U);
    ASSERT_EQ(rows.count(QString::fromStdString(cuts[0]->GetName())), 1U);
    const int cutRow = rows[QString::fromStdString(cuts[0]->GetName())];
    EXPECT_EQ(Text(cutRow, 4), QStringLiteral("50 m3/h"));
    // Clear site has a quantity and a rate without unit, as the Tasks sheet shows them.
    EXPECT_EQ(Text(rows[QStringLiteral("Clear site")], 2), QStringLiteral("0"));
    // No rate was set for this task, so it shows zero, and with no unit of quantity only the "/h"
    // remains.
    EXPECT_EQ(Text(rows[QStringLiteral("Clear site")], 4), QStringLiteral("0 /h"));

    // Grouped on Status, with sums of the quantities and the average rate, and the totals.
    TickGroup(*m_window, 1, true);
    ASSERT_EQ(m_report->groupBy(), Report::ColumnList{"status"});
    PickFunction(*m_window, 2, QStringLiteral("Sum"));
    PickFunction(*m_window, 3, QStringLiteral("Sum"));
    PickFunction(*m_window, 4, QStringLiteral("Average"));
    Editor(*m_window).GetTotalsCheckBox()->click();
    QApplication::processEvents();
    EXPECT_EQ(test::TakeMessageBoxTexts(*m_window), std::vector<QString>{});
    const int total = Grid().GetRowCount() - 1;
    ASSERT_EQ(Text(total, 0), QStringLiteral("Total"));
    // 6 x 1000 m3 of earth and 6 x 2000 m3 of fill; the group rows of the 13 tasks' status.
    int grouped = 0;
    for (int row = 0; row < total; ++row) {
        // Group rows without a sum are passed over, so only the group that holds the twelve tasks
        // is compared.
        if (!Grid().IsBold(row, 0) || Text(row, 2).isEmpty()) {
            continue;
        }
        ++grouped;
        EXPECT_EQ(Text(row, 2), QStringLiteral("18000 m3")) << row;
        // Twelve rates of 50 give 50. Had the zero of Clear site been taken in, the result would
        // be 600 / 13, about 46.
        EXPECT_EQ(Text(row, 4), QStringLiteral("50 m3/h")) << row;
    }
    // Makes sure that the loop compared one group row; without it the loop would also pass if it
    // had found none.
    EXPECT_EQ(grouped, 1);
    EXPECT_EQ(Text(total, 2), QStringLiteral("18000 m3"));
    EXPECT_FALSE(Text(total, 3).isEmpty());
    EXPECT_EQ(Text(total, 4), QStringLiteral("50 m3/h"));

    // The exported workbook holds the same sums.
    const QString fileName = m_folder.filePath(QStringLiteral("grouped.xlsx"));
    // The answer has to be in place before the export is triggered, because the file dialog opens
    // during that call and waits for a choice.
    test::AnswerNextFileDialog([fileName](QFileDialog& dialog) { test::ChooseFile(dialog, fileName); });
    // Stands ready before the export as well, to record the address that the program opens when
    // the workbook is written. The single entry expected below is the file chosen in the dialog.
    const test::DesktopUrlRecorder opened;
    ActionManager::GetInstance()->GetAction(QStringLiteral("ExportToExcel"))->trigger();
    EXPECT_EQ(test::TakeMessageBoxTexts(*m_window), std::vector<QString>{});
    ASSERT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(fileName)});
    const importexport::XlsxWorkbook workbook(QFile::encodeName(fileName).toStdString());
    const importexport::XlsxWorksheet& sheet = workbook.GetSheet(0);
    std::vector<std::string> lastRow;
    // Columns of the sheet count from 1 while the vector counts from 0, so lastRow[2] is sheet
    // column 3, the quantity. A cell that is not there adds an empty text, which keeps the later
    // ones in place.
    for (std::uint32_t column = 1; column <= 5; ++column) {
        const importexport::XlsxCell* cell = sheet.FindCell(column, sheet.GetHighestRow());
        lastRow.push_back(cell != nullptr ? cell->ToString() : std::string());
    }
    // The workbook holds the bare numbers, without the units that the grid shows.
    EXPECT_EQ(lastRow[2], "18000");
    EXPECT_EQ(lastRow[4], "50");

    // Grouped by Quantity: each group row shows the colour its tasks are shown in.
    TickGroup(*m_window, 1, false);
    TickGroup(*m_window, 2, true);
    ASSERT_EQ(m_report->groupBy(), Report::ColumnList{"quantity_u"});
    QApplication::processEvents();
    // The new grouping has moved the rows, so the old numbers are dropped. Task names are indented
    // inside a group now and are trimmed to serve as keys again.
    rows.clear();
    for (int row = 0; row < Grid().GetRowCount(); ++row) {
        rows[Text(row, 0).trimmed()] = row;
    }
    std::map<QString, QString> groupColours;
    QString groupQuantity;
    // The total row is left out: it is bold too and would be taken for another group.
    for (int row = 0; row < Grid().GetRowCount() - 1; ++row) {
        if (Grid().IsBold(row, 0)) {
            // Remembers the latest group row, and the tasks that follow it are compared with it.
            // The group of the summaries has an empty quantity, so its rows are not compared.
            groupQuantity = Text(row, 2);
            groupColours[groupQuantity] = Text(row, 5);
        } else if (!groupQuantity.isEmpty() && Text(row, 2) == groupQuantity) {
            EXPECT_EQ(Text(row, 5), groupColours[groupQuantity]) << Text(row, 0).toStdString();
        }
    }
    EXPECT_EQ(groupColours[QStringLiteral("1000 m3")], Text(rows[QString::fromStdString(cuts[0]->GetName())], 5));
    EXPECT_EQ(groupColours[QStringLiteral("0")], Text(rows[QStringLiteral("Clear site")], 5));
    EXPECT_NE(groupColours[QStringLiteral("1000 m3")], groupColours[QStringLiteral("2000 m3")]);
    for (const QString& quantity : {QStringLiteral("0"), QStringLiteral("1000 m3"), QStringLiteral("2000 m3")}) {
        // Looking up a missing key in the map yields an empty text, so this also proves that a
        // group row was found for each of the three quantities.
        EXPECT_FALSE(groupColours[quantity].isEmpty()) << quantity.toStdString();
    }
    if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
        m_window->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("report-colours.png")));
    }
}


/// The objects of the class in the order in which a report without sorting and groups lists
/// them: the project tree, depth first.
void CollectListed(domain::Object& object, const ClassIdType& classId, std::vector<domain::Object*>& listed)
{
    // An object is added before its children, so the index in the list is the row in the report.
    // An invisible object is left out itself, but its children are still visited.
    if (object.GetClassId() == classId && !object.IsInvisible()) {
        listed.push_back(&object);
    }
    for (domain::Object* child : object.children()) {
        CollectListed(*child, classId, listed);
    }
}

/// The text that the table draws in the cell: its delegate's text of the cell's value.
QString DrawnText(const QTableView& table, int row, int column)
{
    // Goes through the table's own delegate, as painting does, so that two tables can be compared
    // by what they draw. A cell without a styled delegate gives an empty text.
    const QModelIndex index = table.model()->index(row, column);
    const auto* delegate = qobject_cast<const QStyledItemDelegate*>(table.itemDelegateForIndex(index));
    return delegate != nullptr ? delegate->displayText(index.data(Qt::DisplayRole), QLocale()) : QString();
}

/// In the report editor: the subject picked, the columns reset, then every property it offers
/// added as the user adds them (all of the available tree selected, then the Add button).
/// The report's columns then.
Report::ColumnList ChooseEveryOfferedColumn(MainWindow& window, const ClassIdType& subject)
{
    // Leaves the report with the full set of columns for its subject. The reset comes after the
    // subject is picked, so that the available tree lists the properties of the new class.
    ReportWidget& editor = Editor(window);
    QComboBox& subjects = *editor.GetSubjectComboBox();
    // A subject that the list does not offer gives index -1 and leaves the box without a choice;
    // the check of the class below then reports it.
    subjects.setCurrentIndex(subjects.findData(ToQUuid(subject)));
    QApplication::processEvents();
    EXPECT_EQ(editor.GetReport()->classId(), subject);
    PropertySelectionWidget& selection = *editor.GetPropertySelection();
    selection.GetResetButton()->click();
    QApplication::processEvents();
    QTreeWidget& tree = *selection.GetAvailableTree();
    // Selecting all in a tree view takes in only the rows that are unfolded, so properties inside
    // closed branches would be missed without this step.
    tree.expandAll();
    tree.selectAll();
    QTest::mouseClick(selection.GetAddButton(), Qt::LeftButton);
    QApplication::processEvents();
    return editor.GetReport()->columns();
}

// Compares the report cell by cell with two references: for hauls with a cell made directly from
// the property, for tasks with the sheet of the same columns. Links, a lag and working orders are
// set first so that those columns have something to show.
TEST_F(ReportWindowTest, EveryColumnOfATaskOrHaulReportReadsAsTheGridsShowIt)
{
    InTransaction([&] {
        // Links in both directions, one with a lag, and a task worked from its high end.
        domain::test::CreateDependency(*m_tasks[0], *m_tasks[1], true);
        domain::test::Create<domain::Dependency>(*m_tasks[2], *m_tasks[1], domain::DependencyType::StartStart,
                                                 date::Hours(8), true, false);
        m_tasks[3]->order.Set(domain::Task::Order::HIGH);
        m_tasks[4]->order.Set(domain::Task::Order::NON_LINEAR);
    });

    // A haul report first, its subject picked in the editor: each cell reads as a grid makes
    // the cell of that property of that haul.
    const Report::ColumnList haulColumns = ChooseEveryOfferedColumn(*m_window, domain::Haul::GetStaticClassId());
    // Guards the comparison below, which runs over the columns that the editor offered: a property
    // missing from the offer would otherwise go unnoticed.
    for (const char* column : {"source", "destination", "distance_u", "quantity_u"}) {
        EXPECT_NE(std::find(haulColumns.begin(), haulColumns.end(), column), haulColumns.end()) << column;
    }
    std::vector<domain::Object*> hauls;
    CollectListed(Project(), domain::Haul::GetStaticClassId(), hauls);
    ASSERT_FALSE(hauls.empty());
    // One row for each haul, in tree order, is what allows a row index to be used as an index into
    // the list.
    ASSERT_EQ(Grid().GetRowCount(), static_cast<int>(hauls.size()));
    ASSERT_EQ(Grid().GetColumnCount(), static_cast<int>(haulColumns.size()));
    // The reference delegate, independent of the report's table, which turns each value into text.
    const ItemDelegate cells;
    for (std::size_t column = 0; column < haulColumns.size(); ++column) {
        const QString path = QString::fromStdString(haulColumns[column]);
        const std::optional<serialization::PropertyInfo> info =
            ResolvePropertyPath(domain::Haul::GetStaticClassId(), path, true);
        ASSERT_TRUE(info) << haulColumns[column];
        for (std::size_t row = 0; row < hauls.size(); ++row) {
            const domain::Object& haul = *hauls[row];
            // What the grids put into the cell of a property, drawn by their delegate.
            const QVariant cell =
                PropertyValueToQVariant(*info, GetPropertyValue(haul, path), GetObjectCalendar(haul), &haul);
            EXPECT_EQ(DrawnText(Grid(), static_cast<int>(row), static_cast<int>(column)),
                      cells.displayText(cell, QLocale()))
                << haulColumns[column] << " of haul " << row;
        }
    }

    // Then the task report, against the Tasks sheet with the same columns.
    const Report::ColumnList taskColumns = ChooseEveryOfferedColumn(*m_window, domain::Task::GetStaticClassId());
    for (const char* column : {"predecessors", "successors", "order"}) {
        EXPECT_NE(std::find(taskColumns.begin(), taskColumns.end(), column), taskColumns.end()) << column;
    }
    // Kept as a reference while the report is still the active view, because Grid() looks at the
    // active view and the sheet is opened next.
    const GraphicalView::Table& report = Grid();
    // The sheet gets the same columns before it is opened, so that each heading of the report can
    // be found in it.
    InTransaction([&] { presentation::FindSettings(Project())->taskGridViewSettings()->columns.Set(taskColumns); });
    ObjectGridView& sheet = test::OpenGridView(*m_window, domain::Task::GetStaticClassId());
    std::vector<domain::Object*> listed;
    CollectListed(Project(), domain::Task::GetStaticClassId(), listed);
    ASSERT_EQ(report.GetRowCount(), static_cast<int>(listed.size()));
    // The sheet may list its tasks in another order than the report, so its rows are found by
    // their object and its columns by their heading.
    std::map<const domain::Object*, int> sheetRows;
    for (int row = 0; row < sheet.GetGrid()->GetRowCount(); ++row) {
        sheetRows[sheet.GetObjectOfRow(row)] = row;
    }
    std::map<QString, int> sheetColumns;
    for (int column = 0; column < sheet.GetGrid()->GetColumnCount(); ++column) {
        sheetColumns[sheet.GetGrid()->GetData(-1, column).toString()] = column;
    }
    int compared = 0;
    for (int column = 0; column < report.GetColumnCount(); ++column) {
        const QString heading = report.GetData(-1, column).toString();
        const auto sheetColumn = sheetColumns.find(heading);
        // A heading missing from the sheet is recorded as a failure, and the other columns are
        // still compared.
        if (sheetColumn == sheetColumns.end()) {
            ADD_FAILURE() << "no sheet column " << heading.toStdString();
            continue;
        }
        for (int row = 0; row < report.GetRowCount(); ++row) {
            const int sheetRow = sheetRows.at(listed[static_cast<std::size_t>(row)]);
            const QString expected = DrawnText(*sheet.GetGrid(), sheetRow, sheetColumn->second);
            EXPECT_EQ(DrawnText(report, row, column), expected)
                << heading.toStdString() << " of " << listed[static_cast<std::size_t>(row)]->GetName();
            ++compared;
        }
    }
    // Makes sure that cells were compared at all.
    EXPECT_GT(compared, 0);

    // Printed, the links are on the page as well.
    InTransaction([&] { m_report->columns.Set({"name", "order", "successors", "predecessors"}); });
    // Opens the report's view again, since the sheet was opened after it and Grid() and the print
    // both work on the active view.
    m_window->NewView(m_report->GetObjectId());
    QApplication::processEvents();
    // Column 3 holds the predecessors. Both links made at the start are named in the one cell,
    // separated by a semicolon.
    ASSERT_EQ(Text(2, 3), QStringLiteral("Earth 1; Earth 2"));
    ExpectEveryColumnPrinted(1);
    if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
        m_window->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("report-links.png")));
    }
}


/// A new report keeps its automatic name while the user only passes through the report
/// pane's Name field: clicked into and left by a click on the report, or by Tab.
TEST(ReportNameFieldTest, PassingThroughTheNameFieldRecordsNothingAndATypedNameRenames)
{
    // This test stands outside the fixture, so it sets up the test mode, the window and its layout
    // by itself. Its report is inserted with the command button, as it has to carry its automatic
    // name.
    QStandardPaths::setTestModeEnabled(true);
    // The panes where a first start puts them, whatever a window before left.
    for (const char* key : {"dockState", "geometry", "windowState"}) {
        QSettings().remove(QString::fromUtf8(key));
    }
    std::unique_ptr<MainWindow> window = test::MakeQuietMainWindow();
    window->NewDocument();
    QApplication::setActiveWindow(window.get());
    window->resize(1200, 800);
    window->show();
    // Focus and mouse clicks need a window that is really on the screen, so the test waits for
    // that and stops if it does not happen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTest::mouseClick(test::ShowCommandButton(*window, QStringLiteral("InsertReport")), Qt::LeftButton);
    QApplication::processEvents();
    auto* view = dynamic_cast<ReportView*>(window->GetActiveGraphicalView());
    ASSERT_NE(view, nullptr);
    Report& report = view->GetReport();
    ReportWidget* pane = nullptr;
    for (ReportWidget* widget : window->findChildren<ReportWidget*>()) {
        // There may be several report panes; the one wanted is visible and shows the report just
        // inserted.
        if (widget->isVisible() && widget->GetReport() == &report) {
            pane = widget;
        }
    }
    ASSERT_NE(pane, nullptr);
    const QTemporaryDir folder;
    // Saving clears the modified mark, so any change recorded afterwards shows up as a modified
    // document. The latest undo step is still the insertion of the report.
    window->Save(folder.filePath(QStringLiteral("Plan.mwproj")), QString());
    QApplication::processEvents();
    ASSERT_FALSE(window->isWindowModified());
    QLineEdit& name = *pane->GetNameEdit();
    const QString automatic = name.text();
    ASSERT_FALSE(automatic.isEmpty());
    ASSERT_TRUE(report.autoname());

    struct Way {
        const char* what;
        std::function<void()> leave;
    };
    // Keys are sent to the window with the focus and not to the field, so that they travel the way
    // real key presses do.
    const Way ways[] = {
        {"a click on the report", [&] { QTest::mouseClick(view->GetGrid()->viewport(), Qt::LeftButton); }},
        {"Tab", [&] { QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Tab); }},
        {"Enter", [&] { QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        QTest::mouseClick(&name, Qt::LeftButton);
        ASSERT_TRUE(name.hasFocus());
        way.leave();
        QApplication::processEvents();
        EXPECT_FALSE(window->GetDocument()->IsModified());
        EXPECT_FALSE(window->isWindowModified());
        EXPECT_EQ(window->GetDocument()->GetUndoText(), QStringLiteral("New Report"));
        EXPECT_TRUE(report.autoname());
        // The text must be unchanged too: leaving the field may neither store the shown name as a
        // typed one nor replace it.
        EXPECT_EQ(name.text(), automatic);
    }

    // A typed name is a rename, with the automatic name turned off.
    QTest::mouseClick(&name, Qt::LeftButton);
    // The automatic name is selected so that the typed letters replace it instead of being added
    // to it.
    name.selectAll();
    QTest::keyClicks(&name, QStringLiteral("Quarterly"));
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(window->GetDocument()->GetUndoText(), QStringLiteral("Change report name"));
    EXPECT_EQ(report.GetName(), "Quarterly");
    EXPECT_FALSE(report.autoname());
    EXPECT_TRUE(window->isWindowModified());

    // The view's tab follows the name, and its undo and redo.
    const auto tabText = [view] {
        // Climbs from the view through its parents until it meets the dock widget, whose frame
        // holds the tabs. If there is none, a failure is recorded and an empty text returned.
        QWidget* up = view->parentWidget();
        while (up != nullptr && qobject_cast<dock::DockWidget*>(up) == nullptr) {
            up = up->parentWidget();
        }
        auto* dockWidget = qobject_cast<dock::DockWidget*>(up);
        if (dockWidget == nullptr || dockWidget->GetFrame() == nullptr) {
            ADD_FAILURE() << "the report view has no tab";
            return QString();
        }
        const dock::TabWidget& tabs = dockWidget->GetFrame()->GetTabWidget();
        return tabs.tabText(tabs.indexOf(dockWidget));
    };
    // Only the name is looked for within the tab's text, so other text beside it does not matter.
    // The old name must be gone as well.
    EXPECT_TRUE(tabText().contains(QStringLiteral("Quarterly"))) << tabText().toStdString();
    EXPECT_FALSE(tabText().contains(automatic)) << tabText().toStdString();
    ActionManager::GetInstance()->GetAction(QStringLiteral("Undo"))->trigger();
    QApplication::processEvents();
    // Undo brings back the very name that the field showed before the typing, and the tab has to
    // follow it.
    EXPECT_EQ(report.GetName(), automatic.toStdString());
    EXPECT_TRUE(tabText().contains(automatic)) << tabText().toStdString();
    EXPECT_FALSE(tabText().contains(QStringLiteral("Quarterly"))) << tabText().toStdString();
    ActionManager::GetInstance()->GetAction(QStringLiteral("Redo"))->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(tabText().contains(QStringLiteral("Quarterly"))) << tabText().toStdString();
    test::CloseQuietMainWindow(window);
}

}  // namespace
}  // namespace mw::gui
