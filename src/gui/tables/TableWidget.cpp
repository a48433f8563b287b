/*
 * Shows a StandardItemModel in a QTableView and gives callers access to it by row and column,
 * where row -1 means the horizontal header and column -1 the vertical one. Writers go through
 * GetItem, which creates a missing item, while readers go through FindItem, which does not.
 * Columns and rows are shown and edited by ItemDelegate objects, and a tree over the rows can be
 * shown in one hierarchy column, with collapsed subtrees hidden. Bulk changes belong between
 * BeginUpdate and EndUpdate, which detach the model and then restore current cell, selection and
 * scroll position. While m_updating is set, model changes still reach the view but are not
 * reported as edits.
 */
#include "gui/tables/TableWidget.h"

#include <algorithm>

#include <QFontMetrics>
#include <QIcon>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>

#include "gui/tables/ColumnType.h"
#include "gui/tables/HeaderView.h"
#include "utils/Exception.h"
#include "utils/ScopedValueRollback.h"
#include "utils/StringConversion.h"

namespace mw::gui {

namespace {

// In a Qt style sheet selector the `::` of a namespaced class is written `--`, so this names
// mw::gui::TableWidget. The palette() colours follow the widget's palette. Renaming the class or
// its namespace means changing all three style strings.
const char* const kHorizontalHeaderStyle =
    "mw--gui--TableWidget > QHeaderView::section { border: 0px; border-right: 1px solid palette(mid); "
    "border-bottom: 1px solid palette(shadow); background-color: palette(button); } "
    "mw--gui--TableWidget > QHeaderView::section::hover { border: 0px; border-right: 1px solid palette(mid); "
    "border-bottom: 1px solid palette(shadow); background-color: palette(midlight); }";
const char* const kVerticalHeaderStyle =
    "mw--gui--TableWidget > QHeaderView::section { border: 0px; border-right: 1px solid palette(shadow); "
    "border-bottom: 1px solid palette(mid); background-color: palette(button); } "
    "mw--gui--TableWidget > QHeaderView::section::hover { border: 0px; border-right: 1px solid palette(shadow); "
    "border-bottom: 1px solid palette(mid); background-color: palette(midlight); }";
const char* const kTableStyle =
    "mw--gui--TableWidget > QTableCornerButton::section { border: 0px; border-right: 1px solid palette(mid); "
    "border-bottom: 1px solid palette(mid); background-color: palette(button); }";

}  // namespace

// The model, the timer and the headers have this widget as parent, so Qt deletes them with it. The
// model is set before the headers, which take over the view's model when they are installed.
TableWidget::TableWidget(QWidget* parent)
    : QTableView(parent), m_model(new StandardItemModel(this)), m_clickEditTimer(new QTimer(this))
{
    m_clickEditTimer->setSingleShot(true);
    connect(m_clickEditTimer, &QTimer::timeout, this, &TableWidget::OpenClickedCellEditor);
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
    setModel(m_model);
    auto* horizontal = new HeaderView(Qt::Horizontal, this);
    auto* vertical = new HeaderView(Qt::Vertical, this);
    setHorizontalHeader(horizontal);
    setVerticalHeader(vertical);
    horizontal->setSectionsClickable(true);
    horizontal->setSectionsMovable(false);
    horizontal->setDefaultAlignment(Qt::AlignCenter);
    horizontal->setHighlightSections(true);
    // Stretched sections share the width of the view and cannot be resized by the user;
    // SetColumnsResizable switches to the interactive mode.
    horizontal->setSectionResizeMode(QHeaderView::Stretch);
    vertical->hide();
    // The vertical header sets the row heights even while hidden. A font 16 pixels high gives rows
    // of 20 pixels.
    vertical->setDefaultSectionSize(vertical->fontMetrics().height() + 4);
    vertical->setSectionsClickable(true);
    vertical->setSectionsMovable(false);
    vertical->setDefaultAlignment(Qt::AlignCenter);
    vertical->setHighlightSections(true);
    // This table-wide delegate serves the cells whose row and column have no delegate of their
    // own.
    setItemDelegate(CreateDelegate(0));
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // The double click the click's wait was for: the first click opens no editor.
        m_clickEditTimer->stop();
        // Both flags are set before the signal goes out, so its receivers already see the new
        // state. The next mouse press clears m_doubleClicked.
        m_doubleClicked = true;
        m_doubleClickTaken = false;
        Q_EMIT ItemDoubleClicked(index.row(), index.column());
    });
    horizontal->setStyleSheet(QString::fromLatin1(kHorizontalHeaderStyle));
    vertical->setStyleSheet(QString::fromLatin1(kVerticalHeaderStyle));
    setStyleSheet(QString::fromLatin1(kTableStyle));
}

