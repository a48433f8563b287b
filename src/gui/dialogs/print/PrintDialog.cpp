/*
 * Sets up, previews and prints a view, on a printer or into a PDF file. A single QPrinter serves
 * the preview, the controls and the final output; after a change that affects the pages, `Update`
 * regenerates the preview and derives the buttons and the page spin box from it. The page count is
 * a by-product of the preview, whose paint handler runs the view's own `Print`, so it is current
 * only after a repaint. An empty printer name stands for PDF output throughout, and `OnPrint`
 * branches on it.
 */
#include "gui/dialogs/print/PrintDialog.h"

#include <algorithm>

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGraphicsView>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageLayout>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "gui/dialogs/print/PrintPageTab.h"
#include "gui/foundation/ActionCommand.h"
#include "gui/foundation/Collator.h"
#include "gui/foundation/FileDialog.h"
#include "gui/foundation/FormatManager.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Icons.h"
#include "gui/foundation/ValueText.h"
#include "gui/services/Help.h"
#include "gui/views/DocumentView.h"
#include "presentation/reports/PrintSettings.h"

namespace mw::gui {
namespace {

const QString kPrinterKey = QStringLiteral("PrintDialog/printer");
const QString kCopiesKey = QStringLiteral("PrintDialog/copies");
/// A typed zoom is kept within these factors: at zero or below the preview has no pages to
/// show, and far beyond the largest step it shows a sliver of one.
constexpr double kMinimumZoom = 0.01;
// A factor, not a percentage: typed text reaches up to 10000%, while the largest listed step is
// 500%.
constexpr double kMaximumZoom = 100.0;

QString Tr(const char* text)
{
    return QCoreApplication::translate("mw::gui::PrintDialog", text);
}

/// Whether the margins agree on every side but for rounding.
bool IsFuzzyEqual(const QMarginsF& a, const QMarginsF& b)
{
    // qFuzzyCompare has a relative tolerance, so next to 0 it would accept hardly anything but 0
    // itself. Adding 1 to both sides makes margins of 0 and 1e-15 equal.
    const auto same = [](double x, double y) { return qFuzzyCompare(1.0 + x, 1.0 + y); };
    return same(a.left(), b.left()) && same(a.top(), b.top()) && same(a.right(), b.right()) &&
           same(a.bottom(), b.bottom());
}

/// Gives the printer the settings' page layout, changing only what differs.
void ApplyPageLayout(QPrinter& printer, const presentation::PrintSettings& settings)
{
    const QPageLayout layout = ToQPageLayout(settings);
    const QPageLayout current = printer.pageLayout();
    if (!(current.pageSize() == layout.pageSize())) {
        printer.setPageSize(layout.pageSize());
    }
    if (current.orientation() != layout.orientation()) {
        printer.setPageOrientation(layout.orientation());
    }
    // Read again, because a new page size or orientation can make the printer adjust its margins,
    // and the comparison needs those it has now.
    const QPageLayout sized = printer.pageLayout();
    // The units are compared too, as the margins are bare numbers: 10 millimetres and 10 points
    // would otherwise pass as equal.
    if (sized.units() != layout.units() || !IsFuzzyEqual(sized.margins(), layout.margins())) {
        printer.setPageMargins(layout.margins(), layout.units());
    }
}

/// The printer name; the empty name is PDF output, which a refused name falls back to.
void SetPrinterName(QPrinter& printer, const QString& name)
{
    printer.setPrinterName(name);
    if (printer.printerName().isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
    }
}

}  // namespace

// `settings` is kept by address and `view` by pointer in the handlers, so both must outlive the
// dialog's use of them. `view` may be null: the preview then counts no pages and the Print button
// does nothing.
PrintDialog::PrintDialog(presentation::PrintSettings& settings, DocumentView* view, QWidget* parent)
    : DialogBase<QDialog>(Tr("Print"), parent), m_printer(QPrinter::HighResolution), m_settings(&settings)
{
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    SetHelpTopic(*this, HelpTopic::ViewsPrinting);
    QSettings store;
    // Comes before the preview, the printer list and the page tab are built, since all three start
    // from the printer's state.
    SetPrinterName(m_printer, store.value(kPrinterKey).toString());

    m_preview = new QPrintPreviewWidget(&m_printer, this);
    // The preview asks for little room of its own: without this the tool bar above it and
    // the page itself would be squeezed beside the settings column.
    m_preview->setMinimumSize(560, 480);
    // A scroll bar that came and went would change the width of the viewport, and with it the zoom
    // that fits a page to the width.
    for (QGraphicsView* graphics : m_preview->findChildren<QGraphicsView*>()) {
        graphics->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    // Runs whenever the preview is regenerated. The layout is applied before printing so that the
    // view paginates for the current settings, and the text is emptied first so that an old reason
    // cannot keep the Print button disabled.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this, view](QPrinter* printer) {
        ApplyPageLayout(*printer, *m_settings);
        m_noPagesText.clear();
        m_pageCount = view != nullptr ? view->Print(*printer, &m_noPagesText) : 0;
        // The one page that tells why there are none is no page of the printout.
        if (!m_noPagesText.isEmpty()) {
            m_pageCount = 0;
        }
    });

