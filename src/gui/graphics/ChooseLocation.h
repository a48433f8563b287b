#pragma once

#include <unordered_set>

class QWidget;

namespace mw::domain {
class Location;
}

namespace mw::gui {

class GraphicalView;

/// Lets the user pick one of several locations under the pointer (or create a new one) in a
/// modal selection dialog; null when the dialog is cancelled or nothing is chosen.
const domain::Location* ChooseLocation(QWidget* parent, const std::unordered_set<const domain::Location*>& candidates);

/// Where a drag across a view's location axis lies: the location and the stations of the
/// press and of the release.
struct DrawnLocationRange {
    const domain::Location* location = nullptr;
    double pressStation = 0.0;
    double releaseStation = 0.0;
};

/// The location under a drag from `pressX` to `releaseX` on the view's horizontal location
/// axis, chosen with ChooseLocation where several lie there. Both ends must lie on that
/// location (or on the top-level location a new child was made under); otherwise, or when
/// the choice is cancelled, throws the gui::Exception "Both ends must be on the same location".
DrawnLocationRange ChooseDrawnLocationRange(GraphicalView& view, double pressX, double releaseX);

}  // namespace mw::gui