TableWidget::~TableWidget() = default;

// The table becomes the delegate's parent because a Qt view does not take ownership of the
// delegates set on it. Each delegate gets the same two connections: a closed editor moves the
// current cell by its hint, and a toggle hands the result of OnToggled back to the delegate.
ItemDelegate* TableWidget::CreateDelegate(int metaTypeId)
{
    auto* delegate = new ItemDelegate(this);
    delegate->SetEditorType(metaTypeId);
    connect(delegate, &ItemDelegate::EditorClosed, this,
            [this](ItemDelegate::EndEditHint hint) { MoveCurrentCell(hint); });
    connect(delegate, &ItemDelegate::Toggled, this,
            [this](const QModelIndex& index, bool value) { return OnToggled(index, value); });
    return delegate;
}

// Answers null for a column without a delegate of its own; the table-wide delegate is not returned
// here.
ItemDelegate* TableWidget::GetColumnDelegate(int column) const
{
    return qobject_cast<ItemDelegate*>(itemDelegateForColumn(column));
}

// A set prototype decides the class and the initial state of each item created on demand; without
// one a plain StandardItem is made.
StandardItem* TableWidget::NewItem() const
{
    const StandardItem* prototype = m_model->GetItemPrototype();
    return prototype != nullptr ? prototype->Clone() : new StandardItem;
}

// Looks up without creating, so an empty cell stays empty and answers null. Row -1 is tested
// first, so the corner (-1, -1) also answers null.
const StandardItem* TableWidget::FindItem(int row, int column) const
{
    if (row == -1) {
        return column >= 0 ? m_model->GetHorizontalHeaderItem(column) : nullptr;
    }
    if (column == -1) {
        return row >= 0 ? m_model->GetVerticalHeaderItem(row) : nullptr;
    }
    return m_model->GetItem(row, column);
}

// Creates the item if the place is empty, so every setter built on it can fill empty cells. For a
// cell, SetItem also grows the table: writing to row 9 of a table with 5 rows leaves it with 10.
// The model owns the returned item.
StandardItem* TableWidget::GetItem(int row, int column)
{
    if (StandardItem* item = const_cast<StandardItem*>(FindItem(row, column))) {
        return item;
    }
    StandardItem* item = NewItem();
    if (row == -1) {
        m_model->SetHorizontalHeaderItem(column, item);
    } else if (column == -1) {
        m_model->SetVerticalHeaderItem(row, item);
    } else {
        m_model->SetItem(row, column, item);
    }
    return item;
}

void TableWidget::SetData(int row, int column, const QVariant& value, int role)
{
    StandardItem* item = GetItem(row, column);
    item->SetData(value, role);
    // A value written under Qt::EditRole is stored a second time under Qt::UserRole + 1; any other
    // role is written alone.
    if (role == Qt::EditRole) {
        item->SetData(value, Qt::UserRole + 1);
    }
}

QVariant TableWidget::GetData(int row, int column, int role) const
{
    const StandardItem* item = FindItem(row, column);
    return item != nullptr ? item->GetData(role) : QVariant();
}

void TableWidget::SetObject(int row, int column, const serialization::StateObject* object, int role)
{
    SetData(row, column, MakeObjectItemVariant(object, -1), role);
}

void TableWidget::SetObject(int row, int column, const domain::Object* object, int role)
{
    SetData(row, column, MakeObjectItemVariant(object, -1), role);
}

void TableWidget::SetEditable(int row, int column, bool on)
{
    GetItem(row, column)->SetEditable(on);
}

void TableWidget::SetCheckable(int row, int column, bool on)
{
    GetItem(row, column)->SetUserCheckable(on);
}

void TableWidget::SetEnabled(int row, int column, bool on)
{
    GetItem(row, column)->SetEnabled(on);
}

