#pragma once

#include <functional>

#include <QStringList>

#include "gui/tables/TableWidget.h"

class QTimer;

namespace mw::gui {

/// The base of the tables that edit project objects: the rows are rebuilt from the objects
/// by a deferred Update, cell edits, insertions and deletions go to hooks that run behind
/// the exception barrier (each followed by a rebuild), a paste runs in one transaction, and
/// the context menu offers Insert, Delete and "Export to Excel". GUI thread only.
class KernelTableWidget : public TableWidget {
    Q_OBJECT

public:
    /// The first update runs from the event loop, after the derived constructor.
    KernelTableWidget(const QStringList& headerLabels, QWidget* parent = nullptr);

    /// Any number of calls before the event loop runs give one update.
    void ScheduleUpdate();
    void CancelUpdate();
    /// Whether a scheduled update has yet to run.
    bool IsUpdatePending() const;

    /// Pastes in one transaction committed as "Paste".
    void PasteFromClipboard() override;
    /// False while the table keeps its blank entry row.
    bool IsLastRowPrinted() const override;
    /// The last row, while the table keeps its blank entry row.
    bool IsEntryRow(int row) const override;
    /// Return in the last row first appends a row when the table keeps an entry row.
    void MoveCurrentCell(int step) override;

    /// Runs `edit`, which hands the value of the cell (row, column) to the objects. A failure
    /// of the program's own kinds leaves as a GUI exception whose message is its sentence with
    /// the cell below it (column title, row and the text the cell holds); others pass as they are.
    void RunCellEdit(int row, int column, const std::function<void()>& edit) const;

    /// The names other tables use for a few members.
    void SetColumnOptions(int column, const ItemDelegate::ClassIdSet& classIds) { SetColumnClassIds(column, classIds); }
    void SetItemEnabled(int row, int column, bool on) { SetEnabled(row, column, on); }

protected:
    /// Fills the rows from the objects the table shows.
    virtual void Update() = 0;
    virtual void OnDeletePressed() = 0;
    virtual void OnItemChanged(int row, int column) = 0;
    virtual void OnItemRangeChanged(int firstRow, int lastRow, int firstColumn, int lastColumn);
    /// `row` is the current row, -1 without one.
    virtual void OnInsertPressed(int row);
    virtual bool CanInsert() const;
    virtual bool CanDelete() const;
    /// Refills the blank entry row just appended by a rebuild, for a table that keeps what
    /// was typed there before the entry is complete.
    virtual void FillEntryRow(int row);

    void OnInsertPressed() { OnInsertPressed(GetCurrentRow()); }
    void contextMenuEvent(QContextMenuEvent* event) override;

    /// Keep one blank editable row at the end, in which the user types a new item.
    bool m_newRow = false;
    bool& m_appendEmptyRow = m_newRow;
    bool& m_newEntryRow = m_newRow;
    /// False: the timer never rebuilds; the table fills itself.
    bool m_autoUpdate = true;

private:
    void RunUpdate();
    /// Runs a hook behind the barrier, then schedules the rebuild.
    template <class Hook>
    void RunHook(Hook&& hook);
    void ExportToExcel();

    QTimer* m_updateTimer;
};

}  // namespace mw::gui
