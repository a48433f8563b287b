/*
 * Drives the program's main window with synthetic clicks and keys and checks that text a number,
 * length, duration or date format field cannot read is refused with a message while the stored
 * value stays. The fixture builds a small project with one cut and one fill, and the tests open
 * dialogs, sheets and panes on it through the window's own commands. Where a modal dialog is
 * involved, an answerer is set up before the command that opens it; its callback types into the
 * dialog and records what it sees in local variables, which are compared once the command has
 * returned. Preferences, clipboard text and search history reach beyond a single test, so they are
 * saved and put back.
 */
#include <memory>
#include <optional>

#include <QClipboard>
#include <QDir>
#include <QComboBox>
#include <QHeaderView>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QListWidget>
#include <QSettings>
#include <QStandardPaths>

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QStringList>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "QuietMainWindow.h"
#include "panels/PanelTableTest.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/Transaction.h"
#include "domain/tasks/Dependency.h"
#include "gui/dialogs/OptionsDialog.h"
#include "gui/foundation/Preferences.h"
#include "gui/panels/hauls/AddHaulDialog.h"
#include "gui/panels/tasks/DependencyCreatorDialog.h"
#include "gui/schedule/ObjectGridView.h"
#include "dock/DockManager.h"
#include "dock/DockWidget.h"
#include "gui/services/ActionManager.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/scheduling/Resource.h"
#include "gui/properties/PropertyWidget.h"
#include "gui/panels/ObjectDialog.h"
#include "gui/panels/locations/LocationCenterlineWidget.h"
#include "gui/tables/KernelTableWidget.h"
#include "gui/views/FindWidget.h"
#include "gui/views/ProjectView.h"
#include "gui/widgets/DateTimeFormatWidget.h"
#include "gui/widgets/DurationEdit.h"
#include "gui/widgets/ObjectComboBox.h"
#include "gui/panels/hauls/HaulCalculationDialog.h"
#include "gui/shell/MainWindow.h"
#include "gui/widgets/NumberEdit.h"
#include "shell/ModalAnswerer.h"

