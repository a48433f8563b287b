/*
 * Runs the import wizard over project files, workbooks and other kinds of file written into a
 * temporary folder. Some tests build the wizard themselves, others call the main window's Import()
 * and let an answerer press the buttons. The files are read into the wizard's own source project,
 * and only Finish copies from there into the open project, as one history step named "Import". The
 * tests therefore look at the head of the history, the open project's content and its modified
 * flag. As exec() and Import() block, the code that answers the wizard has to be queued or
 * installed beforehand.
 */
#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWizard>

#include <gtest/gtest.h>

#include "EditorPopups.h"
#include "GuiTestUtils.h"
#include "LoggedMessages.h"
#include "shell/ModalAnswerer.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "excel/ExcelTestFiles.h"
#include "gui/dialogs/import/ExcelQuantityImportPage.h"
#include "gui/dialogs/import/ImportMappingPage.h"
#include "gui/dialogs/import/ImportWizard.h"
#include "gui/document/Document.h"
#include "gui/foundation/Exception.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/Transaction.h"
#include "gui/shell/MainWindow.h"
#include "gui/tables/TableWidget.h"
#include "gui/widgets/ProgressDialog.h"
#include "serialization/HistoryManager.h"
#include "serialization/ObjectManager.h"
#include "serialization/Snapshot.h"
#include "serialization/StateManager.h"
#include "utils/Exception.h"
#include "utils/Progress.h"
#include "utils/StringConversion.h"

namespace mw::gui {
namespace {

/// The wizard over files written at test time, beside the main window's open project.
class ImportWizardTest : public test::GuiTest {
protected:
    // Runs before the base class is torn down, while the window can still be asked for message
    // boxes a test left behind.
    ~ImportWizardTest() override { test::TakeMessageBoxTexts(Window()); }

