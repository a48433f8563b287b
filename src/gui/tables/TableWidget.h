#pragma once

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <QBrush>
#include <QFont>
#include <QLocale>
#include <QStringList>
#include <QPersistentModelIndex>
#include <QRect>
#include <QTableView>

#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/Renderable.h"
#include "gui/tables/ItemDelegate.h"
#include "gui/tables/StandardItemModel.h"

class QIcon;
class QTimer;

namespace mw::serialization {
class StateObject;
}
namespace mw::domain {
class Object;
}

namespace mw::gui {

class HeaderView;
struct ExcelSheetSnapshot;

/// The spreadsheet-like grid of the program over its own StandardItemModel: typed columns
/// with their own delegates, an optional hierarchy column that shows the rows as a tree,
/// cells addressed by row and column (row -1: the column's header item, column -1: the row's
/// header item), clipboard and keyboard work as in a spreadsheet, printing and Excel export.
/// Edits come back as ItemChanged and ItemRangeChanged, never while the table is rebuilt.
/// GUI thread only.
class TableWidget : public QTableView, public Renderable {
    Q_OBJECT

public:
    /// (first, last) sections per printed page.
    using PageList = std::vector<std::pair<int, int>>;
    /// Export flags of ExportToExcel.
    enum ExportFlag : unsigned {
        ExportHorizontalHeader = 1,
        ExportVerticalHeader = 2,
        ExportLastRow = 4,
        ExportLastColumn = 8,
    };

    explicit TableWidget(QWidget* parent = nullptr);
    ~TableWidget() override;

    StandardItemModel& GetModel() const { return *m_model; }

    /// The header or cell item, created (and the table grown) when missing. Never null.
    StandardItem* GetItem(int row, int column);
    /// Program writes of Qt::EditRole are mirrored in Qt::UserRole + 1.
    void SetData(int row, int column, const QVariant& value, int role = Qt::EditRole);
    /// Invalid for a missing item; never creates one.
    QVariant GetData(int row, int column, int role = Qt::EditRole) const;
    void SetObject(int row, int column, const serialization::StateObject* object, int role = Qt::EditRole);
    void SetObject(int row, int column, const domain::Object* object, int role = Qt::EditRole);
    template <class T>
    void SetItemData(int row, int column, const T& value, int role = Qt::EditRole)
    {
        SetData(row, column, QVariant::fromValue(value), role);
    }
    template <class T>
    T GetValue(int row, int column, const T& defaultValue, int role = Qt::EditRole) const
    {
        const QVariant value = GetData(row, column, role);
        return value.canConvert<T>() ? value.value<T>() : defaultValue;
    }
    template <class T>
    std::optional<T> GetOptionalValue(int row, int column, int role = Qt::EditRole) const
    {
        const QVariant value = GetData(row, column, role);
        return value.canConvert<T>() ? std::optional<T>(value.value<T>()) : std::nullopt;
    }

    void SetEditable(int row, int column, bool on);
    void SetCheckable(int row, int column, bool on);
    void SetEnabled(int row, int column, bool on);
    bool IsEditable(int row, int column) const;
    bool IsEnabled(int row, int column) const;
    void SetAlignment(int row, int column, Qt::Alignment alignment);
    void SetBold(int row, int column, bool on);
    void SetItalic(int row, int column, bool on);
    void SetUnderline(int row, int column, bool on);
    void SetFontFamily(int row, int column, const QString& family);
    void SetFontSize(int row, int column, int points);
    bool IsBold(int row, int column) const;
    bool IsItalic(int row, int column) const;
    bool IsUnderline(int row, int column) const;
    QString GetFontFamily(int row, int column) const;
    int GetFontSize(int row, int column) const;
    void SetForeground(int row, int column, const QBrush& brush);
    void SetBackground(int row, int column, const QBrush& brush);
    QBrush GetForeground(int row, int column) const;
    QBrush GetBackground(int row, int column) const;