    // The settings column.
    auto* settingsColumn = new QWidget(this);
    auto* form = new QFormLayout(settingsColumn);
    const QStyle* style = settingsColumn->style();
    // The dialog's outer layout has no margins, so that the preview reaches the edges; this column
    // therefore brings the style's usual ones itself.
    form->setContentsMargins(style->pixelMetric(QStyle::PM_LayoutLeftMargin),
                             style->pixelMetric(QStyle::PM_LayoutTopMargin),
                             style->pixelMetric(QStyle::PM_LayoutRightMargin),
                             style->pixelMetric(QStyle::PM_LayoutBottomMargin));
    form->setHorizontalSpacing(style->pixelMetric(QStyle::PM_LayoutHorizontalSpacing));
    form->setVerticalSpacing(style->pixelMetric(QStyle::PM_LayoutVerticalSpacing));

    m_printButton = new QToolButton(settingsColumn);
    m_printButton->setText(Tr("Print"));
    m_printButton->setIcon(MakeIcon(QStringLiteral("printer.png")));
    m_printButton->setIconSize(QSize(32, 32));
    m_printButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_printButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    form->addRow(m_printButton);

    auto* printers = new QComboBox(settingsColumn);
    // PDF output must stay row 0, because `OnPrinterChanged` takes that row for the empty name.
    // Only the printer names that follow are sorted.
    printers->addItem(MakeIcon(QStringLiteral("file_extension_pdf.png")), Tr("Save as PDF"));
    QStringList names = QPrinterInfo::availablePrinterNames();
    const Collator collator;
    std::sort(names.begin(), names.end(),
              [&collator](const QString& a, const QString& b) { return collator.Compare(a, b) < 0; });
    const QIcon printerIcon = MakeIcon(QStringLiteral("printer.png"));
    for (const QString& name : names) {
        printers->addItem(printerIcon, name);
    }
    // For PDF output the index is -1, which `max` turns into row 0.
    const int current = m_printer.printerName().isEmpty() ? -1 : printers->findText(m_printer.printerName());
    printers->setCurrentIndex(std::max(current, 0));
    form->addRow(Tr("Printer:"), printers);

    auto* copies = new QSpinBox(settingsColumn);
    copies->setRange(1, 1000);
    // The range is set first and corrects the stored value: a missing one reads as 0 and becomes
    // 1, and 5000 becomes 1000. The printer then takes the corrected number from the spin box.
    copies->setValue(store.value(kCopiesKey).toInt());
    m_printer.setCopyCount(copies->value());
    form->addRow(Tr("Copies:"), copies);

