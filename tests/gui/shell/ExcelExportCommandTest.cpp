/*
 * Triggers the ExportToExcel action in a real main window and checks the message boxes, the log
 * and the written workbook. The base fixture opens a window on a new document, and its destructor
 * resets the contexts and preferences that outlive the window. The derived fixture puts a view
 * into that window whose export throws whatever the test has set. One test runs that view through
 * a table of failures. The other exports a report through an answered file dialog and reads the
 * file back.
 */
#include <clocale>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "DesktopUrlRecorder.h"
#include "FileDialogAnswer.h"
#include "ModalAnswerer.h"
#include "QuietMainWindow.h"
#include "dock/DockWidget.h"
#include "domain/TaskTestUtils.h"
#include "domain/core/Exception.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/Exception.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/foundation/Preferences.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/services/ActionManager.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/DocumentViewManager.h"
#include "gui/shell/ViewFactories.h"
#include "importexport/excel/XlsxWorkbook.h"
#include "presentation/reports/Report.h"
#include "presentation/views/GanttViewSettings.h"
#include "serialization/StateManager.h"
#include "utils/Exception.h"
#include "utils/Log.h"

namespace mw::gui {
namespace {

/// A graphical view whose export fails as it is told.
class FailingExportView : public GraphicalView {
public:
    FailingExportView(DocumentViewManager& manager, const ViewIdType& id) : GraphicalView(manager, id, SceneFeature) {}

    const presentation::ViewSettings* GetViewSettings() const override { return nullptr; }
    presentation::ViewSettings* GetViewSettings() override { return nullptr; }
    QString MakePositionIndicatorText(const QPointF&) const override { return QString(); }
    void OnExportToExcel() override
    {
        // Counted before the failure is raised, so an export that ends in an exception is still
        // counted.
        ++exports;
        failure();
    }

    // Must be set before the command runs: calling an empty std::function throws
    // std::bad_function_call, which would look like a failure of the standard kind.
    std::function<void()> failure;
    int exports = 0;

protected:
    void UpdateScene(QGraphicsScene&) override {}
};

/// The program's window with a new document.
class WindowWithDocumentTest : public ::testing::Test {
protected:
    WindowWithDocumentTest()
    {
        m_window = test::MakeQuietMainWindow();
        QApplication::setActiveWindow(m_window.get());
        m_window->NewDocument();
    }
    ~WindowWithDocumentTest() override
    {
        // The window lets go of its current view first, while its views and document still exist.
        m_window->SetCurrentView(nullptr);
        m_window.reset();
        // The context manager is a singleton that outlives the window, so contexts of these names
        // are removed by hand and the next test in the process cannot find them.
        for (const char* name : {"Document", "Object", "View", "Grid", "DocumentView", "GraphicalView", "ReportView"}) {
            ContextManager::Instance().RemoveContext(QString::fromUtf8(name));
        }
        // The preferences are one object for the whole process; assigning defaults undoes whatever
        // a test or the window changed.
        GetPreferences() = Preferences();
    }

    // Runs the change inside a transaction on the document and commits it under the name "test".
    // If the change throws, the commit is not reached.
    template <class F>
    void InTransaction(F&& change)
    {
        Transaction transaction(m_window->GetDocument()->GetStateManager().GetTransactionManager(),
                                TransactionFlags::None);
        change();
        transaction.Commit(QStringLiteral("test"));
    }

    std::unique_ptr<MainWindow> m_window;
};

/// The window with a graphical view whose export fails as it is told.
class ExcelExportCommandTest : public WindowWithDocumentTest {
protected:
    ExcelExportCommandTest()
    {
        const ClassIdType kind = presentation::GanttViewSettings::GetStaticClassId();
        // The factory is looked up by kind and not by window, so it is replaced just for the one
        // NewView call. The Gantt kind then yields the failing view in place of the usual one.
        SetGenericViewFactory(kind, [kind](DocumentViewManager& manager) -> DocumentView* {
            return new FailingExportView(manager, kind);
        });
        dock::DockWidget* dockWidget = m_window->NewView(kind);
        SetGenericViewFactory(kind, {});
        // Stays null when no dock widget came back or it holds another type of view; the test
        // asserts on it before use.
        m_view = dockWidget != nullptr ? dynamic_cast<FailingExportView*>(dockWidget->GetWidget()) : nullptr;
    }

