#pragma once

#include <utility>
#include <vector>

#include <QDialog>
#include <QString>
#include <QStringList>

#include "gui/services/DialogBase.h"
#include "serialization/PropertyAccess.h"
#include "serialization/Types.h"

class QModelIndex;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace mw::presentation {
class Criterion;
class ObjectFilter;
class RouteCriterion;
}

namespace mw::gui {

/// "Advanced Filter": the criterion tree of an object filter as an editable tree of groups,
/// comparisons and (for hauls) route criteria. Every edit goes into the filter at once,
/// inside the dialog's transaction, and the tree is then rebuilt from the filter; OK keeps
/// the edits as one step, Cancel drops them. Does not take ownership.
class AdvancedFilterDialog : public KernelDialogBase<QDialog> {
    Q_OBJECT

public:
    /// A property that can be filtered on, with its display text.
    using PropertyEntry = std::pair<serialization::PropertyInfo, QString>;

    AdvancedFilterDialog(presentation::ObjectFilter& filter, const serialization::ClassIdType& classId,
                         QWidget* parent);
    ~AdvancedFilterDialog() override;

    /// Rebuilds the tree from the filter.
    void Update() override;

    void OnItemChanged(QTreeWidgetItem* item, int column);
    void OnItemDoubleClicked(QTreeWidgetItem* item, int column);
    /// The end of an internal move: rows dropped under a group move to that group.
    void OnRowsInserted(const QModelIndex& parent, int first, int last);

    /// The current item's criterion, else the first top-level item's; null for an empty tree.
    presentation::Criterion* GetCurrentCriterion() const;
    void AddCriterionItem(QTreeWidgetItem* parent, const presentation::Criterion& criterion);
    void AddRouteCriterionItem(QTreeWidgetItem* parent, const presentation::RouteCriterion& criterion);
    static QString MakeRouteCriterionText(const presentation::RouteCriterion& criterion);

    presentation::ObjectFilter& GetObjectFilter() const { return *m_filter; }
    const serialization::ClassIdType& GetClassId() const { return m_classId; }
    QTreeWidget& GetTree() const { return *m_tree; }
    const std::vector<PropertyEntry>& GetProperties() const { return m_properties; }
    QPushButton& GetAddButton() const { return *m_addButton; }
    /// Null unless the filtered objects are hauls.
    QPushButton* GetAddRouteButton() const { return m_addRouteButton; }
    QPushButton& GetRemoveButton() const { return *m_removeButton; }

private:
    /// Adds a comparison or a route criterion to the group of the current criterion.
    void Add(bool route);
    /// Destroys the criteria of the selected rows with their children.
    void Remove();
    /// The group that a new criterion goes into, made when the tree has none.
    presentation::Criterion& GetTargetGroup();

    presentation::ObjectFilter* m_filter;
    serialization::ClassIdType m_classId;
    QTreeWidget* m_tree;
    std::vector<PropertyEntry> m_properties;
    QStringList m_operatorTexts;
    bool m_updating = false;
    QPushButton* m_addButton;
    QPushButton* m_addRouteButton = nullptr;
    QPushButton* m_removeButton;
};

}  // namespace mw::gui