    int GetRowCount() const;
    int GetColumnCount() const;
    void SetRowCount(int count);
    /// A hierarchy column beyond the new count is dropped first.
    void SetColumnCount(int count);
    /// -1 appends.
    void InsertRow(int row);
    void RemoveRows(int row, int count);
    /// Removes the rows; columns, their headers, delegates and the hierarchy column stay.
    void Clear();
    void SetHorizontalHeaderLabels(const QStringList& labels);
    /// Row headers 1, 2, 3 ... for the rows first to last - 1 (-1: to the end).
    void NumberRows(int first, int last = -1);
    /// Column headers A, B, ... AA for the columns first to last - 1 (-1: to the end).
    void LetterColumns(int first, int last = -1);
    void SetColumnsResizable(bool on);
    void UpdateLayout();
    /// Each row as resizeRowToContents sizes it; cells that lay out alike (same delegate,
    /// font and kind of value, one line of text in glyphs of that font) are measured once.
    void ResizeRowsToContents(const std::vector<int>& rows);
    /// The same for rows that each stand for one key (`keys` beside `rows`; null for none):
    /// a row whose cells and columns are as they were when its key's row was last fitted
    /// takes that height again unmeasured. Keys are compared, never followed.
    void ResizeRowsToContents(const std::vector<int>& rows, const std::vector<const void*>& keys);

    /// Every column as resizeColumnsToContents sizes it; cells that lay out alike (same text,
    /// font, features and decoration) are measured once.
    void ResizeColumnsToContents();

    /// The HierarchyItem type makes the column the hierarchy column.
    void SetColumnType(int column, int metaTypeId);
    void SetRowType(int row, int metaTypeId);
    /// The next four need a delegate of the column's own (SetColumnType or SetOptionColumn first).
    void SetColumnObjectFlags(int column, int flags);
    void SetColumnClassIds(int column, const ItemDelegate::ClassIdSet& classIds);
    void SetColumnNoneText(int column, const std::string& text);
    void SetColumnObjectFilter(int column, ItemDelegate::ObjectFilter filter);
    void SetOptionColumn(int column, const OptionItem::StringMap& texts);
    void SetOptionColumn(int column, const QStringList& texts);
    void SetRowOptions(int row, const QStringList& texts);
    void SetColumnWordWrap(int column, bool on);
    bool IsColumnWordWrap(int column) const;
    void SetRowEditable(int row, bool on);
    void SetColumnEditable(int column, bool on);
    void SetAllEditable(bool on);

    /// -1 without a current cell.
    int GetCurrentRow() const;
    int GetCurrentColumn() const;
    void SetCurrentCell(int row, int column);
    QModelIndexList GetSelectedIndexes() const;
    bool IsSelected(int row, int column) const;
    void SelectRange(int row1, int column1, int row2, int column2, bool select);
    void FindNext(const QString& text, Qt::MatchFlags flags);
    void FindPrevious(const QString& text, Qt::MatchFlags flags);
    void ReplaceNext(const QString& find, const QString& replace, Qt::MatchFlags flags);
    void ReplaceAll(const QString& find, const QString& replace, Qt::MatchFlags flags);
    /// A non-empty `rows` sorts only those rows among their own places.
    void SortByColumn(int column, Qt::SortOrder order, const std::vector<int>& rows);
    void Sort(std::function<bool(int, int)> lessThan, const std::vector<int>& rows);

    /// The column-0 item of `row` goes below that of `parentRow` (-1: top level). Call
    /// UpdateHierarchyItems (or EndUpdate) afterwards.
    void SetRowParent(int row, int parentRow);
    int GetRowParent(int row) const;
    int GetRowLevel(int row) const;
    bool HasChildRows(int row) const;
    bool IsExpanded(int row) const;
    void Expand(int row);
    void Collapse(int row);
    void SetExpanded(int row, bool expanded);
    /// Writes the hierarchy cells and hides the rows of collapsed branches; the rows must
    /// stand in pre-order ("level == 0" fails otherwise).
    void UpdateHierarchyItems();
    /// UpdateHierarchyItems for the branch of the top-level row `row` alone; its row count.
    int UpdateHierarchyBranch(int row) { return UpdateHierarchyRows(row); }