bool TableWidget::IsEditable(int row, int column) const
{
    const StandardItem* item = FindItem(row, column);
    return item != nullptr && item->IsEditable();
}

bool TableWidget::IsEnabled(int row, int column) const
{
    const StandardItem* item = FindItem(row, column);
    return item != nullptr && item->IsEnabled();
}

void TableWidget::SetAlignment(int row, int column, Qt::Alignment alignment)
{
    GetItem(row, column)->SetTextAlignment(static_cast<int>(alignment.toInt()));
}

// An item holds one font for all its attributes, so this and the other font setters read it,
// change one attribute and write it back. Writing a fresh QFont would drop the family, size and
// remaining styles.
void TableWidget::SetBold(int row, int column, bool on)
{
    StandardItem* item = GetItem(row, column);
    QFont font = item->GetFont();
    font.setWeight(on ? QFont::Bold : QFont::Normal);
    item->SetFont(font);
}

void TableWidget::SetItalic(int row, int column, bool on)
{
    StandardItem* item = GetItem(row, column);
    QFont font = item->GetFont();
    font.setStyle(on ? QFont::StyleItalic : QFont::StyleNormal);
    item->SetFont(font);
}

void TableWidget::SetUnderline(int row, int column, bool on)
{
    StandardItem* item = GetItem(row, column);
    QFont font = item->GetFont();
    font.setUnderline(on);
    item->SetFont(font);
}

void TableWidget::SetFontFamily(int row, int column, const QString& family)
{
    StandardItem* item = GetItem(row, column);
    QFont font = item->GetFont();
    font.setFamily(family);
    item->SetFont(font);
}

void TableWidget::SetFontSize(int row, int column, int points)
{
    StandardItem* item = GetItem(row, column);
    QFont font = item->GetFont();
    font.setPointSize(points);
    item->SetFont(font);
}

bool TableWidget::IsBold(int row, int column) const
{
    const StandardItem* item = FindItem(row, column);
    // Every weight above Medium counts as bold, so DemiBold does too, although SetBold itself
    // writes only Bold or Normal.
    return item != nullptr && item->GetFont().weight() > QFont::Medium;
}

bool TableWidget::IsItalic(int row, int column) const
{
    const StandardItem* item = FindItem(row, column);
    // An oblique font counts as italic here as well.
    return item != nullptr && item->GetFont().style() != QFont::StyleNormal;
}

bool TableWidget::IsUnderline(int row, int column) const
{
    const StandardItem* item = FindItem(row, column);
    return item != nullptr && item->GetFont().underline();
}

QString TableWidget::GetFontFamily(int row, int column) const
{
    const StandardItem* item = FindItem(row, column);
    return item != nullptr ? item->GetFont().family() : QString();
}

// Answers 0 for an empty cell, and -1 where the font's size was given in pixels, since QFont then
// has no point size.
int TableWidget::GetFontSize(int row, int column) const
{
    const StandardItem* item = FindItem(row, column);
    return item != nullptr ? item->GetFont().pointSize() : 0;
}

void TableWidget::SetForeground(int row, int column, const QBrush& brush)
{
    GetItem(row, column)->SetForeground(brush);
}

void TableWidget::SetBackground(int row, int column, const QBrush& brush)
{
    GetItem(row, column)->SetBackground(brush);
}

QBrush TableWidget::GetForeground(int row, int column) const
{
    const StandardItem* item = FindItem(row, column);
    return item != nullptr ? item->GetForeground() : QBrush();
}

QBrush TableWidget::GetBackground(int row, int column) const
{
    const StandardItem* item = FindItem(row, column);
    return item != nullptr ? item->GetBackground() : QBrush();
}

int TableWidget::GetRowCount() const
{
    return m_model->rowCount();
}

int TableWidget::GetColumnCount() const
{
    return m_model->columnCount();
}

void TableWidget::SetRowCount(int count)
{
    // The member functions hide the free functions of the same name, so the namespace must be
    // spelled out.
    mw::gui::SetRowCount(*m_model, count);
}

