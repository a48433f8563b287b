/*
 * Runs File > Import from the menu command or the window's method through to the changed project,
 * answering the file dialog and the wizard as a user would. Modal windows hold up the call that
 * opened them, so an answerer is set up before the command is triggered and its callback works the
 * wizard from inside. Results are gathered in the callback and mostly compared after the command
 * returns. Errors surface as message boxes that do not block, which TakeMessages collects and
 * deletes, and as log records, which Problems joins into one text. The later fixtures build on the
 * first by adding a saved plan and helpers for the mapping page.
 */
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <boost/uuid/uuid_io.hpp>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWizard>

#include <gtest/gtest.h>

#include "EditorPopups.h"
#include "FileDialogAnswer.h"
#include "GuiTestUtils.h"
#include "ModalAnswerer.h"
#include "QuietMainWindow.h"
#include "domain/PropertyValueOr.h"
#include "domain/TaskTestUtils.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "date/Date.h"
#include "domain/tasks/Task.h"
#include "excel/ExcelTestFiles.h"
#include "gui/dialogs/import/ExcelQuantityImportPage.h"
#include "gui/dialogs/import/ImportMappingPage.h"
#include "gui/dialogs/import/ImportWizard.h"
#include "gui/document/Document.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/Preferences.h"
#include "gui/foundation/Transaction.h"
#include "gui/services/ActionManager.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/tables/TableWidget.h"
#include "serialization/Color.h"
#include "serialization/StateManager.h"
#include "utils/Log.h"

namespace mw::gui {
namespace {

using test::ModalAnswerer;

// A copy of what a message box showed, since the box itself is deleted once it has been read.
struct Shown {
    QMessageBox::Icon icon;
    QString text;
};

/// The warnings and errors of `log`; the action manager's record of a command is no news.
std::string Problems(const utils::LogCapture& log)
{
    std::string text;
    for (const utils::LogRecord& record : log.GetRecords()) {
        // Each message ends in a newline, so a clean log gives an empty string and one warning "x"
        // gives "x" and a newline. Callers compare with exactly that.
        if (record.severity >= utils::Severity::Warning) {
            text += record.message + '\n';
        }
    }
    return text;
}

/// The program's window with a folder holding one file to import.
class ImportTest : public ::testing::Test {
protected:
    // Makes the window without a document, which one test relies on; the others call NewDocument
    // themselves.
    ImportTest()
    {
        m_window = test::MakeQuietMainWindow();
        QFile file(m_file);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // A bare root element, which the import refuses as an unknown format. The QFile closes at
        // the end of the constructor, so the content is on disk before a test reads it.
        file.write("<Project/>");
    }
    ~ImportTest() override
    {
        // The message boxes are children of the window, so they are collected while it still
        // exists.
        TakeMessages();
        m_window.reset();
        // These contexts belong to a singleton that outlives the window. They are removed after
        // it, so the next test does not start with them.
        for (const char* name : {"Document", "Object", "View", "DocumentView"}) {
            ContextManager::Instance().RemoveContext(QString::fromUtf8(name));
        }
        // The preferences are shared by the whole process, so they go back to their defaults for
        // the next test.
        GetPreferences() = Preferences();
    }
    /// The barrier's boxes, which open without blocking; they are closed.
    std::vector<Shown> TakeMessages()
    {
        std::vector<Shown> shown;
        // findChildren returns its own list, so deleting a box does not disturb the loop. Since
        // the boxes are deleted, a second call returns only what has appeared since.
        for (QMessageBox* box : m_window->findChildren<QMessageBox*>()) {
            shown.push_back({box->icon(), box->text()});
            delete box;
        }
        return shown;
    }

