/*
 * Lists either the predecessors or the successors of one material with their delays, and edits
 * those links in place. The direction is fixed at construction, and MakeLink(), RemoveLink(),
 * Update() and IsOffered() branch on it, so the handlers work the same both ways. Update() notes
 * in each row which material it was linked to, and OnItemChanged() compares that note with the
 * cell to see what changed.
 */
#include "gui/panels/materials/MaterialDependencyWidget.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "domain/locations/Material.h"
#include "gui/foundation/Collator.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/ValueText.h"
#include "gui/services/Help.h"

namespace mw::gui {

namespace {

enum Column : int { OtherMaterial = 0, Delay = 1 };

/// The material of the row as the last update wrote it.
constexpr int kLinkedRole = Qt::UserRole + 100;

domain::Material* ToMaterial(const QVariant& value)
{
    return dynamic_cast<domain::Material*>(ToObject(value));
}

}  // namespace

MaterialDependencyWidget::MaterialDependencyWidget(domain::Material& material, bool predecessors, QWidget* parent)
    : KernelTableWidget({predecessors ? tr("Predecessor") : tr("Successor"), tr("Delay")}, parent),
      m_material(material), m_predecessors(predecessors)
{
    SetHelpTopic(*this, HowToUseMaterialTypeDependencies);
    m_newEntryRow = true;
    // The column delegates are made once: each SetColumnType makes a new one.
    SetColumnType(OtherMaterial, qMetaTypeId<ObjectItem>());
    SetColumnOptions(OtherMaterial, {domain::Material::GetStaticClassId()});
    SetColumnType(Delay, qMetaTypeId<WorkTimeDurationItem>());
}

// With A before B before C, the predecessor table of A refuses C, as A already precedes it through
// B. The table of C refuses B, a direct link, but offers A, which is linked only indirectly. The
// successor table asks the same with the roles swapped.
bool MaterialDependencyWidget::IsOffered(const domain::Material& other) const
{
    if (&other == &m_material) {
        return false;
    }
    // Links never form a cycle, nor stand twice.
    if (m_predecessors) {
        return !other.HasPredecessor(m_material, true) && !m_material.HasPredecessor(other, false);
    }
    return !m_material.HasPredecessor(other, true) && !other.HasPredecessor(m_material, false);
}

void MaterialDependencyWidget::Update()
{
    SetColumnObjectFilter(OtherMaterial, [this](const domain::Object& object) {
        const auto* material = dynamic_cast<const domain::Material*>(&object);
        return material != nullptr && IsOffered(*material);
    });
    std::vector<std::pair<const domain::Object*, date::TimeDuration>> links;
    if (m_predecessors) {
        for (const auto& [predecessor, delay] : m_material.predecessors.Get()) {
            links.emplace_back(predecessor, delay);
        }
    } else {
        // The successor list holds materials only; the delay is kept with the successor's
        // predecessor link and is asked for there.
        for (const domain::Material* successor : m_material.successors.Get()) {
            links.emplace_back(successor, successor->GetPredecessorDelay(m_material));
        }
    }
    const Collator collator;
    std::sort(links.begin(), links.end(),
              [&collator](const auto& a, const auto& b) { return collator.Compare(a.first, b.first) < 0; });
    for (int row = 0; row < static_cast<int>(links.size()); ++row) {
        const auto& [material, delay] = links[static_cast<std::size_t>(row)];
        SetObject(row, OtherMaterial, material);
        // This second copy stays as it is when the user picks another material, so the old link
        // can still be found.
        SetObject(row, OtherMaterial, material, kLinkedRole);
        SetItemData(row, Delay, WorkTimeDurationItem{delay, nullptr});
        SetRowEditable(row, true);
    }
}

// A changed delay finds the same material twice and just sets the link again. Changing B to C
// links C and then unlinks B. An emptied cell only unlinks, and the entry row, with no former
// material, only links.
void MaterialDependencyWidget::OnItemChanged(int row, int)
{
    domain::Material* previous = ToMaterial(GetData(row, OtherMaterial, kLinkedRole));
    domain::Material* current = ToMaterial(GetData(row, OtherMaterial));
    if (current != nullptr) {
        date::TimeDuration delay = GetValue<WorkTimeDurationItem>(row, Delay, {}).duration;
        // A new row has no delay yet, and a link without a valid one is made with zero.
        if (!delay.IsValid()) {
            delay = date::Seconds(0);
        }
        // The new link comes first, so that a refused one leaves the row's old link in place.
        MakeLink(*current, delay);
    }
    if (previous != nullptr && previous != current) {
        RemoveLink(*previous);
    }
}

void MaterialDependencyWidget::OnDeletePressed()
{
    for (const QModelIndex& index : GetSelectedIndexes()) {
        if (domain::Material* material = ToMaterial(GetData(index.row(), OtherMaterial))) {
            RemoveLink(*material);
        }
    }
}

// Rows are sorted by name, so a place to insert at would mean nothing; new links come through the
// entry row.
bool MaterialDependencyWidget::CanInsert() const
{
    return false;
}

void MaterialDependencyWidget::RemoveLink(domain::Material& other)
{
    m_predecessors ? m_material.RemovePredecessor(other) : m_material.RemoveSuccessor(other);
}

void MaterialDependencyWidget::MakeLink(domain::Material& other, const date::TimeDuration& delay)
{
    m_predecessors ? m_material.SetPredecessor(other, delay) : m_material.SetSuccessor(other, delay);
}

}  // namespace mw::gui
