/*
 * Drives the print dialog through its own widgets and checks what reaches the printer, the
 * preview, the project's settings and the PDF on disk. One group of tests builds the dialog
 * directly on a fixture, which also catches the files the desktop is asked to open. The other
 * group triggers the main window's Print command, which blocks while the dialog is up, so a
 * callback answers the modal windows pass by pass and the checks follow once the command returns.
 * Widgets are looked up by their visible texts, so renaming a label breaks the lookups. Answers to
 * file dialogs must be queued before the click that opens them.
 */
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPdfDocument>
#include <QPrintPreviewWidget>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QCheckBox>
#include <QFileInfo>
#include <QPageLayout>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include "FileDialogAnswer.h"
#include "PrintFixture.h"
#include "gui/dialogs/print/PrintDialog.h"
#include "gui/dialogs/print/PrintPageTab.h"
#include "dock/DockWidget.h"
#include "gui/foundation/FormatManager.h"
#include "gui/foundation/ValueText.h"
#include "gui/services/ActionManager.h"
#include "gui/graphics/LocationAxis.h"
#include "gui/schedule/TimeLocationView.h"
#include "gui/views/SceneWidget.h"
#include "presentation/views/TimeLocationViewSettings.h"
#include "../../schedule/TimeLocationTestFixture.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/DocumentViewManager.h"
#include "QuietMainWindow.h"
#include "gui/document/Document.h"
#include "gui/foundation/Transaction.h"
#include "serialization/StateManager.h"
#include "shell/ModalAnswerer.h"

namespace mw::gui {
namespace {

using test::ModalAnswerer;

/// Takes the files that the desktop is asked to open.
class Opener : public QObject {
    Q_OBJECT

public:
    // In the order of the requests; a test that prints more than once clears it between prints.
    QList<QUrl> urls;
    Q_INVOKABLE void Open(const QUrl& url) { urls.append(url); }
};

// The lookups are public and static because the main window tests below, which don't run on this
// fixture, use them on the dialog that the command opens.
class PrintDialogTest : public test::PrintFixture {
public:
    // Routes file URLs to `opener`, so a printed PDF is recorded and no viewer starts. The slot is
    // found by its name at run time, so renaming Open() breaks this without a compile error.
    PrintDialogTest() { QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "Open"); }
    ~PrintDialogTest() override
    {
        // The handler is global and points at a member of this fixture, so it has to go before
        // `opener` is destroyed.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        // An answer still pending means that a file dialog the test counted on did not come up.
        EXPECT_EQ(test::DropPendingFileDialogAnswers(), 0);
    }

    // Without a view the dialog prints the fixture's Gantt view. It is built on the fixture's
    // Print() settings, so a test that needs other settings changes them before this call.
    std::unique_ptr<PrintDialog> MakeDialog(DocumentView* view = nullptr)
    {
        return std::make_unique<PrintDialog>(Print(), view != nullptr ? view : &Gantt(), nullptr);
    }

    // The first descendant of type W whose text matches exactly, or null. W needs a text() method,
    // as buttons have; spin boxes, combo boxes and actions have lookups of their own below.
    template <class W>
    static W* Child(const QWidget& dialog, const QString& text)
    {
        for (W* candidate : dialog.findChildren<W*>()) {
            if (candidate->text() == text) {
                return candidate;
            }
        }
        return nullptr;
    }
    /// The text field of the "Page range" group.
    static QLineEdit* RangeEdit(const QWidget& dialog)
    {
        // Found through the group's title, since the dialog has other line edits, such as those
        // inside its spin boxes and editable combo box.
        for (const QGroupBox* group : dialog.findChildren<QGroupBox*>()) {
            if (group->title() == QStringLiteral("Page range")) {
                return group->findChild<QLineEdit*>();
            }
        }
        return nullptr;
    }
    // The box has no label to go by, so its prefix identifies it: it shows "Page 2 of 3", where
    // "Page " is the prefix and " of 3" the suffix that the tests read as the document's page
    // count.
    static QSpinBox* PageSpinBox(const QWidget& dialog)
    {
        for (QSpinBox* box : dialog.findChildren<QSpinBox*>()) {
            if (box->prefix() == QStringLiteral("Page ")) {
                return box;
            }
        }
        return nullptr;
    }
    // Told from the dialog's other combo boxes by being editable and starting at "10%".
    static QComboBox* ZoomComboBox(const QWidget& dialog)
    {
        for (QComboBox* box : dialog.findChildren<QComboBox*>()) {
            if (box->isEditable() && box->itemText(0) == QStringLiteral("10%")) {
                return box;
            }
        }
        return nullptr;
    }
    // Actions share texts with other controls: "All pages" is a view mode here and a radio button
    // in the page range, so the type asked for decides which one a test gets.
    static QAction* Action(const QWidget& dialog, const QString& text)
    {
        for (QAction* action : dialog.findChildren<QAction*>()) {
            if (action->text() == text) {
                return action;
            }
        }
        return nullptr;
    }
    /// The dialog's printer, as its preview hands it to the page paint.
    static QPrinter& Printer(const QWidget& dialog)
    {
        // The preview emits paintRequested from within updatePreview(), so `printer` is set when
        // that call returns. Each call therefore also regenerates the preview, and the values read
        // are those of a fresh paint.
        auto* preview = dialog.findChild<QPrintPreviewWidget*>();
        QPrinter* printer = nullptr;
        const QMetaObject::Connection connection =
            QObject::connect(preview, &QPrintPreviewWidget::paintRequested, [&printer](QPrinter* p) { printer = p; });
        preview->updatePreview();
        // The lambda writes to a local variable of this function, so it must not stay connected
        // after the return.
        QObject::disconnect(connection);
        EXPECT_NE(printer, nullptr);
        return *printer;
    }

    /// Clicks "Print" and answers its save dialog with `path`, or cancels it when empty.
    void PrintTo(QWidget& dialog, const QString& path)
    {
        // Queued before the click, because the file dialog opens and closes inside it. The path is
        // captured by value, as the answer runs later from the queue.
        test::AnswerNextFileDialog([path](QFileDialog& fileDialog) {
            if (path.isEmpty()) {
                fileDialog.reject();
            } else {
                test::ChooseFile(fileDialog, path);
            }
        });
        // Returns once the printing is over or cancelled, so the callers read the file straight
        // afterwards.
        Child<QToolButton>(dialog, QStringLiteral("Print"))->click();
    }

