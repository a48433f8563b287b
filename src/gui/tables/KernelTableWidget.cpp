/*
 * Rebuilds a table from its source after each handled edit, instead of patching single cells.
 * Signals of the base table run the On... hooks through RunHook, which then arms a zero-delay
 * timer; when the event loop gets to it, RunUpdate calls Update between BeginUpdate and EndUpdate
 * and appends the entry row if m_newRow is set. Several changes made before the loop runs again
 * therefore cost one rebuild. Program exceptions are reported to the user on the way, while others
 * travel on to the caller.
 */
#include "gui/tables/KernelTableWidget.h"

#include <any>

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QUrl>

#include <boost/exception/diagnostic_information.hpp>

#include "domain/project/Project.h"
#include "gui/foundation/ActionCommand.h"
#include "gui/foundation/Exception.h"
#include "gui/foundation/ExcelFileDialog.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/ExceptionCodeTranslator.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Icons.h"
#include "gui/foundation/ObjectValues.h"
#include "gui/foundation/ValueText.h"
#include "utils/Exception.h"
#include "utils/Log.h"

namespace mw::gui {

KernelTableWidget::KernelTableWidget(const QStringList& headerLabels, QWidget* parent)
    : TableWidget(parent), m_updateTimer(new QTimer(this))
{
    // 30 is 2 + 4 + 8 + 16: double click, click on a selected cell, the edit key and any other
    // key. Only a mere change of the current cell opens no editor.
    setEditTriggers(QAbstractItemView::EditTriggers(30));
    SetHorizontalHeaderLabels(headerLabels);
    connect(this, &TableWidget::ItemChanged, this,
            [this](int row, int column) { RunHook([&] { OnItemChanged(row, column); }); });
    connect(this, &TableWidget::ItemRangeChanged, this,
            [this](int firstRow, int lastRow, int firstColumn, int lastColumn) {
                RunHook([&] { OnItemRangeChanged(firstRow, lastRow, firstColumn, lastColumn); });
            });
    connect(this, &TableWidget::DeletePressed, this, [this] { RunHook([this] { OnDeletePressed(); }); });
    connect(this, &TableWidget::InsertPressed, this, [this] { RunHook([this] { OnInsertPressed(GetCurrentRow()); }); });
    m_updateTimer->setSingleShot(true);
    connect(m_updateTimer, &QTimer::timeout, this, &KernelTableWidget::RunUpdate);
    // The first fill waits for the event loop, so the constructors of derived classes have
    // finished before Update runs, provided none of them spins the loop itself.
    m_updateTimer->start(0);
}

// Starting a running timer restarts it, so three calls before the event loop returns lead to one
// RunUpdate.
void KernelTableWidget::ScheduleUpdate()
{
    m_updateTimer->start(0);
}

void KernelTableWidget::CancelUpdate()
{
    m_updateTimer->stop();
}

// A single-shot timer stops before it reports its timeout, so during the rebuild it triggers this
// is false unless another one has been scheduled meanwhile.
bool KernelTableWidget::IsUpdatePending() const
{
    return m_updateTimer->isActive();
}

// Empty by default; RunHook schedules the rebuild after it all the same.
void KernelTableWidget::OnItemRangeChanged(int, int, int, int) {}

void KernelTableWidget::OnInsertPressed(int) {}

// Asked whenever the context menu opens, so an override may answer by the table's state at that
// moment.
bool KernelTableWidget::CanInsert() const
{
    return true;
}

bool KernelTableWidget::CanDelete() const
{
    return true;
}

void KernelTableWidget::FillEntryRow(int) {}

// The rebuild is scheduled even after a reported failure, so a refused edit gives way to what
// Update reads. An exception that is not reported leaves before that, and no rebuild is scheduled.
template <class Hook>
void KernelTableWidget::RunHook(Hook&& hook)
{
    try {
        hook();
    } catch (...) {
        if (!ReportProgramException(std::current_exception())) {
            throw;
        }
    }
    ScheduleUpdate();
}

void KernelTableWidget::RunUpdate()
{
    // The timer's shot is used up here: after m_autoUpdate is turned on again, a new
    // ScheduleUpdate is needed.
    if (!m_autoUpdate) {
        return;
    }
    BeginUpdate();
    // However Update ends, the model comes back to the view and the table reports again.
    struct EndUpdateGuard {
        KernelTableWidget& table;
        ~EndUpdateGuard() { table.EndUpdate(); }
    } guard{*this};
    // A failed rebuild is reported but not retried: it would fail again at once.
    try {
        Update();
    } catch (...) {
        if (!ReportProgramException(std::current_exception())) {
            throw;
        }
    }
    // Reached after a reported failure too, so the entry row is there even then. The guard is
    // still alive, which puts the new row inside the same update. InsertRow(-1) appends, hence the
    // index GetRowCount() - 1.
    if (m_newRow) {
        InsertRow(-1);
        SetRowEditable(GetRowCount() - 1, true);
        FillEntryRow(GetRowCount() - 1);
    }
}

// Runs one cell's edit and turns a program exception into one whose text has the reason first and
// the refused cell below it. Other exceptions pass unchanged.
void KernelTableWidget::RunCellEdit(int row, int column, const std::function<void()>& edit) const
{
    try {
        // Caught ahead of the general handler, so that a cancel by the user is never reworded as a
        // refusal.
        edit();
    } catch (const utils::UserCancelledException&) {
        throw;
    } catch (const std::exception& error) {
        if (!IsProgramException(error)) {
            throw;
        }
        // A paste writes many cells at once: the message says which one refused what.
        const QModelIndex index = model()->index(row, column);
        const QVariant value = index.data(Qt::EditRole);
        const auto* delegate = qobject_cast<const QStyledItemDelegate*>(itemDelegateForIndex(index));
        // The delegate gives the value as the user sees it in the cell; ToString serves cells
        // whose delegate is of another kind.
        const QString text = delegate != nullptr ? delegate->displayText(value, QLocale()) : ToString(value);
        MW_THROW(Exception(MakeReasonText(error) + QLatin1Char('\n') + MakeCellRefusalText(row, column, text)));
    }
}

// Puts all the cells of a paste into one transaction with one name. If a cell throws, Commit is
// not reached.
void KernelTableWidget::PasteFromClipboard()
{
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    TableWidget::PasteFromClipboard();
    transaction.Commit(tr("Paste"));
}

bool KernelTableWidget::IsLastRowPrinted() const
{
    return !m_newRow;
}

// With 5 rows and m_newRow set, only row 4 is the entry row; without m_newRow there is none.
bool KernelTableWidget::IsEntryRow(int row) const
{
    return m_newRow && row == GetRowCount() - 1;
}

void KernelTableWidget::MoveCurrentCell(int step)
{
    // Moving down from the last row first appends another, so the base class has a row to go to:
    // from row 4 of 5, the table grows to 6 rows and row 5 becomes the entry row.
    if (m_newRow && step == ItemDelegate::NEXT_ROW && GetCurrentRow() == GetRowCount() - 1) {
        InsertRow(-1);
    }
    TableWidget::MoveCurrentCell(step);
}

void KernelTableWidget::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu;
    if (CanInsert()) {
        QAction* insert = menu.addAction(MakeIcon(QStringLiteral("table-insert-row.png")), tr("Insert"));
        insert->setShortcut(QKeySequence(Qt::Key_Insert));
        // Emits the signal instead of calling the hook, so the menu takes the same path through
        // RunHook, with its error report and rebuild, as the connections in the constructor.
        ConnectCommand(insert, this, [this] { Q_EMIT InsertPressed(); });
    }
    if (CanDelete()) {
        QAction* remove = menu.addAction(MakeIcon(QStringLiteral("table-delete-row.png")), tr("Delete"));
        remove->setShortcut(QKeySequence(Qt::Key_Delete));
        ConnectCommand(remove, this, [this] { Q_EMIT DeletePressed(); });
    }
    if (CanInsert() || CanDelete()) {
        menu.addSeparator();
    }
    QAction* exportAction = menu.addAction(MakeIcon(QStringLiteral("excel_exports.png")), tr("Export to Excel"));
    ConnectCommand(exportAction, this, [this] { ExportToExcel(); });
    menu.exec(event->globalPos());
}