    // Must stay declared before m_file, whose initialiser asks this folder for a path; members are
    // initialised in the order of declaration. The folder and its contents are removed with the
    // fixture.
    QTemporaryDir m_folder;
    const QString m_file = m_folder.filePath(QStringLiteral("site.xml"));
    std::unique_ptr<MainWindow> m_window;
};

// Calls Import both ways, asking for files and with a file given, while no document is open.
// Neither may open a dialog, show a message or log a problem.
TEST_F(ImportTest, WithoutADocumentNeitherCommandShowsAnything)
{
    ASSERT_EQ(m_window->GetDocument(), nullptr);
    // Were a file dialog to open, it is cancelled and counted rather than left waiting.
    ModalAnswerer answerer([](QWidget& modal) {
        modal.close();
        return true;
    });
    utils::LogCapture log;
    m_window->Import();
    m_window->Import({m_file});
    // Leaves time for a dialog or box that would open from the event loop, so that the checks
    // below do not run too early.
    QTest::qWait(50);
    EXPECT_EQ(answerer.answered, 0);
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_EQ(Problems(log), std::string());
}

// Passes the file list straight to Import, so no file dialog is involved. An unreadable file must
// give one warning and one log record, and leave the same unmodified document open.
TEST_F(ImportTest, AFileTheWizardCannotReadEndsInTheBarrierAndTheDocumentStays)
{
    // An empty logged text means that nothing of warning level or above may be logged; otherwise
    // it is the one expected message without its newline.
    struct Case {
        QStringList files;
        std::vector<QString> shown;
        std::string logged;
    };
    const Case cases[] = {
        // No file is the user's cancellation: silent.
        {{}, {}, ""},
        {{m_file}, {QStringLiteral("Unknown file format")}, "mw::gui::Exception: Unknown file format"},
    };
    m_window->NewDocument();
    // Kept to compare addresses after each case: the document must still be the same one, not a
    // replacement.
    Document* document = m_window->GetDocument();
    ASSERT_NE(document, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files.join(QLatin1Char(',')).toStdString());
        // A new capture for each case, so the records of one do not count in the next.
        utils::LogCapture log;
        m_window->Import(c.files);
        std::vector<QString> texts;
        for (const Shown& shown : TakeMessages()) {
            EXPECT_EQ(shown.icon, QMessageBox::Warning);
            texts.push_back(shown.text);
        }
        EXPECT_EQ(texts, c.shown);
        if (c.logged.empty()) {
            EXPECT_EQ(Problems(log), std::string());
        } else {
            EXPECT_EQ(Problems(log), c.logged + '\n');
        }
        EXPECT_EQ(m_window->GetDocument(), document);
        EXPECT_FALSE(document->IsModified());
    }
}

/// The File menu's command, which asks for the files first. Its file dialog is answered by
/// a timer, so it runs with the other file dialog tests.
class ImportDialogTest : public ImportTest {};

// Triggers the menu command, reads the file dialog's settings while it is open and cancels it. The
// cancel must leave no message and no logged problem.
TEST_F(ImportDialogTest, TheMenuCommandAsksForFilesAndACancelIsSilent)
{
    m_window->NewDocument();
    QAction* command = ActionManager::GetInstance()->GetAction(QStringLiteral("Import"));
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled());
    QString title;
    QStringList filters;
    // Starts with a value other than the expected one, so the check fails if the dialog was never
    // seen.
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    ModalAnswerer answerer([&](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        if (dialog == nullptr) {
            return false;
        }
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        mode = dialog->fileMode();
        dialog->reject();
        return true;
    });
    utils::LogCapture log;
    command->trigger();
    EXPECT_EQ(answerer.answered, 1);
    EXPECT_EQ(title, QStringLiteral("Import"));
    EXPECT_EQ(mode, QFileDialog::ExistingFiles);
    // A fatal check, because front() below must not be called on an empty list.
    ASSERT_EQ(filters.size(), 6);
    EXPECT_TRUE(filters.front().startsWith(QStringLiteral("All documents ("))) << filters.front().toStdString();
    EXPECT_TRUE(filters.front().contains(QStringLiteral("*.xlsx"))) << filters.front().toStdString();
    EXPECT_TRUE(filters.front().contains(QStringLiteral("*.mwproj"))) << filters.front().toStdString();
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_EQ(Problems(log), std::string());
}

// Chooses a file in the dialog and uses the error about its format as proof that the choice was
// passed on and read.
TEST_F(ImportDialogTest, ChosenFilesReachTheWizard)
{
    m_window->NewDocument();
    ModalAnswerer answerer([&](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        if (dialog == nullptr) {
            return false;
        }
        test::ChooseFile(*dialog, m_file);
        return true;
    });
    m_window->Import();
    EXPECT_EQ(answerer.answered, 1);
    const std::vector<Shown> shown = TakeMessages();
    ASSERT_EQ(shown.size(), 1U);
    // The wizard tried to read the chosen file.
    EXPECT_EQ(shown.front().text, QStringLiteral("Unknown file format"));
}


