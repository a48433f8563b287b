#pragma once

#include <vector>

#include <QWidget>

#include "gui/foundation/KernelWidgetBase.h"
#include "serialization/Types.h"

class QGroupBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace mw::domain {
class Object;
}

namespace mw::presentation {
class Filter;
class ObjectFilter;
}

namespace mw::gui {

/// The objects of one class that a filter lets through: "Enable" makes or drops the filter's
/// object filter for the class; a tree of the class's objects in the project's tree order
/// (children by name) with Include and Exclude check boxes for hand picks and a "Present"
/// mark for what passes; bulk buttons and the advanced criterion dialog. A check applies to
/// the changed row and all selected rows. Opens no transaction of its own: it edits inside
/// the object dialog's. Does not take ownership.
class ObjectFilterWidget : public KernelWidgetBase<QWidget> {
    Q_OBJECT

public:
    ObjectFilterWidget(presentation::Filter& filter, const serialization::ClassIdType& classId, QWidget* parent);

    /// Rebuilds the tree.
    void Update() override;

    presentation::ObjectFilter* GetObjectFilter() const { return m_objectFilter; }
    QGroupBox& GetEnableBox() const { return *m_enableBox; }
    QTreeWidget& GetTree() const { return *m_tree; }
    /// The objects of the rows, in row order.
    const std::vector<domain::Object*>& GetListedObjects() const { return m_listed; }

private:
    void OnEnableToggled(bool on);
    void OnItemChanged(QTreeWidgetItem* item, int column);
    void OnIncludeAll();
    void OnExcludeAll();
    void OnClear();
    void OnAdvanced();
    /// Sets (include or exclude) or clears every listed object's hand pick, then drops the
    /// criterion.
    void SetAllCherries(int mode);
    void AddRows(const domain::Object& parent, QTreeWidgetItem* parentRow, const class Collator& collator);

    presentation::Filter* m_filter;
    presentation::ObjectFilter* m_objectFilter;
    QGroupBox* m_enableBox;
    QTreeWidget* m_tree;
    serialization::ClassIdType m_classId;
    std::vector<domain::Object*> m_listed;
};

}  // namespace mw::gui
