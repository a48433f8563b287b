/*
 * Hands the tree to the base class and keeps a typed pointer to the same tree.
 */
#include "gui/widgets/TreeOrderWidget.h"

#include <QTreeWidget>

namespace mw::gui {

TreeOrderWidget::TreeOrderWidget(QTreeWidget* view, QWidget* parent) : OrderWidgetBase(view, parent), m_tree(view) {}

TreeOrderWidget::TreeOrderWidget(QWidget* parent) : TreeOrderWidget(new QTreeWidget, parent) {}

}  // namespace mw::gui
