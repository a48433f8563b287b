// The graphical view's lookups of task items and dates, navigation to objects and its
// cursor read-out.

#include <algorithm>
#include <vector>

#include <QGraphicsItem>

#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "gui/foundation/Global.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/graphics/TaskItem.h"
#include "presentation/charts/LocationLayout.h"
#include "presentation/filters/Filter.h"
#include "presentation/views/Settings.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

// Counts the descendants at every depth but not the layout itself: a layout with two side layouts,
// one of which has a side layout of its own, gives (1 + 1) + (1 + 0) = 3.
int CountNestedLayouts(const presentation::LocationLayout& layout)
{
    int count = 0;
    for (const presentation::LocationLayout* child : layout.GetSideLayouts()) {
        count += 1 + CountNestedLayouts(*child);
    }
    return count;
}

/// A layout among the objects; else the only location; else the layout of the project that
/// presents the most of the locations (fewer nested layouts, then the earlier, on a tie);
/// else the first location; null without locations.
domain::Object* FindLocationTarget(const ObjectSet& objects, const domain::Project& project)
{
    std::vector<domain::Object*> locations;
    for (domain::Object* object : objects) {
        // A layout ends the search at once, and any locations gathered before it are dropped.
        if (dynamic_cast<presentation::LocationLayout*>(object) != nullptr) {
            return object;
        }
        if (dynamic_cast<domain::Location*>(object) != nullptr) {
            locations.push_back(object);
        }
    }
    if (locations.empty()) {
        return nullptr;
    }
    if (locations.size() == 1) {
        return locations.front();
    }
    // The set has no order of its own: the project's order of the locations decides which
    // one is first.
    std::vector<domain::Object*> ordered;
    for (domain::Location* location : project.GetLocations(true)) {
        if (std::find(locations.begin(), locations.end(), location) != locations.end()) {
            ordered.push_back(location);
        }
    }
    // The project's order is taken only when it covers every gathered location. If one of them is
    // not in the project's list, the sizes differ and the set's order stays, so that no location
    // is lost from the counts below.
    locations = ordered.size() == locations.size() ? ordered : locations;
    presentation::LocationLayout* best = nullptr;
    int bestCount = 0;
    int bestNested = 0;
    const presentation::Settings* settings = presentation::FindSettings(project);
    for (presentation::LocationLayout* layout :
         settings != nullptr ? settings->GetLocationLayouts() : std::vector<presentation::LocationLayout*>()) {
        const int count = static_cast<int>(std::count_if(locations.begin(), locations.end(), [&](const domain::Object* l) {
            return layout->ContainsLocation(l);
        }));
        // A layout that presents none of the locations must not become the best one, or the
        // fallback to the first location would never be reached.
        if (count == 0) {
            continue;
        }
        const int nested = CountNestedLayouts(*layout);
        // Both comparisons are strict, which keeps the earlier layout on a full tie. With (count,
        // nested) of (2, 0), (3, 5), (3, 1) and (3, 1) in turn, the third layout wins.
        if (best == nullptr || count > bestCount || (count == bestCount && nested < bestNested)) {
            best = layout;
            bestCount = count;
            bestNested = nested;
        }
    }
    return best != nullptr ? static_cast<domain::Object*>(best) : locations.front();
}

}  // namespace

// Returns the first task item among the object's items. Null means either that the object has no
// items here or that all of them are of other kinds, so callers must check.
TaskItem* GraphicalView::GetTaskItem(const domain::Object* object) const
{
    const auto it = m_objectItems.find(object);
    if (it == m_objectItems.end()) {
        return nullptr;
    }
    for (QGraphicsItem* item : it->second) {
        if (auto* taskItem = dynamic_cast<TaskItem*>(item)) {
            return taskItem;
        }
    }
    return nullptr;
}

void GraphicalView::LocateObject(const ObjectSet& objects)
{
    // The selection has to be set before the zoom, which works from it. Location and filter come
    // first, so that both later steps follow any change in what the view presents.
    ApplyLocationAndFilter(objects);
    SetSelection(objects);
    ZoomToSelection();
}

void GraphicalView::ApplyLocationAndFilter(const ObjectSet& objects)
{
    const domain::Project* project = GetProject();
    if (CanSetActiveLocation() && project != nullptr) {
        // Without a location or layout among the objects the target is null and the active
        // location stays as it is.
        if (domain::Object* target = FindLocationTarget(objects, *project)) {
            SetActiveLocation(target);
        }
    }
    if (CanSetActiveFilter()) {
        // Only the first filter in the set is applied. This is independent of the location step,
        // so a set holding both a location and a filter changes both.
        for (domain::Object* object : objects) {
            if (auto* filter = dynamic_cast<presentation::Filter*>(object)) {
                SetActiveFilter(filter);
                break;
            }
        }
    }
}

void GraphicalView::ShowObjects(const ObjectSet& objects)
{
    LocateObject(objects);
}

date::Date GraphicalView::GetDateAtCoordinate(double) const
{
    // The assertion fails on every call: this body is not meant to be reached, and the default
    // date only completes the signature.
    ASSERT_MSG(false, "false");
    return date::Date();
}

void GraphicalView::ShowCursorInfo(const QPointF&) {}

void GraphicalView::HideCursorInfo() {}

}  // namespace mw::gui
