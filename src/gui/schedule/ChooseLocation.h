#pragma once

#include <unordered_set>

class QWidget;

namespace mw::domain {
class Location;
}

namespace mw::gui {

/// Lets the user pick one of several locations under the pointer (or create a new one) in a
/// modal selection dialog; null when the dialog is cancelled or nothing is chosen.
const domain::Location* ChooseLocation(QWidget* parent, const std::unordered_set<const domain::Location*>& candidates);

}  // namespace mw::gui