    // Alive for the whole test, as the desktop services hold a pointer to it while the handler is
    // set.
    Opener opener;
    // Holds the PDFs of one test and is removed with its contents when the fixture goes.
    QTemporaryDir folder;
};

TEST_F(PrintDialogTest, WithNothingStoredItOpensOnPdfWithOneCopyAndStoresNothing)
{
    // Nothing is edited in this test: it pins the state that opening alone produces.
    auto dialog = MakeDialog();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Print"));
    auto* printers = Field<QComboBox>(*dialog, QStringLiteral("Printer:"));
    auto* copies = Field<QSpinBox>(*dialog, QStringLiteral("Copies:"));
    ASSERT_TRUE(printers != nullptr && copies != nullptr);
    EXPECT_EQ(printers->currentIndex(), 0);
    EXPECT_EQ(printers->itemText(0), QStringLiteral("Save as PDF"));
    EXPECT_EQ(copies->value(), 1);
    EXPECT_EQ(copies->maximum(), 1000);
    QPrinter& printer = Printer(*dialog);
    EXPECT_EQ(printer.copyCount(), 1);
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_TRUE(Child<QToolButton>(*dialog, QStringLiteral("Print"))->isEnabled());
    EXPECT_TRUE(Child<QRadioButton>(*dialog, QStringLiteral("All pages"))->isChecked());
    QSettings store;
    store.beginGroup(QStringLiteral("PrintDialog"));
    // Building the dialog sets its widgets to their defaults, and that must not write those
    // defaults back as if the user had chosen them.
    EXPECT_EQ(store.allKeys(), QStringList());
    const auto* tabs = dialog->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Page"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Header"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Footer"));
    EXPECT_EQ(tabs->tabText(3), QStringLiteral("View"));
    // An edit in a tab changes Head() to the name of its transaction, as the tab edit test shows.
    // Here it is still "Start", so opening the dialog changed nothing in the project.
    EXPECT_EQ(Head(), "Start");
}

TEST_F(PrintDialogTest, StoredCopiesPrintWithoutTouchingAndAGonePrinterFallsBackToPdf)
{
    // Stored before the dialog is built, which picks the values up as it opens.
    QSettings().setValue(QStringLiteral("PrintDialog/copies"), 3);
    QSettings().setValue(QStringLiteral("PrintDialog/printer"), QStringLiteral("Printer that is gone"));
    auto dialog = MakeDialog();
    EXPECT_EQ(Field<QSpinBox>(*dialog, QStringLiteral("Copies:"))->value(), 3);
    // The stored number must reach the printer as well as the spin box, though no value was edited
    // in this dialog.
    EXPECT_EQ(Printer(*dialog).copyCount(), 3);
    // The stored name matches no printer, so the choice falls back to entry 0, "Save as PDF", and
    // Print stays enabled.
    EXPECT_EQ(Field<QComboBox>(*dialog, QStringLiteral("Printer:"))->currentIndex(), 0);
    EXPECT_EQ(Printer(*dialog).outputFormat(), QPrinter::PdfFormat);
    EXPECT_TRUE(Child<QToolButton>(*dialog, QStringLiteral("Print"))->isEnabled());


    // A change in the box goes to the store and to the printer at once, without printing or
    // closing the dialog.
    Field<QSpinBox>(*dialog, QStringLiteral("Copies:"))->setValue(5);
    EXPECT_EQ(QSettings().value(QStringLiteral("PrintDialog/copies")).toInt(), 5);
    EXPECT_EQ(Printer(*dialog).copyCount(), 5);

    // Choosing "Save as PDF" again stores the empty name.
    auto* printers = Field<QComboBox>(*dialog, QStringLiteral("Printer:"));
    // Entry 0 is already current, and a combo box signals only a change of index. Going through -1
    // makes the next line a change that the dialog hears of.
    printers->setCurrentIndex(-1);
    printers->setCurrentIndex(0);
    EXPECT_EQ(QSettings().value(QStringLiteral("PrintDialog/printer")), QVariant(QString()));
}

TEST_F(PrintDialogTest, PageRangeTextsSetTheRangeOnlyWhenTheyMatchAndAlwaysSelectPages)
{
    auto dialog = MakeDialog();
    auto* edit = RangeEdit(*dialog);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->placeholderText(), QStringLiteral("Enter page number or range (e.g., 1-5)"));
    auto* pages = Child<QRadioButton>(*dialog, QStringLiteral("Pages:"));
    auto* all = Child<QRadioButton>(*dialog, QStringLiteral("All pages"));
    QSpinBox* page = PageSpinBox(*dialog);
    ASSERT_TRUE(pages != nullptr && all != nullptr && page != nullptr);
    // The view fills one page in this setup, which is why the page box stays at 1 whatever range
    // is typed below.
    EXPECT_EQ(page->suffix(), QStringLiteral(" of 1"));
    struct Case {
        QString text;
        int from;
        int to;
    };
    // The order matters: "3-4" is the last text that matches, so each text after it must leave 3
    // and 4 standing. A reversed range collapses onto its start, "7-2" giving 7 to 7. Near misses
    // count as no match: a sign, a blank, a second dash, a digit from another script, and a
    // trailing line break, which a pattern ending in "$" can let through.
    const Case cases[] = {
        {QStringLiteral("5"), 5, 5},   {QStringLiteral("2-7"), 2, 7},   {QStringLiteral("7-2"), 7, 7},
        {QStringLiteral("007"), 7, 7}, {QStringLiteral("3-4"), 3, 4},
        // Not matching: the numbers stay 3 to 4.
        {QStringLiteral("-3"), 3, 4},  {QStringLiteral("3-"), 3, 4},    {QStringLiteral(" 3"), 3, 4},
        {QStringLiteral("3 -4"), 3, 4}, {QStringLiteral("3,4"), 3, 4},  {QStringLiteral("1-2-3"), 3, 4},
        {QStringLiteral("x"), 3, 4},   {QStringLiteral("+3"), 3, 4},    {QString::fromUtf8("\u0663"), 3, 4},
        {QStringLiteral("3\n"), 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Back to "All pages" before each text, so that the check on "Pages:" proves that typing
        // selected it, even when the text does not match.
        all->click();
        ASSERT_TRUE(all->isChecked());
        // Each text differs from the one before it, which matters as a line edit reports a change
        // only when its text does change.
        edit->setText(c.text);
        EXPECT_TRUE(pages->isChecked());
        QPrinter& printer = Printer(*dialog);
        EXPECT_EQ(printer.printRange(), QPrinter::PageRange);
        EXPECT_EQ(printer.fromPage(), c.from);
        EXPECT_EQ(printer.toPage(), c.to);
        // The printer keeps the typed numbers; the page box shows only the document's one page.
        EXPECT_EQ(page->minimum(), 1);
        // The range 2 to 7 must not widen the box to 7: its limits come from the pages that exist.
        EXPECT_EQ(page->maximum(), 1);
        EXPECT_EQ(page->text(), QStringLiteral("Page 1 of 1"));
    }
    // "All pages" keeps the text; "Pages:" takes the numbers the printer holds.
    all->click();
    // Read through a fresh paint, so the switch has reached the printer and not just the radio
    // button.
    EXPECT_EQ(Printer(*dialog).printRange(), QPrinter::AllPages);
    EXPECT_EQ(edit->text(), QStringLiteral("3\n"));
    EXPECT_EQ(page->maximum(), 1);
    pages->click();
    // The text is still "3\n", which matches nothing, so 3 and 4 can only come from what the
    // printer kept.
    EXPECT_EQ(Printer(*dialog).fromPage(), 3);
    EXPECT_EQ(Printer(*dialog).toPage(), 4);
    EXPECT_EQ(page->text(), QStringLiteral("Page 1 of 1"));
}

// "0" matches as a number, so the printer does hold 0 to 0, and the print must still give a page.
// The count is read from the written file, not from the preview.
TEST_F(PrintDialogTest, AZeroRangePrintsTheFirstPage)
{
    auto dialog = MakeDialog();
    RangeEdit(*dialog)->setText(QStringLiteral("0"));
    EXPECT_EQ(Printer(*dialog).fromPage(), 0);
    EXPECT_EQ(Printer(*dialog).toPage(), 0);
    const QString path = folder.filePath(QStringLiteral("zero.pdf"));
    PrintTo(*dialog, path);
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(path), QPdfDocument::Error::None);
    EXPECT_EQ(pdf.pageCount(), 1);
}