    auto* range = new QGroupBox(Tr("Page range"), settingsColumn);
    auto* rangeGrid = new QGridLayout(range);
    // Neither radio button is checked here; `Update` sets both from the printer's print range.
    m_allPagesButton = new QRadioButton(Tr("All pages"), range);
    rangeGrid->addWidget(m_allPagesButton, 0, 0, 1, 2);
    m_pageRangeButton = new QRadioButton(Tr("Pages:"), range);
    rangeGrid->addWidget(m_pageRangeButton, 1, 0);
    auto* rangeEdit = new QLineEdit(range);
    rangeEdit->setPlaceholderText(Tr("Enter page number or range (e.g., 1-5)"));
    rangeGrid->addWidget(rangeEdit, 1, 1);
    form->addRow(range);

    auto* tabs = new QTabWidget(settingsColumn);
    m_pageTab = new PrintPageTab(settings, QPrinterInfo(m_printer), view, tabs);
    auto* headerTab = new PrintHeaderTab(settings, presentation::PrintSettings::HEADER, tabs);
    auto* footerTab = new PrintHeaderTab(settings, presentation::PrintSettings::FOOTER, tabs);
    auto* viewTab = new PrintViewTab(settings, view, tabs);
    tabs->addTab(m_pageTab, Tr("Page"));
    tabs->addTab(headerTab, Tr("Header"));
    tabs->addTab(footerTab, Tr("Footer"));
    tabs->addTab(viewTab, Tr("View"));
    form->addRow(tabs);
    // The tabs work on the same settings object that the paint handler reads, so the signal needs
    // to carry no data: a repaint picks up the change.
    connect(m_pageTab, &PrintPageTab::Changed, this, [this] { Update(); });
    connect(headerTab, &PrintHeaderTab::Changed, this, [this] { Update(); });
    connect(footerTab, &PrintHeaderTab::Changed, this, [this] { Update(); });
    connect(viewTab, &PrintViewTab::Changed, this, [this] { Update(); });

    // The preview column.
    auto* previewColumn = new QWidget(this);
    auto* previewLayout = new QVBoxLayout(previewColumn);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->setSpacing(0);
    auto* toolBar = new QToolBar(previewColumn);
    m_pageSpinBox = new QSpinBox(toolBar);
    m_pageSpinBox->setPrefix(Tr("Page "));
    toolBar->addWidget(m_pageSpinBox);
    toolBar->addSeparator();
    m_fitInViewAction = toolBar->addAction(MakeIcon(QStringLiteral("text_resize.png")), Tr("Fit in view"));
    m_fitInViewAction->setCheckable(true);
    m_fitToWidthAction = toolBar->addAction(MakeIcon(QStringLiteral("text_width.png")), Tr("Fit to width"));
    m_fitToWidthAction->setCheckable(true);
    toolBar->addSeparator();
    QAction* zoomOut = toolBar->addAction(MakeIcon(QStringLiteral("zoom_out.png")), Tr("Zoom out"));
    m_zoomComboBox = new QComboBox(toolBar);
    // Being editable, the box reports picked steps and typed factors through the same signal, and
    // `OnZoomTextChanged` parses both.
    m_zoomComboBox->setEditable(true);
    m_zoomComboBox->addItems({QStringLiteral("10%"), QStringLiteral("25%"), QStringLiteral("50%"),
                              QStringLiteral("75%"), QStringLiteral("100%"), QStringLiteral("150%"),
                              QStringLiteral("200%"), QStringLiteral("500%")});
    toolBar->addWidget(m_zoomComboBox);
    QAction* zoomIn = toolBar->addAction(MakeIcon(QStringLiteral("zoom_in.png")), Tr("Zoom in"));
    toolBar->addSeparator();
    auto* viewModes = new QActionGroup(toolBar);
    viewModes->setExclusive(true);
    // The macro marks the texts for translation where they stand, since `Tr` is later called with
    // a variable. Its context must be the one that `Tr` looks up.
    const std::pair<const char*, const char*> modes[] = {{QT_TRANSLATE_NOOP("mw::gui::PrintDialog", "Single page"),
                                                          "column_single.png"},
                                                         {QT_TRANSLATE_NOOP("mw::gui::PrintDialog", "Facing pages"),
                                                          "column_double.png"},
                                                         {QT_TRANSLATE_NOOP("mw::gui::PrintDialog", "All pages"),
                                                          "column_four.png"}};
    QAction* modeActions[3] = {};
    for (int i = 0; i < 3; ++i) {
        modeActions[i] = toolBar->addAction(MakeIcon(QString::fromLatin1(modes[i].second)), Tr(modes[i].first));
        modeActions[i]->setCheckable(true);
        viewModes->addAction(modeActions[i]);
    }
    // Matches the mode in which the preview widget starts, so no call to it is needed.
    modeActions[0]->setChecked(true);
    previewLayout->addWidget(toolBar);
    previewLayout->addWidget(m_preview, 1);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(settingsColumn, 0);
    layout->addWidget(previewColumn, 1);

