/*
 * Keeps a table of owned items in one vector, row after row, with null for a cell that holds none,
 * beside one header list per direction. Inserting, removing and moving follow one pattern:
 * announce, shift the storage, Renumber so that each m_position equals its slot again, close the
 * announcement. Changes inside an item come back through ItemChanged, which turns them into the
 * matching signal. Column 0 also hangs below m_rootItem as a tree, which sorting walks to lay out
 * the rows. Free helpers at the end resize or clear an item model.
 */
#include "gui/tables/StandardItemModel.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

#include <QLocale>
#include <QRegularExpression>

#include <boost/numeric/conversion/cast.hpp>

#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/Exception.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

/// A slot number as the storage index; negative and oversized slots throw.
std::size_t ToSlot(std::int64_t slot)
{
    // The inner cast keeps slots within int, the type of m_position; the outer one rejects
    // negative numbers.
    return boost::numeric_cast<std::size_t>(boost::numeric_cast<int>(slot));
}

// The text by which sorting, searching, replacing and the test for empty rows judge a value, so
// that they agree on what counts as blank. It follows the default locale.
QString ToSearchText(const QVariant& value)
{
    return ToString(value, QLocale(), {}, nullptr, QString());
}

template <class T>
void InsertNulls(std::vector<T*>& items, std::size_t at, std::size_t count)
{
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), count, nullptr);
}

}  // namespace

// The root is stored in m_rootItem before SetModel runs, because the notification that SetModel
// sends is recognised as the root's by comparing with that member. Position -1 keeps it out of the
// table.
StandardItemModel::StandardItemModel(QObject* parent) : QAbstractTableModel(parent), m_rootItem(new StandardItem)
{
    m_rootItem->SetModel(this, -1);
}

StandardItemModel::~StandardItemModel()
{
    for (StandardItem* item : m_horizontalHeaderItems) {
        delete item;
    }
    for (StandardItem* item : m_verticalHeaderItems) {
        delete item;
    }
    m_horizontalHeaderItems.clear();
    m_verticalHeaderItems.clear();
    // Cuts all links of the tree in one go, while the positions are still valid. Otherwise each
    // destructor below would hand its children to a parent and notify a model that is being torn
    // down.
    m_rootItem->RemoveChildrenByRow(0, m_rows);
    for (StandardItem* item : m_items) {
        delete item;
    }
    m_items.clear();
    delete m_rootItem;
    delete m_itemPrototype;
}

// The product is formed in 64 bits, so a table too large throws instead of wrapping: 50,000 rows
// of 50,000 columns would need slot numbers up to 2.5 billion, beyond int. The result depends on
// m_columns, so a slot computed before a change of the column count is stale after it.
std::size_t StandardItemModel::GetSlot(int row, int column) const
{
    return ToSlot(static_cast<std::int64_t>(row) * m_columns + column);
}

// The caller owns the new item. Clone is virtual, so a prototype of a derived class can supply
// items of its own kind.
StandardItem* StandardItemModel::MakeItem() const
{
    return m_itemPrototype != nullptr ? m_itemPrototype->Clone() : new StandardItem;
}

// Restores the rule that an item's m_position is its index in m_items, from slot `first` to the
// end. It must follow each shift of the storage: GetRow and GetColumn are computed from that
// number and would name the wrong cell until then.
void StandardItemModel::Renumber(std::size_t first)
{
    for (std::size_t i = first; i < m_items.size(); ++i) {
        if (m_items[i] != nullptr) {
            m_items[i]->m_position = static_cast<int>(i);
        }
    }
}

// Without a parent, `row` and `column` address the table. Below a valid parent, `row` counts the
// children of its item, and the index returned carries the child's row in the whole table, in
// column 0. With children in table rows 4 and 9, child 1 gives row 9.
QModelIndex StandardItemModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!parent.isValid()) {
        if (row >= 0 && row < m_rows && column >= 0 && column < m_columns) {
            return createIndex(row, column);
        }
        return {};
    }
    const StandardItem* item = GetItem(parent);
    if (item == nullptr || row < 0) {
        return {};
    }
    const StandardItem* child = item->GetChild(row);
    return child != nullptr && child->m_position >= 0 ? createIndex(GetRow(*child), 0) : QModelIndex();
}

// The row count of the table, or the number of children when a parent is given.
int StandardItemModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid()) {
        return m_rows;
    }
    const StandardItem* item = GetItem(parent);
    return item != nullptr ? static_cast<int>(item->GetChildren().size()) : 0;
}

int StandardItemModel::columnCount(const QModelIndex&) const
{
    return m_columns;
}

QVariant StandardItemModel::data(const QModelIndex& index, int role) const
{
    const StandardItem* item = GetItem(index);
    return item != nullptr ? item->GetData(role) : QVariant();
}

