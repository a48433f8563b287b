/*
 * Drives KernelTableWidget through a small subclass whose hooks count their calls: filling, edits,
 * pasting, the entry row, the context menu and the export, including hooks that throw. Updates are
 * scheduled and run from the event loop, so a test calls Spin after creating the table or changing
 * a cell before it looks at the result. Menus and dialogs block their caller, so their answers are
 * set up with OnNext before they are opened. Files handed to the desktop end up in Opener, and
 * message boxes left open are closed by the fixture.
 */
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>

#include <gtest/gtest.h>

#include "FileDialogAnswer.h"
#include "GuiTestUtils.h"
#include "WorkbookReader.h"
#include "domain/core/Exception.h"
#include "domain/project/Project.h"
#include "gui/foundation/ExceptionCodeTranslator.h"
#include "gui/tables/KernelTableWidget.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"
#include "utils/Exception.h"
#include "utils/Log.h"

namespace mw::gui {
namespace {

/// A kernel table of two text columns whose rows are `m_rows`, with its hook calls counted.
class SampleTable : public KernelTableWidget {
public:
    explicit SampleTable(bool newRow = false) : KernelTableWidget({QStringLiteral("a"), QStringLiteral("b")})
    {
        SetColumnType(0, QMetaType::QString);
        SetColumnType(1, QMetaType::QString);
        m_newRow = newRow;
        // Set last, so that Update can check that it never runs on a half-built table.
        m_constructed = true;
    }

    void Update() override
    {
        EXPECT_TRUE(m_constructed);
        // Counted before the possible throw, so a failed update counts as well.
        ++updates;
        if (failUpdate) {
            throw domain::Exception(domain::ExceptionCode::IS_NULL);
        }
        // Only the first column is written. Whatever a test puts in the second one is lost at the
        // next rebuild.
        for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
            SetData(row, 0, rows[static_cast<std::size_t>(row)]);
        }
    }
    void OnDeletePressed() override { ++deletes; }
    void OnItemChanged(int row, int column) override
    {
        // Row and column in one string: "21" is row 2, column 1. It is recorded before onChange
        // runs, so a call that throws is still on the list.
        changed.append(QStringLiteral("%1%2").arg(row).arg(column));
        if (onChange) {
            onChange();
        }
    }
    void OnItemRangeChanged(int, int, int, int) override { ++ranges; }
    bool CanInsert() const override { return canInsert; }
    bool CanDelete() const override { return canDelete; }

    using KernelTableWidget::contextMenuEvent;
    using KernelTableWidget::m_autoUpdate;

    std::vector<QString> rows{QStringLiteral("x"), QStringLiteral("y")};
    int updates = 0;
    int deletes = 0;
    int ranges = 0;
    QStringList changed;
    std::function<void()> onChange;
    bool failUpdate = false;
    bool canInsert = true;
    bool canDelete = true;

private:
    bool m_constructed = false;
};

void CloseMessageBoxes()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) {
            box->close();
        }
    }
    // Carries out pending deletions at once, as no event loop may run between this test and the
    // next.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QList<QMessageBox*> OpenMessageBoxes()
{
    QList<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) {
            boxes.append(box);
        }
    }
    return boxes;
}

/// Runs `action` on the next visible top-level widget of class T that opens; when none opens
/// within five seconds, fails and closes whatever pop-up or dialog waits, so that the test
/// ends instead of hanging.
template <class T>
void OnNext(std::function<void(T*)> action)
{
    // The timer lives on the heap because it has to outlast this call: it fires later, inside the
    // event loop of the menu or dialog that is then blocking the test.
    auto* timer = new QTimer;
    timer->setInterval(10);
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, action] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<T*>(widget); found != nullptr && found->isVisible()) {
                // The timer is stopped before the action runs, because the action may open a
                // dialog with an event loop of its own, where the timer would fire again and use
                // the deleted clock.
                timer->stop();
                timer->deleteLater();
                delete clock;
                action(found);
                return;
            }
        }
        if (clock->elapsed() > 5000) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            ADD_FAILURE() << "no " << T::staticMetaObject.className() << " opened";
            // A pop-up is closed before the modal dialog is rejected, since either of them can be
            // what keeps the test waiting.
            if (QWidget* popup = QApplication::activePopupWidget()) {
                popup->close();
            }
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                dialog->reject();
            }
        }
    });
    timer->start();
}

/// Receives the URLs handed to the desktop, so that nothing is launched.
class Opener : public QObject {
    Q_OBJECT

public:
    QList<QUrl> urls;
    // Called by its name through the meta-object system, hence Q_INVOKABLE and the moc file
    // included at the end.
    Q_INVOKABLE void Open(const QUrl& url) { urls.append(url); }
};

