#pragma once

#include <vector>

#include <QIcon>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace mw::gui {

class ListOrderWidget;

/// Composes an ordered selection out of a catalogue: an "Available:" list or tree with a
/// filter, Add and Remove buttons, an optional Reset button and an optional "Selected:"
/// list whose order the user can change. The owner fills both sides and listens to the
/// signals; subclasses may override the five virtual operations, which every button, view
/// and the filter reach through virtual dispatch.
class ListBuilderWidget : public QWidget {
    Q_OBJECT

public:
    enum Flag {
        AvailableList = 0x01,
        /// Used only when AvailableList is clear.
        AvailableTree = 0x02,
        ResetButton = 0x04,
        SelectedList = 0x08,
        /// Available side, buttons and selected side from top to bottom.
        Vertical = 0x20,
    };

    /// An entry of either side; a tree of entries for the tree kind.
    struct Item {
        QString text;
        /// Identity; an entry with an invalid value can never be added.
        QVariant data;
        QIcon icon;
        /// Used only by the tree kind.
        std::vector<Item> children;
        QString toolTip;
        /// A bold heading of the tree kind; never added.
        bool isGroup = false;
    };

    /// Fails the internal check "false" when neither AvailableList nor AvailableTree is set.
    explicit ListBuilderWidget(int flags = 25, QWidget* parent = nullptr);
    ~ListBuilderWidget() override;

    /// Replaces the available side: the list kind sorted by text, the tree in the given order.
    void SetAvailableItems(const std::vector<Item>& items);
    /// Replaces the selected list; does nothing without one.
    void SetSelectedItems(const std::vector<Item>& items);
    /// The selected rows in their order, with text, data and icon only.
    std::vector<Item> GetSelectedItems() const;
    void Clear();

    /// The text of a row added from the tree: the ancestors with valid data, " > " between.
    static QString MakeItemPath(const QTreeWidgetItem& item);

    /// Null for the tree kind.
    QListWidget* GetAvailableList() const { return m_availableList; }
    /// Null for the list kind.
    QTreeWidget* GetAvailableTree() const { return m_availableTree; }
    /// Null without SelectedList.
    ListOrderWidget* GetSelectedList() const { return m_selected; }
    QToolButton* GetAddButton() const { return m_addButton; }
    QToolButton* GetRemoveButton() const { return m_removeButton; }
    /// Null without ResetButton.
    QToolButton* GetResetButton() const { return m_resetButton; }
    QLineEdit* GetFilterEdit() const { return m_filterEdit; }

public Q_SLOTS:
    virtual void Add();
    virtual void Remove();
    virtual void UpdateButtons();
    virtual void Filter();
    virtual void Reset();

Q_SIGNALS:
    /// The data of the added entries as strings, in the order in which they were taken.
    void ItemAdded(const QStringList& ids);
    void ItemRemoved();
    void OrderChanged();
    void ItemsReset();
    /// After each of the four above, before the receivers an owner connected to them.
    void Changed();

private:
    void AddFromList(int insertRow, QStringList& ids);
    void AddFromTree(int insertRow, QStringList& ids);
    void SortAvailableList();

    QListWidget* m_availableList = nullptr;
    QTreeWidget* m_availableTree = nullptr;
    ListOrderWidget* m_selected = nullptr;
    QToolButton* m_addButton = nullptr;
    QToolButton* m_removeButton = nullptr;
    QToolButton* m_resetButton = nullptr;
    QLineEdit* m_filterEdit = nullptr;
};

}  // namespace mw::gui