// No refresh is asked for between an edit and its checks, so the dialog itself must regenerate the
// preview and update the page count on each edit.
TEST_F(PrintDialogTest, EachTabEditRegeneratesThePreviewWithTheViewsPageCount)
{
    auto dialog = MakeDialog();
    QSpinBox* page = PageSpinBox(*dialog);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->suffix(), QStringLiteral(" of 1"));
    auto* preview = dialog->findChild<QPrintPreviewWidget*>();
    // Across three pages: the grid's page, then the scene over three pages beside it.
    Field<QComboBox>(*dialog, QStringLiteral("Horizontal:"))->setCurrentIndex(2);
    EXPECT_EQ(Head(), "Change page horizontal scaling");
    EXPECT_EQ(page->suffix(), QStringLiteral(" of 3"));
    EXPECT_EQ(page->maximum(), 3);
    // With all pages selected the document and the preview count alike; the range further down
    // makes them differ.
    EXPECT_EQ(preview->pageCount(), 3);
    // The legend page comes last.
    Child<QCheckBox>(*dialog, QStringLiteral("Print legend page"))->setChecked(true);
    EXPECT_EQ(page->suffix(), QStringLiteral(" of 4"));
    EXPECT_EQ(preview->pageCount(), 4);

    // In range mode the spin box counts document pages and the preview its own.
    RangeEdit(*dialog)->setText(QStringLiteral("2-4"));
    // Pages 2, 3 and 4 of the document are pages 1, 2 and 3 of the preview, while the suffix still
    // gives the document's 4.
    EXPECT_EQ(preview->pageCount(), 3);
    EXPECT_EQ(page->suffix(), QStringLiteral(" of 4"));
    // Document page 4 less the range's start 2, plus 1, is preview page 3; page 2 is preview page
    // 1 in the same way.
    page->setValue(4);
    EXPECT_EQ(preview->currentPage(), 3);
    page->setValue(2);
    EXPECT_EQ(preview->currentPage(), 1);
    // This leaves the range at 2 to 4 with a text that does not match. "All pages" must then drop
    // the offset, so that page 3 of the box is page 3 of the preview again.
    RangeEdit(*dialog)->setText(QStringLiteral("x"));
    Child<QRadioButton>(*dialog, QStringLiteral("All pages"))->click();
    page->setValue(3);
    EXPECT_EQ(preview->currentPage(), 3);
}

