/*
 * Restores background images, location layouts and haul resources from their legacy records. Image
 * dates and haul capacities cannot be settled at once: the former go through DeferTaskTimes, the
 * latter are queued by RestoreHaulResource in m_haulResourceCapacities. SetHaulCapacities works
 * off that queue and needs the project's materials and m_unitFactors to be filled by then. Objects
 * made with new are given a parent on construction and are not deleted here.
 */
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/tasks/Task.h"
#include "importexport/legacy/LegacyValues.h"
#include "importexport/legacy/MarlowenInputArchive.h"
#include "presentation/charts/LocationLayout.h"
#include "presentation/graphics/Image.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/Settings.h"
#include "serialization/Memento.h"
#include "serialization/SnapshotObject.h"
#include "utils/Exception.h"

namespace mw::importexport {

namespace {

using UuidType = MarlowenInputArchive::UuidType;

/// Locations are kept in these two legacy classes.
constexpr std::uint32_t kCenterlineLocationClass = 23;
constexpr std::uint32_t kLocationClass = 148;

// False for NaN, since any comparison with it fails; the callers therefore test std::isfinite as
// well.
bool IsAboutZero(double value)
{
    return std::abs(value) < 1e-9;
}

}  // namespace

void MarlowenInputArchive::RestoreImage(const Memento& record)
{
    const auto bytes = record.Get<Memento::BinaryType>("200");
    auto* image = new presentation::Image(bytes.data(), bytes.size(), *m_settings->mapViewSettings.Get());
    image->NotifyCreated();
    // RestoreNameAndDescription gets just the record and not the image, so the image must carry
    // the record's id before that call.
    image->SetObjectId(record.GetObject().GetObjectId());
    RestoreNameAndDescription(record);
    // The image corners are numbered x1, x2, y1, y2 but the world corners x1, y1, x2, y2, which is
    // why keys 202 and 203 look swapped here.
    image->imageX1.Set(record.Get<double>("201"));
    image->imageY1.Set(record.Get<double>("203"));
    image->imageX2.Set(record.Get<double>("202"));
    image->imageY2.Set(record.Get<double>("204"));
    image->worldX1.Set(record.Get<double>("205"));
    image->worldY1.Set(record.Get<double>("206"));
    image->worldX2.Set(record.Get<double>("207"));
    image->worldY2.Set(record.Get<double>("208"));
    image->visible.Set(record.Get<bool>("210"));
    image->invertY.Set(true);
    image->locked.Set(true);
    image->maintainAspectRatio.Set(true);
    const date::Date start = GetLegacyDate(record, "211");
    const date::Date finish = GetLegacyDate(record, "212");
    // A task is made only when both ends lie strictly inside the date range. An image open at
    // either end gets no task and no link.
    if (date::Date::GetMinimum() < start && finish < date::Date::GetMaximum()) {
        auto* task = new domain::Task(*m_images);
        task->NotifyCreated();
        // Copies the name restored above, so this has to stay after RestoreNameAndDescription.
        task->name.Set(image->name.Get());
        DeferTaskTimes(*task, start, finish);
        image->link.Set(task);
    }
}

// Builds a tree of three levels for each main location that has sides: a top layout named after
// it, the layout of the location itself, and below that one layout for each side record.
void MarlowenInputArchive::RestoreLocationLayouts(const Memento& record)
{
    for (const auto& [mainId, sides] : record.Get<std::map<UuidType, std::vector<UuidType>>>("201")) {
        if (sides.empty()) {
            continue;
        }
        // A nil entry names no location to lay out.
        const domain::Location* mainLocation = GetOrCreateObject<domain::Location>(mainId);
        if (mainLocation == nullptr) {
            continue;
        }
        const domain::Location& main = *mainLocation;
        auto* top = new presentation::LocationLayout(*m_settings);
        top->NotifyCreated();
        top->name.Set(main.name.Get());
        auto* mainLayout = new presentation::LocationLayout(*top, main);
        mainLayout->NotifyCreated();
        for (const UuidType& sideId : sides) {
            const std::unique_ptr<Memento> side = MakeMemento(sideId);
            const domain::Location& location = *GetOrCreateObject<domain::Location>(GetRequiredReference(*side, "201"));
            const auto stationParent = static_cast<double>(side->Get<int>("202"));
            const auto scale = side->Get<double>("203");
            // Stays empty unless the side record sets its flag; an empty value is thus distinct
            // from station 0.
            std::optional<double> stackStation;
            if (side->Get<bool>("204")) {
                // Read from the location's own record, since the location object may so far be
                // only created and not filled. A centerline location gives its field 300, any
                // other class gives 0.
                const std::unique_ptr<Memento> own = MakeMemento(location.GetObjectId());
                stackStation = own->GetObject().GetClassId() == MakeClassId(kCenterlineLocationClass)
                                   ? own->Get<double>("300")
                                   : 0.0;
            }
            auto* layout = new presentation::LocationLayout(*mainLayout, location);
            layout->NotifyCreated();
            layout->stationParent.Set(stationParent);
            layout->stackStation.Set(stackStation);
            layout->scale.Set(scale);
        }
    }
}

// Takes speed and range from the distance table, queues the capacity for SetHaulCapacities, and
// turns excepted locations into road classes.
void MarlowenInputArchive::RestoreHaulResource(const Memento& record)
{
    domain::HaulResource& haulResource = *GetOrCreateObject<domain::HaulResource>(record.GetObject().GetObjectId());
    const auto capacity = record.Get<double>("300");
    const auto unit = MakeMemento(record, "304")->Get<std::string>("100");
    const auto table = record.Get<std::map<double, double>>("303");
    if (!table.empty()) {
        // The map is sorted by distance, so its last entry is the longest one. Distance 500, pace
        // 40 and capacity 20 give 2 * 500 * 40 / 20 / 1000 = 2.
        const auto& [distance, pace] = *table.rbegin();
        // A capacity of about 0 gives no speed at all rather than an infinite one.
        const double speed = 2.0 * distance * pace / capacity / 1000.0;
        if (!IsAboutZero(capacity) && std::isfinite(speed)) {
            haulResource.speedInUserUnit.Set(speed);
        }
        // Set even when the speed was left out, because the distance does not depend on the
        // capacity.
        haulResource.maxDistance.Set(distance);
    }
    // Only queued: the conversion needs a factor for each material and unit. The entry keeps a
    // plain pointer, so the haul resource must live until SetHaulCapacities has run.
    m_haulResourceCapacities.push_back({capacity, unit, &haulResource});
    haulResource.suitable.Set(true);
    const serialization::ClassIdType centerline = MakeClassId(kCenterlineLocationClass);
    const serialization::ClassIdType plain = MakeClassId(kLocationClass);
    for (const UuidType& exceptionId : record.Get<std::vector<UuidType>>("305")) {
        const std::unique_ptr<Memento> exception = MakeMemento(exceptionId);
        const serialization::ClassIdType& classId = exception->GetObject().GetClassId();
        // The list may name objects of other classes; the test comes before GetOrCreateObject so
        // that none of them is requested as a location.
        if (classId != centerline && classId != plain) {
            continue;
        }
        domain::Location& location = *GetOrCreateObject<domain::Location>(exceptionId);
        // The location's name doubles as its road class, and the same name goes into the set of
        // exceptions. Locations with equal names therefore share one exception.
        location.roadClass.Set(location.name.Get());
        auto exceptions = haulResource.exceptions.Get();
        exceptions.insert(location.name.Get());
        haulResource.exceptions.Set(exceptions);
    }
    RestoreGraphicStyle(haulResource, *MakeMemento(record, "203"));
}

// Converts each queued capacity into one value per material. A capacity of 20 in a unit whose
// factor is 0.5 for a material becomes 20 / 0.5 = 40. A material without factors, or without one
// for this unit, gets no entry.
void MarlowenInputArchive::SetHaulCapacities()
{
    for (const HaulResourceCapacity& entry : m_haulResourceCapacities) {
        // No load at all is no capacity the haul resource could keep.
        if (IsAboutZero(entry.capacity)) {
            continue;
        }
        for (const domain::Material* material : m_project->GetMaterials()) {
            const auto factors = m_unitFactors.find(material);
            if (factors == m_unitFactors.end()) {
                continue;
            }
            const auto factor = factors->second.find(entry.unit);
            if (factor == factors->second.end()) {
                continue;
            }
            // A factor of about 0 would make the capacity infinite: that entry is left out.
            const double capacity = entry.capacity / factor->second;
            if (IsAboutZero(factor->second) || !std::isfinite(capacity)) {
                continue;
            }
            // Get is copied into a local map, changed and set back whole, so entries for other
            // materials survive.
            auto capacities = entry.haulResource->capacities.Get();
            capacities[material] = capacity;
            entry.haulResource->capacities.Set(capacities);
        }
    }
}

}  // namespace mw::importexport
