/*
 * Edits which resources produce one material, as a two-column table built from the resources' own
 * production rates. Update lists the resources whose rate for the material is not zero and leaves
 * the others to the object editor. OnItemChanged and OnDeletePressed write rates back to the
 * resources, each in a transaction of its own. A zero rate stands for "does not produce", so
 * removing a row means writing zero.
 */
#include "gui/panels/materials/MaterialResourceWidget.h"

#include <vector>

#include "domain/core/Quantity.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Resource.h"
#include "gui/foundation/Collator.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/ValueText.h"
#include "gui/services/Help.h"

namespace mw::gui {

namespace {

enum Column : int { ResourceColumn = 0, Rate = 1 };

// Rates are multiplied by this for display and divided by it when stored: 0.5 per second is shown
// as 1800 per hour, and 1800 goes back as 0.5.
constexpr double kSecondsPerHour = 3600.0;

domain::Resource* ToResource(const QVariant& value)
{
    return dynamic_cast<domain::Resource*>(ToObject(value));
}

}  // namespace

MaterialResourceWidget::MaterialResourceWidget(domain::Material& material, QWidget* parent)
    : KernelTableWidget({tr("Resource"), tr("Production rate")}, parent), m_material(material)
{
    SetHelpTopic(*this, ConceptsResourceTypes);
    m_newEntryRow = true;
    // The column delegates are made once: each SetColumnType makes a new one.
    SetColumnType(ResourceColumn, qMetaTypeId<ObjectItem>());
    SetColumnOptions(ResourceColumn, {domain::Resource::GetStaticClassId()});
    SetColumnType(Rate, QMetaType::Double);
}

void MaterialResourceWidget::Update()
{
    // Only resources that do not produce the material yet are offered.
    SetColumnObjectFilter(ResourceColumn, [material = &m_material](const domain::Object& object) {
        const auto* resource = dynamic_cast<const domain::Resource*>(&object);
        return resource != nullptr && resource->GetProductionRate(*material) == 0.0;
    });
    std::vector<const domain::Object*> producers;
    for (const domain::Resource* resource : m_material.GetProject().GetResources()) {
        // A NaN rate is not 0 and is listed.
        if (!(resource->GetProductionRate(m_material) == 0.0)) {
            producers.push_back(resource);
        }
    }
    // The collator sorts pointers to the base class, so the list is kept as such; only resources
    // were added, which makes the cast back below valid.
    Collator().Sort(producers);
    const std::string unit = m_material.unit.Get() + "/h";
    for (int row = 0; row < static_cast<int>(producers.size()); ++row) {
        const auto* resource = static_cast<const domain::Resource*>(producers[static_cast<std::size_t>(row)]);
        SetObject(row, ResourceColumn, resource);
        SetData(row, Rate,
                ToVariant(domain::Variant(
                    domain::Quantity(resource->GetProductionRate(m_material) * kSecondsPerHour, unit))));
        SetEditable(row, Rate, true);
    }
}

void MaterialResourceWidget::OnItemChanged(int row, int)
{
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    // The rate is cleared before the chosen resource is written. In the other order, an edit of
    // the rate alone, where both reads give the same resource, would end at zero.
    if (domain::Resource* previous = ToResource(GetData(row, ResourceColumn, Qt::UserRole + 1))) {
        previous->SetProductionRate(&m_material, 0.0);
    }
    domain::Resource* current = ToResource(GetData(row, ResourceColumn));
    if (current == nullptr) {
        return;
    }
    current->SetProductionRate(&m_material, GetValue<double>(row, Rate, 1.0) / kSecondsPerHour);
    transaction.Commit(tr("Edit resources"));
}

void MaterialResourceWidget::OnDeletePressed()
{
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    for (const QModelIndex& index : GetSelectedIndexes()) {
        // Rows without a resource, such as the empty last one, are passed over.
        if (domain::Resource* resource = ToResource(GetData(index.row(), ResourceColumn))) {
            resource->SetProductionRate(&m_material, 0.0);
        }
    }
    transaction.Commit(tr("Remove resource"));
}

}  // namespace mw::gui