void KernelTableWidget::ExportToExcel()
{
    const QString fileName = AskExcelFileName(this, tr("Export"), GetWorkingDirectory() + QLatin1Char('/') + tr("data.xlsx"));
    // No file name ends the export silently.
    if (fileName.isEmpty()) {
        return;
    }
    const QString message = tr("Unable to export Excel file");
    try {
        int decimals = 0;
        if (const domain::Project* project = GetProject()) {
            // A property that holds anything but an int makes any_cast throw, and the handler
            // below takes it. Without a project decimals stays 0.
            decimals = std::any_cast<int>(GetPropertyValue(*project, QStringLiteral("decimalPlaces")));
        }
        TableWidget::ExportToExcel(fileName, 255, decimals);
        // Reached only when the export did not throw, so a failed one opens nothing.
        QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
    } catch (...) {
        // Held so that it can be thrown again below and sorted by type once it proves not to be a
        // program exception.
        const std::exception_ptr error = std::current_exception();
        if (ReportProgramException(error)) {
            return;
        }
        try {
            // The boost handler comes first because an exception may derive from both bases, and
            // its diagnostics tell more than what(). The details go to the log, and the user sees
            // only the short message. An exception of neither type leaves the method.
            std::rethrow_exception(error);
        } catch (const boost::exception& exception) {
            MW_LOG(utils::Severity::Error) << message << ": " << boost::diagnostic_information(exception);
            ShowErrorMessage(message);
        } catch (const std::exception& exception) {
            MW_LOG(utils::Severity::Error) << message << ": " << exception.what();
            ShowErrorMessage(message);
        }
    }
}

}  // namespace mw::gui