/// Answers File > Import as its user does: `path` in the file dialog, then `onWizard` on the
/// wizard, once.
ModalAnswerer::Answer AnswerImport(const QString& path, std::function<void(ImportWizard&)> onWizard)
{
    // The path and the callback are held by the lambda itself, so they outlive this function. It
    // is mutable because done must survive from one call to the next.
    return [path, onWizard = std::move(onWizard), done = false](QWidget& modal) mutable {
        if (auto* dialog = qobject_cast<QFileDialog*>(&modal)) {
            test::ChooseFile(*dialog, path);
            return true;
        }
        auto* wizard = dynamic_cast<ImportWizard*>(&modal);
        // The exchange sets done the first time a wizard is seen and returns the earlier false.
        // Later calls for a wizard get true and are declined, so onWizard does not run twice. The
        // null test comes first, so other windows do not use up the one turn.
        if (wizard == nullptr || std::exchange(done, true)) {
            return false;
        }
        onWizard(*wizard);
        return true;
    };
}

/// What a planner reads of a location in its Properties: stations, centre line, outline
/// and the values beside them.
std::string Describe(const domain::Location& location)
{
    // Puts the values in one string, so that a single comparison before and after an import covers
    // them all and a failure prints both states.
    std::ostringstream text;
    // A missing station is written as -1, which keeps it apart from a station of 0.
    text << "stations " << location.GetStartStation().value_or(-1.0) << "-" << location.GetEndStation().value_or(-1.0)
         << "; centerline";
    for (const auto& [station, point] : location.centerline()) {
        text << " " << station << "@(" << point.x << "," << point.y << ")";
    }
    text << "; polygon";
    for (const geometry::Point& point : location.polygon()) {
        text << " (" << point.x << "," << point.y << ")";
    }
    text << "; width " << location.width() << "; road class " << location.roadClass() << "; colour "
         << domain::GetPropertyValueOr(location, "color", serialization::Color()).GetValue();
    return text.str();
}

// The counterpart for a material: unit, haul limit, colour and the sources with the first value of
// each entry.
std::string Describe(const domain::Material& material)
{
    std::ostringstream text;
    text << "unit " << material.unit() << "; limit " << material.maximumHaulDistance().value_or(-1.0) << "; colour "
         << domain::GetPropertyValueOr(material, "color", serialization::Color()).GetValue() << "; sources";
    // Sources are collected and sorted by text, so the result does not depend on the order in
    // which the material holds them. A factor of 0.8 appears as "Earth 0.800000".
    std::vector<std::string> sources;
    for (const auto& [source, entry] : material.sources()) {
        sources.push_back(source->GetName() + " " + std::to_string(entry.first));
    }
    std::sort(sources.begin(), sources.end());
    for (const std::string& source : sources) {
        text << " " << source;
    }
    return text.str();
}

