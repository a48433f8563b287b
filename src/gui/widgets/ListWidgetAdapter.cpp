/*
 * Gives a flat list and the top level of a tree one row-based interface. An operation first checks
 * that there is a view, then works on m_list if it is set and on m_tree otherwise. Entries cross
 * the interface as ListWidgetAdapterItem records holding text, data, icon and tooltip, so callers
 * do not handle view items or their ownership. Rows of a tree are indexes of top-level items.
 */
#include "gui/widgets/ListWidgetAdapter.h"

#include <algorithm>
#include <functional>
#include <type_traits>
#include <unordered_set>

#include <QListWidget>
#include <QTreeWidget>

#include "utils/Exception.h"

namespace mw::gui {

namespace {

// Copies an item into a record that outlives it. Null gives an empty record, which is how a row
// out of range is answered. The choice has to be made with if constexpr, because the tree
// accessors take a column and the list accessors do not, so neither branch compiles for both
// types.
template <class ViewItem>
ListWidgetAdapterItem ToRecord(const ViewItem* item)
{
    ListWidgetAdapterItem record;
    if (item == nullptr) {
        return record;
    }
    if constexpr (std::is_same_v<ViewItem, QTreeWidgetItem>) {
        record.text = item->data(0, Qt::DisplayRole).toString();
        record.data = item->data(0, Qt::UserRole);
        record.icon = item->icon(0);
        record.toolTip = item->data(0, Qt::ToolTipRole).toString();
    } else {
        record.text = item->data(Qt::DisplayRole).toString();
        record.data = item->data(Qt::UserRole);
        record.icon = item->icon();
        record.toolTip = item->data(Qt::ToolTipRole).toString();
    }
    return record;
}

// Nobody owns the new item until the caller inserts it into the view.
QListWidgetItem* MakeListItem(const ListWidgetAdapterItem& record)
{
    auto* item = new QListWidgetItem(record.icon, record.text);
    item->setData(Qt::UserRole, record.data);
    item->setToolTip(record.toolTip);
    return item;
}

QTreeWidgetItem* MakeTreeItem(const ListWidgetAdapterItem& record)
{
    auto* item = new QTreeWidgetItem;
    item->setText(0, record.text);
    item->setData(0, Qt::UserRole, record.data);
    item->setIcon(0, record.icon);
    item->setToolTip(0, record.toolTip);
    return item;
}

}  // namespace

ListWidgetAdapter::ListWidgetAdapter(QListWidget* list) : m_list(list) {}

ListWidgetAdapter::ListWidgetAdapter(QTreeWidget* tree) : m_tree(tree) {}

// Run at the start of the operations below, which use m_tree without a further test once m_list is
// null.
void ListWidgetAdapter::CheckView() const
{
    if (m_list == nullptr && m_tree == nullptr) {
        ASSERT(false);
    }
}

int ListWidgetAdapter::GetCurrentRow() const
{
    CheckView();
    if (m_list != nullptr) {
        return m_list->currentRow();
    }
    QTreeWidgetItem* current = m_tree->currentItem();
    // A current item below the top level also gives -1, as it has no row of its own here.
    return current != nullptr ? m_tree->indexOfTopLevelItem(current) : -1;
}

std::vector<int> ListWidgetAdapter::GetSelectedRows() const
{
    CheckView();
    std::vector<int> rows;
    if (m_list != nullptr) {
        for (const QListWidgetItem* item : m_list->selectedItems()) {
            rows.push_back(m_list->row(item));
        }
    } else {
        for (QTreeWidgetItem* item : m_tree->selectedItems()) {
            rows.push_back(m_tree->indexOfTopLevelItem(item));
        }
    }
    // The views promise no order for their selection. Ascending rows let a caller take back() as
    // the lowest one on screen and walk backwards while removing.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void ListWidgetAdapter::InsertItem(int row, const ListWidgetAdapterItem& item)
{
    CheckView();
    if (m_list != nullptr) {
        m_list->insertItem(row, MakeListItem(item));
    } else {
        m_tree->insertTopLevelItem(row, MakeTreeItem(item));
    }
}

void ListWidgetAdapter::AddItem(const ListWidgetAdapterItem& item)
{
    CheckView();
    if (m_list != nullptr) {
        m_list->addItem(MakeListItem(item));
    } else {
        m_tree->addTopLevelItem(MakeTreeItem(item));
    }
}

ListWidgetAdapterItem ListWidgetAdapter::TakeItem(int row)
{
    CheckView();
    if (m_list != nullptr) {
        // Taking an item releases it from the view, so it must be deleted here, after the record
        // is copied. For a row out of range the item is null: the record is empty and the delete
        // does nothing.
        QListWidgetItem* item = m_list->takeItem(row);
        ListWidgetAdapterItem record = ToRecord(item);
        delete item;
        return record;
    }
    QTreeWidgetItem* item = m_tree->takeTopLevelItem(row);
    ListWidgetAdapterItem record = ToRecord(item);
    delete item;
    return record;
}

ListWidgetAdapterItem ListWidgetAdapter::GetItem(int row) const
{
    CheckView();
    if (m_list != nullptr) {
        return ToRecord(m_list->item(row));
    }
    return ToRecord(m_tree->topLevelItem(row));
}

void ListWidgetAdapter::RemoveItem(int row)
{
    CheckView();
    if (m_list != nullptr) {
        delete m_list->takeItem(row);
    } else {
        delete m_tree->takeTopLevelItem(row);
    }
}

void ListWidgetAdapter::SetCurrentRow(int row)
{
    CheckView();
    if (m_list != nullptr) {
        // NoUpdate moves the current position without touching the selection. A row out of range
        // yields a null item, which leaves no current one.
        m_list->setCurrentItem(m_list->item(row), QItemSelectionModel::NoUpdate);
    } else {
        m_tree->setCurrentItem(m_tree->topLevelItem(row), 0, QItemSelectionModel::NoUpdate);
    }
}

int ListWidgetAdapter::GetCount() const
{
    CheckView();
    return m_list != nullptr ? m_list->count() : m_tree->topLevelItemCount();
}

// The row must exist, since its item is used directly.
void ListWidgetAdapter::SetRowSelected(int row, bool selected)
{
    CheckView();
    if (m_list != nullptr) {
        m_list->item(row)->setSelected(selected);
    } else {
        m_tree->topLevelItem(row)->setSelected(selected);
    }
}

void ListWidgetAdapter::Clear()
{
    CheckView();
    if (m_list != nullptr) {
        m_list->clear();
    } else {
        m_tree->clear();
    }
}

void ListWidgetAdapter::ClearSelection()
{
    CheckView();
    if (m_list != nullptr) {
        m_list->clearSelection();
    } else {
        m_tree->clearSelection();
    }
}

// Moves the item object itself, so pointers to it stay valid and its selection can be restored.
// The target counts after the removal: moving row 0 of A, B, C to 2 gives B, C, A, and to 1 gives
// B, A, C.
void ListWidgetAdapter::MoveItem(int from, int to)
{
    CheckView();
    if (m_list != nullptr) {
        // Noted before the item is taken, because taking it can change both the current item and
        // the selection.
        QListWidgetItem* current = m_list->currentItem();
        const QList<QListWidgetItem*> selected = m_list->selectedItems();
        QListWidgetItem* item = m_list->takeItem(from);
        if (item == nullptr) {
            return;
        }
        m_list->insertItem(to, item);
        // Setting the current item selects it under extended selection; the noted
        // selection is put back afterwards.
        m_list->setCurrentItem(current, QItemSelectionModel::NoUpdate);
        m_list->clearSelection();
        for (QListWidgetItem* entry : selected) {
            entry->setSelected(true);
        }
        return;
    }
    QTreeWidgetItem* current = m_tree->currentItem();
    const QList<QTreeWidgetItem*> selectedList = m_tree->selectedItems();
    // A set, because membership is tested once for every item of the whole tree.
    const std::unordered_set<const QTreeWidgetItem*> selected(selectedList.begin(), selectedList.end());
    QTreeWidgetItem* item = m_tree->takeTopLevelItem(from);
    if (item == nullptr) {
        return;
    }
    m_tree->insertTopLevelItem(to, item);
    m_tree->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    // Descends into the children as well, since a top-level item is taken out with its subtree,
    // whose selection would otherwise be lost. Items not noted are deselected explicitly, which
    // undoes any selection the move caused.
    const std::function<void(QTreeWidgetItem*)> visit = [&](QTreeWidgetItem* entry) {
        entry->setSelected(selected.contains(entry));
        for (int child = 0; child < entry->childCount(); ++child) {
            visit(entry->child(child));
        }
    };
    for (int row = 0; row < m_tree->topLevelItemCount(); ++row) {
        visit(m_tree->topLevelItem(row));
    }
}

}  // namespace mw::gui
