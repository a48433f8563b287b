/*
 * Shows a haul resource's capacity map as table rows and writes edits back to it. Update fills the
 * rows from the map; OnItemChanged and OnDeletePressed each change a copy of the map and set it
 * whole inside a transaction. A capacity typed before its material waits in m_entryCapacity, and
 * FillEntryRow puts it back into the entry row.
 */
#include "gui/panels/hauls/HaulResourceCapacityWidget.h"

#include <vector>

#include "domain/locations/Material.h"
#include "domain/scheduling/HaulResource.h"
#include "gui/foundation/Collator.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/ValueText.h"
#include "gui/services/Help.h"

namespace mw::gui {

namespace {

// The values are column indexes and must keep the order of the headings given in the constructor.
enum Column : int { MaterialColumn = 0, Capacity = 1, Unit = 2 };

constexpr double kDefaultCapacity = 10.0;

// Gives null for an empty cell or an object of another class, which the callers rely on to
// recognise a row without a material.
const domain::Material* ToMaterial(const QVariant& value)
{
    return dynamic_cast<const domain::Material*>(ToObject(value));
}

}  // namespace

HaulResourceCapacityWidget::HaulResourceCapacityWidget(domain::HaulResource* haulResource, QWidget* parent)
    : KernelTableWidget({tr("Material"), tr("Capacity"), tr("Unit")}, parent), m_haulResource(haulResource)
{
    SetHelpTopic(*this, ConceptsHaulResourceTypes);
    m_newEntryRow = true;
    // The column delegates are made once: each SetColumnType makes a new one.
    SetColumnType(MaterialColumn, qMetaTypeId<ObjectItem>());
    SetColumnOptions(MaterialColumn, {domain::Material::GetStaticClassId()});
    // The filter asks the resource each time it is called, so a material drops out once it has a
    // capacity and returns when that is removed.
    SetColumnObjectFilter(MaterialColumn, [this](const domain::Object& object) { return IsOffered(object); });
    SetColumnType(Capacity, QMetaType::Double);
    SetColumnType(Unit, QMetaType::QString);
}

bool HaulResourceCapacityWidget::IsOffered(const domain::Object& object) const
{
    const auto* material = dynamic_cast<const domain::Material*>(&object);
    return material != nullptr && material->GetMassUsage() == domain::MassUsage::Cut &&
           !m_haulResource->HasCapacity(material);
}

void HaulResourceCapacityWidget::Update()
{
    const domain::HaulResource::CapacityMap& capacities = m_haulResource->capacities.Get();
    const std::vector<const domain::Object*> materials = SortKeysByName(Collator(), capacities);
    for (int row = 0; row < static_cast<int>(materials.size()); ++row) {
        // The static cast holds because the objects are the keys of the capacity map, which are
        // materials. For the same reason the lookup with at finds its entry.
        const auto* material = static_cast<const domain::Material*>(materials[static_cast<std::size_t>(row)]);
        SetObject(row, MaterialColumn, material);
        SetEditable(row, MaterialColumn, false);
        SetData(row, Capacity, capacities.at(material));
        SetEditable(row, Capacity, true);
        SetData(row, Unit, QString::fromStdString(material->unit.Get()));
        SetEditable(row, Unit, false);
    }
}

// Compares the material the row was loaded with to the one it shows now. None loaded means a new
// entry; a loaded one means an existing capacity is being edited.
void HaulResourceCapacityWidget::OnItemChanged(int row, int)
{
    const domain::Material* loaded = ToMaterial(GetData(row, MaterialColumn, Qt::UserRole + 1));
    const domain::Material* material = ToMaterial(GetData(row, MaterialColumn));
    if (loaded == nullptr && material == nullptr) {
        // The empty row without a material stores nothing yet.
        m_entryCapacity = GetData(row, Capacity);
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    domain::HaulResource::CapacityMap capacities = m_haulResource->capacities.Get();
    if (loaded != nullptr) {
        // Erasing first keeps a replaced material from staying behind. When only the capacity
        // changed, say from 12 to 15, the same key is put back below with 15.
        capacities.erase(loaded);
    }
    if (material != nullptr) {
        const QVariant value = GetData(row, Capacity);
        bool number = false;
        const double capacity = value.toDouble(&number);
        // An empty or unreadable capacity becomes 10, so choosing a material alone is enough for
        // an entry.
        capacities[material] = number ? capacity : kDefaultCapacity;
    }
    m_haulResource->capacities.Set(capacities);
    transaction.Commit(tr("Set capacity"));
    // The waiting capacity has now been stored with its material; kept any longer, it would show
    // up again in the next empty row.
    if (loaded == nullptr) {
        m_entryCapacity = QVariant();
    }
}

void HaulResourceCapacityWidget::FillEntryRow(int row)
{
    if (m_entryCapacity.isValid()) {
        SetData(row, Capacity, m_entryCapacity);
    }
}

void HaulResourceCapacityWidget::OnDeletePressed()
{
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    domain::HaulResource::CapacityMap capacities = m_haulResource->capacities.Get();
    for (const QModelIndex& index : GetSelectedIndexes()) {
        // Several selected cells of one row repeat the same key, and the entry row may give null;
        // erasing a key that is not in the map does nothing.
        capacities.erase(ToMaterial(GetData(index.row(), MaterialColumn)));
    }
    m_haulResource->capacities.Set(capacities);
    transaction.Commit(tr("Remove capacity"));
}

}  // namespace mw::gui