/// File > Import of a workbook whose rows name a location and a material that the open
/// project has, as a planner goes: the sheet page, the mapping page, Import, Undo, Redo.
TEST_F(ImportDialogTest, AWorkbookMappedOntoALocationAndMaterialAddsTasksAndChangesNothingOfThem)
{
    m_window->NewDocument();
    Document& document = *m_window->GetDocument();
    domain::Project& project = *document.GetProject();
    domain::Location* road = nullptr;
    domain::Material* earth = nullptr;
    domain::Material* fill = nullptr;
    {
        // The objects are committed as a step of their own ahead of the import, so undoing the
        // import leaves them in place.
        Transaction transaction(document.GetStateManager().GetTransactionManager(), TransactionFlags::None);
        // Each triple gives the station first and then the point: {400, 400, 0} becomes
        // 400@(400,0) in the description checked below.
        road = &domain::test::CreateStraightLocation(project, "Road A", {0.0, 0.0, 0.0}, {400.0, 400.0, 0.0});
        road->width.Set(12.0);
        road->roadClass.Set("Haul road");
        earth = &domain::test::Create<domain::Material>(static_cast<domain::Object&>(project));
        earth->SetName("Earth");
        earth->unit.Set("bm3");
        earth->maximumHaulDistance.Set(2000.0);
        fill = &domain::test::Create<domain::Material>(static_cast<domain::Object&>(project));
        fill->SetName("Fill");
        fill->unit.Set("m3");
        // Earth is suitable for the fill.
        fill->AddOrUpdateSource(*earth, 0.8);
        transaction.Commit(QStringLiteral("Road"));
    }
    // Taken before the import; every step at the end is compared with these three texts.
    const std::string roadBefore = Describe(*road);
    const std::string earthBefore = Describe(*earth);
    const std::string fillBefore = Describe(*fill);
    // Makes sure that the description really holds stations and a centre line. Were they missing,
    // comparing before with after would prove nothing about the geometry.
    ASSERT_NE(roadBefore.find("stations 0-400; centerline 0@(0,0) 400@(400,0); polygon ("), std::string::npos)
        << roadBefore;

    const QString path = m_folder.filePath(QStringLiteral("quantities.xlsx"));
    importexport::test::SheetSpec sheet("Quantities");
    // Row 1 holds the names, row 2 the units and the data begins in row 3. The headings match the
    // names of the project's materials, which is what lets the mapping page find them.
    sheet.SetRow(1, 1, {std::string("Location"), std::string("Station"), std::string("Earth"), std::string("Fill")});
    sheet.SetRow(2, 1, {std::string(""), std::string("m"), std::string("m3"), std::string("m3")});
    const double earthAmounts[] = {100.0, 0.0, 200.0, 0.0, 300.0};
    const double fillAmounts[] = {0.0, 50.0, 0.0, 150.0, 0.0};
    for (int row = 0; row < 5; ++row) {
        // Sheet rows count from 1 and two are taken, hence row + 3: the loop's 0 to 4 fill rows 3
        // to 7, with stations 0 to 400.
        sheet.SetRow(row + 3, 1, {std::string("Road A"), row * 100.0, earthAmounts[row], fillAmounts[row]});
    }
    importexport::test::WriteWorkbook(path.toStdString(), {sheet});

    // Filled by the callback while the wizard is open and checked after the import has returned.
    QStringList status;
    bool nextEnabled = false;
    std::vector<std::pair<QString, std::optional<serialization::ObjectIdType>>> targets;
    ModalAnswerer answerer(AnswerImport(path, [&](ImportWizard& shown) {
        ImportWizard* wizard = &shown;
        ExcelQuantityImportPage* page = wizard->GetExcelPage();
        if (page == nullptr || wizard->currentPage() != page) {
            ADD_FAILURE() << "the wizard does not open on the sheet page";
            // The wizard has to be closed on this way out too, or the triggered command would go
            // on waiting for it.
            wizard->reject();
            return;
        }
        // Column B's type, which the page guessed as a quantity column, set to Station.
        auto& table = *page->findChild<TableWidget*>(QStringLiteral("preview"));
        // The types stand in the first row of the preview, and index 1 is the sheet's second
        // column.
        const QModelIndex type = table.model()->index(0, 1);
        QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, table.visualRect(type).center());
        // The editor may open on the single click; if it has not within a second, a double click
        // is tried.
        if (!QTest::qWaitFor([&] { return table.indexWidget(type) != nullptr; }, 1000)) {
            test::DoubleClick(table.viewport(), table.visualRect(type).center());
        }
        // The result of this wait is dropped, because the check on box below fails anyway if no
        // editor appeared.
        static_cast<void>(QTest::qWaitFor([&] { return table.indexWidget(type) != nullptr; }));
        auto* box = qobject_cast<QComboBox*>(table.indexWidget(type));
        EXPECT_TRUE(box != nullptr && test::ClickListEntry(*box, QStringLiteral("Station")));
        QApplication::processEvents();
        const auto& form = *page->findChild<QFormLayout*>(QStringLiteral("sheetStatus"));
        // Gathers the text of the labels in the field column. A form row can have no item there,
        // or one that is not a label, and both are passed over.
        for (int row = 0; row < form.rowCount(); ++row) {
            const QLayoutItem* item = form.itemAt(row, QFormLayout::FieldRole);
            if (const auto* label = item != nullptr ? qobject_cast<QLabel*>(item->widget()) : nullptr) {
                status.append(label->text());
            }
        }
        nextEnabled = wizard->button(QWizard::NextButton)->isEnabled();
        if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
            wizard->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("sheet-areas.png")));
        }
        wizard->button(QWizard::NextButton)->click();
        // Next moves on only if the page allows it, so the page is checked before its tree is
        // used.
        if (wizard->currentPage() != &wizard->GetMappingPage()) {
            ADD_FAILURE() << "Next did not reach the mapping page";
            wizard->reject();
            return;
        }
        QTreeWidget& tree = wizard->GetMappingPage().GetTree();
        for (const char* name : {"Road A", "Earth", "Fill"}) {
            // Stays empty if the name has no row or its target holds no object, and then differs
            // from the expected id.
            std::optional<serialization::ObjectIdType> target;
            for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it) {
                const QVariant value = (*it)->data(ImportMappingPage::TARGET, Qt::EditRole);
                if ((*it)->text(ImportMappingPage::NAME) == QLatin1String(name) && value.canConvert<ObjectItem>()) {
                    target = value.value<ObjectItem>().objectId;
                }
            }
            targets.emplace_back(QString::fromLatin1(name), target);
        }
        wizard->button(QWizard::FinishButton)->click();
    }));
    utils::LogCapture log;
    ActionManager::GetInstance()->GetAction(QStringLiteral("Import"))->trigger();
    // One answer for the file dialog and one for the wizard. A higher count would mean that
    // another modal had come up.
    EXPECT_EQ(answerer.answered, 2);
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_EQ(Problems(log), std::string());

    // The sheet page said before Next that the station column goes unused.
    EXPECT_TRUE(status.contains(QStringLiteral("The rows are read as areas: the station column is not used")))
        << status.join(QLatin1Char('|')).toStdString();
    // The unused station column is a notice and does not hold the user back.
    EXPECT_TRUE(nextEnabled);
    // The mapping page mapped the sheet's names onto the open project's objects.
    const decltype(targets) expectedTargets = {{QStringLiteral("Road A"), road->GetObjectId()},
                                               {QStringLiteral("Earth"), earth->GetObjectId()},
                                               {QStringLiteral("Fill"), fill->GetObjectId()}};
    EXPECT_EQ(targets, expectedTargets);

    // The quantity tasks, by material, amount and location (the summary task holds none).
    const auto quantityTasks = [&] {
        // Described as sorted text, so the comparison does not depend on the order of the tasks in
        // the project.
        std::vector<std::string> tasks;
        for (const domain::Task* task : project.GetTasks(true)) {
            if (!task->IsSumTask()) {
                std::ostringstream text;
                text << task->GetMaterial()->GetName() << " " << task->GetQuantity().value_or(0.0) << " "
                     << task->location()->GetName();
                tasks.push_back(text.str());
            }
        }
        std::sort(tasks.begin(), tasks.end());
        return tasks;
    };
    // The rows of a material are added up into one task: 100 + 200 + 300 gives 600 of Earth, and
    // 50 + 150 gives 200 of Fill.
    const std::vector<std::string> imported = {"Earth 600 Road A", "Fill 200 Road A"};
    QAction& undo = *ActionManager::GetInstance()->GetAction(QStringLiteral("Undo"));
    QAction& redo = *ActionManager::GetInstance()->GetAction(QStringLiteral("Redo"));
    // The steps build on one another. The first has no command, as the import has already run;
    // undo must remove both tasks at once and redo must bring both back.
    const struct {
        const char* step;
        QAction* command;
        std::vector<std::string> tasks;
    } steps[] = {{"import", nullptr, imported}, {"undo", &undo, {}}, {"redo", &redo, imported}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        if (step.command != nullptr) {
            ASSERT_TRUE(step.command->isEnabled());
            step.command->trigger();
            QApplication::processEvents();
        }
        EXPECT_EQ(quantityTasks(), step.tasks);
        EXPECT_EQ(Describe(*road), roadBefore);
        EXPECT_EQ(Describe(*earth), earthBefore);
        EXPECT_EQ(Describe(*fill), fillBefore);
        // Still one location: the import used Road A and did not add a second of that name.
        EXPECT_EQ(project.GetLocations(true).size(), 1U);
    }
}

