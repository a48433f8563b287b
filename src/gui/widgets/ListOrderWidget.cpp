/*
 * Ties the order widget to a flat list, keeping a typed pointer to the view given to the base.
 */
#include "gui/widgets/ListOrderWidget.h"

#include <QListWidget>

namespace mw::gui {

ListOrderWidget::ListOrderWidget(QListWidget* view, QWidget* parent) : OrderWidgetBase(view, parent), m_list(view) {}

ListOrderWidget::ListOrderWidget(QWidget* parent) : ListOrderWidget(new QListWidget, parent) {}

}  // namespace mw::gui
