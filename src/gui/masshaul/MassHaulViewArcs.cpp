// The haul arcs of the mass-haul view.

#include <QGraphicsScene>

#include "domain/locations/Haul.h"
#include "domain/project/Project.h"
#include "gui/foundation/Global.h"
#include "gui/masshaul/MassHaulArcs.h"
#include "gui/masshaul/MassHaulView.h"
#include "presentation/filters/Filter.h"

namespace mw::gui {

// Arcs need both ends in place, so this runs after AddTasks and the markers have registered their
// items for the rebuild. The filter is brought up to date before its hauls are counted and read.
void MassHaulView::AddHauls(QGraphicsScene&)
{
    const domain::Project* project = GetProject();
    const presentation::Filter* filter = GetFilter();
    if (m_displayMode != presentation::ViewSettings::PLAN || project == nullptr || filter == nullptr) {
        return;
    }
    const HaulGroupingOptions options = ReadHaulGroupingOptions(*project);
    filter->Update(false);
    HaulVector hauls;
    hauls.reserve(filter->GetHauls().size());
    for (const domain::Haul* haul : filter->GetHauls()) {
        if (IsObjectShown(*haul)) {
            hauls.push_back(haul);
        }
    }
    // The arc code finds haul ends only through this lookup. An end whose object has no item on
    // that side yields null, as GetItem does.
    HaulEndLookup lookup;
    lookup.axis = m_locationAxis;
    lookup.findItem = [this](const domain::Object& object, bool source) { return GetItem(&object, source); };
    AddHaulArcs(*this, hauls, options, lookup);
}

}  // namespace mw::gui