bool StandardItemModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // The checked slot throws for an invalid index before anything changes.
    GetSlot(index.row(), index.column());
    // The slot alone does not reveal a negative column: with 3 columns, row 1 and column -1 give
    // slot 2, a legal number for another cell.
    boost::numeric_cast<std::size_t>(index.column());
    StandardItem* item = GetItem(index.row(), index.column());
    // A cell gets its item on the first write. SetItem also grows the table when the position lies
    // outside it.
    if (item == nullptr) {
        item = MakeItem();
        SetItem(index.row(), index.column(), item);
    }
    item->SetData(value, role);
    return true;
}

QVariant StandardItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const StandardItem* item = nullptr;
    if (section >= 0) {
        item = orientation == Qt::Horizontal ? GetHorizontalHeaderItem(section) : GetVerticalHeaderItem(section);
    }
    if (item != nullptr) {
        return item->GetData(role);
    }
    // A section without an item is numbered from 1, so section 0 shows 1; its other roles stay
    // empty.
    return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
}

bool StandardItemModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    StandardItem* item = section >= 0 ? (orientation == Qt::Horizontal ? GetHorizontalHeaderItem(section)
                                                                       : GetVerticalHeaderItem(section))
                                      : nullptr;
    if (item == nullptr) {
        item = MakeItem();
        if (orientation == Qt::Horizontal) {
            SetHorizontalHeaderItem(section, item);
        } else {
            SetVerticalHeaderItem(section, item);
        }
    }
    item->SetData(value, role);
    return true;
}

// Adds columns when there are more labels than columns but removes none; columns beyond the labels
// keep the headers they have.
void StandardItemModel::SetHorizontalHeaderLabels(const QStringList& labels)
{
    if (m_columns < labels.size()) {
        insertColumns(m_columns, static_cast<int>(labels.size()) - m_columns);
    }
    for (int i = 0; i < labels.size(); ++i) {
        setHeaderData(i, Qt::Horizontal, labels[i], Qt::DisplayRole);
    }
}

bool StandardItemModel::insertRows(int row, int count, const QModelIndex& parent)
{
    if (count <= 0 || row < 0 || row > m_rows) {
        return false;
    }
    beginInsertRows(parent, row, row + count - 1);
    InsertNulls(m_verticalHeaderItems, static_cast<std::size_t>(row), static_cast<std::size_t>(count));
    m_rows += count;
    // With no columns there are no cells to shift, and rows exist just as a count and as header
    // places.
    if (m_columns > 0) {
        const std::size_t first = GetSlot(row, 0);
        InsertNulls(m_items, first, static_cast<std::size_t>(count) * static_cast<std::size_t>(m_columns));
        Renumber(first);
    }
    endInsertRows();
    return true;
}

bool StandardItemModel::insertColumns(int column, int count, const QModelIndex& parent)
{
    if (count <= 0 || column < 0 || column > m_columns) {
        return false;
    }
    beginInsertColumns(parent, column, column + count - 1);
    InsertNulls(m_horizontalHeaderItems, static_cast<std::size_t>(column), static_cast<std::size_t>(count));
    // The old stride is still needed to read m_items, while GetSlot already works with the new
    // one. Inserting one column at 1 into a table of two moves row 1 from slots 2 and 3 to slots 3
    // and 5, leaving slot 4 null.
    const int oldColumns = m_columns;
    m_columns += count;
    if (m_rows > 0) {
        std::vector<StandardItem*> items(ToSlot(static_cast<std::int64_t>(m_rows) * m_columns), nullptr);
        for (int r = 0; r < m_rows; ++r) {
            for (int c = 0; c < oldColumns; ++c) {
                const std::size_t from = static_cast<std::size_t>(r) * oldColumns + c;
                items[GetSlot(r, c < column ? c : c + count)] = m_items[from];
            }
        }
        m_items = std::move(items);
        // The cells of row 0 before the inserted column keep their slots; from there on any slot
        // may have changed.
        Renumber(static_cast<std::size_t>(column));
    }
    endInsertColumns();
    return true;
}

bool StandardItemModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (count <= 0 || row < 0 || row + count > m_rows) {
        return false;
    }
    beginRemoveRows(parent, row, row + count - 1);
    const auto headerBegin = m_verticalHeaderItems.begin() + row;
    for (auto it = headerBegin; it != headerBegin + count; ++it) {
        delete *it;
    }
    m_verticalHeaderItems.erase(headerBegin, headerBegin + count);
    if (m_columns > 0) {
        // The tree is unlinked before an item is deleted or moved, since it finds the affected
        // rows through the items' positions. Children of a removed row that stay in the table move
        // up to the nearest remaining ancestor. The items deleted below then have no links left to
        // pass on.
        m_rootItem->RemoveChildrenByRow(row, count);
        const std::size_t first = GetSlot(row, 0);
        const std::size_t last = GetSlot(row + count, 0);
        for (std::size_t i = first; i < last; ++i) {
            delete m_items[i];
            m_items[i] = nullptr;
        }
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(first),
                      m_items.begin() + static_cast<std::ptrdiff_t>(last));
        m_rows -= count;
        // Runs after the erase, when the rows below have closed the gap at `first`.
        Renumber(first);
    } else {
        m_rows -= count;
    }
    endRemoveRows();
    return true;
}