    /// Remembers current cell, selection and scroll position, detaches the model and removes
    /// the rows (unless they are kept through updates); no change signals until EndUpdate.
    virtual void BeginUpdate();
    /// Whether BeginUpdate leaves the rows and their items to a rebuild that rewrites them in
    /// place (off at first); collapsed rows and spans go all the same.
    void SetRowsKeptThroughUpdate(bool on) { m_rowsKept = on; }
    /// Reattaches the model and restores what BeginUpdate remembered, clipped to the new size.
    virtual void EndUpdate();
    /// Scrolls back to where BeginUpdate found the table (to the end if it was there), for a
    /// caller that sizes the rows after EndUpdate: the scroll range of EndUpdate's moment may
    /// not reach that far.
    void RestoreUpdateScrollPosition();
    /// The selected cells as tab-separated lines.
    virtual void CopyToClipboard();
    /// Copies, then emits DeletePressed.
    virtual void CutToClipboard();
    /// Writes the clipboard text from the selection's top-left cell, clipped to a selection
    /// of more than one row or column, and reports the written block once.
    virtual void PasteFromClipboard();
    virtual bool IsLastRowPrinted() const;
    /// A step of ItemDelegate::EndEditHint.
    virtual void MoveCurrentCell(int step);
    /// Whether the row is a blank row in which the user types a new item: a value typed into
    /// a selection passes over it.
    virtual bool IsEntryRow(int row) const;
    /// Sets the check boxes of the selection (or of the cell alone) to `value`.
    virtual bool OnToggled(const QModelIndex& index, bool value);

    void Render(QPainter& painter) override;
    void Render(QPaintDevice* device) override;
    /// Paints the block, hidden rows and columns left out, with the visible headers.
    void Render(QPainter& painter, int firstRow, int lastRow, int firstColumn, int lastColumn);
    /// Pages of the columns in view, or of every column with SetAllColumnsPrinted; empty
    /// when one column does not fit.
    PageList GetColumnPages(double pageWidth) const;
    /// On: the printout holds every column, those scrolled out of view and the last one
    /// too, as a table that is a document of its own (a report) prints.
    void SetAllColumnsPrinted(bool on) { m_allColumnsPrinted = on; }
    /// Pages of all rows; empty when one row does not fit.
    PageList GetRowPages(double pageHeight) const;
    /// Whether any row and any column are left to print once an unprinted last row or
    /// column (an entry row) is left out.
    bool HasPrintableCells() const;
    int GetColumnsWidth(int first, int last) const;
    int GetRowsHeight(int first, int last) const;

    /// Writes the table as one worksheet; library errors pass on as exceptions, a negative
    /// cell count (an empty table without its last row) as boost::numeric::bad_numeric_cast.
    void ExportToExcel(const QString& fileName, unsigned flags, int decimals);
    /// The cells ExportToExcel writes, as values that outlive the table's rows.
    ExcelSheetSnapshot MakeExcelSnapshot(unsigned flags, int decimals) const;

    /// Does nothing: typing never jumps to a matching row.
    void keyboardSearch(const QString& search) override;
    /// Qt's edit of a cell beside the override below.
    using QTableView::edit;
    /// For a receiver of ItemDoubleClicked that acted on it (opened a dialog): the double
    /// click then opens no cell editor once the receiver returns.
    void TakeDoubleClick() { m_doubleClickTaken = true; }

Q_SIGNALS:
    void ItemChanged(int row, int column);
    void ItemRangeChanged(int firstRow, int lastRow, int firstColumn, int lastColumn);
    void DeletePressed();
    void InsertPressed();
    void ItemDoubleClicked(int row, int column);
    void Resized();
    void Expanded(int row);
    void Collapsed(int row);
    void RowResizeEnded(int row);
    void ColumnResizeEnded(int column);
    void SelectionChanged();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void commitData(QWidget* editor) override;
    /// A click on a selected cell opens its editor after the double-click interval, unless a
    /// key opened it first.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

protected:
    /// The line of a refusal that names the cell (column title, row title) and the text it
    /// would not take.
    QString MakeCellRefusalText(int row, int column, const QString& text) const;