TEST_F(PrintDialogTest, ThePageBoxShowsNoPagePastTheLastAsTheCountFalls)
{
    auto dialog = MakeDialog();
    QSpinBox* page = PageSpinBox(*dialog);
    auto* preview = dialog->findChild<QPrintPreviewWidget*>();
    auto* horizontal = Field<QComboBox>(*dialog, QStringLiteral("Horizontal:"));
    // Entry 2 of the horizontal scaling gives three pages and entry 1 gives two; the cases switch
    // between them to raise and lower the count.
    horizontal->setCurrentIndex(2);
    ASSERT_EQ(page->suffix(), QStringLiteral(" of 3"));
    // In this order: each case starts where the one before left the dialog.
    struct Case {
        const char* what;
        // An empty text stands for "All pages"; any other is typed into the range field.
        QString range;
        int horizontalIndex;
        bool toLastPage;
        QString text;
        // Counted within the preview, which holds just the pages of the range, so it can be lower
        // than the number in `text`.
        int previewPage;
    };
    // With "2-5" on three pages the preview holds pages 2 and 3, so the last page is "Page 3 of 3"
    // and preview page 2. When the count falls to two, page 2 alone is left: "Page 2 of 2" and
    // preview page 1. The range "3" on two pages has no page of its own, and the box stops at the
    // last page, 2.
    const Case cases[] = {
        {"the last of three pages", QString(), 2, true, QStringLiteral("Page 3 of 3"), 3},
        {"the count falls under it", QString(), 1, false, QStringLiteral("Page 2 of 2"), 2},
        {"a range past the end", QStringLiteral("3"), 1, false, QStringLiteral("Page 2 of 2"), 1},
        {"a range running past the end", QStringLiteral("2-5"), 2, false, QStringLiteral("Page 2 of 3"), 1},
        {"its last page", QStringLiteral("2-5"), 2, true, QStringLiteral("Page 3 of 3"), 2},
        {"the count falls under it again", QStringLiteral("2-5"), 1, false, QStringLiteral("Page 2 of 2"), 1},
        {"a range from 0", QStringLiteral("0"), 1, false, QStringLiteral("Page 1 of 2"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.range.isEmpty()) {
            Child<QRadioButton>(*dialog, QStringLiteral("All pages"))->click();
        } else {
            RangeEdit(*dialog)->setText(c.range);
        }
        // Set after the range, so the count can fall while a range is in force and the box stands
        // on its last page.
        horizontal->setCurrentIndex(c.horizontalIndex);
        if (c.toLastPage) {
            // Uses the box's own limit, so this also shows that the limit followed the new count.
            page->setValue(page->maximum());
        }
        EXPECT_EQ(page->text(), c.text);
        EXPECT_EQ(preview->currentPage(), c.previewPage);
    }
}

// Prints the view straight to a printer, without the dialog, and reads both the reason it returns
// and the page it draws.
TEST_F(PrintDialogTest, AViewWithoutPagesTellsWhyOnItsOnePage)
{
    struct Case {
        const char* what;
        bool empty;
        // A factor, not a percentage: 1.0 is 100 % and 0.1 is 10 %.
        double magnification;
        QString text;
    };
    // In this order: the tasks go before the empty cases.
    const Case cases[] = {
        {"rows at 100 %", false, 1.0, QString()},
        {"rows too tall for a page", false, 100.0, QStringLiteral("No printable pages. Check magnification setting.")},
        {"no rows at 100 %", true, 1.0, QStringLiteral("Nothing to print: the view is empty.")},
        {"no rows at 10 %", true, 0.1, QStringLiteral("Nothing to print: the view is empty.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The tasks destroyed for an empty case stay gone for the cases after it, which is why the
        // two empty ones come last.
        InTransaction([&] {
            Print().magnification.Set(c.magnification);
            if (c.empty) {
                for (domain::Task* task : Project().GetTasks(true)) {
                    task->Destroy();
                }
            }
        });
        // The view has to take over the changed rows and magnification before it prints.
        Gantt().Refresh();
        const QString path = folder.filePath(QStringLiteral("pages.pdf"));
        {
            // The printer lives in its own scope, so the file is finished and released before it
            // is loaded below.
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            QString text;
            // One page either way: the grid's, or the one that says why there is none.
            EXPECT_EQ(Gantt().Print(printer, &text), 1);
            // An empty reason means that the page is a real one; the caller can't tell that from
            // the return value, which is 1 in each case.
            EXPECT_EQ(text, c.text);
        }
        if (c.text.isEmpty()) {
            continue;
        }
        // The page that says why shows its text on its red ground, whatever the magnification.
        QPdfDocument pdf;
        ASSERT_EQ(pdf.load(path), QPdfDocument::Error::None);
        ASSERT_EQ(pdf.pageCount(), 1);
        // Rendered at 120 by 170 pixels and sampled a quarter of the way in, at (30, 42). White
        // paper would have green at 255, so the limit of 60 on green tells the red ground from an
        // unpainted page, and the limit of 200 on red tells it from a dark one.
        const QImage page = pdf.render(0, QSize(120, 170));
        const QColor middle = page.pixelColor(page.width() / 4, page.height() / 4);
        EXPECT_GT(middle.red(), 200) << middle.name().toStdString();
        EXPECT_LT(middle.green(), 60) << middle.name().toStdString();
    }
}

// Covers both directions: settings in the project shape the printer's layout, and edits in the tab
// shape the written PDF.
TEST_F(PrintDialogTest, ThePreviewTakesThePageLayoutOfTheSettings)
{
    InTransaction([this] {
        // Sizes and margins are stored in points, 72 to the inch: 612 by 792 is Letter, 8.5 by 11
        // inches, and the left margin of 72 is one inch. The size is given upright and the
        // orientation separately, so Letter is still recognised in landscape.
        Print().layoutPageOrientation.Set(1);
        Print().layoutPageSizeWidth.Set(612);
        Print().layoutPageSizeHeight.Set(792);
        Print().layoutPageMarginsLeft.Set(72.0);
    });
    auto dialog = MakeDialog();
    const QPageLayout layout = Printer(*dialog).pageLayout();
    EXPECT_EQ(layout.pageSize().id(), QPageSize::Letter);
    EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
    EXPECT_EQ(layout.units(), IsMetric() ? QPageLayout::Millimeter : QPageLayout::Inch);
    // Margins are compared in the unit the user sees. The left one is the inch set above; the top
    // one was not set here, so its half inch is the default.
    EXPECT_NEAR(layout.margins().left(), Shown(1.0), 1e-9);
    EXPECT_NEAR(layout.margins().top(), Shown(0.5), 1e-9);
    EXPECT_EQ(Field<QComboBox>(*dialog, QStringLiteral("Size:"))->currentText(), QPageSize(QPageSize::Letter).name());

    // Back to portrait A4 through the tab: the PDF has its pages in that size.
    Field<QComboBox>(*dialog, QStringLiteral("Orientation:"))->setCurrentIndex(0);
    auto* size = Field<QComboBox>(*dialog, QStringLiteral("Size:"));
    size->setCurrentIndex(size->findText(QPageSize(QPageSize::A4).name()));
    const QString path = folder.filePath(QStringLiteral("a4.pdf"));
    PrintTo(*dialog, path);
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(path), QPdfDocument::Error::None);
    ASSERT_EQ(pdf.pageCount(), 1);
    // A4 is 210 by 297 mm, about 595 by 842 points. Width below height also shows that the page is
    // back in portrait; the tolerance of one point covers rounding.
    EXPECT_NEAR(pdf.pagePointSize(0).width(), 595.0, 1.0);
    EXPECT_NEAR(pdf.pagePointSize(0).height(), 842.0, 1.0);
}

TEST_F(PrintDialogTest, ZoomTextsSetTheFactorAndNumbersThatCannotShowArePulledIn)
{
    auto dialog = MakeDialog();
    QComboBox* zoom = ZoomComboBox(*dialog);
    auto* preview = dialog->findChild<QPrintPreviewWidget*>();
    QAction* fitInView = Action(*dialog, QStringLiteral("Fit in view"));
    QAction* fitToWidth = Action(*dialog, QStringLiteral("Fit to width"));
    ASSERT_TRUE(zoom != nullptr && preview != nullptr && fitInView != nullptr && fitToWidth != nullptr);
    EXPECT_EQ(zoom->count(), 8);
    EXPECT_EQ(zoom->itemText(0), QStringLiteral("10%"));
    EXPECT_EQ(zoom->itemText(7), QStringLiteral("500%"));
    struct Case {
        QString text;
        double factor;
    };
    // Texts are percentages with or without the sign, so "150" gives 1.5. Blanks are dropped, "1
    // 50" reading as 150, and a comma works as the decimal sign, "12,5" giving 0.125. Numbers out
    // of range are pulled to the limits: 0 and -20 to 1 %, and 1e9 to 10000 %.
    const Case cases[] = {
        {QStringLiteral("150"), 1.5},  {QStringLiteral("75%"), 0.75}, {QStringLiteral("x"), 0.75},
        {QStringLiteral("1 50"), 1.5}, {QStringLiteral("12,5"), 0.125}, {QStringLiteral("0"), 0.01},
        {QStringLiteral("-20"), 0.01}, {QStringLiteral("1e9"), 100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Each case starts in fit mode, so the checks below show that a typed number both sets the
        // factor and ends the fitting.
        fitInView->trigger();
        ASSERT_TRUE(fitInView->isChecked());
        ASSERT_EQ(preview->zoomMode(), QPrintPreviewWidget::FitInView);
        if (c.text == QStringLiteral("x")) {
            // A text that is no number leaves the preview as it is.
            const double before = preview->zoomFactor();
            zoom->setEditText(c.text);
            EXPECT_DOUBLE_EQ(preview->zoomFactor(), before);
            EXPECT_TRUE(fitInView->isChecked());
            continue;
        }
        zoom->setEditText(c.text);
        EXPECT_DOUBLE_EQ(preview->zoomFactor(), c.factor);
        EXPECT_FALSE(fitInView->isChecked());
        EXPECT_FALSE(fitToWidth->isChecked());
        // The typed text stays as it was entered, even where the factor was pulled in: rewriting
        // it would disturb a user who is still typing.
        EXPECT_EQ(zoom->currentText(), c.text);
    }
    // The tool bar's steps show the factor they reach.
    zoom->setEditText(QStringLiteral("100"));
    Action(*dialog, QStringLiteral("Zoom in"))->trigger();
    // One step multiplies the factor by 1.1, from 1.0 here, and the box then shows it as a rounded
    // percentage.
    EXPECT_DOUBLE_EQ(preview->zoomFactor(), 1.1);
    EXPECT_EQ(zoom->currentText(), QStringLiteral("110%"));
    fitToWidth->trigger();
    EXPECT_TRUE(fitToWidth->isChecked());
    EXPECT_FALSE(fitInView->isChecked());
    // The fitted factor depends on the size of the widget, so the expected text is derived from it
    // and not written out.
    EXPECT_EQ(zoom->currentText(), ToPercentage(preview->zoomFactor()));
}

TEST_F(PrintDialogTest, TheViewModesSwitchThePreview)
{
    auto dialog = MakeDialog();
    auto* preview = dialog->findChild<QPrintPreviewWidget*>();
    EXPECT_TRUE(Action(*dialog, QStringLiteral("Single page"))->isChecked());
    // "Single page" comes last: it is the mode the dialog opens in, so it proves something only
    // after another mode has been chosen.
    const std::pair<const char*, QPrintPreviewWidget::ViewMode> cases[] = {
        {"Facing pages", QPrintPreviewWidget::FacingPagesView},
        {"All pages", QPrintPreviewWidget::AllPagesView},
        {"Single page", QPrintPreviewWidget::SinglePageView},
    };
    for (const auto& [text, mode] : cases) {
        SCOPED_TRACE(text);
        QAction* action = Action(*dialog, QString::fromLatin1(text));
        ASSERT_NE(action, nullptr);
        action->trigger();
        EXPECT_EQ(preview->viewMode(), mode);
        EXPECT_TRUE(action->isChecked());
    }
}

// Cancels the file dialog first and then prints for real from the same dialog, so a cancelled
// attempt must leave it usable.
TEST_F(PrintDialogTest, PrintingToPdfWritesTheFileOpensItAndKeepsTheDialog)
{
    auto dialog = MakeDialog();
    QSpinBox* page = PageSpinBox(*dialog);
    Field<QComboBox>(*dialog, QStringLiteral("Horizontal:"))->setCurrentIndex(1);
    ASSERT_EQ(page->suffix(), QStringLiteral(" of 2"));
    QString caption;
    QString proposed;
    QStringList filters;
    // Reads what the dialog proposes before cancelling it; the captured strings are valid after
    // the click, which returns once the file dialog has closed.
    test::AnswerNextFileDialog([&](QFileDialog& fileDialog) {
        caption = fileDialog.windowTitle();
        // value(0) gives an empty string when nothing is proposed, so the checks below fail
        // plainly and no missing element is accessed.
        proposed = fileDialog.selectedFiles().value(0);
        filters = fileDialog.nameFilters();
        fileDialog.reject();
    });
    Child<QToolButton>(*dialog, QStringLiteral("Print"))->click();
    EXPECT_EQ(caption, QStringLiteral("Print to file"));
    // An unsaved document is named by its project.
    EXPECT_TRUE(QFileInfo(proposed).fileName().startsWith(QStringLiteral("Unnamed project - Gantt View - ")))
        << proposed.toStdString();
    EXPECT_TRUE(proposed.endsWith(QStringLiteral(".pdf"))) << proposed.toStdString();
    EXPECT_EQ(filters, QStringList{FormatManager::GetFilter(FormatManager::Pdf)});
    // Cancelled: nothing is written nor opened.
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
    EXPECT_TRUE(opener.urls.isEmpty());

    // A path in the test's own folder, not the proposed one, so nothing is written where a user
    // keeps files.
    const QString path = folder.filePath(QStringLiteral("gantt.pdf"));
    PrintTo(*dialog, path);
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(path), QPdfDocument::Error::None);
    EXPECT_EQ(pdf.pageCount(), 2);
    EXPECT_EQ(opener.urls, QList<QUrl>{QUrl::fromLocalFile(path)});
    // The preview and the page count must stand as before: printing to the file must not leave its
    // own paint in the dialog.
    EXPECT_EQ(page->suffix(), QStringLiteral(" of 2"));
    EXPECT_EQ(dialog->findChild<QPrintPreviewWidget*>()->pageCount(), 2);
}

TEST_F(PrintDialogTest, ANameWithoutThePdfExtensionGetsItAndTheFileOfThatNameIsOpened)
{
    // Only a ".pdf" ending counts as the extension: "gantt.v2" keeps its ".v2" and gets ".pdf"
    // behind it. Case does not matter, so "GANTT.PDF" stays as typed.
    const struct {
        const char* typed;
        const char* written;
    } cases[] = {{"gantt", "gantt.pdf"}, {"gantt.v2", "gantt.v2.pdf"}, {"GANTT.PDF", "GANTT.PDF"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The recorder belongs to the fixture and would otherwise still hold the file of the case
        // before.
        opener.urls.clear();
        auto dialog = MakeDialog();
        const QString typed = folder.filePath(QString::fromLatin1(c.typed));
        const QString written = folder.filePath(QString::fromLatin1(c.written));
        PrintTo(*dialog, typed);
        QPdfDocument pdf;
        EXPECT_EQ(pdf.load(written), QPdfDocument::Error::None);
        // Where the name was completed, no file may be left under the typed name as well.
        if (typed != written) {
            EXPECT_FALSE(QFileInfo::exists(typed));
        }
        EXPECT_EQ(opener.urls, QList<QUrl>{QUrl::fromLocalFile(written)});
    }
}

TEST_F(PrintDialogTest, EachFailureOfPrintingIsTold)
{
    // `opens` says whether the desktop can open files in that case. Both cases expect exactly one
    // message box, with the whole text compared.
    struct Case {
        const char* what;
        QString path;
        bool opens;
        QString message;
    };
    // Its folder does not exist, so the PDF can't be created there.
    const QString missing = folder.filePath(QStringLiteral("no folder/x.pdf"));
    const QString written = folder.filePath(QStringLiteral("written.pdf"));
    const Case cases[] = {
        {"unwritable", missing, true,
         QStringLiteral("Could not write the PDF file %1.").arg(QDir::toNativeSeparators(missing))},
        {"no application", written, false,
         QStringLiteral("The PDF file %1 was written, but no application could open it.")
             .arg(QDir::toNativeSeparators(written))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The replaced handler stays until the fixture's destructor removes it, so this case has
        // to be the last one.
        if (!c.opens) {
            // A handler without the slot: the desktop answers that it could not open the file.
            QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "Missing");
        }
        auto dialog = MakeDialog();
        QString text;
        // Set up before the print, because the message box is modal and the click does not return
        // until it has been answered.
        ModalAnswerer answerer(test::ClickInMessageBox(QStringLiteral("Print"), QStringLiteral("OK"), text));
        PrintTo(*dialog, c.path);
        EXPECT_EQ(answerer.answered, 1);
        EXPECT_EQ(text, c.message);
        EXPECT_TRUE(dialog->findChild<QPrintPreviewWidget*>() != nullptr);
    }
    // Neither case reaches the recorder: the first has no file to open, and in the second the slot
    // named for the handler does not exist.
    EXPECT_TRUE(opener.urls.isEmpty());
}

// Runs the whole way from the command to the project's settings. The dialog is up while trigger()
// runs, so its state is copied out in the callback and checked afterwards.
TEST(PrintCommandTest, TheMainWindowsPrintCommandOpensTheDialogOnTheActiveView)
{
    QStandardPaths::setTestModeEnabled(true);
    auto window = test::MakeQuietMainWindow();
    window->NewDocument();
    dock::DockWidget* pane = window->NewView(presentation::GanttViewSettings::GetStaticClassId());
    ASSERT_NE(pane, nullptr);
    auto* view = dynamic_cast<GanttView*>(pane->GetWidget());
    ASSERT_NE(view, nullptr);
    // The command prints the active view, and the assertion after this makes sure it is the Gantt
    // view.
    view->GetDocumentViewManager().SetActiveView(view);
    ASSERT_EQ(window->GetActiveDocumentView(), view);
    {
        Transaction transaction(window->GetDocument()->GetStateManager().GetTransactionManager(),
                                TransactionFlags::None);
        // Three tasks of five days, each starting two days after the one before: 4 to 9, 6 to 11
        // and 8 to 13 March. They give the view rows to print.
        for (int i = 0; i < 3; ++i) {
            test::NewPlannedTask(*window->GetDocument()->GetProject()->rootTask(), "Layer " + std::to_string(i + 1),
                                 date::Date(2024, 3, 4 + 2 * i), date::Date(2024, 3, 9 + 2 * i));
        }
        transaction.Commit(QStringLiteral("Plan"));
    }
    window->resize(1200, 800);
    window->show();
    QApplication::processEvents();
    view->Refresh();
    QAction* command = ActionManager::GetInstance()->GetAction(QStringLiteral("Print"));
    ASSERT_NE(command, nullptr);
    QString title;
    QString suffix;
    // Returning false leaves a modal window that is not the print dialog unanswered; true counts
    // it as answered.
    ModalAnswerer answerer([&](QWidget& modal) {
        auto* dialog = dynamic_cast<PrintDialog*>(&modal);
        if (dialog == nullptr) {
            return false;
        }
        title = dialog->windowTitle();
        suffix = PrintDialogTest::PageSpinBox(*dialog)->suffix();
        // The dialog edits the project's own page setup.
        test::PrintFixture::Field<QComboBox>(*dialog, QStringLiteral("Orientation:"))->setCurrentIndex(1);
        // Pictures of the tabs are saved only when the variable names a folder; an ordinary run
        // writes none.
        const QByteArray pictures = qgetenv("MW_SCREENSHOT_DIR");
        if (!pictures.isEmpty()) {
            auto* tabs = dialog->findChild<QTabWidget*>();
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                dialog->grab().save(
                    QDir(QString::fromLocal8Bit(pictures)).filePath(QStringLiteral("print-dialog-%1.png").arg(i)));
            }
        }
        // The orientation set above is still expected in the project at the end, so closing this
        // way does not take back an edit made in a tab.
        dialog->reject();
        return true;
    });
    command->trigger();
    EXPECT_EQ(answerer.answered, 1);
    EXPECT_EQ(title, QStringLiteral("Print"));
    EXPECT_EQ(suffix, QStringLiteral(" of 1"));
    EXPECT_EQ(presentation::FindSettings(*window->GetDocument()->GetProject())->printSettings()->layoutPageOrientation(),
              1);
    test::CloseQuietMainWindow(window);
}

/// Opens the Gantt view in the shown window and makes it the active view; null when none opened.
GanttView* ShowActiveGantt(MainWindow& window)
{
    dock::DockWidget* pane = window.NewView(presentation::GanttViewSettings::GetStaticClassId());
    // Null covers both a pane that did not open and one that holds another kind of view. The
    // window is shown either way, and the callers assert on the result.
    auto* view = pane != nullptr ? dynamic_cast<GanttView*>(pane->GetWidget()) : nullptr;
    if (view != nullptr) {
        view->GetDocumentViewManager().SetActiveView(view);
    }
    window.resize(1200, 800);
    window.show();
    QApplication::processEvents();
    return view;
}

// The callback moves through steps. At 0 it types "2-3" and clicks Print; at 1 it waits for the
// refusal, types "1" and clicks again; at 2 it waits for the file dialog and closes the print
// dialog. If the refusal never came, a file dialog at step 1 also ends the run, so the test fails
// on its checks and does not hang.
TEST(PrintCommandTest, ARangePastTheLastPageIsRefusedAndNothingIsPrinted)
{
    QStandardPaths::setTestModeEnabled(true);
    // Choices stored by another test, such as a number of copies or a printer, must not reach this
    // dialog.
    QSettings().remove(QStringLiteral("PrintDialog"));
    auto window = test::MakeQuietMainWindow();
    window->NewDocument();
    {
        Transaction transaction(window->GetDocument()->GetStateManager().GetTransactionManager(),
                                TransactionFlags::None);
        // The name returns in the proposed file name, which is checked at the end.
        window->GetDocument()->GetProject()->SetName("Ring road");
        test::NewPlannedTask(*window->GetDocument()->GetProject()->rootTask(), "Layer 1", date::Date(2024, 3, 4),
                             date::Date(2024, 3, 9));
        transaction.Commit(QStringLiteral("Plan"));
    }
    ASSERT_NE(ShowActiveGantt(*window), nullptr);
    QString suffix;
    QString refusal;
    QString pageBox;
    QString proposed;
    int fileDialogs = 0;
    int step = 0;
    const QByteArray pictures = qgetenv("MW_SCREENSHOT_DIR");
    ModalAnswerer answerer([&](QWidget& modal) {
        if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
            // Besides being checked later, the text is the signal that lets step 1 go on.
            refusal = box->text();
            if (!pictures.isEmpty()) {
                box->grab().save(QDir(QString::fromLocal8Bit(pictures)).filePath(QStringLiteral("print-refusal.png")));
            }
            box->accept();
            return true;
        }
        if (auto* files = qobject_cast<QFileDialog*>(&modal)) {
            ++fileDialogs;
            proposed = QFileInfo(files->selectedFiles().value(0)).fileName();
            files->reject();
            return true;
        }
        auto* dialog = dynamic_cast<PrintDialog*>(&modal);
        if (dialog == nullptr) {
            return false;
        }
        // Print is clicked from the event loop, where the answerer meets the boxes it opens.
        const auto clickPrint = [dialog] {
            // The dialog is the timer's context object, so a click still pending when the dialog
            // is destroyed is dropped.
            QTimer::singleShot(0, dialog, [dialog] {
                PrintDialogTest::Child<QToolButton>(*dialog, QStringLiteral("Print"))->click();
            });
        };
        if (step == 0) {
            PrintDialogTest::RangeEdit(*dialog)->setText(QStringLiteral("2-3"));
            suffix = PrintDialogTest::PageSpinBox(*dialog)->suffix();
            clickPrint();
            step = 1;
        } else if (step == 1 && !refusal.isEmpty()) {
            // The page box shows the page that the preview has, not one past the last.
            pageBox = PrintDialogTest::PageSpinBox(*dialog)->text();
            // A range the printout has goes on to the file dialog, which proposes the project's name.
            PrintDialogTest::RangeEdit(*dialog)->setText(QStringLiteral("1"));
            clickPrint();
            step = 2;
        } else if ((step == 1 || step == 2) && fileDialogs > 0) {
            // Done, or a range that went on to the file dialog unrefused.
            dialog->reject();
            step = 3;
        } else {
            // Reached while an expected box has not come up yet; the dialog stays open for a later
            // pass.
            return false;
        }
        return true;
    });
    ActionManager::GetInstance()->GetAction(QStringLiteral("Print"))->trigger();
    EXPECT_EQ(suffix, QStringLiteral(" of 1"));
    EXPECT_EQ(refusal, QStringLiteral("Pages 2 to 3 are not in the printout. It has 1 page."));
    EXPECT_EQ(pageBox, QStringLiteral("Page 1 of 1"));
    // One file dialog for two clicks on Print: the refused range must not have got as far as
    // asking for a file.
    EXPECT_EQ(fileDialogs, 1);
    EXPECT_TRUE(proposed.startsWith(QStringLiteral("Ring road - Gantt View - "))) << proposed.toStdString();
    test::CloseQuietMainWindow(window);
}

// Printing lays the view out for paper. This compares the geometry, the transform and the pixels
// on the screen from before and after, so a leftover of the print layout shows up.
TEST(PrintCommandTest, ClosingTheDialogLeavesTheTimeLocationViewDrawnAsBefore)
{
    QStandardPaths::setTestModeEnabled(true);
    QSettings().remove(QStringLiteral("PrintDialog"));
    auto window = test::MakeQuietMainWindow();
    // The test sends a key to the focused widget later on, and there is one only in an active
    // window.
    QApplication::setActiveWindow(window.get());
    window->NewDocument();
    domain::Project& project = *window->GetDocument()->GetProject();
    {
        Transaction transaction(window->GetDocument()->GetStateManager().GetTransactionManager(),
                                TransactionFlags::None);
        project.startTime.Set(date::Date(2024, 1, 1));
        // Two roads side by side, each with its segment of the ruler.
        for (const char* name : {"Road A", "Road B"}) {
            domain::Location& road =
                domain::test::CreateStraightLocation(project, name, {0.0, 0.0, 0.0}, {1000.0, 1000.0, 0.0});
            test::NewRoadTask(*project.rootTask(), road, "Cut", 100.0, 900.0, 2, 20, domain::TaskOrder::LOW);
        }
        transaction.Commit(QStringLiteral("Plan"));
    }
    TimeLocationView* view = test::ShowWithTimeLocationView(*window);
    ASSERT_NE(view, nullptr);
    SceneWidget& scene = view->GetSceneWidget();
    QTest::qWait(100);
    // A click near the lower right corner of the scene, as a user would make it, gives the view
    // the focus and makes it active; the assertion below checks the latter.
    QTest::mouseClick(&scene, Qt::LeftButton, Qt::NoModifier, QPoint(scene.width() - 5, scene.height() - 5));
    QTest::qWait(100);
    ASSERT_EQ(window->GetActiveDocumentView(), view);
    // The picture on the screen, as the window's backing store holds it: the ruler keeps a
    // picture of its own there, which a grab of the widget would paint afresh.
    const auto onScreen = [&] {
        // Asks for a repaint and lets the event loop carry it out, so both pictures show the view
        // as it would draw itself now.
        view->update();
        QTest::qWait(50);
        const QRect area(view->mapTo(window.get(), QPoint(0, 0)), view->size());
        return window->screen()->grabWindow(window->winId(), area.x(), area.y(), area.width(), area.height()).toImage();
    };
    const QImage before = onScreen();
    // Kept besides the picture, so a failure tells whether the widget moved, the scene was left
    // scaled, or only the drawing differs.
    const QRect sceneGeometry = scene.geometry();
    const QTransform transform = scene.GetTransform();

    int step = 0;
    ModalAnswerer answerer([&](QWidget& modal) {
        auto* dialog = dynamic_cast<PrintDialog*>(&modal);
        if (dialog == nullptr) {
            return false;
        }
        // Landscape, then closed on a later pass, as the user looks at the preview between.
        if (step++ == 0) {
            auto* orientation = test::PrintFixture::Field<QComboBox>(*dialog, QStringLiteral("Orientation:"));
            // An expectation followed by a check, since a fatal assertion returns void and can't
            // be used in a callback that returns bool.
            EXPECT_NE(orientation, nullptr);
            if (orientation != nullptr) {
                orientation->setCurrentIndex(1);
            }
        } else {
            dialog->reject();
        }
        return true;
    });
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // Uses the platform's shortcut for printing, such as Ctrl+P, so the path from the keyboard to
    // the command is covered too.
    QTest::keySequence(QApplication::focusWidget(), QKeySequence::Print);
    EXPECT_EQ(answerer.answered, 2);
    EXPECT_EQ(presentation::FindSettings(project)->printSettings()->layoutPageOrientation(), 1);
    QTest::qWait(100);

    EXPECT_EQ(scene.geometry(), sceneGeometry);
    EXPECT_EQ(scene.GetTransform(), transform);
    const QImage after = onScreen();
    // Saved ahead of the comparison, so both pictures are there to look at when it fails.
    if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
        const QDir dir(QString::fromLocal8Bit(folder));
        before.save(dir.filePath(QStringLiteral("timelocation-before-print.png")));
        after.save(dir.filePath(QStringLiteral("timelocation-after-print.png")));
    }
    // Compares the images pixel by pixel, without any tolerance.
    EXPECT_EQ(after, before);
    test::CloseQuietMainWindow(window);
}