namespace mw::gui {
namespace {

/// The program's window on a road in metres with a cut and a fill, as a planner meets the
/// number fields of its dialogs.
class NumberFieldsWindowTest : public ::testing::Test {
protected:
    NumberFieldsWindowTest() : m_saved(GetPreferences())
    {
        // Standard locations asked for from here on resolve to Qt's test directories and not to
        // the user's own.
        QStandardPaths::setTestModeEnabled(true);
        m_window->NewDocument();
        test::InDocumentTransaction(*m_window, [this] {
            domain::Project& project = *m_window->GetDocument()->GetProject();
            // The unit shows up in the field texts the tests expect: a resolution of 10.0 reads
            // "10 m" and a haul distance of 5000.0 reads "5000 m".
            project.lengthUnit.Set("m");
            project.stationResolution.Set(10.0);
            project.maximumHaulDistance.Set(5000.0);
            m_sand = domain::AnnounceCreated(new domain::Material(project));
            domain::Material* sand = m_sand;
            sand->name.Set("Sand");
            sand->unit.Set("m3");
            m_embankment = domain::AnnounceCreated(new domain::Material(project));
            m_embankment->name.Set("Embankment");
            m_embankment->unit.Set("m3");
            // With a factor of 1.0 the 500 taken from the cut count as 500 in the fill, which the
            // new-haul test relies on.
            m_embankment->AddOrUpdateSource(*sand, 1.0);
            auto* road = domain::AnnounceCreated(new domain::Location(project));
            road->name.Set("Main road");
            // The numbers are the stations 0 to 100 and a quantity of 500. Several tests read the
            // 500 back as proof that nothing was changed.
            m_cut = domain::AnnounceCreated(new domain::Task(*project.rootTask(), sand, road, 0, 100, 500));
            m_cut->name.Set("Cut A");
            // The end station 300 and the quantity 500 are the figures the new-haul test expects
            // its fields to fall back to.
            m_fill = domain::AnnounceCreated(new domain::Task(*project.rootTask(), m_embankment, road, 200, 300, 500));
            m_fill->name.Set("Fill A");
        });
        // The typing helpers send keys to whichever window has the focus, so the window has to be
        // active and exposed before a test begins.
        QApplication::setActiveWindow(m_window.get());
        m_window->resize(1200, 800);
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    ~NumberFieldsWindowTest() override
    {
        // Message boxes a failed test left open are taken away first, so that the window does not
        // close underneath them.
        test::TakeMessageBoxes();
        test::CloseQuietMainWindow(m_window);
        // Comes after the window has closed, so a preference changed during closing is overwritten
        // as well.
        GetPreferences() = m_saved;
    }

    /// A click into the field, its text selected, `text` typed as keys to the window that has
    /// the focus, and the edit ended by `key` (Tab or Return); the text of the message that
    /// opens, which is answered with Return as a user does.
    static QString TypeIntoLine(QLineEdit& field, const QString& text, Qt::Key key)
    {
        // The click gives the field the focus; End and then Shift+Home select its whole text, so
        // the first character typed replaces what was there.
        QTest::mouseClick(&field, Qt::LeftButton);
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_End);
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Home, Qt::ShiftModifier);
        // The focus window is asked for again at each key because a key may move the focus. The
        // text has to be Latin-1: toLatin1 turns any other character into 0.
        for (const QChar c : text) {
            QTest::keyClick(QGuiApplication::focusWindow(), c.toLatin1());
        }
        QApplication::processEvents();
        // Ending the edit is what makes the field judge its text; until this key the text merely
        // stands there.
        QTest::keyClick(QGuiApplication::focusWindow(), key);
        QApplication::processEvents();
        // Stays a null string when no message opens, so callers compare with QString() to check
        // that the text was accepted.
        QString message;
        // This line is reached while the message is still open, so the helper depends on a message
        // that does not hold up the key event that caused it.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            message = box->text();
            // The file name is fixed, so within a run a later refusal replaces the picture of an
            // earlier one.
            Shoot(*box, QStringLiteral("number-field-refusal.png"));
            // The key goes to the box's own window, where Return presses the default button. The
            // text was read before this, while the box was certain to exist.
            QTest::keyClick(box->windowHandle(), Qt::Key_Return);
            QApplication::processEvents();
        }
        // The window system gives the focus back to the dialog the message was over.
        field.window()->activateWindow();
        QApplication::processEvents();
        return message;
    }
    /// The widget as a picture in MW_SCREENSHOT_DIR, where that is set.
    static void Shoot(QWidget& widget, const QString& name)
    {
        // An unset or empty variable means no picture. The result of save is not looked at, so a
        // folder that cannot be written to does not fail a test.
        if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
            widget.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(name));
        }
    }
    // A NumberEdit wraps a line edit; the keys and the click have to go to that inner field.
    static QString TypeInto(NumberEdit& edit, const QString& text, Qt::Key key)
    {
        return TypeIntoLine(*edit.lineEdit(), text, key);
    }

    // Declared before m_window and therefore initialised first: the copy holds the preferences as
    // they were before the window was made.
    const Preferences m_saved;
    /// The object picked in the explorer, as Go to shows it, at a person's pace.
    void PickInExplorer(domain::Object& object)
    {
        auto* explorer = dynamic_cast<ProjectView*>(
            dock::DockManager::GetInstance().FindDockWidget(QStringLiteral("projectExplorer"))->GetWidget());
        // A failed ASSERT leaves this helper only, and the calling test runs on. The macro also
        // needs a function returning void, which is why nothing is handed back.
        ASSERT_NE(explorer, nullptr);
        QApplication::processEvents();
        // Makes the object's row the tree's current item, which is how the row is found below.
        explorer->ShowObjects({&object});
        QTreeWidget& objects = *explorer->GetTree();
        QTreeWidgetItem* item = objects.currentItem();
        ASSERT_NE(item, nullptr);
        // Waiting longer than the double-click interval keeps this click from joining an earlier
        // one into a double click.
        QTest::qWait(QApplication::doubleClickInterval() + 10);
        // Item rectangles are in viewport coordinates, so the viewport and not the tree itself
        // receives the click.
        QTest::mouseClick(objects.viewport(), Qt::LeftButton, Qt::NoModifier, objects.visualItemRect(item).center());
        QApplication::processEvents();
    }

    /// Two clicks at a person's pace open the cell's editor; its text selected, `text` typed
    /// and Return.
    static void TypeIntoCell(QTableView& table, int row, int column, const QString& text)
    {
        const QModelIndex cell = table.model()->index(row, column);
        // A cell outside the visible part has a rectangle outside the viewport, and the clicks
        // below would miss it.
        table.scrollTo(cell);
        QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, table.visualRect(cell).center());
        // Without the pause the two clicks would count as one double click and not as a selection
        // followed by a second click on the selected cell.
        QTest::qWait(QApplication::doubleClickInterval() + 20);
        QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, table.visualRect(cell).center());
        // The editor may appear only after some event processing. Until it exists the keys below
        // would go to the table and not into a cell.
        ASSERT_TRUE(QTest::qWaitFor([&] { return table.indexWidget(cell) != nullptr; }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Gives a message that opens slightly later time to appear before the caller collects it.
        QTest::qWait(50);
        QApplication::processEvents();
    }

    std::unique_ptr<MainWindow> m_window = test::MakeQuietMainWindow();
    // These pointers are plain references to objects created in the document's project; the
    // fixture never deletes them, and they are of use only while that document lives.
    domain::Material* m_sand = nullptr;
    domain::Material* m_embankment = nullptr;
    domain::Task* m_cut = nullptr;
    domain::Task* m_fill = nullptr;
};