    // Needs all the widgets above, as it sets the radio buttons, the Print button, the spin box
    // and the page tab. It also generates the first preview, which yields the first page count.
    Update();
    UpdateZoom(true);

    // Connected only now, so that the initial values write nothing.
    connect(m_printButton, &QToolButton::clicked, this, [this, view] {
        if (view != nullptr) {
            OnPrint(*view);
        }
    });
    connect(printers, &QComboBox::currentIndexChanged, this,
            [this, printers](int index) { OnPrinterChanged(index, printers); });
    // Stored at once, whether or not anything is printed. The preview is left alone, because the
    // number of copies changes no page.
    connect(copies, &QSpinBox::valueChanged, this, [this](int value) {
        m_printer.setCopyCount(value);
        QSettings().setValue(kCopiesKey, value);
    });
    connect(rangeEdit, &QLineEdit::textChanged, this, [this](const QString& text) { OnPageRangeEdited(text); });
    // Connected to `clicked` and not to `toggled`: `Update` calls `setChecked`, which emits only
    // the latter, so it cannot call itself through these buttons.
    connect(m_allPagesButton, &QRadioButton::clicked, this, [this] {
        m_printer.setPrintRange(QPrinter::AllPages);
        Update();
    });
    connect(m_pageRangeButton, &QRadioButton::clicked, this, [this] {
        m_printer.setPrintRange(QPrinter::PageRange);
        Update();
    });
    connect(m_pageSpinBox, &QSpinBox::valueChanged, this, [this](int page) {
        const bool ranged = m_printer.printRange() == QPrinter::PageRange;
        // The spin box shows page numbers of the whole printout, but the preview counts the pages
        // it holds from 1. With the range 5-8, page 6 is the preview's page 6 - 5 + 1 = 2.
        m_preview->setCurrentPage(ranged ? page - m_pageSpinBox->minimum() + 1 : page);
    });
    // A click toggles the checkable action by itself; `UpdateZoom` then sets it from the preview's
    // real mode, so clicking the active one again does not leave it unchecked.
    ConnectCommand(m_fitInViewAction, this, [this] {
        m_preview->fitInView();
        UpdateZoom(true);
    });
    ConnectCommand(m_fitToWidthAction, this, [this] {
        m_preview->fitToWidth();
        UpdateZoom(true);
    });
    ConnectCommand(zoomOut, this, [this] {
        // Divides the zoom by 1.1, so 100% becomes about 91%, and one step in leads back. Either
        // step ends the fit modes, which `UpdateZoom` shows on their two actions.
        m_preview->zoomOut(1.1);
        UpdateZoom(true);
    });
    ConnectCommand(zoomIn, this, [this] {
        m_preview->zoomIn(1.1);
        UpdateZoom(true);
    });
    connect(m_zoomComboBox, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { OnZoomTextChanged(text); });
    ConnectCommand(modeActions[0], m_preview, [this] { m_preview->setSinglePageViewMode(); });
    ConnectCommand(modeActions[1], m_preview, [this] { m_preview->setFacingPagesViewMode(); });
    ConnectCommand(modeActions[2], m_preview, [this] { m_preview->setAllPagesViewMode(); });
}