    /// A project file with one location, one material and one task of it per name given,
    /// saved from the window's document, which a new empty one then replaces.
    QString WriteProject(const std::string& fileName, const std::string& location,
                         const std::vector<std::string>& tasks)
    {
        const QString path = m_folder.filePath(QString::fromStdString(fileName));
        // The objects are committed before Save() is called below.
        InTransaction([&] {
            domain::Project& project = Project();
            auto* road = domain::AnnounceCreated(new domain::Location(project));
            road->name.Set(location);
            auto* earth = domain::AnnounceCreated(new domain::Material(static_cast<domain::Object&>(project)));
            // The file name is part of the material's name, so two files can share a location
            // while their materials stay apart, as "Earth a.mwproj" and "Earth b.mwproj".
            earth->name.Set("Earth " + fileName);
            for (const std::string& name : tasks) {
                auto* task =
                    domain::AnnounceCreated(new domain::Task(*project.rootTask(), earth, road, 0.0, 100.0, 50.0));
                task->name.Set(name);
            }
        });
        Doc().Save(path);
        // From here on Project() and Doc() mean the new document, so a test must fetch them again
        // and not keep pointers from before this call.
        Window().NewDocument();
        return path;
    }
    QString WriteWorkbook(const std::string& fileName)
    {
        const QString path = m_folder.filePath(QString::fromStdString(fileName));
        // The smallest sheet by stations: names in row 1, units in row 2, then one row per
        // station. Rows and columns count from 1, so Sand has 10 at station 0 and 20 at station
        // 100.
        importexport::test::SheetSpec sheet("Quantities");
        sheet.SetRow(1, 1, {std::string("Station"), std::string("Sand")});
        sheet.SetRow(2, 1, {std::string(""), std::string("m3")});
        sheet.SetRow(3, 1, {0.0, 10.0});
        sheet.SetRow(4, 1, {100.0, 20.0});
        importexport::test::WriteWorkbook(path.toStdString(), {sheet});
        return path;
    }
    // Puts raw bytes under any file name, for files the wizard has to ignore or refuse.
    QString WriteOther(const std::string& fileName, const QByteArray& content)
    {
        const QString path = m_folder.filePath(QString::fromStdString(fileName));
        QFile file(path);
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
    static std::vector<std::string> Names(const std::vector<domain::Task*>& tasks)
    {
        std::vector<std::string> names;
        for (const domain::Task* task : tasks) {
            names.push_back(task->GetName());
        }
        // Sorted so that expectations do not depend on the order of tasks in the project.
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::vector<std::string> LocationNames(const domain::Project& project)
    {
        std::vector<std::string> names;
        for (const domain::Location* location : project.GetLocations(true)) {
            names.push_back(location->GetName());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // The message of the newest history step. The same text before and after is how the tests see
    // that no import was committed.
    std::string Head() const { return History().GetHead().GetMessage(); }
    // Counts all objects in the open project's manager. Taken in the middle of a run, it includes
    // what the run has made so far.
    std::size_t OpenObjectCount() { return Project().GetManager().GetObjectManager().GetObjects().size(); }

    // Removed with its content when the fixture goes, so tests can use the same file names without
    // meeting each other's files.
    QTemporaryDir m_folder;
};

TEST_F(ImportWizardTest, WorkbooksWinOverProjectFilesAndOtherKindsAreIgnored)
{
    const QString project = WriteProject("a.mwproj", "Road", {"Cut"});
    const QString workbook = WriteWorkbook("q.xlsx");
    const QString pdf = WriteOther("notes.pdf", "%PDF-1.4");

    {
        ImportWizard wizard({project, workbook, pdf}, &Window());
        ASSERT_NE(wizard.GetExcelPage(), nullptr);
        // The workbook page comes first and the mapping page second.
        EXPECT_EQ(wizard.pageIds().size(), 2);
        EXPECT_EQ(wizard.page(wizard.pageIds().front()), wizard.GetExcelPage());
        // The project file was not read.
        EXPECT_TRUE(wizard.GetSourceProject().GetTasks(true).empty());
        EXPECT_EQ(wizard.buttonText(QWizard::FinishButton), QStringLiteral("Import"));
        EXPECT_EQ(wizard.windowTitle(), QStringLiteral("Import"));
    }
    {
        // A file of another kind is no error: the wizard still opens, on the mapping page alone
        // and with an empty source.
        ImportWizard wizard({pdf}, &Window());
        EXPECT_EQ(wizard.GetExcelPage(), nullptr);
        EXPECT_EQ(wizard.pageIds().size(), 1);
        EXPECT_EQ(wizard.page(wizard.pageIds().front()), &wizard.GetMappingPage());
        EXPECT_TRUE(wizard.GetSourceProject().GetTasks(true).empty());
    }
}

TEST_F(ImportWizardTest, TheRefusedListsThrowBeforeAnythingIsRead)
{
    // An empty list is treated like a cancel by the user and not as a failure.
    EXPECT_THROW(ImportWizard({}, &Window()), utils::UserCancelledException);
    const QString retired = WriteOther("old.txl", "<x/>");
    // The type matters here: this must be the program's own exception, while for the broken file
    // below any exception will do.
    EXPECT_THROW(ImportWizard({retired}, &Window()), Exception);
    const QString broken = WriteOther("broken.mwproj", "not a project");
    EXPECT_ANY_THROW(ImportWizard({broken}, &Window()));
    EXPECT_FALSE(Doc().IsModified());
}

TEST_F(ImportWizardTest, TwoProjectFilesAccumulateAndLocationsOfOneNameMerge)
{
    const QString first = WriteProject("a.mwproj", "Road", {"Cut A", "Fill A"});
    const QString second = WriteProject("b.mwproj", "Road", {"Cut B"});

    ImportWizard wizard({first, second}, &Window());

    const domain::Project& source = wizard.GetSourceProject();
    // The tasks of both files are there, three in all, while "Road" occurs in each file and ends
    // up in the source once.
    EXPECT_EQ(Names(source.GetTasks(true)), (std::vector<std::string>{"Cut A", "Cut B", "Fill A"}));
    EXPECT_EQ(LocationNames(source), std::vector<std::string>{"Road"});
    // Nothing reaches the open project before the last page's Import.
    EXPECT_TRUE(Project().GetTasks(true).empty());
}

TEST_F(ImportWizardTest, FinishingImportsInOneStepAndCancellingChangesNothing)
{
    const QString file = WriteProject("a.mwproj", "Road", {"Cut", "Fill"});
    // Read after WriteProject(), so it is the head of the new empty document.
    const std::string before = Head();
    {
        ImportWizard wizard({file}, &Window());
        // A timer of 0 ms fires once exec() runs its event loop. With the wizard as context, the
        // call is dropped if the wizard is gone by then.
        QTimer::singleShot(0, &wizard, [&wizard] { wizard.reject(); });
        // A cancel leaves exec() as an exception and not as a Rejected result.
        EXPECT_THROW(wizard.exec(), utils::UserCancelledException);
    }
    EXPECT_EQ(Head(), before);
    EXPECT_TRUE(Project().GetTasks(true).empty());

    {
        ImportWizard wizard({file}, &Window());
        // A project file gives a wizard with the mapping page only, so Finish can be pressed at
        // once.
        QTimer::singleShot(0, &wizard, [&wizard] { wizard.button(QWizard::FinishButton)->click(); });
        EXPECT_EQ(wizard.exec(), QDialog::Accepted);
    }
    EXPECT_EQ(Head(), "Import");
    EXPECT_EQ(Names(Project().GetTasks(true)), (std::vector<std::string>{"Cut", "Fill"}));
    EXPECT_EQ(LocationNames(Project()), std::vector<std::string>{"Road"});
    // One single undo has to take back both tasks, which shows that the import is one step.
    Doc().Undo();
    EXPECT_TRUE(Project().GetTasks(true).empty());
}

/// Acts once, on the first report of a started run, while the run's dialog is shown.
class FirstProgress : public utils::ProgressObserver {
public:
    explicit FirstProgress(std::function<void(ProgressDialog&)> action) : m_action(std::move(action)) {}

    void OnReport(double fraction) override
    {
        // The order of the tests matters. A report of 0.0 returns before std::exchange runs and
        // leaves m_done false; a following 0.3 sets it and acts; a later 0.6 finds it set and
        // returns.
        if (fraction <= 0.0 || fraction >= 1.0 || std::exchange(m_done, true)) {
            return;
        }
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<ProgressDialog*>(widget); dialog != nullptr && dialog->isVisible()) {
                // Text and button are noted before the action, because the action may throw and
                // nothing after it would run.
                m_text = dialog->findChild<QLabel*>()->text();
                m_cancelShown = dialog->findChild<QDialogButtonBox*>()->isVisible();
                // An exception from here passes through OnReport() into the code that reported the
                // progress, as if the run itself had failed.
                m_action(*dialog);
                return;
            }
        }
        // Reached only when the loop found no visible dialog, since finding one returns above.
        ADD_FAILURE() << "no progress dialog shown";
    }

    // Stays empty when no report between 0 and 1 arrived.
    QString m_text;
    bool m_cancelShown = false;

private:
    std::function<void(ProgressDialog&)> m_action;
    bool m_done = false;
};

TEST_F(ImportWizardTest, TheLastStepShowsProgressAndACancelOrFailureDropsAllOfIt)
{
    struct Case {
        const char* name;
        std::function<void(ProgressDialog&)> action;
        // Gets the exception that came out of exec(), to rethrow it and look at its type.
        std::function<void(const std::exception_ptr&)> expectThrown;
    };
    const Case cases[] = {
        {"cancel",
         [](ProgressDialog& dialog) {
             dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
         },
         [](const std::exception_ptr& thrown) {
             EXPECT_THROW(std::rethrow_exception(thrown), utils::UserCancelledException);
         }},
        {"failure", [](ProgressDialog&) { throw std::runtime_error("disk gone"); },
         [](const std::exception_ptr& thrown) {
             // Written out by hand because the message is to be checked as well as the type. The
             // last catch turns another type into a failure of this case only.
             try {
                 std::rethrow_exception(thrown);
             } catch (const std::runtime_error& e) {
                 EXPECT_STREQ(e.what(), "disk gone");
             } catch (...) {
                 ADD_FAILURE() << "another exception";
             }
         }},
    };
    const QString file = WriteProject("a.mwproj", "Road", {"Cut", "Fill", "Ditch"});
    const std::string before = Head();
    // Both cases run against the same open document, so the second also relies on the first having
    // left nothing behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::exception_ptr thrown;
        // Becomes true only if click() returns normally. That shows the exception does not travel
        // through the button's click but comes out of exec().
        bool finished = false;
        {
            ImportWizard wizard({file}, &Window());
            const std::size_t objectsBefore = OpenObjectCount();
            std::size_t objectsDuring = 0;
            FirstProgress progress([&](ProgressDialog& dialog) {
                // Counted before the action, which ends the run.
                objectsDuring = OpenObjectCount();
                c.action(dialog);
            });
            // Captures locals by reference, which is fine because it runs inside exec() below,
            // while they are all alive.
            QTimer::singleShot(0, &wizard, [&] {
                wizard.button(QWizard::FinishButton)->click();
                finished = true;
            });
            try {
                wizard.exec();
            } catch (...) {
                // Kept beyond the block, so that the wizard is already destroyed when the
                // exception and the open project are checked.
                thrown = std::current_exception();
            }
            // The run had made objects in the open project before it stopped.
            EXPECT_GT(objectsDuring, objectsBefore);
            EXPECT_TRUE(finished);
            EXPECT_EQ(progress.m_text, QStringLiteral("Importing project..."));
            EXPECT_TRUE(progress.m_cancelShown);
            // The wizard has closed although the import did not succeed.
            EXPECT_FALSE(wizard.isVisible());
        }
        // Has to be fatal, since rethrowing a null exception_ptr is undefined behaviour.
        ASSERT_TRUE(thrown);
        c.expectThrown(thrown);
        // Head, tasks, locations and modified flag together show that the objects counted during
        // the run are gone again.
        EXPECT_EQ(Head(), before);
        EXPECT_TRUE(Project().GetTasks(true).empty());
        EXPECT_EQ(LocationNames(Project()), std::vector<std::string>{});
        EXPECT_FALSE(Doc().IsModified());
    }
}

TEST_F(ImportWizardTest, AFailureWithTheSecondFileLeavesNothingOfTheFirst)
{
    const QString first = WriteProject("a.mwproj", "Road", {"Cut"});
    const QString broken = WriteOther("b.mwproj", "not a project");
    const std::string before = Head();

    // The first file is good and the second is not, so the constructor throws and there is no
    // wizard to close.
    EXPECT_ANY_THROW(ImportWizard({first, broken}, &Window()));

    EXPECT_EQ(Head(), before);
    EXPECT_TRUE(Project().GetTasks(true).empty());
    EXPECT_EQ(LocationNames(Project()), std::vector<std::string>{});
    EXPECT_FALSE(Doc().IsModified());
}

TEST_F(ImportWizardTest, TheWorkbookPathImportsTheCheckedSheetsOnNext)
{
    const QString workbook = WriteWorkbook("q.xlsx");
    ImportWizard wizard({workbook}, &Window());
    QTimer::singleShot(0, &wizard, [&wizard] {
        // Leaving the workbook page is what reads the checked sheets, so the source project has
        // tasks only after this call.
        wizard.next();
        // The mapping page now lists what the sheet made.
        EXPECT_EQ(wizard.currentPage(), &wizard.GetMappingPage());
        EXPECT_FALSE(wizard.GetSourceProject().GetTasks(true).empty());
        // Back and Next make the workbook page do its import a second time within the same wizard.
        wizard.back();
        wizard.next();
        wizard.button(QWizard::FinishButton)->click();
    });
    EXPECT_EQ(wizard.exec(), QDialog::Accepted);
    EXPECT_EQ(Head(), "Import");
    // Going back and forth again read the sheet once more instead of twice over.
    EXPECT_EQ(Project().GetTasks(true).size(), wizard.GetSourceProject().GetTasks(true).size());
    // Without this the comparison above would also hold for an import of nothing.
    EXPECT_FALSE(Project().GetTasks(true).empty());
}

TEST_F(ImportWizardTest, TheFirstShowIsWideEnoughForTheTreeAndAStoredSizeStays)
{
    const QString file = WriteProject("a.mwproj", "Road", {"Cut"});
    // Other runs of the wizard stored theirs.
    const QString key = QStringLiteral("ImportWizard/geometry");
    // A stored geometry would win over the size of a first show, so it has to go before the wizard
    // is made.
    QSettings().remove(key);
    QSize storedSize;
    {
        ImportWizard wizard({file}, &Window());
        wizard.show();
        const QSize screen = wizard.screen()->availableGeometry().size();
        // The bound gives way on a small screen: 1920 wide asks for min(1280, 1728) = 1280, but
        // 1024 wide only for 921.
        EXPECT_GE(wizard.width(), std::min(1280, screen.width() * 9 / 10));
        EXPECT_GE(wizard.height(), std::min(760, screen.height() * 9 / 10));
        wizard.resize(wizard.minimumSizeHint());
        // Read back and not assumed, because the wizard may not take the exact size it was asked
        // for.
        storedSize = wizard.size();
        wizard.hide();
    }
    // The geometry must have been stored by the time the first wizard was hidden and destroyed.
    // Without the key, the comparison below would mean nothing.
    ASSERT_TRUE(QSettings().contains(key));
    {
        ImportWizard wizard({file}, &Window());
        wizard.show();
        EXPECT_EQ(wizard.size(), storedSize);
        wizard.hide();
    }
    // The settings outlive the test, so the key is taken out again for other tests.
    QSettings().remove(key);
}

/// What File > Import showed of a workbook: the preview's sheet rows and column letters, the
/// line below it and whether Next could be pressed.
struct ShownPreview {
    // Row numbers as the sheet counts them, from 1. Gaps are possible, as in 1, 2, 3, 1048576,
    // because rows without content are not listed.
    std::vector<int> rows;
    QStringList columns;
    // Empty when the line is missing or hidden.
    QString moreRows;
    // The page's isComplete(), on which QWizard bases whether Next is enabled.
    bool complete = false;
};

/// Answers the import wizard once: notes its preview and, when the sheet can be imported and
/// `finish` is set, goes Next and finishes it (Import); else it cancels it.
class WizardAnswer {
public:
    explicit WizardAnswer(bool finish)
        : m_answerer([this, finish](QWidget& modal) {
              auto* wizard = dynamic_cast<ImportWizard*>(&modal);
              // Modals other than the wizard are turned down and do not use up the single answer,
              // since m_done is set only after the null check has passed.
              if (wizard == nullptr || std::exchange(m_done, true)) {
                  return false;
              }
              ExcelQuantityImportPage* page = wizard->GetExcelPage();
              if (page == nullptr) {
                  ADD_FAILURE() << "no workbook page";
                  // The wizard has to be closed on this path too, or the blocked Import() call
                  // would not return.
                  wizard->reject();
                  return true;
              }
              const auto& table = *page->findChild<TableWidget*>(QStringLiteral("preview"));
              // Starts at 1 because the table's row 0 is not a row of the sheet. The sheet's own
              // row number is in the row header, read with column -1.
              for (int row = 1; row < table.GetRowCount(); ++row) {
                  shown.rows.push_back(table.GetData(row, -1, Qt::DisplayRole).toInt());
              }
              for (int column = 0; column < table.GetColumnCount(); ++column) {
                  shown.columns.append(table.GetData(-1, column, Qt::DisplayRole).toString());
              }
              const auto* more = page->findChild<QLabel*>(QStringLiteral("moreRows"));
              // isVisibleTo() asks whether the label is hidden within the page, whatever the state
              // of the windows around it.
              shown.moreRows = more != nullptr && more->isVisibleTo(page) ? more->text() : QString();
              shown.complete = page->isComplete();
              if (finish && shown.complete) {
                  wizard->next();
                  // Counted between Next, which fills the source project, and Finish, which ends
                  // the wizard. The summary task is included.
                  tasks = wizard->GetSourceProject().GetTasks(true).size();
                  wizard->button(QWizard::FinishButton)->click();
              } else {
                  wizard->reject();
              }
              return true;
          })
    {
    }