/// Project > Calculate hauls: a station resolution or haul distance that is no length is
/// refused where it is typed, by Tab and by Return, and the field and the project keep theirs.
TEST_F(NumberFieldsWindowTest, CalculateHaulsRefusesBoxTextThatIsNoLengthAndKeepsTheSettings)
{
    // One refusal to provoke: the object name of the field, the text typed, the key that ends the
    // edit and the whole message expected.
    struct Case {
        const char* field;
        const char* typed;
        Qt::Key key;
        const char* message;
    };
    // Each field is tried with Tab and with Return. "5O" and "12OO" hold the letter O, "abc" has
    // no digit at all, and "2 kg" is a number with a unit that is no length.
    const Case cases[] = {
        {"stationResolution", "5O", Qt::Key_Tab, "\"5O\" cannot be read here. Type a length, such as \"1200 m\"."},
        {"stationResolution", "12OO", Qt::Key_Return,
         "\"12OO\" cannot be read here. Type a length, such as \"1200 m\"."},
        {"maximumHaulDistance", "abc", Qt::Key_Tab, "\"abc\" cannot be read here. Type a length, such as \"1200 m\"."},
        {"maximumHaulDistance", "2 kg", Qt::Key_Return,
         "\"2 kg\" cannot be read here. Type a length, such as \"1200 m\"."},
    };
    // Set as soon as the dialog is met. Typing processes events, so if the answerer calls back in
    // the meantime, the flag makes it leave the dialog to the run already under way.
    bool opened = false;
    bool stayedOpen = true;
    struct Seen {
        QString message;
        QString text;
    };
    // The callback returns bool, so ASSERT macros cannot stand in it; what it sees is kept here
    // and compared after the dialog has closed.
    std::vector<Seen> seen;
    QString readable;
    // A run that a field's Return started ends with its results, met while the dialog's own
    // answer is still typing.
    QString result;
    const test::ModalAnswerer results(test::ClickInMessageBox(QStringLiteral("Results"), QStringLiteral("OK"), result));
    test::ModalAnswerer answerer([&](QWidget& modal) {
        auto* dialog = qobject_cast<HaulCalculationDialog*>(&modal);
        if (dialog == nullptr || opened) {
            return false;
        }
        opened = true;
        for (const Case& c : cases) {
            // If a Return closed the dialog, the remaining cases are skipped. The list is then
            // shorter than the cases and the size check below fails.
            if (!dialog->isVisible()) {
                break;
            }
            auto* edit = dialog->findChild<NumberEdit*>(QString::fromLatin1(c.field));
            const QString message = TypeInto(*edit, QString::fromLatin1(c.typed), c.key);
            // The field's text is read after the message was answered, so it is what the field
            // went back to and not what was typed.
            seen.push_back({message, edit->lineEdit()->text()});
            stayedOpen = stayedOpen && dialog->isVisible();
        }
        // A dialog that is already closed has no Cancel left to click.
        if (!dialog->isVisible()) {
            return true;
        }
        // A length in another unit of length is taken as typed.
        auto* distance = dialog->findChild<NumberEdit*>(QStringLiteral("maximumHaulDistance"));
        readable = TypeInto(*distance, QStringLiteral("3 km"), Qt::Key_Tab);
        // Cancel drops the accepted 3 km, so the project is still expected to hold 5000 at the
        // end.
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        return true;
    });
    // The menu command's shortcut. The checks that follow expect the dialog to have been opened,
    // answered and closed by the time this call returns.
    QTest::keyClick(m_window.get(), Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(opened);
    // Has to hold before the loop, which uses the same index for both lists.
    ASSERT_EQ(seen.size(), std::size(cases));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(cases[i].typed);
        EXPECT_EQ(seen[i].message, QString::fromUtf8(cases[i].message));
        // The expected text depends on the field alone: after each refusal the field shows the
        // project's value again, whatever was typed before.
        EXPECT_EQ(seen[i].text, QString::fromLatin1(cases[i].field) == QLatin1String("stationResolution")
                                    ? QStringLiteral("10 m")
                                    : QStringLiteral("5000 m"));
    }
    EXPECT_TRUE(stayedOpen);
    // No message opened for "3 km", so another unit of length was accepted.
    EXPECT_EQ(readable, QString());
    // An empty text means no results box was met, so none of the Returns started a calculation.
    EXPECT_EQ(result, QString());
    const domain::Project& project = *m_window->GetDocument()->GetProject();
    EXPECT_EQ(project.stationResolution(), 10.0);
    EXPECT_EQ(project.maximumHaulDistance(), std::optional<double>(5000.0));
    // A second sign that no calculation ran: the cut has no haul.
    EXPECT_TRUE(m_cut->GetOutgoingHauls().empty());
}