    /// False leaves the last column out of the printout.
    bool m_printLastColumn = true;
    bool m_allColumnsPrinted = false;

private:
    struct CellRect {
        int top;
        int left;
        int bottom;
        int right;
    };
    struct PersistentIndexHash {
        std::size_t operator()(const QPersistentModelIndex& index) const { return qHash(index); }
    };

    ItemDelegate* CreateDelegate(int metaTypeId);
    ItemDelegate* GetColumnDelegate(int column) const;
    StandardItem* NewItem() const;
    const StandardItem* FindItem(int row, int column) const;
    /// Rows of the subtree that starts at `row` (-1 without a hierarchy column).
    int UpdateHierarchyRows(int row);
    void StepCurrentCell(int step);
    void OpenClickedCellEditor();
    /// The change report of a written block: ItemChanged per cell, then ItemRangeChanged.
    void ReportBlock(int firstRow, int lastRow, int firstColumn, int lastColumn);
    void PrintSection(HeaderView& header, QPainter& painter, const QRectF& rect, int section);

    /// What a fitted row's height depends on beyond its cells; a change forgets every height.
    struct FitContext {
        const QStyle* style = nullptr;
        QFont font;
        QSize iconSize;
        bool grid = false;
        /// Per column its width, -1 when hidden, and its delegate's measure settings.
        std::vector<int> widths;
        std::vector<std::optional<ItemDelegate::MeasureSettings>> delegates;
        QVariant headerFont;
        QLocale locale;
        /// A number and a duration as the project's settings write them now.
        QStringList probes;

        bool operator==(const FitContext& other) const = default;
    };
    /// What a cell shows, as the size hint reads it; fonts by their place in m_fitFonts.
    struct FitCell {
        QVariant display;
        /// The text, where it decides more than the line count: wrapped cells, and names
        /// of other objects, which change without the value.
        QString text;
        int font = -1;
        int flags = 0;
        int alignment = 0;
        bool check = false;

        /// Values of one type alone: a number equal to one of another type may read otherwise.
        bool operator==(const FitCell& other) const;
    };
    struct FittedRow {
        std::vector<FitCell> cells;
        QVariant header;
        int height = 0;
    };
    /// The row's cells in the shown columns; false where a cell is measured the long way
    /// (own size hint, decoration, open editor, a delegate of the row).
    bool MakeFitCells(int row, const std::vector<int>& columns, std::vector<FitCell>& cells);
    void ResizeRows(const std::vector<int>& rows, const std::vector<const void*>* keys);

    StandardItemModel* m_model;
    FitContext m_fitContext;
    std::vector<QFont> m_fitFonts;
    std::unordered_map<const void*, FittedRow> m_fittedRows;
    int m_savedCurrentRow = -1;
    int m_savedCurrentColumn = -1;
    bool m_updating = false;
    bool m_rowsKept = false;
    QModelIndex m_anchorIndex;
    std::vector<CellRect> m_savedSelection;
    int m_hierarchyColumn = -1;
    std::unordered_set<QPersistentModelIndex, PersistentIndexHash> m_collapsedRows;
    int m_savedHorizontalScroll = 0;
    int m_savedVerticalScroll = 0;
    /// Scrolled to the last rows: a row added or removed at the end keeps them, and the
    /// entry row below them, in sight.
    bool m_savedAtBottom = false;
    bool m_committing = false;
    /// The selected cell clicked, whose editor opens once no double click can come.
    QPersistentModelIndex m_clickedCell;
    QTimer* m_clickEditTimer;
    /// Between a double click and the next press.
    bool m_doubleClicked = false;
    /// A receiver of the double click being handled took it.
    bool m_doubleClickTaken = false;
};

/// Cell (0, 0) becomes a read-only text cell with the text and the icon, the rest of row 0
/// read-only too: the message of a table that has nothing else to show.
void SetFirstCell(TableWidget* table, const QString& text, const QIcon& icon);

}  // namespace mw::gui