bool StandardItemModel::removeColumns(int column, int count, const QModelIndex& parent)
{
    if (count <= 0 || column < 0 || column + count > m_columns) {
        return false;
    }
    beginRemoveColumns(parent, column, column + count - 1);
    const auto headerBegin = m_horizontalHeaderItems.begin() + column;
    for (auto it = headerBegin; it != headerBegin + count; ++it) {
        delete *it;
    }
    m_horizontalHeaderItems.erase(headerBegin, headerBegin + count);
    if (m_rows > 0) {
        m_rootItem->RemoveChildrenByCol(column, count);
        // From the last row upwards, because each erase shifts what lies behind it. The slots of
        // the rows above still follow the old column count, by which GetSlot computes them, so
        // m_columns is lowered only after the loop.
        for (int r = m_rows - 1; r >= 0; --r) {
            const std::size_t first = GetSlot(r, column);
            for (std::size_t i = first; i < first + static_cast<std::size_t>(count); ++i) {
                delete m_items[i];
                m_items[i] = nullptr;
            }
            m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(first),
                          m_items.begin() + static_cast<std::ptrdiff_t>(first + static_cast<std::size_t>(count)));
        }
    }
    m_columns -= count;
    Renumber(static_cast<std::size_t>(column));
    endRemoveColumns();
    return true;
}

// Moves whole rows by rotating the storage. `destinationChild` is counted before the move, as Qt
// does: moving two rows from row 1 to destination 5 puts them at row 3, because the two places
// they leave close up. A destination inside or directly at either edge of the moved block is
// refused by beginMoveRows.
bool StandardItemModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                                 const QModelIndex& destinationParent, int destinationChild)
{
    ASSERT(!sourceParent.isValid() && !destinationParent.isValid());
    ASSERT(sourceRow >= 0 && sourceRow < m_rows && destinationChild >= 0 && destinationChild <= m_rows);
    if (count <= 0 || sourceRow + count > m_rows ||
        !beginMoveRows(sourceParent, sourceRow, sourceRow + count - 1, destinationParent, destinationChild)) {
        return false;
    }
    const int newFirst = destinationChild < sourceRow ? destinationChild : destinationChild - count;
    const auto columns = static_cast<std::ptrdiff_t>(m_columns);
    const auto begin = m_items.begin();
    if (newFirst < sourceRow) {
        std::rotate(begin + newFirst * columns, begin + sourceRow * columns, begin + (sourceRow + count) * columns);
    } else {
        std::rotate(begin + sourceRow * columns, begin + (sourceRow + count) * columns,
                    begin + (newFirst + count) * columns);
    }
    // Rows above both the old and the new place have not moved, so numbering starts at the upper
    // one of the two.
    Renumber(GetSlot(std::min(sourceRow, newFirst), 0));
    endMoveRows();
    return true;
}

// A cell without an item still answers with the default flags, so it can be used, for instance
// edited, before anything was written to it.
Qt::ItemFlags StandardItemModel::flags(const QModelIndex& index) const
{
    const StandardItem* item = GetItem(index);
    return item != nullptr ? item->GetFlags() : m_defaultFlags;
}

StandardItem* StandardItemModel::GetItem(int row, int column)
{
    return const_cast<StandardItem*>(std::as_const(*this).GetItem(row, column));
}

// Null means either a position outside the table or a cell that has no item yet.
const StandardItem* StandardItemModel::GetItem(int row, int column) const
{
    if (row < 0 || column < 0 || row >= m_rows || column >= m_columns) {
        return nullptr;
    }
    return m_items[GetSlot(row, column)];
}

StandardItem* StandardItemModel::GetItem(const QModelIndex& index)
{
    return index.isValid() ? GetItem(index.row(), index.column()) : nullptr;
}

const StandardItem* StandardItemModel::GetItem(const QModelIndex& index) const
{
    return index.isValid() ? GetItem(index.row(), index.column()) : nullptr;
}

StandardItem* StandardItemModel::GetHorizontalHeaderItem(int column)
{
    return const_cast<StandardItem*>(std::as_const(*this).GetHorizontalHeaderItem(column));
}

