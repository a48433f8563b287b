/*
 * Climbs from the focused widget through its parents, so that the innermost CommandPane around the
 * focus is found.
 */
#include "gui/foundation/CommandPane.h"

#include <QApplication>
#include <QWidget>

namespace mw::gui {

CommandPane* FindFocusedCommandPane()
{
    for (QWidget* widget = QApplication::focusWidget(); widget != nullptr; widget = widget->parentWidget()) {
        if (auto* pane = dynamic_cast<CommandPane*>(widget)) {
            return pane;
        }
    }
    return nullptr;
}

}  // namespace mw::gui
