#pragma once

#include "gui/panels/standins/SelectionPane.h"

namespace mw::domain {
class Task;
}

namespace mw::gui {

/// Stand-in for the quantities table: as the main window's Quantities pane it takes the
/// selection and shows nothing; as a page of a task's dialog it says that the page comes later.
class QuantityWidget : public SelectionPane {
public:
    /// The page of one task's quantities; `standalone`: it refreshes itself after its own edits.
    QuantityWidget(domain::Task* task, bool standalone, QWidget* parent);
    /// The pane, with no task.
    explicit QuantityWidget(QWidget* parent) : SelectionPane(parent) {}
};

}  // namespace mw::gui