/// Insert > Haul: an amount or a station with letters among its digits shows as typed, leaves
/// OK disabled while it stands, and is refused when the edit ends; OK then makes the haul of
/// the figures the fields keep.
TEST_F(NumberFieldsWindowTest, NewHaulShowsLettersInAnAmountAndRefusesThemKeepingTheFigures)
{
    QString typedAmount;
    bool okWhileTyped = true;
    QStringList listedWhileTyped;
    QString amountMessage;
    QString amountAfter;
    QString stationMessage;
    QString stationAfter;
    test::ModalAnswerer answerer([&](QWidget& modal) {
        auto* dialog = qobject_cast<AddHaulDialog*>(&modal);
        if (dialog == nullptr) {
            return false;
        }
        // The two tasks supply the figures the fields start from, among them the amount 500 and
        // the end station 300 that must survive the refusals.
        dialog->GetSourceTaskBox()->SetCurrentObject(m_cut);
        dialog->GetDestinationTaskBox()->SetCurrentObject(m_fill);
        QApplication::processEvents();
        NumberEdit& amount = *dialog->GetSourceAmountEdit();
        // Typed step by step and not through TypeIntoLine, because the state between the last
        // character and the Tab is what is examined here.
        QTest::mouseClick(amount.lineEdit(), Qt::LeftButton);
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_End);
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Home, Qt::ShiftModifier);
        // Two digits followed by the letter O twice, so the text looks like 3000 but is no number.
        for (const char c : {'3', '0', 'O', 'O'}) {
            QTest::keyClick(QGuiApplication::focusWindow(), c);
        }
        QApplication::processEvents();
        typedAmount = amount.lineEdit()->text();
        Shoot(*dialog, QStringLiteral("new-haul-typed-letters.png"));
        // Read before Tab, while the unreadable text is still in the field.
        okWhileTyped = dialog->GetButtonBox()->button(QDialogButtonBox::Ok)->isEnabled();
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            // Only labels placed directly in the message layout count; indexOf gives -1 for the
            // dialog's other labels. Empty ones carry no message.
            if (dialog->GetMessageLayout()->indexOf(label) >= 0 && !label->text().isEmpty()) {
                listedWhileTyped.push_back(label->text());
            }
        }
        // Leaving the field ends the edit and brings up the refusal.
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Tab);
        QApplication::processEvents();
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            amountMessage = box->text();
            QTest::keyClick(box->windowHandle(), Qt::Key_Return);
            QApplication::processEvents();
        }
        dialog->activateWindow();
        QApplication::processEvents();
        amountAfter = amount.lineEdit()->text();
        // Element 2 is the destination's end station, checked against 300 below.
        NumberEdit& end = *dialog->GetDestinationStationEdits()[2];
        // Return must not accept the dialog here, since OK is clicked separately afterwards.
        stationMessage = TypeInto(end, QStringLiteral("12OO"), Qt::Key_Return);
        stationAfter = end.lineEdit()->text();
        QApplication::processEvents();
        QTest::mouseClick(dialog->GetButtonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        // If OK did not close the dialog, it is rejected so that the command can return. No haul
        // exists then, and the count below fails.
        if (dialog->isVisible()) {
            dialog->reject();
        }
        return true;
    });
    QTest::mouseClick(test::ShowCommandButton(*m_window, QStringLiteral("InsertHaul")), Qt::LeftButton);
    ASSERT_EQ(answerer.answered, 1);
    EXPECT_EQ(typedAmount, QStringLiteral("30OO"));
    EXPECT_FALSE(okWhileTyped);
    // The dialog's own list names the unreadable text, not an amount that is not positive.
    EXPECT_EQ(listedWhileTyped, QStringList{QStringLiteral("\"30OO\" cannot be read here. Type a number, such as \"%1\".")
                                                .arg(QLocale().toString(12.5))});
    // The example number is written by the default locale, since its decimal sign may be a point
    // or a comma.
    EXPECT_EQ(amountMessage, QStringLiteral("\"30OO\" cannot be read here. Type a number, such as \"%1\".").arg(QLocale().toString(12.5)));
    EXPECT_EQ(amountAfter, QStringLiteral("500"));
    EXPECT_EQ(stationMessage, QStringLiteral("\"12OO\" cannot be read here. Type a number, such as \"%1\".").arg(QLocale().toString(12.5)));
    EXPECT_EQ(stationAfter, QStringLiteral("300"));
    // Exactly one haul shows that OK made it and that neither Tab nor Return had already made
    // another. It also guards the front() below.
    ASSERT_EQ(m_cut->GetOutgoingHauls().size(), 1U);
    const domain::Haul& haul = *m_cut->GetOutgoingHauls().front();
    EXPECT_EQ(haul.destination(), m_fill);
    EXPECT_EQ(haul.destinationEndStation(), 300.0);
    // The kept amount of 500 times the source factor 1.0 gives 500. A missing quantity reads as
    // 0.0 and fails the comparison.
    EXPECT_EQ(m_fill->GetHauledQuantity().value_or(0.0), 500.0);
}