/// The open plan of one cut, saved where File > Import can take it back in.
class PlanImportTest : public ImportDialogTest {
protected:
    // Builds a plan with one location, one material and one task of 1000 over stations 0 to 100,
    // committed as one step. Nothing is saved here; each test writes the file it imports.
    PlanImportTest()
    {
        m_window->NewDocument();
        Document& document = *m_window->GetDocument();
        domain::Project& project = *document.GetProject();
        Transaction transaction(document.GetStateManager().GetTransactionManager(), TransactionFlags::None);
        auto& road = domain::test::CreateStraightLocation(project, "Road", {0.0, 0.0, 0.0}, {1000.0, 1000.0, 0.0});
        auto& earth = domain::test::Create<domain::Material>(static_cast<domain::Object&>(project));
        earth.SetName("Earth");
        m_cut = &domain::test::Create<domain::Task>(*project.rootTask(), &earth, &road, 0.0, 100.0, 1000.0);
        m_cut->SetName("Cut 1");
        transaction.Commit(QStringLiteral("Plan"));
    }

    /// What a planner counts after an import: objects per kind.
    std::string Count() const
    {
        // Reads the project from the document on each call, so the counts are those of the moment.
        domain::Project& project = *m_window->GetDocument()->GetProject();
        std::ostringstream text;
        text << "tasks " << project.GetTasks(true).size() << ", locations " << project.GetLocations(true).size()
             << ", materials " << project.GetMaterials().size();
        return text.str();
    }

