#include "gui/graphics/ChooseLocation.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include <QCoreApplication>

#include "domain/locations/Location.h"
#include "gui/foundation/Exception.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/graphics/LocationAxis.h"
#include "gui/views/ViewDialogs.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

/// The selection dialog's flag that offers a new object of the class.
constexpr int kAllowNewObject = 2;

}  // namespace

const domain::Location* ChooseLocation(QWidget* parent, const std::unordered_set<const domain::Location*>& candidates)
{
    const auto& choose = GetViewDialogs().chooseObjects;
    if (!choose) {
        return nullptr;
    }
    const ObjectSet selection = choose(domain::Location::GetStaticClassId(),
                                       ConstObjectSet(candidates.begin(), candidates.end()), kAllowNewObject, parent);
    return selection.empty() ? nullptr : dynamic_cast<const domain::Location*>(*selection.begin());
}

DrawnLocationRange ChooseDrawnLocationRange(GraphicalView& view, double pressX, double releaseX)
{
    auto* locationAxis = dynamic_cast<LocationAxis*>(view.GetHorizontalAxis());
    ASSERT(locationAxis);
    const auto range = locationAxis->GetLocationRange(
        pressX, releaseX, [&view](const std::unordered_set<const domain::Location*>& candidates) {
            return ChooseLocation(&view, candidates);
        });
    const domain::Location* location = range ? std::get<0>(*range) : nullptr;
    // The axis takes the release station from any top-level location under it; both ends
    // must lie on the chosen one (or on the top-level location a new child was made under).
    if (location != nullptr) {
        const domain::Object* parent = location->parent();
        bool sameLocation = false;
        for (const auto& [candidate, station] : locationAxis->GetStationsAtCoordinate(releaseX)) {
            sameLocation = sameLocation || candidate == location || candidate == parent;
        }
        if (!sameLocation) {
            location = nullptr;
        }
    }
    if (location == nullptr) {
        throw Exception(QCoreApplication::translate("mw::gui::ChooseLocation", "Both ends must be on the same location"));
    }
    return DrawnLocationRange{location, std::get<1>(*range), std::get<2>(*range)};
}

}  // namespace mw::gui