void TableWidget::SetColumnCount(int count)
{
    // The hierarchy column is forgotten when the shrink removes it: with hierarchy column 2, a
    // count of 2 leaves only columns 0 and 1. Otherwise later tree updates would address a column
    // that is gone, and writing there would grow the table again.
    if (count <= m_hierarchyColumn) {
        m_hierarchyColumn = -1;
    }
    mw::gui::SetColumnCount(*m_model, count);
}

// Row -1 appends at the end.
void TableWidget::InsertRow(int row)
{
    m_model->insertRows(row == -1 ? GetRowCount() : row, 1);
}

void TableWidget::RemoveRows(int row, int count)
{
    m_model->removeRows(row, count);
}

// Removes the rows but keeps the columns and their headers, unlike the free Clear. Collapse marks
// and spans belong to the removed rows, so they go as well.
void TableWidget::Clear()
{
    mw::gui::SetRowCount(*m_model, 0);
    m_collapsedRows.clear();
    clearSpans();
}

void TableWidget::SetHorizontalHeaderLabels(const QStringList& labels)
{
    m_model->SetHorizontalHeaderLabels(labels);
}

// `last` is exclusive, and -1 means up to the final row. Counting restarts at `first`:
// NumberRows(2, 5) labels rows 2, 3 and 4 with 1, 2 and 3.
void TableWidget::NumberRows(int first, int last)
{
    const int end = last == -1 ? GetRowCount() : last;
    for (int row = first; row < end; ++row) {
        SetData(row, -1, row - first + 1, Qt::EditRole);
    }
}

void TableWidget::LetterColumns(int first, int last)
{
    const int end = last == -1 ? GetColumnCount() : last;
    for (int column = first; column < end; ++column) {
        SetData(-1, column, QString::fromStdString(utils::MakeLetterNumber(column - first + 1, true)), Qt::EditRole);
    }
}

void TableWidget::SetColumnsResizable(bool on)
{
    horizontalHeader()->setSectionResizeMode(on ? QHeaderView::Interactive : QHeaderView::Stretch);
}

// Runs a pending layout at once instead of waiting for the event loop, so positions and scroll
// ranges are current afterwards.
void TableWidget::UpdateLayout()
{
    executeDelayedItemsLayout();
}

// Installs a new delegate, so object flags, class ids, options and other settings of the column's
// former delegate do not carry over and must be set after this call. The former delegate stays a
// child of the table; ChangeColumnType is the variant that deletes it. Only one column at a time
// shows the tree, and the last one given the HierarchyItem type wins.
void TableWidget::SetColumnType(int column, int metaTypeId)
{
    if (metaTypeId == qMetaTypeId<HierarchyItem>() && column != m_hierarchyColumn) {
        m_hierarchyColumn = column;
        UpdateHierarchyItems();
    }
    setItemDelegateForColumn(column, CreateDelegate(metaTypeId));
}

// Where a row and a column both have a delegate, Qt uses the row's.
void TableWidget::SetRowType(int row, int metaTypeId)
{
    setItemDelegateForRow(row, CreateDelegate(metaTypeId));
}

// Requires an earlier SetColumnType or SetOptionColumn for this column, because the column
// delegate is used without a null check. The same holds for the class ids, the none text and the
// object filter.
void TableWidget::SetColumnObjectFlags(int column, int flags)
{
    GetColumnDelegate(column)->SetObjectFlags(flags);
}

void TableWidget::SetColumnClassIds(int column, const ItemDelegate::ClassIdSet& classIds)
{
    GetColumnDelegate(column)->SetClassIds(classIds);
}

void TableWidget::SetColumnNoneText(int column, const std::string& text)
{
    GetColumnDelegate(column)->SetNoneText(text);
}

void TableWidget::SetColumnObjectFilter(int column, ItemDelegate::ObjectFilter filter)
{
    GetColumnDelegate(column)->SetObjectFilter(std::move(filter));
}

void TableWidget::SetOptionColumn(int column, const OptionItem::StringMap& texts)
{
    // The type comes first because it creates the delegate that receives the options.
    SetColumnType(column, qMetaTypeId<OptionItem>());
    GetColumnDelegate(column)->SetOptions(texts);
}

void TableWidget::SetOptionColumn(int column, const QStringList& texts)
{
    SetColumnType(column, qMetaTypeId<OptionItem>());
    GetColumnDelegate(column)->SetOptions(texts);
}