    FailingExportView* m_view = nullptr;
};

TEST_F(ExcelExportCommandTest, FailuresAreShownUnderTheCommandsTextAndNeverLeaveIt)
{
    ASSERT_NE(m_view, nullptr);
    // The command has to reach this view, so it must be the active graphical view before anything
    // is triggered.
    ASSERT_EQ(m_window->GetActiveGraphicalView(), m_view);
    struct Case {
        const char* what;
        std::function<void()> failure;
        std::vector<QString> shown;
        const char* logged;
    };
    // A standard exception shows a general text and keeps "basic_ios::clear" out of the box, while
    // the program's own exception shows its message as it is. A cancellation and a success both
    // show nothing; for these two the log is not checked.
    const Case cases[] = {
        {"standard", [] { throw std::runtime_error("basic_ios::clear"); }, {QStringLiteral("Unable to export Excel file")},
         "Unable to export Excel file: "},
        {"program", [] { throw Exception(QStringLiteral("The workbook is open elsewhere.")); },
         {QStringLiteral("The workbook is open elsewhere.")}, "mw::gui::Exception: The workbook is open elsewhere."},
        {"cancelled", [] { throw utils::UserCancelledException(); }, {}, nullptr},
        {"none", [] {}, {}, nullptr},
    };
    QAction* action = ActionManager::GetInstance()->GetAction(QStringLiteral("ExportToExcel"));
    ASSERT_NE(action, nullptr);
    for (const Case& c : cases) {
        m_view->failure = c.failure;
        // A new capture for each case, so that text logged by an earlier case cannot satisfy a
        // later one.
        utils::LogCapture log;
        // Qt ignores trigger() on a disabled action, and the case would then pass through without
        // an export.
        action->setEnabled(true);
        EXPECT_NO_THROW(action->trigger()) << c.what;
        EXPECT_EQ(test::TakeMessageBoxTexts(*m_window), c.shown) << c.what;
        if (c.logged != nullptr) {
            EXPECT_NE(log.GetText().find(c.logged), std::string::npos) << c.what << ": " << log.GetText();
        }
    }
    // Four cases must give four exports. Without this count "cancelled" and "none" would pass even
    // if the command never reached the view.
    EXPECT_EQ(m_view->exports, static_cast<int>(std::size(cases)));
}

/// The window with a report of its tasks' names and completions.
using ReportExcelExportTest = WindowWithDocumentTest;

TEST_F(ReportExcelExportTest, NamesStayTextsAndTheWorkbookOpens)
{
    presentation::Report* report = nullptr;
    InTransaction([&] {
        // The names invite conversion: as numbers "007" would lose its zeros, "1e3" would become
        // 1000 and " 12.50 " its spaces and last digit.
        const std::pair<std::string, double> tasks[] = {
            {"Cut 1", 0.5},
            {"007", 1.25},
            {"1e3", std::numeric_limits<double>::infinity()},
            {" 12.50 ", 2.5},
            // Past the 32,767 characters a cell holds.
            {std::string(40000, 'x'), 3.0},
        };
        for (const auto& [name, completion] : tasks) {
            domain::Task& task = domain::test::CreateTopTask(*GetProject());
            task.SetName(name);
            task.completion.Set(completion);
        }
        report = &domain::test::Create<presentation::Report>(*GetSettings());
        // With hierarchy and summaries off, the five tasks are expected as five plain rows. The
        // column order matters below: name is read from column 1 and completion from column 2.
        report->useHierarchy.Set(false);
        report->onlySummaries.Set(false);
        report->columns.Set({"name", "completion"});
    });
    ASSERT_NE(m_window->NewView(report->GetObjectId()), nullptr);
    QCoreApplication::processEvents();
    ASSERT_NE(m_window->GetActiveGraphicalView(), nullptr);

    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("report.xlsx"));
    // Set up before the trigger, because the export asks for its file name while trigger() is
    // still running.
    test::AnswerNextFileDialog([fileName](QFileDialog& dialog) { test::ChooseFile(dialog, fileName); });
    test::DesktopUrlRecorder opened;
    utils::LogCapture log;
    {
        // Numbers are written in the C locale whatever the thread's.
        const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
        // German writes 0.5 as "0,5", so a number formatted with the thread's locale would show up
        // in the read-back. Where this locale is not installed, setlocale changes nothing.
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
        ActionManager::GetInstance()->GetAction(QStringLiteral("ExportToExcel"))->trigger();
        // The earlier name was copied into a string because a later setlocale call may overwrite
        // the buffer it returns.
        std::setlocale(LC_NUMERIC, previous.c_str());
    }
    EXPECT_EQ(test::TakeMessageBoxTexts(*m_window), std::vector<QString>{});
    ASSERT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(fileName)});
    // Row 1 holds the headings and the tasks follow from row 2, so the fifth task, with 40000
    // characters, is in A6.
    EXPECT_NE(log.GetText().find("the text of cell A6 is cut to 32767 characters"), std::string::npos)
        << log.GetText();

    // Read back with the program's own reader, which refuses what no spreadsheet opens.
    const importexport::XlsxWorkbook workbook(QFile::encodeName(fileName).toStdString());
    const importexport::XlsxWorksheet& sheet = workbook.GetSheet(0);
    std::map<std::string, const importexport::XlsxCell*> completions;
    for (std::uint32_t row = 2; row <= sheet.GetHighestRow(); ++row) {
        const importexport::XlsxCell* name = sheet.FindCell(1, row);
        ASSERT_NE(name, nullptr) << row;
        // A shared string proves that the name was stored as text, even where it reads as a
        // number.
        EXPECT_EQ(name->GetType(), importexport::XlsxCell::Type::SHARED_STRING) << name->ToString();
        completions[name->ToString()] = sheet.FindCell(2, row);
    }
    // Names are the keys, so five entries mean that no row was lost and no two names became equal.
    EXPECT_EQ(completions.size(), 5U);
    for (const auto& [name, completion] :
         {std::pair{"Cut 1", 0.5}, std::pair{"007", 1.25}, std::pair{" 12.50 ", 2.5}}) {
        // The map's operator[] adds a null entry for an unknown name, so this catches both an
        // altered name and an empty completion cell.
        ASSERT_NE(completions[name], nullptr) << name;
        EXPECT_EQ(completions[name]->GetType(), importexport::XlsxCell::Type::NUMBER) << name;
        // Exact comparison works because 0.5, 1.25 and 2.5 have exact binary values.
        EXPECT_EQ(completions[name]->GetNumber(), completion) << name;
    }
    ASSERT_NE(completions[std::string(32767, 'x')], nullptr);
    EXPECT_EQ(completions[std::string(32767, 'x')]->GetNumber(), 3.0);
    // An infinite completion is no number of the workbook.
    EXPECT_TRUE(completions["1e3"] == nullptr ||
                completions["1e3"]->GetType() != importexport::XlsxCell::Type::NUMBER);
}

}  // namespace
}  // namespace mw::gui
