#pragma once

#include "gui/widgets/OrderWidgetBase.h"

class QListWidget;

namespace mw::gui {

/// The order widget over a flat list.
class ListOrderWidget : public OrderWidgetBase {
    Q_OBJECT

public:
    ListOrderWidget(QListWidget* view, QWidget* parent);
    /// Over a new list widget.
    explicit ListOrderWidget(QWidget* parent = nullptr);

    QListWidget* GetListWidget() const { return m_list; }

private:
    QListWidget* m_list;
};

}  // namespace mw::gui
