#include "gui/panels/resources/ResourceWidget.h"

#include <unordered_set>
#include <vector>

#include "domain/core/Quantity.h"
#include "domain/locations/Material.h"
#include "domain/scheduling/Resource.h"
#include "gui/foundation/Collator.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/ValueText.h"
#include "gui/services/Help.h"

namespace mw::gui {

namespace {

enum Column : int { MaterialColumn = 0, Rate = 1 };

constexpr double kSecondsPerHour = 3600.0;

domain::Material* ToMaterial(const QVariant& value)
{
    return dynamic_cast<domain::Material*>(ToObject(value));
}

}  // namespace

ResourceWidget::ResourceWidget(domain::Resource& resource, QWidget* parent)
    : KernelTableWidget({tr("Material"), tr("Production rate")}, parent), m_resource(&resource)
{
    SetHelpTopic(*this, ConceptsResourceTypes);
    m_newEntryRow = true;
    // The column delegates are made once: each SetColumnType makes a new one.
    SetColumnType(MaterialColumn, qMetaTypeId<ObjectItem>());
    SetColumnOptions(MaterialColumn, {domain::Material::GetStaticClassId()});
    SetColumnType(Rate, QMetaType::Double);
}

void ResourceWidget::Update()
{
    const domain::Resource::ProductionRateMap rates = m_resource->productionRates.Get();
    const std::vector<const domain::Object*> materials = SortKeysByName(Collator(), rates);
    for (int row = 0; row < static_cast<int>(materials.size()); ++row) {
        const auto* material = static_cast<const domain::Material*>(materials[static_cast<std::size_t>(row)]);
        SetObject(row, MaterialColumn, material);
        SetEditable(row, MaterialColumn, true);
        SetData(row, Rate,
                ToVariant(domain::Variant(
                    domain::Quantity(rates.at(material) * kSecondsPerHour, material->unit.Get() + "/h"))));
        SetEditable(row, Rate, true);
    }
}

void ResourceWidget::OnItemChanged(int row, int)
{
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    const domain::Material* current = ToMaterial(GetData(row, MaterialColumn));
    if (current == nullptr) {
        // Rolled back: a rate without a material stores nothing.
        return;
    }
    // The new rate first: removing the old one first could empty a group's own rates, which
    // would bring the members' rates back, the old material among them.
    m_resource->SetProductionRate(current, GetValue<double>(row, Rate, 1.0) / kSecondsPerHour);
    const domain::Material* previous = ToMaterial(GetData(row, MaterialColumn, Qt::UserRole + 1));
    if (previous != nullptr && previous != current) {
        m_resource->SetProductionRate(previous, 0.0);
    }
    transaction.Commit(tr("Set unit price"));
}

void ResourceWidget::OnDeletePressed()
{
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    // Each material once: removing a group's last own rate brings the members' rates back,
    // and a second removal would make those the group's own.
    std::unordered_set<const domain::Material*> materials;
    for (const QModelIndex& index : GetSelectedIndexes()) {
        if (const domain::Material* material = ToMaterial(GetData(index.row(), MaterialColumn))) {
            materials.insert(material);
        }
    }
    for (const domain::Material* material : materials) {
        m_resource->SetProductionRate(material, 0.0);
    }
    transaction.Commit(tr("Remove unit price"));
}

}  // namespace mw::gui