void TableWidget::SetRowOptions(int row, const QStringList& texts)
{
    ItemDelegate* delegate = CreateDelegate(qMetaTypeId<OptionItem>());
    delegate->SetOptions(texts);
    setItemDelegateForRow(row, delegate);
}

void TableWidget::SetColumnWordWrap(int column, bool on)
{
    ItemDelegate* delegate = GetColumnDelegate(column);
    // An unchanged setting returns without a new layout, and a column without its own delegate is
    // left alone.
    if (delegate != nullptr && delegate->IsWordWrap() != on) {
        delegate->SetWordWrap(on, QModelIndex());
        executeDelayedItemsLayout();
    }
}

bool TableWidget::IsColumnWordWrap(int column) const
{
    const ItemDelegate* delegate = GetColumnDelegate(column);
    return delegate != nullptr && delegate->IsWordWrap();
}

// Fills the empty cells of the row with items, since the flag is stored per item. Only columns
// existing now are covered; those added later need another call.
void TableWidget::SetRowEditable(int row, bool on)
{
    for (int column = 0; column < GetColumnCount(); ++column) {
        SetEditable(row, column, on);
    }
}

void TableWidget::SetColumnEditable(int column, bool on)
{
    for (int row = 0; row < GetRowCount(); ++row) {
        SetEditable(row, column, on);
    }
}

void TableWidget::SetAllEditable(bool on)
{
    for (int row = 0; row < GetRowCount(); ++row) {
        SetRowEditable(row, on);
    }
}

// Answers -1 when there is no current cell, as an invalid QModelIndex has row -1.
int TableWidget::GetCurrentRow() const
{
    return currentIndex().row();
}

int TableWidget::GetCurrentColumn() const
{
    return currentIndex().column();
}

void TableWidget::SetCurrentCell(int row, int column)
{
    setCurrentIndex(m_model->index(row, column));
}

QModelIndexList TableWidget::GetSelectedIndexes() const
{
    return selectionModel() != nullptr ? selectionModel()->selectedIndexes() : QModelIndexList();
}

bool TableWidget::IsSelected(int row, int column) const
{
    return selectionModel() != nullptr && selectionModel()->isSelected(m_model->index(row, column));
}

