#pragma once

#include <vector>

#include <QIcon>
#include <QString>
#include <QVariant>
#include <QWidget>

class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace mw::gui {

/// Stand-in: a chooser of entries from an available tree (header hidden, order as given)
/// into an ordered "Selected:" list, with Add, Remove, Up and Down.
class ListBuilderWidget : public QWidget {
    Q_OBJECT

public:
    struct Item {
        QString text;
        QVariant data;
        QIcon icon;
        std::vector<Item> children;
        QString toolTip;
        bool header = false;
    };

    ListBuilderWidget(int options, QWidget* parent);
    ~ListBuilderWidget() override;

    void SetAvailableItems(const std::vector<Item>& items);
    void SetSelectedItems(const std::vector<Item>& items);
    std::vector<Item> GetSelectedItems() const;

    /// The current available entry goes to the end of the selection.
    void AddCurrent();
    void RemoveCurrent();
    /// Moves the current selected entry by `offset` rows.
    void MoveCurrent(int offset);

    QTreeWidget* GetAvailableTree() const { return m_available; }
    QListWidget* GetSelectedList() const { return m_selected; }

Q_SIGNALS:
    void ItemAdded();
    void ItemRemoved();
    void OrderChanged();

private:
    QTreeWidget* m_available = nullptr;
    QListWidget* m_selected = nullptr;
};

}  // namespace mw::gui