class KernelTableWidgetTest : public test::GuiTest {
protected:
    KernelTableWidgetTest()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_opener, "Open");
    }
    ~KernelTableWidgetTest() override
    {
        // The handler must be taken out while m_opener still exists; Qt keeps only a pointer to
        // it.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        CloseMessageBoxes();
    }

    static void Spin() { QCoreApplication::processEvents(); }

    /// Exports through the context menu, answering the file dialog with `fileName` (empty:
    /// cancel).
    void ExportThroughMenu(SampleTable& table, const QString& fileName)
    {
        OnNext<QMenu>([fileName](QMenu* menu) {
            // The answer to the file dialog is prepared before the menu entry is triggered,
            // because the trigger does not return until that dialog is closed.
            OnNext<QFileDialog>([fileName](QFileDialog* fileDialog) {
                if (fileName.isEmpty()) {
                    fileDialog->reject();
                    return;
                }
                // A file left by an earlier run must not stop the test at a modal question.
                fileDialog->setOption(QFileDialog::DontConfirmOverwrite);
                test::ChooseFile(*fileDialog, fileName);
            });
            menu->close();
            // The export is found by its place as the last entry, so adding an entry after it
            // would break this helper.
            menu->actions().last()->trigger();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), table.mapToGlobal(QPoint(5, 5)));
        table.contextMenuEvent(&event);
    }

    Opener m_opener;
};

TEST_F(KernelTableWidgetTest, FillsItselfOnceAfterConstruction)
{
    SampleTable table;
    EXPECT_EQ(table.updates, 0);
    // Two requests on top of the fill that construction schedules still make one update, because
    // requests are merged until the event loop runs.
    table.ScheduleUpdate();
    table.ScheduleUpdate();
    Spin();
    EXPECT_EQ(table.updates, 1);
    EXPECT_EQ(table.GetRowCount(), 2);
    // 30 is 2 + 4 + 8 + 16: double click, click on a selected cell, edit key and any key. The
    // missing 1 would start an edit whenever the current cell changes.
    EXPECT_EQ(table.editTriggers(), QAbstractItemView::EditTriggers(30));
    SampleTable manual;
    // Switched off after construction but before the event loop runs, which is enough to stop the
    // first fill.
    manual.m_autoUpdate = false;
    Spin();
    EXPECT_EQ(manual.updates, 0);
}

TEST_F(KernelTableWidgetTest, AFailingHookIsShownLoggedAndFollowedByARebuild)
{
    SampleTable table;
    Spin();
    table.onChange = [] { throw domain::Exception(domain::ExceptionCode::IS_NULL); };
    utils::LogCapture log;
    // The exception must not leave setData; the table catches it, logs it and shows it.
    table.GetModel().setData(table.GetModel().index(0, 0), QStringLiteral("new"));
    Spin();
    const QString sentence = ExceptionCodeTranslator::GetString(domain::Exception(domain::ExceptionCode::IS_NULL));
    EXPECT_NE(log.GetText().find("mw::domain::Exception: " + sentence.toStdString()), std::string::npos);
    const QList<QMessageBox*> boxes = OpenMessageBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.first()->text(), sentence);
    EXPECT_EQ(boxes.first()->icon(), QMessageBox::Warning);
    // One update is the first fill and one is the rebuild after the failure, which puts "x" back
    // in place of the rejected "new".
    EXPECT_EQ(table.updates, 2);
    EXPECT_EQ(table.GetData(0, 0).toString(), QStringLiteral("x"));
}

// A cancel is the user's own decision, so there is nothing to report, but the cell already shows
// the new text and still has to be rebuilt.
TEST_F(KernelTableWidgetTest, ACancelledHookIsSilentAndRebuilds)
{
    SampleTable table;
    Spin();
    table.onChange = [] { throw utils::UserCancelledException(); };
    utils::LogCapture log;
    table.GetModel().setData(table.GetModel().index(1, 1), QStringLiteral("new"));
    Spin();
    EXPECT_TRUE(log.GetText().empty());
    EXPECT_TRUE(OpenMessageBoxes().isEmpty());
    EXPECT_EQ(table.updates, 2);
}

TEST_F(KernelTableWidgetTest, PasteRunsInOneTransaction)
{
    SampleTable table;
    Spin();
    // The hook changes the project so that the paste has something to record; a step named "Paste"
    // at the head of the history then shows that a transaction was made around it.
    table.onChange = [this] { Project().SetName("Pasted"); };
    table.SelectRange(0, 1, 0, 1, true);
    // Three lines pasted at row 0 of a table with two rows: the table grows by one, and the hook
    // runs for rows 0, 1 and 2 of column 1.
    QApplication::clipboard()->setText(QStringLiteral("p\nq\nr"));
    table.PasteFromClipboard();
    EXPECT_EQ(table.changed, (QStringList{QStringLiteral("01"), QStringLiteral("11"), QStringLiteral("21")}));
    EXPECT_EQ(table.ranges, 1);
    EXPECT_EQ(History().GetHead().GetMessage(), "Paste");
    Spin();
    // The first fill and one rebuild for the whole paste, not one for each of the three cells.
    EXPECT_EQ(table.updates, 2);
}