// Both corners are included. The range is added to or taken from the selection, and the rest of
// the selection stays as it is.
void TableWidget::SelectRange(int row1, int column1, int row2, int column2, bool select)
{
    selectionModel()->select(QItemSelection(m_model->index(row1, column1), m_model->index(row2, column2)),
                             select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

void TableWidget::FindNext(const QString& text, Qt::MatchFlags flags)
{
    const QModelIndex current = currentIndex().isValid() ? currentIndex() : m_model->index(0, 0);
    // Two hits are requested because the search may find the current cell itself; the second is
    // then the one to go to. If the current cell is the only hit, nothing moves. Without a current
    // cell the search starts at (0, 0), and a hit there counts.
    for (const QModelIndex& hit : m_model->Match(current, Qt::EditRole, text, 2, flags, 1)) {
        if (hit != currentIndex()) {
            setCurrentIndex(hit);
            return;
        }
    }
}

void TableWidget::FindPrevious(const QString& text, Qt::MatchFlags flags)
{
    const QModelIndex current = currentIndex().isValid() ? currentIndex() : m_model->index(0, 0);
    for (const QModelIndex& hit : m_model->Match(current, Qt::EditRole, text, 2, flags, -1)) {
        if (hit != currentIndex()) {
            setCurrentIndex(hit);
            return;
        }
    }
}

void TableWidget::ReplaceNext(const QString& find, const QString& replace, Qt::MatchFlags flags)
{
    // Text the cell refuses makes ReplaceOne throw, so the search does not go on and the current
    // cell stays on the refused one.
    m_model->ReplaceOne(currentIndex(), Qt::EditRole, find, replace, flags);
    FindNext(find, flags);
}

void TableWidget::ReplaceAll(const QString& find, const QString& replace, Qt::MatchFlags flags)
{
    m_model->ReplaceAll(Qt::EditRole, find, replace, flags);
}

void TableWidget::SortByColumn(int column, Qt::SortOrder order, const std::vector<int>& rows)
{
    m_model->Sort(column, order, rows);
}

void TableWidget::Sort(std::function<bool(int, int)> lessThan, const std::vector<int>& rows)
{
    m_model->SortItems(std::move(lessThan), rows);
}

// The tree is held by the items of column 0, whichever column displays it, so missing items there
// are created first. Parent -1 hangs the row under the root item, making it top level. Only the
// tree changes here; UpdateHierarchyItems writes the displayed levels.
void TableWidget::SetRowParent(int row, int parentRow)
{
    ASSERT(row != parentRow);
    StandardItem* item = GetItem(row, 0);
    StandardItem* parent = parentRow == -1 ? m_model->GetRootItem() : GetItem(parentRow, 0);
    parent->SetChild(*item);
}

// Answers -1 for a top-level row as well as for a row whose first cell is empty or has no parent.
int TableWidget::GetRowParent(int row) const
{
    const StandardItem* item = m_model->GetItem(row, 0);
    if (item == nullptr || item->GetParent() == nullptr || item->GetParent() == m_model->GetRootItem()) {
        return -1;
    }
    return item->GetParent()->GetRow();
}

int TableWidget::GetRowLevel(int row) const
{
    const StandardItem* item = m_model->GetItem(row, 0);
    return item != nullptr ? item->GetLevel() : 0;
}

bool TableWidget::HasChildRows(int row) const
{
    const StandardItem* item = m_model->GetItem(row, 0);
    return item != nullptr && item->HasChildren();
}

// Only collapsed rows are recorded, so a row is expanded by default. Persistent indexes let the
// marks follow their rows when others are inserted or removed above them.
bool TableWidget::IsExpanded(int row) const
{
    return m_hierarchyColumn == -1 ||
           m_collapsedRows.count(QPersistentModelIndex(m_model->index(row, m_hierarchyColumn))) == 0;
}

void TableWidget::Expand(int row)
{
    if (m_hierarchyColumn == -1) {
        return;
    }
    m_collapsedRows.erase(QPersistentModelIndex(m_model->index(row, m_hierarchyColumn)));
    UpdateHierarchyRows(row);
    Q_EMIT Expanded(row);
}

void TableWidget::Collapse(int row)
{
    if (m_hierarchyColumn == -1) {
        return;
    }
    m_collapsedRows.insert(QPersistentModelIndex(m_model->index(row, m_hierarchyColumn)));
    UpdateHierarchyRows(row);
    Q_EMIT Collapsed(row);
}

void TableWidget::SetExpanded(int row, bool expanded)
{
    if (expanded) {
        Expand(row);
    } else {
        Collapse(row);
    }
}

void TableWidget::UpdateHierarchyItems()
{
    // Without a hierarchy column UpdateHierarchyRows answers -1, which would send the loop below
    // backwards, so that case ends here.
    if (m_hierarchyColumn == -1 || GetRowCount() == 0) {
        return;
    }
    for (int row = 0; row < GetRowCount();) {
        const StandardItem* item = m_model->GetItem(row, 0);
        const int level = item != nullptr ? item->GetLevel() : 0;
        ASSERT(level == 0);
        // Each call handles a row with its whole subtree and returns how many rows that was, at
        // least 1, so the next row must be top level again. The assertion holds only if
        // descendants directly follow their ancestors.
        row += UpdateHierarchyRows(row);
    }
}

// Rewrites the hierarchy cells of a row and its subtree, hides what lies under collapsed rows and
// returns the number of rows visited. `threshold` is the lowest level being hidden, or -1 for
// none. With levels 0, 1, 2, 1, 0 and row 1 collapsed, a call for row 0 sets the threshold to 2 at
// row 1, hides row 2, resets it at row 3, stops at row 4 and returns 4.
int TableWidget::UpdateHierarchyRows(int row)
{
    if (m_hierarchyColumn == -1) {
        return -1;
    }
    // The cells rewritten below are display state, so dataChanged must not report them as edits.
    const utils::ScopedValueRollback updating(m_updating, true);
    const int rows = GetRowCount();
    const int level = GetRowLevel(row);
    int threshold = -1;
    int count = 0;
    for (int j = row; j < rows; ++j) {
        const int k = GetRowLevel(j);
        // The first later row at the same or a higher place in the tree ends the subtree; the
        // start row itself is exempt, so at least one row is counted.
        if (j > row && k <= level) {
            break;
        }
        if (k < threshold) {
            threshold = -1;
        }
        if (const auto item = GetOptionalValue<HierarchyItem>(j, m_hierarchyColumn)) {
            // A row has children if the next row lies deeper; the last row is compared with level
            // 0 and so has none.
            const int next = j + 1 < rows ? GetRowLevel(j + 1) : 0;
            const bool expanded = IsExpanded(j);
            SetData(j, m_hierarchyColumn, QVariant::fromValue(HierarchyItem{item->text, k, next > k, expanded}));
            // Only the outermost collapsed row sets the threshold. A collapsed row inside a hidden
            // part must not raise it, or rows between the two levels would reappear.
            if (threshold == -1 && !expanded) {
                threshold = k + 1;
            }
        }
        setRowHidden(j, threshold != -1 && k >= threshold);
        ++count;
    }
    return count;
}

// Must be followed by EndUpdate, which reattaches the model and ends the silence set by
// m_updating. All view state is read first, because detaching the model resets it.
void TableWidget::BeginUpdate()
{
    m_updating = true;
    m_savedCurrentRow = currentIndex().row();
    m_savedCurrentColumn = currentIndex().column();
    m_savedSelection.clear();
    if (selectionModel() != nullptr) {
        for (const QItemSelectionRange& range : selectionModel()->selection()) {
            m_savedSelection.push_back({range.top(), range.left(), range.bottom(), range.right()});
        }
    }
    m_savedHorizontalScroll = horizontalScrollBar()->value();
    m_savedVerticalScroll = verticalScrollBar()->value();
    // A table too short to scroll has both value and maximum at 0; the test for a value above 0
    // keeps that from counting as scrolled to the bottom.
    m_savedAtBottom = m_savedVerticalScroll > 0 && m_savedVerticalScroll == verticalScrollBar()->maximum();
    // setModel installs a new selection model and leaves the old one to the caller, so it is
    // remembered here and deleted once the view no longer uses it. EndUpdate does the same.
    QItemSelectionModel* selection = selectionModel();
    setModel(nullptr);
    delete selection;
    // With m_rowsKept the rows survive for the caller to reuse, and only collapse marks and spans
    // are reset. Otherwise the rows are removed while the view is detached and has no removals to
    // process.
    if (m_rowsKept) {
        m_collapsedRows.clear();
        clearSpans();
    } else {
        Clear();
    }
}

void TableWidget::EndUpdate()
{
    QItemSelectionModel* previous = selectionModel();
    setModel(m_model);
    delete previous;
    selectionModel()->clear();
    // NoUpdate moves the current cell without selecting it; the selection is rebuilt from the
    // saved rectangles below.
    selectionModel()->setCurrentIndex(m_model->index(m_savedCurrentRow, m_savedCurrentColumn),
                                      QItemSelectionModel::NoUpdate);
    const int rows = GetRowCount();
    const int columns = GetColumnCount();
    for (const CellRect& rect : m_savedSelection) {
        // Rectangles starting beyond the new table are dropped and the others cut to fit: rows 3
        // to 9 in a table that now has 6 rows become rows 3 to 5.
        if (rect.top < rows && rect.left < columns) {
            SelectRange(rect.top, rect.left, std::min(rect.bottom, rows - 1), std::min(rect.right, columns - 1), true);
        }
    }
    UpdateHierarchyItems();
    // The layout must run before scrolling, since a scroll bar cuts a value to its current range
    // and that range is set by the layout.
    executeDelayedItemsLayout();
    RestoreUpdateScrollPosition();
    m_updating = false;
}

void TableWidget::RestoreUpdateScrollPosition()
{
    horizontalScrollBar()->setValue(m_savedHorizontalScroll);
    // A view that was at the bottom stays there when rows were added: saved at 80 of 80 with a new
    // maximum of 95, it goes to 95.
    verticalScrollBar()->setValue(m_savedAtBottom ? verticalScrollBar()->maximum() : m_savedVerticalScroll);
}

bool TableWidget::IsEntryRow(int) const
{
    return false;
}

bool TableWidget::IsLastRowPrinted() const
{
    return true;
}

void TableWidget::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    // The base class runs before any filtering, so the cells are repainted even when no signal
    // follows.
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    // An empty role list means that any role may have changed, so it passes. A change listing only
    // other roles, such as Qt::FontRole, is not reported, nor is anything during an update or a
    // commit.
    if (m_updating || (!roles.isEmpty() && !roles.contains(Qt::EditRole)) || m_committing) {
        return;
    }
    // The loop over cells is skipped when nobody listens to ItemChanged. A block of 2 by 3 cells
    // emits six ItemChanged signals but one ItemRangeChanged, whose arguments are both rows, then
    // both columns.
    if (isSignalConnected(QMetaMethod::fromSignal(&TableWidget::ItemChanged))) {
        for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
            for (int column = topLeft.column(); column <= bottomRight.column(); ++column) {
                Q_EMIT ItemChanged(row, column);
            }
        }
    }
    Q_EMIT ItemRangeChanged(topLeft.row(), bottomRight.row(), topLeft.column(), bottomRight.column());
}

