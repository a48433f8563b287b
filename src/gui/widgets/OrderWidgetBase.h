#pragma once

#include <memory>
#include <vector>

#include <QWidget>

#include "gui/widgets/ListWidgetAdapter.h"

class QToolButton;

namespace mw::gui {

/// A list or tree of rows beside four buttons that move the selected rows to the top, up,
/// down or to the bottom; rows can also be dragged within the view. The view becomes a
/// child of this widget.
class OrderWidgetBase : public QWidget {
    Q_OBJECT

public:
    /// `view`: a QListWidget or a QTreeWidget (whose top-level items are the rows).
    OrderWidgetBase(QWidget* view, QWidget* parent);
    ~OrderWidgetBase() override;

    std::vector<ListWidgetAdapterItem> GetItems() const;
    void SetItems(const std::vector<ListWidgetAdapterItem>& items);
    void AddItem(const ListWidgetAdapterItem& item);
    void InsertItem(int row, const ListWidgetAdapterItem& item);
    ListWidgetAdapterItem GetItem(int row) const;
    ListWidgetAdapterItem TakeItem(int row);
    void RemoveItem(int row);
    void Clear();
    int GetCount() const;
    int GetCurrentRow() const;
    void SetCurrentRow(int row);
    std::vector<int> GetSelectedRows() const;
    void SetRowSelected(int row, bool selected);
    void ClearSelection();

    QToolButton* GetMoveToTopButton() const { return m_topButton; }
    QToolButton* GetMoveUpButton() const { return m_upButton; }
    QToolButton* GetMoveDownButton() const { return m_downButton; }
    QToolButton* GetMoveToBottomButton() const { return m_bottomButton; }

Q_SIGNALS:
    /// After a move button or a drop changed the order (never after the row operations).
    void OrderChanged();
    /// The record of the double-clicked row; empty for a child item of a tree.
    void ItemDoubleClicked(mw::gui::ListWidgetAdapterItem item);
    void ItemSelectionChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateButtons();
    void MoveToTop();
    void MoveUp();
    void MoveDown();
    void MoveToBottom();

    QWidget* m_view = nullptr;
    std::unique_ptr<ListWidgetAdapter> m_adapter;
    QToolButton* m_topButton = nullptr;
    QToolButton* m_upButton = nullptr;
    QToolButton* m_downButton = nullptr;
    QToolButton* m_bottomButton = nullptr;
};

}  // namespace mw::gui