/// Tasks > Dependency creator: a delay that is no duration is refused at Return and the
/// dialog stays; a delay that reads is what the dependencies get.
TEST_F(NumberFieldsWindowTest, TheDependencyCreatorRefusesADelayThatIsNoDurationAndMakesTheOneThatReads)
{
    QString refusal;
    QString kept;
    bool stayedOpen = false;
    QString taken;
    test::ModalAnswerer answerer([&](QWidget& modal) {
        auto* dialog = qobject_cast<DependencyCreatorDialog*>(&modal);
        if (dialog == nullptr) {
            return false;
        }
        // The pickers take materials. The project has one task of sand and one of embankment, so a
        // single dependency from the cut to the fill is expected.
        dialog->GetPredecessorPicker().SetCurrentObject(m_sand);
        dialog->GetSuccessorPicker().SetCurrentObject(m_embankment);
        QApplication::processEvents();
        auto* delay = dialog->findChild<DurationEdit*>();
        // This Return has to end in the message alone; whether the dialog is still open is noted
        // right after.
        refusal = TypeIntoLine(*delay, QStringLiteral("abc"), Qt::Key_Return);
        kept = delay->text();
        stayedOpen = dialog->isVisible();
        // With a delay that reads, the same key also accepts the dialog: no OK is clicked, yet the
        // dependency is expected below.
        taken = TypeIntoLine(*delay, QStringLiteral("2"), Qt::Key_Return);
        if (dialog->isVisible()) {
            dialog->reject();
        }
        return true;
    });
    QTest::mouseClick(test::ShowCommandButton(*m_window, QStringLiteral("DependencyCreator")), Qt::LeftButton);
    ASSERT_EQ(answerer.answered, 1);
    EXPECT_EQ(refusal, QStringLiteral("\"abc\" cannot be read here. Type a duration, such as \"5d 4h\"."));
    EXPECT_EQ(kept, QStringLiteral("0 days"));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(taken, QString());
    ASSERT_EQ(m_cut->successors().size(), 1U);
    // A bare 2 is taken as days, so the delay is 2 times 24, or 48 hours.
    EXPECT_EQ(m_cut->successors().front()->delay(), date::Hours(48));
}

/// Options > Work dates: a format that writes no date is refused at OK with what the box
/// takes; the dialog stays and every view keeps the format it had.
TEST_F(NumberFieldsWindowTest, OptionsRefuseAWorkDateFormatThatShowsNoDate)
{
    const QString before = GetPreferences().dateTimeFormat;
    QString refusal;
    bool stayedOpen = false;
    test::ModalAnswerer answerer([&](QWidget& modal) {
        auto* dialog = qobject_cast<OptionsDialog*>(&modal);
        if (dialog == nullptr) {
            return false;
        }
        QListWidget& pages = dialog->GetPageList();
        // The page is looked up by its title and clicked in the list as a user would, so the test
        // does not depend on the order of the pages.
        const QList<QListWidgetItem*> workDates = pages.findItems(QStringLiteral("Work dates"), Qt::MatchExactly);
        if (!workDates.isEmpty()) {
            QTest::mouseClick(pages.viewport(), Qt::LeftButton, Qt::NoModifier,
                              pages.visualItemRect(workDates.front()).center());
        }
        QLineEdit& format = dialog->GetDateTimeFormatWidget().GetFormatEdit();
        // With the old format selected, the typed text replaces it and is not added to it.
        format.selectAll();
        QTest::keyClicks(&format, QStringLiteral("qqq"));
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QApplication::processEvents();
        // Collected while the dialog is still open, before its visibility is noted.
        const QStringList shown = test::TakeMessageBoxes();
        // Joined with a bar, so that a second message would make the comparison with the single
        // expected text fail.
        refusal = shown.join(QLatin1Char('|'));
        stayedOpen = dialog->isVisible();
        if (dialog->isVisible()) {
            dialog->reject();
        }
        return true;
    });
    // Opens the dialog through the action itself, so the test does not depend on where a button
    // for it is placed.
    ActionManager::GetInstance()->GetAction(QStringLiteral("Options"))->trigger();
    ASSERT_EQ(answerer.answered, 1);
    EXPECT_EQ(refusal, QStringLiteral("\"qqq\" shows no date. Type a date format, such as \"d MMM yyyy\"."));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(GetPreferences().dateTimeFormat, before);
}

