#pragma once

#include "gui/widgets/OrderWidgetBase.h"

class QTreeWidget;

namespace mw::gui {

/// The order widget over a multi-column tree whose top-level items are the rows.
class TreeOrderWidget : public OrderWidgetBase {
    Q_OBJECT

public:
    TreeOrderWidget(QTreeWidget* view, QWidget* parent);
    /// Over a new tree widget.
    explicit TreeOrderWidget(QWidget* parent = nullptr);

    QTreeWidget* GetTreeWidget() const { return m_tree; }

private:
    QTreeWidget* m_tree;
};

}  // namespace mw::gui
