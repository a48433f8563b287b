/*
 * Writes the resource sheet and the assignments that tie its rows to tasks. Materials are listed
 * as resources too, but only those in m_usedMaterials, which WriteTask fills, so the tasks must be
 * written before the resources. Both sections build a UID from the object's id and m_offsets, and
 * an assignment finds its resource only while the two sums agree.
 */
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Resource.h"
#include "domain/tasks/Task.h"
#include "importexport/msproject/MsProjectWriter.h"

namespace mw::importexport {

void MsProjectWriter::WriteResources()
{
    ElementScope resources(*this, "Resources");
    // The "ID" is the row of the resource sheet, from 1, as the tasks' is their row; readers
    // find resources by it, and the format's schema puts it after the "UID".
    int row = 1;
    for (const domain::Resource* resource : m_project.GetResources()) {
        const int uid = resource->id.Get() + m_offsets.resource;
        ElementScope scope(*this, "Resource");
        WriteElement("UID", uid);
        WriteElement("ID", row++);
        // The derived calendar carries the name with its reserved characters, so the two names can
        // differ; the link between them is the UID.
        WriteElement("Name", RemoveReservedCharacters(resource->GetName()));
        WriteElement("Type", 1);
        WriteElement("CalendarUID", uid);
        // Without a maximum neither element is written, rather than a zero.
        if (const std::optional<int> units = resource->maxUnits.Get()) {
            WriteElement("MaxUnits", *units);
            WriteElement("PeakUnits", *units);
        }
    }
    // The row has already moved past the last resource: after three resources the first material
    // gets "ID" 4.
    WriteMaterialResources(row);
}

void MsProjectWriter::WriteMaterialResources(int row)
{
    // By object order, so that one project always gives the same document.
    std::vector<const domain::Material*> materials(m_usedMaterials.begin(), m_usedMaterials.end());
    std::sort(materials.begin(), materials.end(), domain::Object::Less());
    for (const domain::Material* material : materials) {
        const int uid = material->id.Get() + m_offsets.material;
        ElementScope scope(*this, "Resource");
        WriteElement("UID", uid);
        WriteElement("ID", row++);
        WriteElement("Name", RemoveReservedCharacters(material->GetName()));
        WriteElement("MaterialLabel", MakeMaterialLabel(material->unit.Get()));
        WriteElement("Type", 0);
        WriteElement("CalendarUID", uid);
    }
}

void MsProjectWriter::WriteAssignments()
{
    ElementScope assignments(*this, "Assignments");
    // One count runs through material and resource assignments of all tasks, which keeps their
    // UIDs distinct.
    int number = 1;
    for (const domain::Task* task : m_project.GetTasks(true)) {
        date::Date start = task->startTime.Get();
        if (!start.IsValid()) {
            // A missing date is replaced by the current time, so the output for such a task
            // depends on when the export runs.
            start = date::Date::Now();
        }
        date::Date finish = task->finishTime.Get();
        if (!finish.IsValid()) {
            finish = date::Date::Now();
        }
        // The replacement can turn the order round: with no start and a finish of yesterday, start
        // would be now. After the swap the assignment runs from yesterday to now.
        if (finish < start) {
            std::swap(start, finish);
        }

        const domain::Material* material = task->GetMaterial();
        const std::optional<double> quantity = task->GetQuantity();
        // The visibility test matches the one by which WriteTask collects materials. A missing,
        // zero, negative or NaN quantity gives no assignment.
        if (material != nullptr && !material->IsInvisible() && quantity && *quantity > 0) {
            // Each unit of quantity counts as one hour of work, so a quantity of 12 is written as
            // 12 hours and also as 12 units.
            const date::TimeDuration work = date::Hours(*quantity);
            ElementScope scope(*this, "Assignment");
            WriteElement("UID", number++);
            WriteElement("ResourceUID", material->id.Get() + m_offsets.material);
            WriteElement("TaskUID", task->id.Get());
            WriteElement("Work", work);
            WriteElement("RemainingWork", work);
            WriteElement("Units", *quantity);
            WriteElement("Start", start);
            WriteElement("Finish", finish);
        }

        const domain::ResourceUnitsMap& units = task->resourceUnits.Get();
        std::vector<std::pair<const domain::Resource*, double>> entries;
        entries.reserve(units.size());
        for (const auto& entry : units) {
            // Entries without a resource are dropped here because the loop below dereferences the
            // pointer.
            if (entry.first != nullptr) {
                entries.push_back(entry);
            }
        }
        // Sorting by object order keeps the assignment numbers independent of the order in which
        // the map yields its entries.
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return domain::Object::Less::Compare(a.first, b.first); });
        // Unlike a material, a resource gets no "Work" element, and its units are written as they
        // are, even when they are zero.
        for (const auto& [resource, count] : entries) {
            ElementScope scope(*this, "Assignment");
            WriteElement("UID", number++);
            WriteElement("ResourceUID", resource->id.Get() + m_offsets.resource);
            WriteElement("TaskUID", task->id.Get());
            WriteElement("Units", count);
            WriteElement("Start", start);
            WriteElement("Finish", finish);
        }
    }
}

}  // namespace mw::importexport