PrintDialog::~PrintDialog() = default;

// Brings the dialog in line with the printer and the settings. It must run after each change to
// either that affects the pages.
void PrintDialog::Update()
{
    const bool ranged = m_printer.printRange() == QPrinter::PageRange;
    m_allPagesButton->setChecked(m_printer.printRange() == QPrinter::AllPages);
    m_pageRangeButton->setChecked(ranged);
    // Calls the paint handler before it returns. Everything below reads the page count or the text
    // that the handler has just set, so it must not move above this line.
    m_preview->updatePreview();
    m_printButton->setEnabled(m_printer.isValid() && m_noPagesText.isEmpty());
    m_printButton->setToolTip(m_noPagesText);
    // The pages that the preview shows, as the view cuts the range to its own pages: none
    // past the last, and none at all when it has none. The range clamps the current page.
    int first = std::min(1, m_pageCount);
    int last = m_pageCount;
    // Of 10 pages, the range 8-20 gives 8 to 10 and the range 15-20 gives 10 to 10; without pages
    // both ends are 0.
    if (ranged) {
        first = std::min(std::max(m_printer.fromPage(), 1), m_pageCount);
        last = std::min(std::max(m_printer.toPage(), first), m_pageCount);
    }
    // If the current page falls outside the new range, the spin box changes its value and its
    // signal moves the preview along.
    m_pageSpinBox->setRange(first, last);
    m_pageSpinBox->setEnabled(m_pageCount > 0);
    // Names the total of the printout even when a range is shown, as in "Page 6 of 10" for the
    // range 5-8.
    m_pageSpinBox->setSuffix(Tr(" of %1").arg(m_pageCount));
    m_pageTab->Update(*m_settings, QPrinterInfo(m_printer));
}

// Shows the preview's zoom on the two fit actions and, if asked, in the zoom box. Callers reacting
// to typing pass false, so that the text is not rewritten under the user's cursor.
void PrintDialog::UpdateZoom(bool updateText)
{
    m_fitToWidthAction->setChecked(m_preview->zoomMode() == QPrintPreviewWidget::FitToWidth);
    m_fitInViewAction->setChecked(m_preview->zoomMode() == QPrintPreviewWidget::FitInView);
    if (updateText) {
        // Without the blocker the new text would come back through `OnZoomTextChanged`, which sets
        // a fixed factor and so would end the fit mode just chosen.
        const QSignalBlocker blocker(m_zoomComboBox);
        m_zoomComboBox->setEditText(ToPercentage(m_preview->zoomFactor()));
    }
}

void PrintDialog::OnPrinterChanged(int index, QComboBox* printers)
{
    // Row 0 and the -1 of an empty selection both mean PDF output.
    SetPrinterName(m_printer, index <= 0 ? QString() : printers->itemText(index));
    // Stores the name read back from the printer rather than the list's text, so the setting holds
    // what is really in effect.
    QSettings().setValue(kPrinterKey, m_printer.printerName());
    Update();
}

// Follows the text at each keystroke. Typing "2-5" passes through "2", which sets 2 to 2, then
// "2-", which does not match and leaves that range, and ends with 2 to 5.
void PrintDialog::OnPageRangeEdited(const QString& text)
{
    // Digits, optionally a hyphen and more digits: nothing else, not even blanks.
    static const QRegularExpression expression(QRegularExpression::anchoredPattern(QStringLiteral("([0-9]+)(?:-([0-9]+))?")));
    const QRegularExpressionMatch match = expression.match(text);
    if (match.hasMatch()) {
        // A number that does not fit reads as 0.
        const int first = match.captured(1).toInt();
        // A missing second number reads as 0, so "7" means 7 to 7, and a reversed "9-3" becomes 9
        // to 9. QPrinter requires that the start does not exceed the end.
        const int second = std::max(match.captured(2).toInt(), first);
        m_printer.setFromTo(first, second);
    }
    // Any edit selects the range mode; its click regenerates the preview.
    m_pageRangeButton->click();
}

