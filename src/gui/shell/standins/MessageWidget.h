#pragma once

#include <QWidget>

#include "gui/foundation/Global.h"

namespace mw::gui {

/// Stand-in for the Analysis pane until it lands: enabled while a project is open.
class MessageWidget : public QWidget {
public:
    explicit MessageWidget(QWidget* parent) : QWidget(parent) {}
    void Update() { setEnabled(GetProject() != nullptr); }
};

}  // namespace mw::gui
