#pragma once

#include <vector>

#include <QDialog>
#include <QIcon>
#include <QString>
#include <QVariant>
#include <QWidget>

class QListWidget;

namespace mw::gui {

/// Stand-in for the list builder until it lands: the offered items sorted by text beside the
/// chosen ones in their order; it has no filter and no buttons to move items.
class ListBuilderWidget : public QWidget {
public:
    /// One entry that the user can choose; an item owns its children by value.
    struct Item {
        QString text;
        /// The caller's key, handed back with the chosen items.
        QVariant data;
        QIcon icon;
        std::vector<Item> children;
        QString toolTip;
        /// A heading that groups its children in a tree, not an entry of its own.
        bool header = false;
    };

    explicit ListBuilderWidget(QWidget* parent);

    void SetItems(const std::vector<Item>& offered, const std::vector<Item>& chosen);
    /// The chosen items in the user's order, each with its text, data and icon only.
    std::vector<Item> GetSelectedItems() const;
    /// Replaces the chosen list, as the user's moves would.
    void SetSelectedItems(const std::vector<Item>& chosen);
    std::vector<Item> GetOfferedItems() const;

private:
    QListWidget* m_offered = nullptr;
    QListWidget* m_selected = nullptr;
};

/// Stand-in for the "Select Items" dialog: the list builder above OK and Cancel.
class ListBuilderDialog : public QDialog {
public:
    ListBuilderDialog(const std::vector<ListBuilderWidget::Item>& offered,
                      const std::vector<ListBuilderWidget::Item>& chosen, QWidget* parent);

    ListBuilderWidget& GetListBuilder() const { return *m_listBuilder; }

private:
    ListBuilderWidget* m_listBuilder = nullptr;
};

}  // namespace mw::gui