const StandardItem* StandardItemModel::GetHorizontalHeaderItem(int column) const
{
    ASSERT(column >= 0);
    return static_cast<std::size_t>(column) < m_horizontalHeaderItems.size() ? m_horizontalHeaderItems[column]
                                                                             : nullptr;
}

StandardItem* StandardItemModel::GetVerticalHeaderItem(int row)
{
    return const_cast<StandardItem*>(std::as_const(*this).GetVerticalHeaderItem(row));
}

const StandardItem* StandardItemModel::GetVerticalHeaderItem(int row) const
{
    ASSERT(row >= 0);
    return static_cast<std::size_t>(row) < m_verticalHeaderItems.size() ? m_verticalHeaderItems[row] : nullptr;
}

// Takes ownership of `item` and deletes what the cell held; null empties the cell. A position
// beyond the table grows it first. An item in column 0 becomes a top-level row at the end of the
// root's children, while children of the item it replaces go to that item's parent.
void StandardItemModel::SetItem(int row, int column, StandardItem* item)
{
    boost::numeric_cast<std::size_t>(row);
    boost::numeric_cast<std::size_t>(column);
    // The root item must never become a cell: it would be its own ancestor.
    ASSERT(item != m_rootItem);
    if (row >= m_rows) {
        insertRows(m_rows, row + 1 - m_rows);
    }
    if (column >= m_columns) {
        insertColumns(m_columns, column + 1 - m_columns);
    }
    // Computed after the growth, since adding columns changes the slot of each cell below row 0.
    const std::size_t slot = GetSlot(row, column);
    // Setting the item that is already there must stop here, or it would be deleted and then
    // stored.
    if (m_items[slot] == item) {
        return;
    }
    delete m_items[slot];
    m_items[slot] = item;
    if (item == nullptr) {
        // No item is left to announce the change, so the signal for the emptied cell is sent
        // directly.
        const QModelIndex cell = index(row, column);
        Q_EMIT dataChanged(cell, cell, {});
        return;
    }
    // The position has to be set before SetChild, which asserts that the item lies in column 0.
    item->SetModel(this, static_cast<int>(slot));
    if (column == 0) {
        m_rootItem->SetChild(*item);
    }
}

// Swaps an item of column 0 without disturbing the tree: the new one takes over the place among
// the siblings and the children. Given siblings A, B and C, replacing B leaves the new item
// between A and C, where SetItem would put it last and pull B's children out from under it.
void StandardItemModel::ReplaceItem(int row, int column, StandardItem* item)
{
    StandardItem* old = row >= 0 && row < m_rows && column == 0 && m_columns > 0 ? m_items[GetSlot(row, 0)] : nullptr;
    // The swap needs an old item that is linked and a new one that has no links of its own; in the
    // other cases SetItem does the work.
    if (old == nullptr || item == nullptr || old == item || old->m_parent == nullptr || item->m_parent != nullptr ||
        !item->m_children.empty()) {
        SetItem(row, column, item);
        return;
    }
    std::vector<StandardItem*>& siblings = old->m_parent->m_children;
    const auto place = std::find(siblings.begin(), siblings.end(), old);
    ASSERT(place != siblings.end());
    *place = item;
    item->m_parent = std::exchange(old->m_parent, nullptr);
    item->m_children = std::move(old->m_children);
    old->m_children.clear();
    for (StandardItem* child : item->m_children) {
        child->m_parent = item;
    }
    // Out of the tree, the old item hands nothing on as it goes.
    const std::size_t slot = GetSlot(row, 0);
    delete old;
    m_items[slot] = item;
    // Comes last because it notifies: by now the slot and the links already show the new item.
    item->SetModel(this, static_cast<int>(slot));
}

void StandardItemModel::SetHorizontalHeaderItem(int column, StandardItem* item)
{
    boost::numeric_cast<std::size_t>(column);
    ASSERT(item != m_rootItem);
    if (column >= m_columns) {
        insertColumns(m_columns, column + 1 - m_columns);
    }
    // The reference is taken after the insertion, which may reallocate the header list.
    StandardItem*& place = m_horizontalHeaderItems[static_cast<std::size_t>(column)];
    if (place == item) {
        return;
    }
    delete place;
    place = item;
    if (item != nullptr) {
        // Set before SetModel, whose notification then finds the section directly instead of
        // searching the lists.
        item->m_headerSection = column;
        item->SetModel(this, -1);
    } else {
        Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
    }
}