// Sends the block through the widget's own dataChanged without touching the model. The empty role
// list passes the role filter, but m_updating and m_committing still silence the report.
void TableWidget::ReportBlock(int firstRow, int lastRow, int firstColumn, int lastColumn)
{
    dataChanged(m_model->index(firstRow, firstColumn), m_model->index(lastRow, lastColumn), {});
}

void TableWidget::mousePressEvent(QMouseEvent* event)
{
    m_doubleClicked = false;
    const QPoint point = event->position().toPoint();
    const int row = rowAt(point.y());
    const int column = columnAt(point.x());
    if (m_hierarchyColumn != -1 && column == m_hierarchyColumn && HasChildRows(row)) {
        const QModelIndex index = m_model->index(row, column);
        if (const auto* delegate = qobject_cast<ItemDelegate*>(itemDelegateForIndex(index))) {
            QRect zone = delegate->GetDecorationRect(visualRect(index), index);
            // Only the right end of the decoration reacts: with its right edge at 40, the zone
            // spans x from 24 to 40.
            zone.setLeft(zone.right() - 16);
            if (zone.contains(point)) {
                if (IsExpanded(row)) {
                    Collapse(row);
                } else {
                    Expand(row);
                }
                // Returning before the base class keeps a click on the expander from changing the
                // current cell or the selection.
                return;
            }
        }
    }
    QAbstractItemView::mousePressEvent(event);
    // Read after the base class has handled the press, which may have moved the current cell.
    m_anchorIndex = currentIndex();
}