    /// File > Import of `path`; `onMapping` works the mapping page before Finish is clicked.
    void Import(const QString& path, const std::function<void(ImportMappingPage&)>& onMapping)
    {
        // Capturing onMapping by reference works because the wizard runs and closes within
        // trigger(), before this function returns.
        ModalAnswerer answerer(AnswerImport(path, [&onMapping](ImportWizard& wizard) {
            if (wizard.currentPage() != &wizard.GetMappingPage()) {
                ADD_FAILURE() << "the wizard does not open on the mapping page";
                wizard.reject();
                return;
            }
            // The callback must leave the page ready for Finish, which is clicked right after it.
            // It must not close the wizard itself.
            onMapping(wizard.GetMappingPage());
            wizard.button(QWizard::FinishButton)->click();
        }));
        ActionManager::GetInstance()->GetAction(QStringLiteral("Import"))->trigger();
        EXPECT_EQ(answerer.answered, 2);
    }

    /// The target column of each object row, by name; "(none)" where it names nothing.
    static std::vector<std::string> Targets(const ImportMappingPage& page)
    {
        std::vector<std::string> targets;
        for (QTreeWidgetItemIterator it(&page.GetTree()); *it != nullptr; ++it) {
            // Top-level rows stand for the classes of objects and have no target of their own, so
            // only the rows below them are listed.
            if ((*it)->parent() == nullptr) {
                continue;
            }
            const QVariant value = (*it)->data(ImportMappingPage::TARGET, Qt::EditRole);
            std::string target = "(none)";
            if (value.canConvert<ObjectItem>()) {
                const serialization::ObjectIdType id = value.value<ObjectItem>().objectId;
                // A nil id means that the object would be added as new; any other id names the
                // object of the open project it is matched with.
                target = id.is_nil() ? std::string("(Add)") : boost::uuids::to_string(id);
            }
            targets.push_back((*it)->text(ImportMappingPage::NAME).toStdString() + " -> " + target);
        }
        return targets;
    }

    // Belongs to the project in the window's document. The tests read it again after undo and
    // import, which must leave this task in place.
    domain::Task* m_cut = nullptr;
};

