#include "gui/panels/resources/ResourceUnitsWidget.h"

#include <vector>

#include "domain/scheduling/HaulResource.h"
#include "domain/scheduling/Resource.h"
#include "gui/foundation/Collator.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/ValueText.h"
#include "gui/services/Help.h"

namespace mw::gui {

namespace {

enum Column : int { ResourceColumn = 0, Units = 1 };

}  // namespace

ResourceUnitsWidget::ResourceUnitsWidget(domain::HasResourceUnits& owner, QWidget* parent)
    : KernelTableWidget({tr("Resource"), tr("Units")}, parent), m_owner(&owner)
{
    SetHelpTopic(*this, ConceptsResourceTypes);
    m_newEntryRow = true;
    // The column delegates are made once: each SetColumnType makes a new one.
    SetColumnType(ResourceColumn, qMetaTypeId<ObjectItem>());
    SetColumnOptions(ResourceColumn,
                     {domain::Resource::GetStaticClassId(), domain::HaulResource::GetStaticClassId()});
    SetColumnType(Units, QMetaType::Double);
    SetColumnObjectFilter(ResourceColumn, [this](const domain::Object& object) { return IsOffered(object); });
}

bool ResourceUnitsWidget::IsOffered(const domain::Object& object) const
{
    if (const auto* resource = dynamic_cast<const domain::Resource*>(&object)) {
        const auto* ownerResource = dynamic_cast<const domain::Resource*>(m_owner);
        if (resource == ownerResource || m_owner->HasResource(resource, false)) {
            return false;
        }
        // A group never comes to contain itself.
        return ownerResource == nullptr || !resource->HasResource(ownerResource, true);
    }
    if (const auto* haulResource = dynamic_cast<const domain::HaulResource*>(&object)) {
        return !m_owner->HasHaulResource(haulResource, false);
    }
    return false;
}

void ResourceUnitsWidget::Update()
{
    const domain::ResourceUnitsMap units = m_owner->GetResourceUnitsMap(false);
    const Collator collator;
    const std::vector<const domain::Object*> resources = SortKeysByName(collator, units);
    int row = 0;
    for (const domain::Object* object : resources) {
        SetObject(row, ResourceColumn, object);
        SetEditable(row, ResourceColumn, true);
        SetData(row, Units, units.at(static_cast<const domain::Resource*>(object)));
        SetEditable(row, Units, true);
        ++row;
    }
    const domain::HaulResourceSet haulResourceSet = m_owner->GetHaulResources(false);
    std::vector<const domain::Object*> haulResources(haulResourceSet.begin(), haulResourceSet.end());
    collator.Sort(haulResources);
    for (const domain::Object* object : haulResources) {
        SetObject(row, ResourceColumn, object);
        SetEditable(row, ResourceColumn, true);
        SetData(row, Units, tr("N/A"));
        SetEditable(row, Units, false);
        ++row;
    }
}

void ResourceUnitsWidget::Remove(const domain::Object* object)
{
    if (const auto* resource = dynamic_cast<const domain::Resource*>(object)) {
        m_owner->SetResourceUnits(resource, 0.0);
    } else if (const auto* haulResource = dynamic_cast<const domain::HaulResource*>(object)) {
        m_owner->RemoveHaulResource(haulResource);
    }
}

void ResourceUnitsWidget::OnItemChanged(int row, int)
{
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    const domain::Object* previous = ToObject(GetData(row, ResourceColumn, Qt::UserRole + 1));
    const domain::Object* current = ToObject(GetData(row, ResourceColumn));
    if (previous != current) {
        Remove(previous);
    }
    if (const auto* resource = dynamic_cast<const domain::Resource*>(current)) {
        const QVariant units = GetData(row, Units);
        bool number = false;
        const double value = units.toDouble(&number);
        m_owner->SetResourceUnits(resource, number && units.userType() != QMetaType::QString ? value : 1.0);
    } else if (const auto* haulResource = dynamic_cast<const domain::HaulResource*>(current)) {
        m_owner->AddHaulResource(haulResource);
    }
    transaction.Commit(tr("Set resource units"));
}

void ResourceUnitsWidget::OnDeletePressed()
{
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    for (const QModelIndex& index : GetSelectedIndexes()) {
        Remove(ToObject(GetData(index.row(), ResourceColumn)));
    }
    transaction.Commit(tr("Remove resource"));
}

}  // namespace mw::gui