void TableWidget::resizeEvent(QResizeEvent* event)
{
    QAbstractItemView::resizeEvent(event);
    Q_EMIT Resized();
}

void TableWidget::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTableView::selectionChanged(selected, deselected);
    Q_EMIT SelectionChanged();
}

// Left empty so that typing does not jump to a cell with matching text, as the base class would
// do.
void TableWidget::keyboardSearch(const QString&) {}

// Answering false keeps Tab and Shift+Tab from moving the focus to another widget.
bool TableWidget::focusNextPrevChild(bool)
{
    return false;
}

// Keeps the delegate, with its settings, if the column already has this editor type. Otherwise the
// old one is deleted after its replacement is installed, and only if it belongs to this table.
// deleteLater lets a call still running in the old delegate finish first.
void ChangeColumnType(TableWidget& table, int column, int metaTypeId)
{
    QAbstractItemDelegate* previous = table.itemDelegateForColumn(column);
    const auto* delegate = qobject_cast<const ItemDelegate*>(previous);
    if (delegate != nullptr && delegate->GetEditorType() == metaTypeId) {
        return;
    }
    table.SetColumnType(column, metaTypeId);
    if (previous != nullptr && previous->parent() == &table) {
        previous->deleteLater();
    }
}

void SetFirstCell(TableWidget* table, const QString& text, const QIcon& icon)
{
    ChangeColumnType(*table, 0, QMetaType::QString);
    table->SetData(0, 0, text);
    table->SetData(0, 0, icon, Qt::DecorationRole);
    // Comes last because it walks the existing columns: in an empty table the writes above first
    // create cell (0, 0), without which there would be no column to lock.
    table->SetRowEditable(0, false);
}

}  // namespace mw::gui
