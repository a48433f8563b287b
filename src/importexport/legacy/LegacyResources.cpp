/*
 * Restores resources, resource groups, mass curves and material links from legacy records, and
 * sets the mass curves' units in a later pass. The record handlers reach other objects through
 * GetOrCreateObject, so a reference works whether or not the target's own record has been read.
 * What depends on other records is parked: resource limits in m_deferredActions, links in
 * m_materialLinks. SetMassCurveUnits replaces part of the coefficients that RestoreMassCurve sets.
 */
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/scheduling/Resource.h"
#include "domain/tasks/Task.h"
#include "importexport/legacy/MarlowenInputArchive.h"
#include "presentation/charts/MassCurve.h"
#include "presentation/views/Settings.h"
#include "serialization/Memento.h"
#include "serialization/SnapshotObject.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::importexport {

namespace {

using UuidType = MarlowenInputArchive::UuidType;

/// How many tasks lie between the task and the root task (1 for a top-level task).
int GetTaskDepth(const domain::Task& task)
{
    int depth = 0;
    // The walk stops at the task whose parent is missing or is no task, and that task itself
    // counts as 0. For nested tasks A, B, C and D with A outermost the results are 0, 1, 2 and 3,
    // so the limit of 2 in RestoreResource lets in A, B and C.
    for (const domain::Object* object = &task; object != nullptr; object = object->parent.Get()) {
        const auto* ancestor = dynamic_cast<const domain::Task*>(object);
        if (ancestor == nullptr || ancestor->parent.Get() == nullptr ||
            dynamic_cast<const domain::Task*>(ancestor->parent.Get()) == nullptr) {
            break;
        }
        ++depth;
    }
    return depth;
}

}  // namespace

void MarlowenInputArchive::RestoreResource(const Memento& record)
{
    domain::Resource& resource = *GetOrCreateObject<domain::Resource>(record.GetObject().GetObjectId());
    // Only the counts on top-level tasks and their children are the resource's limit. Where
    // a task sits is known only once its own record has been read, so this waits until then.
    std::vector<std::pair<const domain::Task*, int>> counts;
    // The map is walked in id order, so where several tasks qualify, the count of the last id is
    // the one that stays.
    for (const auto& [taskId, count] : record.Get<std::map<UuidType, int>>("200")) {
        if (const domain::Task* task = GetOrCreateObject<domain::Task>(taskId)) {
            counts.emplace_back(task, count);
        }
    }
    m_deferredActions.emplace_back([&resource, counts] {
        for (const auto& [task, count] : counts) {
            if (GetTaskDepth(*task) <= 2) {
                resource.maxUnits.Set(count);
            }
        }
    });
    RestoreGraphicStyle(resource, *MakeMemento(record, "203"));
}

void MarlowenInputArchive::RestoreResourceGroup(const Memento& record)
{
    domain::Resource& resource = *GetOrCreateObject<domain::Resource>(record.GetObject().GetObjectId());
    for (const auto& [memberId, count] : record.Get<std::map<UuidType, int>>("212")) {
        if (const domain::Resource* member = GetOrCreateObject<domain::Resource>(memberId)) {
            resource.SetResourceUnits(member, static_cast<double>(count));
        }
    }
    // Only the first of the two rates is used; 7200 per hour becomes 2.0 per second.
    for (const auto& [materialId, rates] : record.Get<std::map<UuidType, std::pair<double, double>>>("213")) {
        if (const domain::Material* material = GetOrCreateObject<domain::Material>(materialId)) {
            // Stored per hour, kept per second.
            resource.SetProductionRate(material, rates.first / 3600.0);
        }
    }
    // A nil id yields null, so a group without a haul resource adds none.
    if (const domain::HaulResource* haulResource =
            GetOrCreateObject<domain::HaulResource>(record.Get<UuidType>("214"))) {
        resource.AddHaulResource(haulResource);
    }
}

void MarlowenInputArchive::RestoreMassCurve(const Memento& record)
{
    auto* curve = new presentation::MassCurve(*m_settings);
    curve->NotifyCreated();
    // The id must be set before the name is restored, because RestoreNameAndDescription finds its
    // object by the record's id and asserts that it exists.
    curve->SetObjectId(record.GetObject().GetObjectId());
    RestoreNameAndDescription(record);
    RestoreGraphicStyle(*curve, *MakeMemento(record, "202"));
    for (const char* field : {"200", "201"}) {
        for (const UuidType& materialId : record.Get<std::vector<UuidType>>(field)) {
            if (const domain::Material* material = GetOrCreateObject<domain::Material>(materialId)) {
                // A starting value: SetMassCurveUnits overwrites it for materials whose usage is
                // Cut, and the others keep 1.0.
                curve->SetMaterialCoefficient(material, 1.0);
            }
        }
    }
}

void MarlowenInputArchive::RestoreMaterialLink(const Memento& record)
{
    domain::Material* predecessor = GetOrCreateObject<domain::Material>(record.Get<UuidType>("200"));
    domain::Material* successor = GetOrCreateObject<domain::Material>(record.Get<UuidType>("201"));
    const int days = record.Get<int>("202");
    // A link without both ends has nothing to link.
    if (predecessor != nullptr && successor != nullptr) {
        m_materialLinks.push_back({days, successor, predecessor});
    }
}

// Runs after the record pass, since it needs the complete materials of each curve and their usage.
void MarlowenInputArchive::SetMassCurveUnits()
{
    for (domain::Object* child : m_settings->children.Get()) {
        auto* curve = dynamic_cast<presentation::MassCurve*>(child);
        if (curve == nullptr) {
            continue;
        }
        curve->unit.Set(m_massCurveUnit);
        // A copy: setting a coefficient changes the curve's map.
        const auto materials = curve->materials.Get();
        for (const auto& [material, coefficient] : materials) {
            if (material->massUsage.Get() != domain::MassUsage::Cut) {
                continue;
            }
            // Zero stands when the material has no factors at all or none for the curve unit. With
            // a factor of 1.8 stored for that unit, the coefficient becomes 1.8.
            double factor = 0.0;
            const auto factors = m_unitFactors.find(material);
            if (factors != m_unitFactors.end()) {
                const auto it = factors->second.find(m_massCurveUnit);
                factor = it != factors->second.end() ? it->second : 0.0;
            }
            curve->SetMaterialCoefficient(material, factor);
        }
    }
}

}  // namespace mw::importexport