void PrintDialog::OnZoomTextChanged(const QString& text)
{
    bool ok = false;
    // The percent sign is optional, and the number is read in the system's locale. Text that is no
    // number, such as an emptied box, leaves the zoom as it is.
    const double percent = ToDouble(QString(text).remove(QLatin1Char('%')), QLocale::system(), &ok);
    if (!ok) {
        return;
    }
    // "150%" gives the factor 1.5, "0" is raised to 0.01 and "50000" is cut to 100. Setting a
    // factor leaves the fit modes, hence the update of the actions that follows.
    m_preview->setZoomFactor(std::clamp(percent / 100.0, kMinimumZoom, kMaximumZoom));
    UpdateZoom(false);
}

// Prints to the chosen printer, or asks for a file name when the output is PDF. The dialog stays
// open in each case, so the user can correct a setting and print again.
void PrintDialog::OnPrint(DocumentView& view)
{
    // The view would print its last page in place of pages it does not have.
    if (m_printer.printRange() == QPrinter::PageRange && m_printer.fromPage() > m_pageCount) {
        // Reached only when the range starts past the last page. With 10 pages, 12-15 is refused,
        // while 8-15 goes on to the view.
        const int first = m_printer.fromPage();
        const int last = m_printer.toPage();
        const QString range = first == last ? Tr("Page %1 is not in the printout.").arg(first)
                                            : Tr("Pages %1 to %2 are not in the printout.").arg(first).arg(last);
        const QString count = m_pageCount == 1 ? Tr("It has 1 page.") : Tr("It has %1 pages.").arg(m_pageCount);
        QMessageBox::warning(this, windowTitle(), range + QLatin1Char(' ') + count);
        return;
    }
    const QString exportName = view.MakeExportFileName(QStringLiteral("pdf"));
    m_printer.setDocName(exportName);
    if (!m_printer.printerName().isEmpty()) {
        // Clears the file name that an earlier PDF run left on the shared printer, since with a
        // name set QPrinter writes to that file instead of the device.
        m_printer.setOutputFileName(QString());
        // A run counts as failed if the view printed no page or the printer reports an error.
        if (view.Print(m_printer) == 0 || m_printer.printerState() == QPrinter::Error) {
            QMessageBox::warning(this, windowTitle(),
                                 Tr("Printing on %1 could not start.").arg(m_printer.printerName()));
        }
        return;
    }
    const QString fileName =
        FileDialog::GetSaveFileName(this, Tr("Print to file"), GetWorkingDirectory() + QLatin1Char('/') + exportName,
                                     FormatManager::GetFilter(FormatManager::Pdf));
    // A cancelled file dialog returns an empty name, and nothing is printed.
    if (!fileName.isEmpty()) {
        PrintToFile(view, fileName);
    }
}

void PrintDialog::PrintToFile(DocumentView& view, const QString& fileName)
{
    // Only for the messages; Qt's own file functions keep the name with forward slashes.
    const QString shownName = QDir::toNativeSeparators(fileName);
    m_printer.setOutputFileName(fileName);
    if (view.Print(m_printer) == 0 || m_printer.printerState() == QPrinter::Error) {
        QMessageBox::warning(this, windowTitle(), Tr("Could not write the PDF file %1.").arg(shownName));
        return;
    }
    // A run without a reported error is still checked against the disk. The file information is
    // created after printing, as it may cache what it finds.
    const QFileInfo written(fileName);
    if (!written.isFile() || written.size() == 0) {
        QMessageBox::warning(this, windowTitle(), Tr("The PDF file %1 was not written.").arg(shownName));
        return;
    }
    // The file is complete by now, so a failure to open it gets a message of its own that says so.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(fileName))) {
        QMessageBox::warning(this, windowTitle(),
                             Tr("The PDF file %1 was written, but no application could open it.").arg(shownName));
    }
}

}  // namespace mw::gui
