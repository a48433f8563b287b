#pragma once

#include "gui/panels/standins/SelectionPane.h"

namespace mw::gui {

/// Stand-in for the hauls of a task: as the main window's Hauls pane it takes the selection
/// and shows nothing; as a page of a task's dialog it says that the page comes later.
class HaulWidget : public SelectionPane {
public:
    /// The page of one object's hauls; `standalone`: it refreshes itself after its own edits.
    HaulWidget(domain::Object* object, bool standalone, QWidget* parent);
    /// The pane, with no object.
    explicit HaulWidget(QWidget* parent) : SelectionPane(parent) {}
};

}  // namespace mw::gui