void StandardItemModel::SetVerticalHeaderItem(int row, StandardItem* item)
{
    boost::numeric_cast<std::size_t>(row);
    ASSERT(item != m_rootItem);
    if (row >= m_rows) {
        insertRows(m_rows, row + 1 - m_rows);
    }
    StandardItem*& place = m_verticalHeaderItems[static_cast<std::size_t>(row)];
    if (place == item) {
        return;
    }
    delete place;
    place = item;
    if (item != nullptr) {
        item->m_headerSection = row;
        item->SetModel(this, -1);
    } else {
        Q_EMIT headerDataChanged(Qt::Vertical, row, row);
    }
}

// Slots run row by row, so in a table of 3 columns slot 7 is row 2, column 1. The root, headers
// and unplaced items have position -1 and give -1; the test of m_columns avoids a division by
// zero.
int StandardItemModel::GetRow(const StandardItem& item) const
{
    return item.m_position >= 0 && m_columns > 0 ? item.m_position / m_columns : -1;
}

int StandardItemModel::GetColumn(const StandardItem& item) const
{
    return item.m_position >= 0 && m_columns > 0 ? item.m_position % m_columns : -1;
}

QModelIndex StandardItemModel::MakeIndex(const StandardItem& item) const
{
    return item.m_position >= 0 ? index(GetRow(item), GetColumn(item)) : QModelIndex();
}

// The model owns the prototype and deletes the one it replaces. Items already cloned from it are
// not affected.
void StandardItemModel::SetItemPrototype(StandardItem* item)
{
    if (item != m_itemPrototype) {
        delete m_itemPrototype;
        m_itemPrototype = item;
    }
}

// Covers a block of rows with one signal for the cells and one for the row headers. ItemChanged
// stays silent while m_quietChanges is above zero, so changes made to items in that time need a
// report such as this.
void StandardItemModel::ReportRowsChanged(int first, int last)
{
    // An empty range has nothing to report, and without columns there is no last cell to name.
    if (first > last || m_columns == 0) {
        return;
    }
    Q_EMIT dataChanged(index(first, 0), index(last, m_columns - 1), {});
    Q_EMIT headerDataChanged(Qt::Vertical, first, last);
}

// Finds out what kind of item changed and emits the matching signal. A position of 0 or more means
// a cell; the rest are headers, looked up by their remembered section first and by a search after
// that. The empty role list tells the views that any role may have changed.
void StandardItemModel::ItemChanged(const StandardItem& item)
{
    if (m_quietChanges > 0) {
        return;
    }
    if (&item == m_rootItem) {
        // The root item cannot be a header item: SetHorizontalHeaderItem and
        // SetVerticalHeaderItem refuse it, so the header lists need no search here.
        ASSERT(!item.GetIndex().isValid());
        return;
    }
    if (item.m_position >= 0) {
        const QModelIndex cell = MakeIndex(item);
        Q_EMIT dataChanged(cell, cell, {});
        return;
    }
    ASSERT(!item.IsChildOf(*m_rootItem));
    // A header of every row is written once per rebuild: searching for it each time would
    // take time quadratic in the rows.
    if (const auto section = static_cast<std::size_t>(item.m_headerSection); item.m_headerSection >= 0) {
        // The remembered section does not say which direction it belongs to and may be out of
        // date, so the pointer stored there decides.
        if (section < m_horizontalHeaderItems.size() && m_horizontalHeaderItems[section] == &item) {
            Q_EMIT headerDataChanged(Qt::Horizontal, item.m_headerSection, item.m_headerSection);
            return;
        }
        if (section < m_verticalHeaderItems.size() && m_verticalHeaderItems[section] == &item) {
            Q_EMIT headerDataChanged(Qt::Vertical, item.m_headerSection, item.m_headerSection);
            return;
        }
    }
    // Reached when the remembered section no longer fits. The section found is stored in the item,
    // so its next change skips the search.
    const auto horizontal = std::find(m_horizontalHeaderItems.begin(), m_horizontalHeaderItems.end(), &item);
    if (horizontal != m_horizontalHeaderItems.end()) {
        const int column = static_cast<int>(horizontal - m_horizontalHeaderItems.begin());
        item.m_headerSection = column;
        Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
        return;
    }
    const auto vertical = std::find(m_verticalHeaderItems.begin(), m_verticalHeaderItems.end(), &item);
    if (vertical != m_verticalHeaderItems.end()) {
        const int row = static_cast<int>(vertical - m_verticalHeaderItems.begin());
        item.m_headerSection = row;
        Q_EMIT headerDataChanged(Qt::Vertical, row, row);
    }
}

// Sorting and search.

void StandardItemModel::sort(int column, Qt::SortOrder order)
{
    // An empty row list stands for all rows.
    Sort(column, order, {});
}