/// The Tasks sheet: a block of four numbers pasted into the open editor of a quantity shows
/// as the lines it is, and is refused at Return instead of running together into one number.
TEST_F(NumberFieldsWindowTest, ABlockOfNumbersPastedIntoAnOpenCellEditorIsRefusedAndTheQuantityStays)
{
    QClipboard& clipboard = *QGuiApplication::clipboard();
    // The clipboard is shared with the whole desktop, so its text is kept and put back. Only text
    // is saved; other content is not restored.
    const QString savedClipboard = clipboard.text();
    ObjectGridView& view = test::OpenGridView(*m_window, domain::Task::GetStaticClassId());
    // Fixes the column order: the name is column 0 and the quantity column 1, which the cell index
    // below relies on.
    view.SetColumns({QStringLiteral("name"), QStringLiteral("quantity_u")});
    view.Refresh();
    QApplication::processEvents();
    GraphicalView::Table& grid = *view.GetGrid();
    int row = -1;
    // The row is found by its object, so the order in which the sheet lists the tasks does not
    // matter. If the cut is not listed, row stays -1 and the check below stops the test.
    for (int r = 0; r < grid.model()->rowCount(); ++r) {
        if (view.GetObjectOfRow(r) == m_cut) {
            row = r;
        }
    }
    ASSERT_GE(row, 0);
    const QModelIndex cell = grid.model()->index(row, 1);
    grid.scrollTo(cell);
    // Two clicks at a person's pace open the editor.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, grid.visualRect(cell).center());
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, grid.visualRect(cell).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid.indexWidget(cell) != nullptr; }));
    auto* editor = qobject_cast<NumberEdit*>(grid.indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    clipboard.setText(QStringLiteral("10\n400\n500\n900"));
    // Ctrl+A makes the paste replace the old quantity and not run into it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    const QString pasted = editor->GetText();
    // Taken before Return. If the line breaks were dropped, the four numbers would read as
    // 10400500900; no value at all is expected instead.
    const std::optional<double> editorValue = editor->GetValue();
    QStringList shown;
    {
        // Set up before Return so that the message is answered even if it opens inside the key
        // event. The enclosing block ends the answerer before the results are checked.
        test::ModalAnswerer answerer([&shown](QWidget& modal) {
            auto* box = qobject_cast<QMessageBox*>(&modal);
            if (box == nullptr) {
                return false;
            }
            shown.append(box->text());
            box->accept();
            return true;
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::qWait(50);
    }
    // Put back before the checks, because a failed ASSERT would leave the test at once.
    clipboard.setText(savedClipboard);
    EXPECT_EQ(pasted, QStringLiteral("10\n400\n500\n900"));
    EXPECT_EQ(editorValue, std::nullopt);
    ASSERT_EQ(shown.size(), 1);
    // Compares only the beginning of the message, so the example that follows may vary.
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("\"10\n400\n500\n900\" cannot be read here. Type a number")))
        << shown[0].toStdString();
    EXPECT_EQ(m_cut->GetQuantity(), std::optional<double>(500.0));
}

/// Edit > Replace on the Tasks sheet: Replace all that would leave a quantity the cells cannot
/// read is refused with what they take, and no cell changes.
TEST_F(NumberFieldsWindowTest, AReplacementThatLeavesAQuantityNoCellReadsIsRefusedAndNothingChanges)
{
    QSettings settings;
    // The search texts typed here may enter the stored histories, so both lists are read first and
    // written back before the first check that could end the test on the outcome.
    const QVariant findHistory = settings.value(QStringLiteral("findHistory"));
    const QVariant replaceHistory = settings.value(QStringLiteral("replaceHistory"));
    ObjectGridView& view = test::OpenGridView(*m_window, domain::Task::GetStaticClassId());
    view.SetColumns({QStringLiteral("name"), QStringLiteral("quantity_u")});
    view.Refresh();
    QApplication::processEvents();
    // The undo text names the last change; finding it the same at the end shows that the refused
    // replacement added no undo step.
    const QString undo = m_window->GetDocument()->GetUndoText();
    ActionManager::GetInstance()->GetAction(QStringLiteral("Replace"))->trigger();
    QApplication::processEvents();
    auto* pane = qobject_cast<FindWidget*>(
        dock::DockManager::GetInstance().FindDockWidget(QStringLiteral("findPane"))->GetWidget());
    ASSERT_NE(pane, nullptr);
    // Page 1 is the one whose replace box and Replace all button are used below.
    FindWidgetImpl& page = *pane->GetPage(1);
    page.GetFindCombo()->lineEdit()->setText(QStringLiteral("500"));
    // Both tasks show "500 m3", so the search matches both. Replacing 500 by 5, O, O gives "5OO
    // m3", the text the message quotes.
    page.GetReplaceCombo()->lineEdit()->setText(QStringLiteral("5OO"));
    QTest::mouseClick(page.GetReplaceAllButton(), Qt::LeftButton);
    QApplication::processEvents();
    const QStringList shown = test::TakeMessageBoxes();
    settings.setValue(QStringLiteral("findHistory"), findHistory);
    settings.setValue(QStringLiteral("replaceHistory"), replaceHistory);
    // One message for the whole replacement, although two cells match.
    ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(
        shown[0].startsWith(QStringLiteral("\"5OO m3\" cannot be read here. Type a number with or without a unit")))
        << shown[0].toStdString();
    EXPECT_EQ(m_cut->GetQuantity(), std::optional<double>(500.0));
    EXPECT_EQ(m_fill->GetQuantity(), std::optional<double>(500.0));
    EXPECT_EQ(m_window->GetDocument()->GetUndoText(), undo);
}

