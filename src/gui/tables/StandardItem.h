#pragma once

#include <span>
#include <utility>
#include <vector>

#include <QBrush>
#include <QFont>
#include <QModelIndex>
#include <QSize>
#include <QString>
#include <QVariant>

namespace mw::gui {

/// Equal values of one type, as the items compare what they hold.
bool IsSameValue(const QVariant& a, const QVariant& b);


class StandardItemModel;

/// One cell (or header) of a StandardItemModel. Cells of column 0 also form the row tree:
/// the links are references only, the model owns every item.
class StandardItem {
public:
    /// The private role that holds the item's own Qt::ItemFlags as an int.
    static constexpr int FlagsRole = 255;

    StandardItem() = default;
    /// Copies the role data only: no children, parent, model or position.
    StandardItem(const StandardItem& other);
    StandardItem& operator=(const StandardItem&) = delete;
    /// Hands the children to this item's parent, in their order.
    virtual ~StandardItem();

    /// A new heap copy, as by the copy constructor. Ownership is transferred to the caller.
    virtual StandardItem* Clone() const;

    /// Qt::EditRole is read and written as Qt::DisplayRole.
    QVariant GetData(int role) const;
    /// The value held for the role, without a copy; null when the item holds none. Valid
    /// until the item's data next changes.
    const QVariant* FindData(int role) const;
    /// An equal value of the same type changes nothing and notifies nobody.
    void SetData(const QVariant& value, int role);
    /// Room for `roles` roles in all, for an item about to be filled role by role.
    void ReserveRoles(std::size_t roles) { m_data.reserve(roles); }
    /// One role's value for Rewrite; the value must outlive the call.
    struct RoleValue {
        int role;
        const QVariant* value;
    };
    /// Gives the item the role data that a copy of `base` holds after SetData of each of
    /// `roles` in turn, and notifies once when that changes anything; an item that holds it
    /// already changes nothing. A rebuild rewrites its items in place with it.
    void Rewrite(const StandardItem& base, std::span<const RoleValue> roles);

    QString GetText() const;
    void SetText(const QString& text);
    QString GetToolTip() const;
    void SetToolTip(const QString& text);
    QFont GetFont() const;
    void SetFont(const QFont& font);
    int GetTextAlignment() const;
    void SetTextAlignment(int alignment);
    QBrush GetBackground() const;
    void SetBackground(const QBrush& brush);
    QBrush GetForeground() const;
    void SetForeground(const QBrush& brush);
    int GetCheckState() const;
    void SetCheckState(int state);
    QSize GetSizeHint() const;
    void SetSizeHint(const QSize& size);

    /// The item's own flags, else the model's default flags.
    Qt::ItemFlags GetFlags() const;
    void SetFlags(Qt::ItemFlags flags);
    void SetFlag(Qt::ItemFlag flag, bool on);
    bool IsEditable() const { return GetFlags().testFlag(Qt::ItemIsEditable); }
    void SetEditable(bool on) { SetFlag(Qt::ItemIsEditable, on); }
    bool IsEnabled() const { return GetFlags().testFlag(Qt::ItemIsEnabled); }
    void SetEnabled(bool on) { SetFlag(Qt::ItemIsEnabled, on); }
    void SetUserCheckable(bool on) { SetFlag(Qt::ItemIsUserCheckable, on); }

    StandardItem* GetParent() const { return m_parent; }
    const std::vector<StandardItem*>& GetChildren() const { return m_children; }
    /// Null when `i` is not below the child count; a negative `i` throws negative_overflow.
    StandardItem* GetChild(int i) const;
    bool HasChildren() const { return !m_children.empty(); }
    /// The ancestors between the item and the root item: 0 for a top-level row.
    int GetLevel() const;

    /// Appends `item` (a placed item of column 0) to the children; takes it from its old parent.
    void SetChild(StandardItem& item);
    /// Unlinks `item` without notification.
    void RemoveChild(StandardItem& item);
    /// Puts the children in the order of their rows, as rows placed one by one leave them.
    void SortChildrenByRow();
    bool IsChildOf(const StandardItem& ancestor) const;
    /// Unlinks, at every depth, the children that lie in the rows (columns) given; their own
    /// children move up to the item they left.
    void RemoveChildrenByRow(int first, int count);
    void RemoveChildrenByCol(int first, int count);

    StandardItemModel* GetModel() const { return m_model; }
    QModelIndex GetIndex() const;
    int GetRow() const;
    int GetColumn() const;

private:
    friend class StandardItemModel;

    /// Attaches the item at a slot of the model's storage (-1: header or root) and notifies.
    void SetModel(StandardItemModel* model, int position);
    template <class Select>
    void RemoveChildrenBy(int first, int count, Select select);
    template <class T>
    T Get(int role, T defaultValue) const;

    std::vector<StandardItem*> m_children;
    int m_position = -1;
    /// The header section the item was last placed at; the model checks it before searching
    /// its header lists, since rows inserted or removed since then may have moved the item.
    mutable int m_headerSection = -1;
    StandardItemModel* m_model = nullptr;
    StandardItem* m_parent = nullptr;
    std::vector<std::pair<int, QVariant>> m_data;
};

}  // namespace mw::gui
