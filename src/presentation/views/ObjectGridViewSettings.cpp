#include "presentation/views/ObjectGridViewSettings.h"

#include <algorithm>
#include <map>

#include "domain/core/LegacyPropertyNames.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/scheduling/Resource.h"
#include "domain/scheduling/UsageBreak.h"
#include "domain/tasks/Task.h"
#include "presentation/filters/Criterion.h"
#include "presentation/filters/Filter.h"
#include "presentation/filters/ObjectFilter.h"
#include "presentation/views/Settings.h"
#include "serialization/Memento.h"
#include "serialization/ObjectFactory.h"

namespace mw::presentation {

namespace {

/// The column every grid once had and every restore used to drop.
const std::string kUnitColumn = "unit";

}  // namespace

ObjectGridViewSettings::ObjectGridViewSettings(StateManager& manager, const ObjectIdType& objectId)
    : ViewSettings(manager, objectId), columns{this}
{
}

ObjectGridViewSettings::ObjectGridViewSettings(domain::Object& parent) : ViewSettings(parent), columns{this} {}

ObjectGridViewSettings::ObjectGridViewSettings(domain::Object& parent, const ClassIdType& classId)
    : ViewSettings(parent), columns{this, GetTableColumns(classId)}
{
}

ObjectGridViewSettings::ObjectGridViewSettings(const ObjectGridViewSettings& other)
    : ViewSettings(other), columns{this, other.columns()}
{
}

ObjectGridViewSettings::~ObjectGridViewSettings() = default;

ObjectGridViewSettings::ColumnList ObjectGridViewSettings::GetTableColumns(const ClassIdType& classId)
{
    // Built once with the class; compared by whole class id in the order of the tables.
    static const std::vector<std::pair<ClassIdType, ColumnList>> tables = {
        {domain::Task::GetStaticClassId(),
         {"name", "duration", "startTime", "finishTime", "quantity_u", "predecessors", "successors"}},
        {domain::Material::GetStaticClassId(),
         {"name", "unit", "massUsage", "sources", "destinations", "refiningSources"}},
        {domain::Resource::GetStaticClassId(),
         {"name", "resourceUnits", "haulResources", "productionRates", "maxUnits", "canLevel"}},
        {domain::HaulResource::GetStaticClassId(),
         {"name", "speedInUserUnit_u", "extraDuration", "maxDistance_u", "capacities", "suitable", "exceptions"}},
        {domain::Location::GetStaticClassId(),
         {"name", "haulDirection", "roadClass", "width", "customPolygon", "color", "polygon", "centerline"}},
        {domain::Intersection::GetStaticClassId(),
         {"name", "locationFrom", "stationFrom_u", "locationTo", "stationTo_u", "length_u", "twoWay", "timingTask"}},
        {domain::UsageBreak::GetStaticClassId(),
         {"name", "location", "startStation_u", "endStation_u", "timingTask"}},
    };
    for (const auto& [id, list] : tables) {
        if (id == classId) {
            return list;
        }
    }
    return {};
}

ObjectGridViewSettings::ColumnList ObjectGridViewSettings::GetDefaultColumns(const ClassIdType& classId) const
{
    return GetTableColumns(classId);
}

serialization::ClassIdType ObjectGridViewSettings::GetRowClassId() const
{
    const auto* settings = dynamic_cast<const Settings*>(parent());
    if (settings == nullptr) {
        return {};
    }
    for (const ClassIdType& classId : Settings::GetGridViewClassIds()) {
        if (settings->GetObjectGridViewSettings(classId) == this) {
            return classId;
        }
    }
    return {};
}

void ObjectGridViewSettings::ManageState(Memento& memento)
{
    ViewSettings::ManageState(memento);
    if (memento.GetOperation() != Memento::VALIDATE) {
        return;
    }
    NotifyChange();
    // Older files carried a "unit" column in every grid. It is dropped only where the
    // rows have no such property: the material grid's own "unit" column must survive
    // every open, undo and redo.
    const ClassIdType rowClassId = GetRowClassId();
    const serialization::StateObject* prototype =
        rowClassId.is_nil() ? nullptr : serialization::ObjectFactory::Instance().GetPrototype(rowClassId);
    const bool rowsHaveUnit = prototype != nullptr && prototype->FindProperty(kUnitColumn) != nullptr;
    ColumnList& list = columns.GetMutable();
    if (!rowsHaveUnit) {
        std::erase(list, kUnitColumn);
    }
    NotifyChange();
    for (std::string& column : list) {
        domain::UpdateLegacyPropertyName(column);
    }
}

}  // namespace mw::presentation