/// The Properties pane of a resource picked in the explorer: a truck's speed in a unit the plan
/// does not use, and an excavator's maximum of units that is no whole number, are refused with
/// what the row takes; both keep their figures. The plan has no length unit, so its speeds
/// read "-/s".
TEST_F(NumberFieldsWindowTest, ThePropertiesPaneRefusesASpeedOfAnotherUnitAndMaxUnitsThatAreNoWholeNumber)
{
    domain::HaulResource* truck = nullptr;
    domain::Resource* excavator = nullptr;
    test::InDocumentTransaction(*m_window, [&] {
        domain::Project& project = *m_window->GetDocument()->GetProject();
        project.lengthUnit.Set(std::string());
        truck = domain::AnnounceCreated(new domain::HaulResource(project));
        truck->SetName("Truck");
        excavator = domain::AnnounceCreated(new domain::Resource(project));
        excavator->SetName("Excavator");
        excavator->maxUnits.Set(2);
    });
    auto* explorer = dynamic_cast<ProjectView*>(
        dock::DockManager::GetInstance().FindDockWidget(QStringLiteral("projectExplorer"))->GetWidget());
    ASSERT_NE(explorer, nullptr);
    QApplication::processEvents();
    // The truck's speed is not set by the test, so whatever it starts with is the figure that must
    // remain.
    const double speed = truck->speed();
    // A cast to a reference throws std::bad_cast when the type does not fit, so no null check
    // follows.
    auto& properties = dynamic_cast<PropertyWidget&>(
        *dock::DockManager::GetInstance().FindDockWidget(QStringLiteral("propertyPane"))->GetWidget());
    QTreeWidget& tree = *properties.findChild<QTreeWidget*>();
    // The path is compared with the text each property row stores under Qt::UserRole + 1, so rows
    // are found independently of their visible labels.
    const struct {
        domain::Object* object;
        const char* path;
        const char* typed;
        const char* refusal;
    } entries[] = {
        {truck, "speedInUserUnit_u", "40 km/h",
         "\"40 km/h\" cannot be read here. Type a number with or without a unit, such as \"11\""},
        {truck, "speedInUserUnit_u", "10 m/s",
         "\"10 m/s\" cannot be read here. Type a number with or without a unit, such as \"11\""},
        {excavator, "maxUnits", "1.5", "\"1.5\" cannot be read here. Type a whole number, such as \"2\""},
    };
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.typed);
        // Picked in the explorer, as Go to shows it.
        explorer->ShowObjects({entry.object});
        QTreeWidget& objects = *explorer->GetTree();
        QTreeWidgetItem* item = objects.currentItem();
        ASSERT_NE(item, nullptr);
        QTest::qWait(QApplication::doubleClickInterval() + 10);
        QTest::mouseClick(objects.viewport(), Qt::LeftButton, Qt::NoModifier, objects.visualItemRect(item).center());
        QApplication::processEvents();
        // Searched for again in each round, because picking another object can give the pane other
        // rows.
        QTreeWidgetItem* row = nullptr;
        for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it) {
            if ((*it)->data(0, Qt::UserRole + 1).toString() == QString::fromLatin1(entry.path)) {
                row = *it;
            }
        }
        ASSERT_NE(row, nullptr);
        QStringList shown;
        {
            // Lives for one entry only, so the messages counted below belong to that entry.
            test::ModalAnswerer answerer([&shown](QWidget& modal) {
                auto* box = qobject_cast<QMessageBox*>(&modal);
                if (box == nullptr) {
                    return false;
                }
                shown.append(box->text());
                box->accept();
                return true;
            });
            tree.scrollToItem(row);
            tree.setCurrentItem(row, 1);
            // Column 1 holds the value. The editor is opened directly, without the two slow clicks
            // the sheets need.
            tree.editItem(row, 1);
            QWidget* editor = tree.indexWidget(tree.indexFromItem(row, 1));
            ASSERT_NE(editor, nullptr);
            // An editor made of several parts may hand the focus to an inner field. Keys sent
            // straight to a widget do not follow that proxy, so the field is resolved here.
            QWidget* field = editor->focusProxy() != nullptr ? editor->focusProxy() : editor;
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(field, QString::fromLatin1(entry.typed));
            QTest::keyClick(field, Qt::Key_Return);
            QTest::qWait(50);
            QApplication::processEvents();
        }
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].startsWith(QString::fromLatin1(entry.refusal))) << shown[0].toStdString();
    }
    EXPECT_EQ(truck->speed(), speed);
    EXPECT_EQ(excavator->maxUnits(), std::optional<int>(2));
}