// Message boxes and file dialogs are answered and counted rather than left alone, so an unwanted
// one fails the checks at the end and does not block the run.
TEST(PrintCommandTest, AnEmptyGanttSaysItHasNothingToPrintAndPrintsNothing)
{
    QStandardPaths::setTestModeEnabled(true);
    QSettings().remove(QStringLiteral("PrintDialog"));
    auto window = test::MakeQuietMainWindow();
    window->NewDocument();
    ASSERT_NE(ShowActiveGantt(*window), nullptr);
    QString pageBox;
    QString toolTip;
    // Starts as true, so the check fails if the callback never got to read the button.
    bool printEnabled = true;
    int fileDialogs = 0;
    int boxes = 0;
    int step = 0;
    const QByteArray pictures = qgetenv("MW_SCREENSHOT_DIR");
    ModalAnswerer answerer([&](QWidget& modal) {
        if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
            ++boxes;
            box->accept();
            return true;
        }
        if (auto* files = qobject_cast<QFileDialog*>(&modal)) {
            ++fileDialogs;
            files->reject();
            return true;
        }
        auto* dialog = dynamic_cast<PrintDialog*>(&modal);
        if (dialog == nullptr) {
            return false;
        }
        auto* print = PrintDialogTest::Child<QToolButton>(*dialog, QStringLiteral("Print"));
        if (step == 0) {
            pageBox = PrintDialogTest::PageSpinBox(*dialog)->text();
            printEnabled = print->isEnabled();
            toolTip = print->toolTip();
            if (!pictures.isEmpty()) {
                dialog->grab().save(
                    QDir(QString::fromLocal8Bit(pictures)).filePath(QStringLiteral("print-empty-gantt.png")));
            }
            // As a user clicks it, from the event loop, and with the keyboard.
            QTimer::singleShot(0, dialog, [print] {
                // Both ways of pressing the button are tried, the mouse and then the space bar on
                // the focused button. Being disabled, it must react to neither.
                QTest::mouseClick(print, Qt::LeftButton);
                print->setFocus();
                QTest::keyClick(print, Qt::Key_Space);
            });
            step = 1;
        } else if (step == 1) {
            dialog->reject();
            step = 2;
        } else {
            return false;
        }
        return true;
    });
    ActionManager::GetInstance()->GetAction(QStringLiteral("Print"))->trigger();
    EXPECT_EQ(step, 2);
    // The dialog counts no pages at all here, although the view's own Print() returns 1 for the
    // page that tells why there is nothing to print.
    EXPECT_EQ(pageBox, QStringLiteral("Page 0 of 0"));
    EXPECT_FALSE(printEnabled);
    EXPECT_EQ(toolTip, QStringLiteral("Nothing to print: the view is empty."));
    EXPECT_EQ(fileDialogs, 0);
    EXPECT_EQ(boxes, 0);
    test::CloseQuietMainWindow(window);
}

}  // namespace
}  // namespace mw::gui

#include "PrintDialogTest.moc"