// Imports a copy of the open plan after unchecking and rechecking all rows. The matches must
// survive that, or the import would add a second set of objects.
TEST_F(PlanImportTest, UncheckAllThenCheckAllKeepsTheMatchesAndImportingTheCopyAddsNothing)
{
    const QString copy = m_folder.filePath(QStringLiteral("copy.mwproj"));
    m_window->Save(m_folder.filePath(QStringLiteral("plan.mwproj")), QString());
    // The import reads a copy beside the plan, not the file that was just saved.
    ASSERT_TRUE(QFile::copy(m_folder.filePath(QStringLiteral("plan.mwproj")), copy));
    const std::string before = Count();
    std::vector<std::string> matched;
    std::vector<std::string> again;
    std::vector<Qt::CheckState> checks;
    /// Whether Check all and Uncheck all are offered: at first, after Uncheck all, after Check all.
    std::vector<std::pair<bool, bool>> commands;
    Import(copy, [&](ImportMappingPage& page) {
        const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR");
        // Saves a picture of the wizard when the environment names a folder and otherwise does
        // nothing.
        const auto shoot = [&](const char* name) {
            if (!folder.isEmpty()) {
                page.window()->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromLatin1(name)));
            }
        };
        matched = Targets(page);
        commands.push_back({page.GetCheckAllAction().isEnabled(), page.GetUncheckAllAction().isEnabled()});
        // The order matters: unchecking first gives Check all something to restore, and the second
        // reading of the targets shows whether it did.
        page.GetUncheckAllAction().trigger();
        shoot("import-unchecked.png");
        commands.push_back({page.GetCheckAllAction().isEnabled(), page.GetUncheckAllAction().isEnabled()});
        page.GetCheckAllAction().trigger();
        shoot("import-checked-again.png");
        commands.push_back({page.GetCheckAllAction().isEnabled(), page.GetUncheckAllAction().isEnabled()});
        again = Targets(page);
        // Unlike Targets, this takes in the class rows as well, so their boxes must be ticked
        // again too.
        for (QTreeWidgetItemIterator it(&page.GetTree()); *it != nullptr; ++it) {
            checks.push_back((*it)->checkState(ImportMappingPage::NAME));
        }
    });
    EXPECT_TRUE(TakeMessages().empty());
    // With no rows the loop and the comparison below would pass without testing anything.
    ASSERT_FALSE(matched.empty());
    for (const std::string& row : matched) {
        EXPECT_EQ(row.find("(Add)"), std::string::npos) << row;
    }
    EXPECT_EQ(again, matched);
    // Neither reads as a box left ticked: each is offered only where it changes a row.
    const std::vector<std::pair<bool, bool>> offered = {{false, true}, {true, false}, {false, true}};
    // The pairs are Check all, then Uncheck all. With every row checked only the second is
    // offered; after Uncheck all only the first, and then the other way round again.
    EXPECT_EQ(commands, offered);
    EXPECT_TRUE(std::all_of(checks.begin(), checks.end(), [](Qt::CheckState state) { return state == Qt::Checked; }));
    EXPECT_EQ(Count(), before);
}

// Imports the saved plan's quantities as actuals, once with the materials left out and once
// complete. The first must explain why nothing was recorded, the second must put 1000 on the
// existing task.
TEST_F(PlanImportTest, ImportAsActualsOfTheSavedPlanRecordsItsQuantitiesOrSaysWhyNot)
{
    const date::Date start(2027, 3, 1, 7);
    const date::Date finish(2027, 3, 5, 17);
    const QString path = m_folder.filePath(QStringLiteral("plan.mwproj"));
    {
        Document& document = *m_window->GetDocument();
        Transaction transaction(document.GetStateManager().GetTransactionManager(), TransactionFlags::None);
        // The actual is committed as a step of its own, so that it can be saved with the file and
        // then undone alone in the open plan.
        m_cut->AddActual(0.0, 100.0, 1000.0, start, finish);
        transaction.Commit(QStringLiteral("Actuals"));
    }
    m_window->Save(path, QString());
    m_window->GetDocument()->Undo();
    QApplication::processEvents();
    // No value and a value of zero both count as having no actual. The test must start from there
    // to show that the import recorded it.
    ASSERT_FALSE(m_cut->GetActualQuantity().has_value() && *m_cut->GetActualQuantity() > 0.0);
    const std::string before = Count();

    struct Case {
        const char* what;
        /// The class row left unchecked, empty for none.
        QString unchecked;
        // The quantity expected on the cut after the case; an empty message below means that
        // nothing is shown.
        double actual;
        QString message;
    };
    // The refused case comes first because both work on the same plan: once the second has
    // recorded 1000, the expected 0 could no longer be checked.
    const Case cases[] = {
        {"materials left out", QStringLiteral("Materials"), 0.0,
         QStringLiteral("No quantities were imported as actuals: no checked task has a quantity, a location and a "
                        "material that are imported.")},
        {"all checked", QString(), 1000.0, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Import(path, [&](ImportMappingPage& page) {
            // Picks the policy that records quantities as actuals, which takes its period from the
            // two date fields set next.
            QTest::mouseClick(&page.GetPolicyButton(2), Qt::LeftButton);
            page.GetStartEdit().SetDateTime(start);
            page.GetFinishEdit().SetDateTime(finish);
            // Goes through the class rows only. Unchecking one leaves the objects of that class
            // out of the import.
            for (int i = 0; i < page.GetTree().topLevelItemCount(); ++i) {
                QTreeWidgetItem* row = page.GetTree().topLevelItem(i);
                if (row->text(ImportMappingPage::NAME) == c.unchecked) {
                    row->setCheckState(ImportMappingPage::NAME, Qt::Unchecked);
                }
            }
        });
        std::vector<QString> texts;
        for (const Shown& shown : TakeMessages()) {
            texts.push_back(shown.text);
        }
        EXPECT_EQ(texts, c.message.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.message});
        EXPECT_DOUBLE_EQ(m_cut->GetActualQuantity().value_or(0.0), c.actual);
        // The actuals went onto the task that covers them: nothing was added.
        EXPECT_EQ(Count(), before);
    }
}