    ShownPreview shown;
    // Stays 0 when the wizard was cancelled.
    std::size_t tasks = 0;

private:
    bool m_done = false;
    // Declared last because its callback writes to the members above: it is made after them and
    // destroyed before them.
    test::ModalAnswerer m_answerer;
};

/// The first `count` rows from `first` on, every `step`.
std::vector<int> Rows(int first, int count, int step = 1)
{
    // Rows(1, 1000) gives 1 to 1000, and a count of 0 gives an empty list.
    std::vector<int> rows;
    for (int i = 0; i < count; ++i) {
        rows.push_back(first + i * step);
    }
    return rows;
}

TEST_F(ImportWizardTest, HostileWorkbooksOpenOnAPreviewOfWhatTheSheetHolds)
{
    using importexport::test::SheetSpec;
    // The last row of the xlsx format, whose last column is 16384, or XFD.
    constexpr int last = 1048576;
    const auto text = [](const char* value) { return std::string(value); };
    SheetSpec materials;
    QStringList materialColumns{QStringLiteral("A")};
    // Columns 2 to 100 make 99 materials, and the column letters expected in the preview are built
    // up alongside.
    for (int column = 2; column <= 100; ++column) {
        materials.Set(1, column, "Material " + std::to_string(column));
        materialColumns.append(QString::fromStdString(utils::MakeLetterNumber(column)));
    }
    // The only cell below row 1, so the preview has just two rows to show although the sheet spans
    // the whole format.
    materials.Set(last, 1, 5.0);
    // A material per column in every column of the format, one area.
    SheetSpec wide;
    wide.SetRow(1, 1, {text("Area")}).SetRow(3, 1, {text("North")});
    // Name, unit and one amount in each column from 2 on, which makes 16383 materials next to the
    // column of areas.
    for (int column = 2; column <= 16384; ++column) {
        wide.Set(1, column, "Material " + std::to_string(column)).Set(2, column, text("m3")).Set(3, column, 1.0);
    }
    SheetSpec longSheet;
    longSheet.SetRow(1, 1, {text("Station"), text("Clay")}).Set(2, 2, text("m3"));
    // Rows 3 to 1502 bring the sheet to 1502 rows. The preview stops at 1000, which leaves the
    // "502 more rows" expected below.
    for (int row = 3; row < 1503; ++row) {
        longSheet.SetRow(row, 1, {double(row) * 10.0, 1.0});
    }
    const struct {
        const char* what;
        SheetSpec sheet;
        std::vector<int> rows;
        // Left empty for the sheet that fills each column, where only the number of columns is
        // compared. For a single cell the letters tell its place: column 2000 is 2 * 676 + 24 * 26
        // + 24, or BXX.
        QStringList columns;
        QString moreRows;
        bool complete;
        // What WizardAnswer counted, so 0 also for a sheet that could be imported but was
        // cancelled.
        std::size_t tasks;
        /// Through to the end, or cancelled on the first page.
        bool finish = true;
    } cases[] = {
        {"one cell far right in the last row", SheetSpec().Set(last, 2000, 1.0), {last}, {QStringLiteral("BXX")}, {},
         false, 0},
        {"the first and the last cell of the format", SheetSpec().Set(1, 1, text("x")).Set(last, 16384, 1.0),
         {1, last}, {QStringLiteral("A"), QStringLiteral("XFD")}, {}, false, 0},
        {"the second station in the last row",
         SheetSpec()
             .SetRow(1, 1, {text("Station"), text("Clay")})
             .Set(2, 2, text("m3"))
             .SetRow(3, 1, {0.0, 10.0})
             .SetRow(last, 1, {100.0, 20.0}),
         {1, 2, 3, last}, {QStringLiteral("A"), QStringLiteral("B")}, {}, true, 2},
        {"99 material names and one number in the last row", materials, {1, last}, materialColumns, {}, false, 0},
        {"a material in each column of the format", wide, {1, 2, 3}, {}, {}, true, 0, false},
        {"more rows than the preview shows", longSheet, Rows(1, 1000), {QStringLiteral("A"), QStringLiteral("B")},
         QStringLiteral("502 more rows"), true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = m_folder.filePath(QStringLiteral("hostile.xlsx"));
        // The same path is written again for each case.
        importexport::test::WriteWorkbook(path.toStdString(), {c.sheet});
        // Has to exist before Import(), which returns only after the wizard has been answered.
        WizardAnswer answer(c.finish);
        Window().Import(QStringList{path});
        EXPECT_EQ(answer.shown.rows, c.rows);
        if (!c.columns.isEmpty()) {
            EXPECT_EQ(answer.shown.columns, c.columns);
        } else {
            EXPECT_EQ(answer.shown.columns.size(), 16384);
        }
        EXPECT_EQ(answer.shown.moreRows, c.moreRows);
        EXPECT_EQ(answer.shown.complete, c.complete);
        // A sheet that can be imported is, with its summary task.
        EXPECT_EQ(answer.tasks, c.tasks);
        EXPECT_TRUE(test::TakeMessageBoxTexts(Window()).empty());
        // Only a finished import made a history step. Undoing it gives the next case an empty
        // project again; a cancelled one has nothing to undo.
        if (c.tasks > 0 && c.finish) {
            EXPECT_EQ(Head(), "Import");
            Doc().Undo();
        }
        EXPECT_TRUE(Project().GetTasks(true).empty());
    }
}

TEST_F(ImportWizardTest, ARefusedWorkbookSaysWhyInTheBox)
{
    // A cell reference one column past the format's last.
    auto package = importexport::test::MakePackage("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>");
    const QString path = m_folder.filePath(QStringLiteral("refused.xlsx"));
    // XFE is column 24 * 676 + 6 * 26 + 5 = 16385, while the format ends at 16384.
    importexport::test::WritePackage(path.toStdString(), package);
    Window().Import(QStringList{path});
    // Comparing the whole list shows that there was one box, with the general message on its first
    // line and the exact reason on the second.
    EXPECT_EQ(test::TakeMessageBoxTexts(Window()),
              std::vector<QString>{QStringLiteral("Unknown format\nthe cell reference \"XFE1\" lies outside the sheet")});
    EXPECT_FALSE(Doc().IsModified());
}

TEST_F(ImportWizardTest, TheSummaryTaskTakesTheTitleWithoutAPathOfTheDisk)
{
    const struct {
        const char* title;
        // Only a path in the parentheses is cut down to its file name. "(phase 2)" is no path and
        // the slash in "Cut/Fill" stands outside, so that title stays whole. An empty title falls
        // back to the workbook's name without its extension.
        const char* summary;
    } cases[] = {
        // The title this program's exports had, with the project file's whole path.
        {"Unnamed project (/home/planner/roads/ring.mwproj)", "Unnamed project (ring.mwproj)"},
        {"Ring road (C:\\Plans\\ring.mwproj)", "Ring road (ring.mwproj)"},
        {"Cut/Fill (phase 2)", "Cut/Fill (phase 2)"},
        {"", "quantities"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const QString path = m_folder.filePath(QStringLiteral("quantities.xlsx"));
        importexport::test::SheetSpec sheet("Quantities");
        sheet.SetRow(1, 1, {std::string("Station"), std::string("Sand")})
            .Set(2, 2, std::string("m3"))
            .SetRow(3, 1, {0.0, 10.0})
            .SetRow(4, 1, {100.0, 20.0});
        importexport::test::WriteWorkbook(path.toStdString(), {sheet}, c.title);
        WizardAnswer answer(true);
        Window().Import(QStringList{path});
        // Fatal, because without a finished import the Undo() below would take back something
        // else.
        ASSERT_EQ(Head(), "Import");
        std::vector<std::string> summaries;
        // Without the tasks below them, the list holds just the summary that the import made.
        for (const domain::Task* task : Project().GetTasks(false)) {
            summaries.push_back(task->GetName());
        }
        EXPECT_EQ(summaries, std::vector<std::string>{c.summary});
        Doc().Undo();
    }
}

TEST_F(ImportWizardTest, TheMainWindowsImportRunsTheWizardOverTheGivenFiles)
{
    const QString file = WriteProject("a.mwproj", "Road", {"Cut"});
    // Installed before Import() so that it is there when the wizard opens.
    test::ModalAnswerer answerer([](QWidget& modal) {
        auto* wizard = dynamic_cast<ImportWizard*>(&modal);
        if (wizard == nullptr) {
            return false;
        }
        // No Next is needed, as a project file leads straight to the mapping page.
        wizard->button(QWizard::FinishButton)->click();
        return true;
    });
    Window().Import(QStringList{file});
    // Just the wizard was answered, so no second modal dialog was waiting for the user.
    EXPECT_EQ(answerer.answered, 1);
    EXPECT_EQ(Head(), "Import");
    EXPECT_EQ(Names(Project().GetTasks(true)), std::vector<std::string>{"Cut"});
    EXPECT_TRUE(test::TakeMessageBoxTexts(Window()).empty());
}

TEST_F(ImportWizardTest, ATargetClickedInTheOpenListOfTheMappingPageIsKept)
{
    struct MappingCase {
        const char* what;
        /// Writes the file to import; the open project is new afterwards.
        std::function<QString()> write;
        /// Makes the object of the open project to merge into.
        std::function<domain::Object*()> target;
        /// The row of the imported object and the target's entry in its list.
        QString row;
        // Must differ from the imported object's name, so that the target can only come from the
        // click and not from a match by name.
        QString entry;
        /// The number of objects of the class in the open project.
        std::function<std::size_t()> count;
    };
    // The functions run later, in the loop, and ask for Project() each time, because writing a
    // project file replaces the open document.
    const MappingCase cases[] = {
        {"a task of another project", [this] { return WriteProject("a.mwproj", "Road", {"Cut"}); },
         [this] {
             auto* task = domain::AnnounceCreated(new domain::Task(*Project().rootTask()));
             task->name.Set("Existing cut");
             return task;
         },
         QStringLiteral("Cut"), QStringLiteral("Existing cut"), [this] { return Project().GetTasks(true).size(); }},
        {"a material of a workbook", [this] { return WriteWorkbook("q.xlsx"); },
         [this] {
             auto* material = domain::AnnounceCreated(new domain::Material(static_cast<domain::Object&>(Project())));
             material->name.Set("Gravel");
             material->unit.Set("m3");
             return material;
         },
         QStringLiteral("Sand"), QStringLiteral("Gravel"), [this] { return Project().GetMaterials().size(); }},
    };
    for (const MappingCase& mapping : cases) {
        SCOPED_TRACE(mapping.what);
        // Comes before the target is made: the target has to live in the document that is open
        // during the import.
        const QString file = mapping.write();
        domain::Object* target = nullptr;
        InTransaction([&] { target = mapping.target(); });
        ASSERT_NE(target, nullptr);
        // Taken after the target was made, so it already includes it and must not change by the
        // import.
        const std::size_t before = mapping.count();
        // Placed before the import so that it is listening while the list is opened and closed.
        const test::LoggedMessages messages;
        bool started = false;
        bool chosen = false;
        bool closed = false;
        std::optional<serialization::ObjectIdType> shown;
        test::ModalAnswerer answerer([&](QWidget& modal) {
            auto* wizard = dynamic_cast<ImportWizard*>(&modal);
            // The answer waits for the pop-up: the timer comes back meanwhile.
            if (wizard == nullptr || std::exchange(started, true)) {
                return false;
            }
            // A project file needs no step and a workbook one. The bound keeps the loop from
            // running on if a page refuses Next.
            for (int page = 0; page < 3 && wizard->currentPage() != &wizard->GetMappingPage(); ++page) {
                wizard->next();
            }
            // The clicks below go to positions on the screen, so the window has to be shown and
            // laid out first.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(wizard));
            QApplication::processEvents();
            QTreeWidget& tree = wizard->GetMappingPage().GetTree();
            QTreeWidgetItem* row = nullptr;
            for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it) {
                if ((*it)->text(ImportMappingPage::NAME) == mapping.row) {
                    row = *it;
                }
            }
            if (row != nullptr) {
                // Brings the row into view, as the click position is taken from its rectangle in
                // the viewport.
                tree.scrollToItem(row);
                const QHeaderView& header = *tree.header();
                // The middle of the target column, in the viewport's coordinates, which take
                // horizontal scrolling into account.
                const QPoint cell(header.sectionViewportPosition(ImportMappingPage::TARGET) +
                                      header.sectionSize(ImportMappingPage::TARGET) / 2,
                                  tree.visualItemRect(row).center().y());
                // The first click selects the row, as the user's double click follows one.
                QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, cell);
                test::DoubleClick(tree.viewport(), cell);
                // The result of the wait is dropped because the next line looks for the editor
                // itself. If none came up, `chosen` stays false and fails the test later.
                static_cast<void>(
                    QTest::qWaitFor([&] { return tree.itemWidget(row, ImportMappingPage::TARGET) != nullptr; }));
                if (auto* box = qobject_cast<QComboBox*>(tree.itemWidget(row, ImportMappingPage::TARGET))) {
                    chosen = test::ClickListEntry(*box, mapping.entry);
                }
                QApplication::processEvents();
                // Editors are removed by deferred deletion, which processEvents() does not carry
                // out, so those events are sent explicitly.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                closed = tree.itemWidget(row, ImportMappingPage::TARGET) == nullptr;
                // Read once the editor should be gone, so that it is the value kept in the row and
                // not what the open list displays.
                const QVariant value = row->data(ImportMappingPage::TARGET, Qt::EditRole);
                if (value.canConvert<ObjectItem>()) {
                    shown = value.value<ObjectItem>().objectId;
                }
                // Does nothing unless the variable is set; then a picture of the page is saved per
                // case, named after the row.
                if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
                    wizard->grab().save(QDir(QString::fromLocal8Bit(folder))
                                            .filePath(QStringLiteral("mapping-%1.png").arg(mapping.row)));
                }
            }
            // Pressed even if the row was not found, because Import() would otherwise stay
            // blocked.
            wizard->button(QWizard::FinishButton)->click();
            return true;
        });
        Window().Import(QStringList{file});
        EXPECT_EQ(answerer.answered, 1);
        EXPECT_TRUE(chosen);
        EXPECT_TRUE(closed);
        EXPECT_EQ(shown, std::optional(target->GetObjectId()));
        // Merged into the target: nothing of the class was added.
        EXPECT_EQ(mapping.count(), before);
        // Qt logs this warning when a view is handed an editor it no longer knows, in which case
        // the choice would be lost.
        EXPECT_EQ(messages.Containing(QStringLiteral("does not belong to this view")), QStringList());
        // Gives the next case an empty project. `target` pointed into the document replaced here
        // and must not be used after this.
        Window().SetDocument(std::make_unique<gui::Document>(QString()));
    }
}

}  // namespace
}  // namespace mw::gui