/// The road's dialog (Properties of the road picked in the explorer), Centerline page: a station
/// or an easting with letter O among its zeros is refused with what the cell takes, and Cancel
/// leaves the centerline as it was; the Properties pane's Width refuses "2O" the same way.
TEST_F(NumberFieldsWindowTest, TheLocationsCenterlineCellsAndWidthRefuseLettersAmongTheDigits)
{
    // The task hands out its location as const; the object is the road the fixture created, and
    // the test has to set its centerline and width.
    auto* road = const_cast<domain::Location*>(m_cut->location());
    ASSERT_NE(road, nullptr);
    // Two points, each a station with its coordinates: station 0 at (0, 0) and station 1000 at
    // (1000, 0). The second one is row 1 of the centerline table.
    const domain::Location::Centerline line{{0.0, {0.0, 0.0}}, {1000.0, {1000.0, 0.0}}};
    test::InDocumentTransaction(*m_window, [&] {
        road->centerline.Set(line);
        road->width.Set(10.0);
    });
    PickInExplorer(*road);
    auto& properties = dynamic_cast<PropertyWidget&>(
        *dock::DockManager::GetInstance().FindDockWidget(QStringLiteral("propertyPane"))->GetWidget());
    QTreeWidget& tree = *properties.findChild<QTreeWidget*>();
    QTreeWidgetItem* widthRow = nullptr;
    for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it) {
        if ((*it)->data(0, Qt::UserRole + 1).toString() == QStringLiteral("width_u")) {
            widthRow = *it;
        }
    }
    // Also catches a failed pick in the explorer, since a failed check inside that helper does not
    // end this test.
    ASSERT_NE(widthRow, nullptr);
    tree.scrollToItem(widthRow);
    tree.setCurrentItem(widthRow, 1);
    tree.editItem(widthRow, 1);
    QWidget* editor = tree.indexWidget(tree.indexFromItem(widthRow, 1));
    ASSERT_NE(editor, nullptr);
    QWidget* field = editor->focusProxy() != nullptr ? editor->focusProxy() : editor;
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, QStringLiteral("2O"));
    QTest::keyClick(field, Qt::Key_Return);
    QTest::qWait(50);
    // Collected before the dialog opens, so this message is not counted among those of the
    // centerline cells.
    const QStringList widthShown = test::TakeMessageBoxes();

    // The program's start installs the object dialog for the views' Properties command.
    const test::ScopedDialogHooks hooks;
    QStringList cellsShown;
    test::ModalAnswerer answerer([&](QWidget& modal) {
        auto* dialog = dynamic_cast<ObjectDialog*>(&modal);
        if (dialog == nullptr) {
            return false;
        }
        QTabWidget& tabs = *dialog->GetTabWidget();
        // The page is chosen by its title; its place among the tabs does not matter.
        for (int i = 0; i < tabs.count(); ++i) {
            if (tabs.tabText(i) == QStringLiteral("Centerline")) {
                tabs.setCurrentIndex(i);
            }
        }
        QApplication::processEvents();
        auto* page = dialog->findChild<LocationCenterlineWidget*>();
        // Without the page nothing is added to cellsShown and the count of two fails later, but
        // the dialog is still closed.
        if (page != nullptr) {
            // Column 0 of the table is the station, refused as a length; column 1 below is the
            // easting, refused as a number.
            TypeIntoCell(page->GetTable(), 1, 0, QStringLiteral("12OO"));
            cellsShown.append(test::TakeMessageBoxes());
            // The message had the focus. The dialog needs it back, because the next cell is typed
            // into through the application's focus widget.
            dialog->activateWindow();
            QApplication::processEvents();
            TypeIntoCell(page->GetTable(), 1, 1, QStringLiteral("2OOO"));
            cellsShown.append(test::TakeMessageBoxes());
        }
        // Leaves the dialog the way Cancel does, so the centerline compared at the end has to be
        // the original one.
        dialog->reject();
        return true;
    });
    // The road's row picked in the Locations sheet, then its Properties.
    ObjectGridView& sheet = test::OpenGridView(*m_window, domain::Location::GetStaticClassId());
    GraphicalView::Table& rows = *sheet.GetGrid();
    int roadRow = -1;
    for (int r = 0; r < rows.model()->rowCount(); ++r) {
        if (sheet.GetObjectOfRow(r) == road) {
            roadRow = r;
        }
    }
    ASSERT_GE(roadRow, 0);
    // Keeps the click on the row header apart from the earlier click in the explorer.
    QTest::qWait(QApplication::doubleClickInterval() + 10);
    QHeaderView& header = *rows.verticalHeader();
    // Clicking the row's header selects the whole row. The y coordinate is the section's top plus
    // half its height: a row at 60 that is 20 high is clicked at 70.
    QTest::mouseClick(header.viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header.width() / 2,
                             header.sectionViewportPosition(roadRow) + header.sectionSize(roadRow) / 2));
    QApplication::processEvents();
    QToolButton* button = test::ShowCommandButton(*m_window, QStringLiteral("Properties"));
    ASSERT_NE(button, nullptr);
    // The command depends on the selected row. A disabled button ignores the click, and the count
    // of answered dialogs below would then be 0.
    EXPECT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(answerer.answered, 1);
    ASSERT_EQ(widthShown.size(), 1);
    EXPECT_TRUE(widthShown[0].startsWith(QStringLiteral("\"2O\" cannot be read here. Type a length, such as \"10 m\"")))
        << widthShown[0].toStdString();
    ASSERT_EQ(cellsShown.size(), 2) << cellsShown.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(cellsShown[0].startsWith(QStringLiteral("\"12OO\" cannot be read here. Type a length")))
        << cellsShown[0].toStdString();
    EXPECT_TRUE(cellsShown[1].startsWith(QStringLiteral("\"2OOO\" cannot be read here. Type a number")))
        << cellsShown[1].toStdString();
    // Compares the whole line, so a change to either point would show and not just one in the row
    // typed into.
    EXPECT_EQ(road->centerline.Get(), line);
    EXPECT_EQ(road->width(), 10.0);
}

}  // namespace
}  // namespace mw::gui