// Enters the dates the wrong way round, clicks Finish and then corrects them in the same wizard.
// The first click must import nothing and keep the page open; the second must import as usual.
TEST_F(PlanImportTest, ActualsWhoseFinishIsBeforeTheirStartAreRefusedOnTheMappingPageWhichStaysForTheDates)
{
    const date::Date start(2027, 3, 1, 7);
    const date::Date finish(2027, 3, 5, 17);
    const QString path = m_folder.filePath(QStringLiteral("plan.mwproj"));
    {
        Document& document = *m_window->GetDocument();
        Transaction transaction(document.GetStateManager().GetTransactionManager(), TransactionFlags::None);
        m_cut->AddActual(0.0, 100.0, 1000.0, start, finish);
        transaction.Commit(QStringLiteral("Actuals"));
    }
    m_window->Save(path, QString());
    m_window->GetDocument()->Undo();
    QApplication::processEvents();
    const std::string before = Count();

    std::vector<QString> refused;
    bool stayed = false;
    Import(path, [&](ImportMappingPage& page) {
        QTest::mouseClick(&page.GetPolicyButton(2), Qt::LeftButton);
        // The dates are swapped: the start becomes 5 March at 17 and the finish 1 March at 7.
        page.GetStartEdit().SetDateTime(finish);
        page.GetFinishEdit().SetDateTime(start);
        auto& wizard = *qobject_cast<QWizard*>(page.window());
        // This click is the one to be refused. The one that succeeds comes from Import, after the
        // callback has returned.
        wizard.button(QWizard::FinishButton)->click();
        QApplication::processEvents();
        // Takes the refusal's box away here, so that the check for messages at the end sees only
        // what the second Finish produced.
        for (const Shown& shown : TakeMessages()) {
            refused.push_back(shown.text);
        }
        // Looked at while the wizard is still open; once Import has returned it is closed in any
        // case.
        stayed = wizard.isVisible() && wizard.currentPage() == &page;
        // Nothing was imported yet.
        EXPECT_DOUBLE_EQ(m_cut->GetActualQuantity().value_or(0.0), 0.0);
        // The dates mended, Finish imports.
        page.GetStartEdit().SetDateTime(start);
        page.GetFinishEdit().SetDateTime(finish);
    });
    EXPECT_EQ(refused, std::vector<QString>{QStringLiteral("Start time is later than finish time")});
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(TakeMessages().empty());
    // The full 1000 after the second click shows that the refused attempt left nothing behind that
    // would block or double it.
    EXPECT_DOUBLE_EQ(m_cut->GetActualQuantity().value_or(0.0), 1000.0);
    EXPECT_EQ(Count(), before);
}

}  // namespace
}  // namespace mw::gui