void StandardItemModel::Sort(int column, Qt::SortOrder order, const std::vector<int>& rows)
{
    // Each row's value is read once; a blank cell, whose value compares with none, sorts
    // after every value in either order, and rows of equal value keep their order.
    struct Key {
        QVariant value;
        bool blank = true;
    };
    // Indexed by table row. The keys stay valid for the whole sort because SortItems renumbers the
    // items after its last comparison.
    std::vector<Key> keys(static_cast<std::size_t>(m_rows));
    const auto read = [this, column, &keys](int row) {
        Key& key = keys[static_cast<std::size_t>(row)];
        key.value = data(index(row, column), m_sortRole);
        key.blank = !key.value.isValid() || ToSearchText(key.value).isEmpty();
    };
    // With a list given, the other rows keep an unread, blank key; the comparison is not asked
    // about them.
    if (rows.empty()) {
        for (int row = 0; row < m_rows; ++row) {
            read(row);
        }
    } else {
        for (const int row : rows) {
            if (row >= 0 && row < m_rows) {
                read(row);
            }
        }
    }
    SortItems(
        [order, &keys](int a, int b) {
            const Key& first = keys[static_cast<std::size_t>(a)];
            const Key& second = keys[static_cast<std::size_t>(b)];
            // Two blanks are equal, a value comes before a blank, and a blank before nothing. The
            // order of sorting plays no part here, which keeps blanks at the end when descending
            // too.
            if (first.blank || second.blank) {
                return !first.blank;
            }
            // Descending swaps the operands instead of negating the result: equal values must give
            // false both ways, or the stable sort could not keep their order.
            const QPartialOrdering ordering = order == Qt::DescendingOrder
                                                  ? QVariant::compare(second.value, first.value)
                                                  : QVariant::compare(first.value, second.value);
            return ordering == QPartialOrdering::Less;
        },
        rows);
}

// Looks at the whole row of `index`, whatever its column. Only display text counts: a row whose
// cells have nothing but a background or flags is empty.
bool StandardItemModel::IsRowEmpty(const QModelIndex& index) const
{
    ASSERT(index.isValid());
    for (int c = 0; c < m_columns; ++c) {
        const StandardItem* item = GetItem(index.row(), c);
        if (item != nullptr && !ToSearchText(item->GetData(Qt::DisplayRole)).isEmpty()) {
            return false;
        }
    }
    return true;
}

