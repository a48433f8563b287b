#pragma once

#include <vector>

#include <QIcon>
#include <QMetaType>
#include <QString>
#include <QVariant>

class QListWidget;
class QTreeWidget;

namespace mw::gui {

/// One row of a list or of a tree's top level, as a value.
struct ListWidgetAdapterItem {
    QString text;
    /// Stored under the user role.
    QVariant data;
    QIcon icon;
    QString toolTip;
};

/// Row access to either a QListWidget or the top-level items of a QTreeWidget, so that one
/// piece of code orders both. Does not take ownership of the view.
class ListWidgetAdapter {
public:
    explicit ListWidgetAdapter(QListWidget* list);
    explicit ListWidgetAdapter(QTreeWidget* tree);

    /// -1 when there is no current item, or when it is a child item of a tree.
    int GetCurrentRow() const;
    /// Ascending; a selected child item of a tree gives -1.
    std::vector<int> GetSelectedRows() const;
    void InsertItem(int row, const ListWidgetAdapterItem& item);
    void AddItem(const ListWidgetAdapterItem& item);
    /// Removes the row and returns its record; the default record when there is no such row.
    ListWidgetAdapterItem TakeItem(int row);
    /// The default record when there is no such row.
    ListWidgetAdapterItem GetItem(int row) const;
    /// Does nothing when there is no such row.
    void RemoveItem(int row);
    /// A row without item leaves no current item.
    void SetCurrentRow(int row);
    int GetCount() const;
    void SetRowSelected(int row, bool selected);
    void Clear();
    void ClearSelection();
    /// Moves one row; `to` counts rows after the take. The current item and the selection
    /// stay as they were.
    void MoveItem(int from, int to);

private:
    void CheckView() const;

    QListWidget* m_list = nullptr;
    QTreeWidget* m_tree = nullptr;
};

}  // namespace mw::gui

Q_DECLARE_METATYPE(mw::gui::ListWidgetAdapterItem)