TEST_F(KernelTableWidgetTest, AFailingUpdateLeavesTheTableAttached)
{
    SampleTable table;
    table.failUpdate = true;
    Spin();
    // A failed update must not leave the view without its model. The edit further down shows that
    // changes still reach the hook as well.
    EXPECT_EQ(table.model(), &table.GetModel());
    EXPECT_EQ(table.updates, 1);
    table.failUpdate = false;
    table.ScheduleUpdate();
    Spin();
    table.GetModel().setData(table.GetModel().index(0, 0), QStringLiteral("typed"));
    EXPECT_EQ(table.changed, QStringList{QStringLiteral("00")});
    CloseMessageBoxes();
}

TEST_F(KernelTableWidgetTest, TheEntryRowStaysBlankAndGrowsOnReturn)
{
    SampleTable table(true);
    Spin();
    // Two rows of data and the entry row below them. Update writes only the first two, so the
    // third stays blank.
    ASSERT_EQ(table.GetRowCount(), 3);
    EXPECT_FALSE(table.GetData(2, 0).isValid());
    EXPECT_TRUE(table.IsEditable(2, 1));
    EXPECT_FALSE(table.IsLastRowPrinted());
    table.show();
    table.SetCurrentCell(1, 0);
    QTest::keyClick(&table, Qt::Key_Down);
    ASSERT_EQ(table.GetCurrentRow(), 2);
    // Going on from the entry row adds another one: the table grows from 3 rows to 4 and the
    // current cell moves to row 3.
    table.MoveCurrentCell(ItemDelegate::NEXT_ROW);
    EXPECT_EQ(table.GetRowCount(), 4);
    EXPECT_EQ(table.GetCurrentRow(), 3);
}

TEST_F(KernelTableWidgetTest, MenuWithoutInsertAndDeleteOffersOnlyTheExport)
{
    SampleTable table;
    table.canInsert = false;
    table.canDelete = false;
    QStringList entries;
    OnNext<QMenu>([&entries](QMenu* popup) {
        for (QAction* action : popup->actions()) {
            // Separators are recorded too, so a stray line above the single entry would fail the
            // comparison.
            entries.append(action->isSeparator() ? QStringLiteral("|") : action->text());
        }
        popup->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), table.mapToGlobal(QPoint(5, 5)));
    table.contextMenuEvent(&event);
    EXPECT_EQ(entries, QStringList{QStringLiteral("Export to Excel")});
}

TEST_F(KernelTableWidgetTest, ExportWritesAnXlsxFileAndOpensOnlyThat)
{
    QTemporaryDir folder;
    SampleTable table;
    Spin();
    // The rebuild after the hook of this edit would empty the cell again.
    table.m_autoUpdate = false;
    table.SetData(0, 1, 2.0);
    // The name asks for another file type. The export must write an .xlsx file and open that one,
    // since opening a .desktop file could start a program.
    ExportThroughMenu(table, folder.filePath(QStringLiteral("x.desktop")));
    ASSERT_EQ(m_opener.urls.size(), 1);
    const QString written = m_opener.urls.first().toLocalFile();
    EXPECT_TRUE(written.endsWith(QLatin1String(".xlsx"))) << written.toStdString();
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("x.desktop"))));
    const test::Workbook workbook = test::ReadWorkbook(written);
    // Row 0, column 1 of the table is B2 in the sheet: A holds column 0, and the first sheet row
    // holds the headers.
    ASSERT_NE(workbook.Find(QStringLiteral("B2")), nullptr);
    EXPECT_EQ(workbook.Find(QStringLiteral("B2"))->value, QStringLiteral("2"));
    EXPECT_EQ(workbook.GetFormat(QStringLiteral("B2")), QStringLiteral("0"));
    ExportThroughMenu(table, QString());
    // The count is still 1, so the cancelled dialog neither wrote nor opened anything further.
    EXPECT_EQ(m_opener.urls.size(), 1);
}

TEST_F(KernelTableWidgetTest, AFailingExportIsLoggedAndShownWithItsMessage)
{
    QTemporaryDir folder;
    SampleTable table;
    Spin();
    utils::LogCapture log;
    // The folder "missing" was never created, so the file cannot be written.
    ExportThroughMenu(table, folder.filePath(QStringLiteral("missing/t.xlsx")));
    EXPECT_NE(log.GetText().find("Unable to export Excel file: "), std::string::npos) << log.GetText();
    const QList<QMessageBox*> boxes = OpenMessageBoxes();
    ASSERT_EQ(boxes.size(), 1);
    // The cause follows the colon in the log only; the box shows the plain sentence.
    EXPECT_EQ(boxes.first()->text(), QStringLiteral("Unable to export Excel file"));
    EXPECT_EQ(boxes.first()->icon(), QMessageBox::Critical);
    EXPECT_TRUE(m_opener.urls.isEmpty());
}

}  // namespace
}  // namespace mw::gui

#include "KernelTableWidgetTest.moc"