// Sorts the children of each parent among themselves, then writes the rows out in tree order, each
// parent followed by its subtree. `lessThan` receives table rows as they were before the sort. A
// non-empty `rows` limits the sort to these rows.
void StandardItemModel::SortItems(std::function<bool(int, int)> lessThan, const std::vector<int>& rows)
{
    std::unordered_set<int> listed;
    for (const int row : rows) {
        listed.insert(static_cast<int>(boost::numeric_cast<std::size_t>(row)));
    }
    const auto byRow = [&lessThan](const StandardItem* a, const StandardItem* b) {
        return lessThan(a->GetRow(), b->GetRow());
    };
    // A sort that would move no row changes no layout: the views keep what they show, and a
    // grid that stores its row order has nothing new to store.
    bool moves = false;
    // A stable sort leaves a list alone exactly when no element is less than its predecessor, so
    // comparing neighbours is enough. Rows that are not listed are left out of the comparison, yet
    // their children are still visited.
    std::vector<const StandardItem*> pending{m_rootItem};
    while (!moves && !pending.empty()) {
        const StandardItem* item = pending.back();
        pending.pop_back();
        const StandardItem* previous = nullptr;
        for (const StandardItem* child : item->m_children) {
            pending.push_back(child);
            if (!listed.empty() && listed.count(child->GetRow()) == 0) {
                continue;
            }
            if (previous != nullptr && byRow(child, previous)) {
                moves = true;
                break;
            }
            previous = child;
        }
    }
    if (!moves) {
        return;
    }
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The new order is built aside, because the old storage and positions are read until the last
    // row is placed.
    std::vector<StandardItem*> items(m_items.size(), nullptr);
    int next = 0;
    QModelIndexList oldIndexes;
    QModelIndexList newIndexes;
    // Copies a block of rows to its new place and notes for each cell the index before and after,
    // for the persistent indexes of the views.
    const auto copyRows = [&](int firstRow, int count, int to) {
        for (int r = 0; r < count; ++r) {
            for (int c = 0; c < m_columns; ++c) {
                items[GetSlot(to + r, c)] = m_items[GetSlot(firstRow + r, c)];
                oldIndexes.append(index(firstRow + r, c));
                newIndexes.append(index(to + r, c));
            }
        }
    };
    std::vector<StandardItem*> stack{m_rootItem};
    while (!stack.empty()) {
        StandardItem* item = stack.back();
        stack.pop_back();
        // An empty row is not placed by itself; it travels with the next filled row below it. If
        // rows 3 and 4 are empty and row 5 is filled, the three go together to `next`, which then
        // advances by 3.
        if (item != m_rootItem && !IsRowEmpty(item->GetIndex())) {
            const int row = item->GetRow();
            int above = 0;
            while (row - above - 1 >= 0 && IsRowEmpty(index(row - above - 1, 0))) {
                ++above;
            }
            copyRows(row - above, above + 1, next);
            next += above + 1;
        }
        std::vector<StandardItem*>& children = item->m_children;
        if (listed.empty()) {
            std::stable_sort(children.begin(), children.end(), byRow);
        } else {
            // The listed children are sorted into the places that listed children held, and the
            // others do not move. For children in rows 2, 5 and 7 with 2 and 7 listed, the outcome
            // is either 2, 5, 7 or 7, 5, 2.
            std::vector<std::size_t> places;
            std::vector<StandardItem*> sorted;
            for (std::size_t i = 0; i < children.size(); ++i) {
                if (listed.count(children[i]->GetRow()) != 0) {
                    places.push_back(i);
                    sorted.push_back(children[i]);
                }
            }
            std::stable_sort(sorted.begin(), sorted.end(), byRow);
            for (std::size_t i = 0; i < places.size(); ++i) {
                children[places[i]] = sorted[i];
            }
        }
        // Pushed in reverse, so that the first child is taken from the stack first and its whole
        // subtree is laid out before the second child.
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    // Empty rows at the very end have no filled row below to travel with, so they are copied to
    // where they were.
    int bottom = m_rows;
    while (bottom > 0 && IsRowEmpty(index(bottom - 1, 0))) {
        --bottom;
    }
    copyRows(bottom, m_rows - bottom, bottom);
    m_items = std::move(items);
    Renumber(0);
    // Has to happen between the two layout signals; selections and the current cell that views
    // hold as persistent indexes follow their rows this way.
    changePersistentIndexList(oldIndexes, newIndexes);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Searches the whole table from `start` on, row by row, unlike Qt's own match, which stays in the
// start column.
QModelIndexList StandardItemModel::match(const QModelIndex& start, int role, const QVariant& value, int hits,
                                         Qt::MatchFlags flags) const
{
    return Match(start, role, value, hits, flags, 1);
}

// Treats the table as one line of cells and walks it forwards for direction 1, backwards
// otherwise. The results are in the order visited. `hits` of -1 sets no limit and 0 finds nothing.
QModelIndexList StandardItemModel::Match(const QModelIndex& start, int role, const QVariant& value, int hits,
                                         Qt::MatchFlags flags, int direction) const
{
    QModelIndexList result;
    const std::int64_t cells = static_cast<std::int64_t>(m_rows) * m_columns;
    if (cells == 0 || hits == 0) {
        return result;
    }
    const bool forward = direction == 1;
    const std::int64_t s = static_cast<std::int64_t>(start.row()) * m_columns + start.column();
    // Without wrapping, the walk ends at the table's edge. In 4 rows of 3 columns a start at row
    // 1, column 2 is cell 5, which leaves 7 visits forwards and 6 backwards, the start included in
    // both.
    const std::int64_t visits = flags.testFlag(Qt::MatchWrap) ? cells : (forward ? cells - s : s + 1);
    const int type = static_cast<int>(flags.toInt() & 0xF);
    const Qt::CaseSensitivity sensitivity =
        flags.testFlag(Qt::MatchCaseSensitive) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // An exact match compares the values themselves; the other kinds compare text.
    const QString searched = type != Qt::MatchExactly ? ToSearchText(value) : QString();
    for (std::int64_t i = 0; i < visits; ++i) {
        // The remainder of a negative number is negative in C++, so the cell count is added once
        // more: one step back from cell 0 of 12 gives -1, then 11, the last cell.
        const std::int64_t p = (((forward ? s + i : s - i) % cells) + cells) % cells;
        const QModelIndex cell = index(static_cast<int>(p / m_columns), static_cast<int>(p % m_columns));
        const QVariant v = data(cell, role);
        bool found = false;
        if (type == Qt::MatchExactly) {
            // An exact search can find blank cells by an invalid value, while a text search never
            // matches a blank cell or an empty search text.
            found = v == value;
        } else if (!searched.isEmpty()) {
            const QString text = ToSearchText(v);
            if (!text.isEmpty()) {
                switch (type) {
                case Qt::MatchContains: found = text.indexOf(searched, 0, sensitivity) >= 0; break;
                case Qt::MatchStartsWith: found = text.startsWith(searched, sensitivity); break;
                case Qt::MatchEndsWith: found = text.endsWith(searched, sensitivity); break;
                case Qt::MatchFixedString: found = text.compare(searched, sensitivity) == 0; break;
                default: break;
                }
            }
        }
        if (found) {
            result.append(cell);
            if (hits != -1 && result.size() >= hits) {
                break;
            }
        }
    }
    return result;
}

// Replaces within one cell. Cells that are not editable are passed over silently. An exact match
// swaps the whole value; the other kinds change the cell's text and read a value back from it, so
// "Task 12" with "12" replaced by "13" at the end becomes "Task 13".
void StandardItemModel::ReplaceOne(const QModelIndex& index, int role, const QVariant& before, const QVariant& after,
                                   Qt::MatchFlags flags)
{
    if (!index.isValid() || index.model() == nullptr || !index.model()->flags(index).testFlag(Qt::ItemIsEditable)) {
        return;
    }
    const QVariant d = data(index, role);
    const int type = static_cast<int>(flags.toInt() & 0xF);
    if (type == Qt::MatchExactly) {
        const QVariant& value = before;
        // The old value, the searched one and the new one must share a type, so that an exact
        // replacement cannot change the type the cell holds.
        ASSERT(value.typeId() == d.typeId());
        ASSERT(value.typeId() == after.typeId());
        setData(index, after, role);
        return;
    }
    QString text = ToSearchText(d);
    // Escaped so that the searched text is taken literally: "a.b" must not match "axb".
    const QString escaped = QRegularExpression::escape(ToSearchText(before));
    QString pattern;
    // The anchors limit the replacement to the place the search looked at; without them, as for
    // MatchContains, each occurrence in the text is replaced.
    switch (type) {
    case Qt::MatchContains: pattern = escaped; break;
    case Qt::MatchStartsWith: pattern = QStringLiteral("^") + escaped; break;
    case Qt::MatchEndsWith: pattern = escaped + QStringLiteral("$"); break;
    case Qt::MatchFixedString: pattern = QStringLiteral("^") + escaped + QStringLiteral("$"); break;
    default: break;
    }
    if (!pattern.isEmpty()) {
        const QRegularExpression expression(pattern, flags.testFlag(Qt::MatchCaseSensitive)
                                                         ? QRegularExpression::NoPatternOption
                                                         : QRegularExpression::CaseInsensitiveOption);
        text.replace(expression, ToSearchText(after));
    }
    // A replacement that leaves text the cell cannot read is refused, as a typed one is;
    // the caller's transaction takes back the cells replaced before it.
    TextReading reading = ReadText(text, d, -1);
    if (reading.refusal != TextRefusal::None) {
        throw Exception(MakeUnreadableTextMessage(text, d, -1));
    }
    setData(index, std::move(reading.value), role);
}

// Collects the matches before changing anything, so a replacement that contains the searched text
// is not found again. The list returned holds the cells matched, including those that ReplaceOne
// passed over as not editable.
QModelIndexList StandardItemModel::ReplaceAll(const QModelIndex& start, int role, const QVariant& before,
                                              const QVariant& after, int hits, Qt::MatchFlags flags, int direction)
{
    const QModelIndexList cells = Match(start, role, before, hits, flags, direction);
    for (const QModelIndex& cell : cells) {
        ReplaceOne(cell, role, before, after, flags);
    }
    return cells;
}

QModelIndexList StandardItemModel::ReplaceAll(int role, const QVariant& before, const QVariant& after,
                                              Qt::MatchFlags flags)
{
    // In an empty table the start index is invalid, but Match returns before it reads the start.
    return ReplaceAll(index(0, 0), role, before, after, -1, flags, 1);
}

// Adds or removes rows at the end, so the rows that remain keep their numbers. An equal count
// emits nothing.
void SetRowCount(QAbstractItemModel& model, int count)
{
    const int rows = model.rowCount();
    if (rows < count) {
        model.insertRows(rows, count - rows);
    } else if (rows > count) {
        model.removeRows(count, rows - count);
    }
}

void SetColumnCount(QAbstractItemModel& model, int count)
{
    const int columns = model.columnCount();
    if (columns < count) {
        model.insertColumns(columns, count - columns);
    } else if (columns > count) {
        model.removeColumns(count, columns - count);
    }
}

// Empties the model inside one reset, after which the views read it anew. With the rows removed
// first, a StandardItemModel has no cells left when its columns go, just their headers.
void Clear(QAbstractItemModel& model)
{
    // beginResetModel and endResetModel are protected; member pointers named through a
    // derived class reach them on any model.
    struct ResetAccess : QAbstractItemModel {
        static void Begin(QAbstractItemModel& m) { (m.*(&ResetAccess::beginResetModel))(); }
        static void End(QAbstractItemModel& m) { (m.*(&ResetAccess::endResetModel))(); }
    };
    ResetAccess::Begin(model);
    model.removeRows(0, model.rowCount());
    model.removeColumns(0, model.columnCount());
    ResetAccess::End(model);
}

}  // namespace mw::gui
