/*
 * Edits a material's own unit and its conversions to other units in one table. Update merges both
 * into a sorted list of names and keeps each name a second time in a role of its own, so that
 * later edits can find the entry they belong to. The handlers copy the conversion map, change the
 * copy and set it back as a whole. Rows from m_unitRows on have no entry yet and are treated as
 * new.
 */
#include "gui/panels/materials/UnitsWidget.h"

#include <algorithm>
#include <map>
#include <utility>

#include <QStyleOptionViewItem>

#include "domain/locations/Material.h"
#include "gui/foundation/Collator.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/UnitTranslator.h"
#include "utils/Units.h"

namespace mw::gui {

namespace {

enum Column : int { Name = 0, Coefficient = 1 };

/// The unit name that a row stands for, as the last update wrote it.
constexpr int kStoredNameRole = Qt::UserRole + 2;
constexpr int kSuffixRole = Qt::UserRole + 100;

/// " (cubic metre)" for a known unit, "(None)" for the empty name, else nothing.
QVariant MakeSuffix(const std::string& name)
{
    if (name.empty()) {
        return UnitsWidget::tr("(None)");
    }
    const utils::Unit unit = utils::ParseUnit(name);
    // An invalid value makes the delegate leave the name as it is.
    if (unit == utils::Unit::Unknown) {
        return {};
    }
    return QStringLiteral(" (%1)").arg(UnitTranslator::GetInstance().GetString(unit));
}

}  // namespace

UnitItemDelegate::UnitItemDelegate(QObject* parent) : ItemDelegate(parent) {}

// The base class fills in the text first; the suffix is added only to what is painted, so the
// editor and the stored value keep the bare name.
void UnitItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    ItemDelegate::initStyleOption(option, index);
    const QVariant suffix = index.data(kSuffixRole);
    if (suffix.isValid()) {
        option->text += suffix.toString();
    }
}

UnitsWidget::UnitsWidget(domain::Material& material, QWidget* parent)
    : KernelTableWidget({}, parent), m_material(material)
{
    m_newEntryRow = true;
    auto* delegate = new UnitItemDelegate(this);
    delegate->SetEditorType(QMetaType::QString);
    setItemDelegateForColumn(Name, delegate);
    SetColumnType(Coefficient, QMetaType::Double);
}

void UnitsWidget::Update()
{
    const std::string& unit = m_material.unit.Get();
    // Without a unit of its own the material has nothing to convert to.
    SetHorizontalHeaderLabels({tr("Unit name"), unit.empty() ? tr("Coefficient")
                                                             : tr("%1 (→ %2)").arg(tr("Coefficient"),
                                                                                   QString::fromStdString(unit))});
    const domain::Material::UnitConversions& conversions = m_material.unitConversions.Get();
    std::vector<std::string> names;
    names.reserve(conversions.size() + 1);
    // The material's own unit gets a row beside the conversions and is told apart by its bold
    // name.
    names.push_back(unit);
    for (const auto& entry : conversions) {
        names.push_back(entry.first);
    }
    const Collator collator;
    std::sort(names.begin(), names.end(),
              [&collator](const std::string& a, const std::string& b) { return collator.Compare(a, b) < 0; });
    // Two conversions and the own unit give 3: rows 0 to 2 exist, and an edit in row 3 is a new
    // entry.
    m_unitRows = static_cast<int>(names.size());
    for (int row = 0; row < m_unitRows; ++row) {
        const std::string& name = names[static_cast<std::size_t>(row)];
        const QString text = QString::fromStdString(name);
        SetData(row, Name, text);
        // Editing replaces the displayed name only; this copy still holds the old one, which is
        // the key in the conversion map.
        SetData(row, Name, text, kStoredNameRole);
        SetData(row, Name, MakeSuffix(name), kSuffixRole);
        SetBold(row, Name, name == unit);
        SetEditable(row, Name, true);
        // `free` is false where the factor is settled by the units themselves; such a cell is
        // shown but locked.
        const auto [factor, free] = utils::GetConversionFactorOrOne(name, unit, conversions);
        NumberItem coefficient;
        coefficient.value = factor;
        coefficient.decimals = -128;
        SetItemData(row, Coefficient, coefficient);
        SetEditable(row, Coefficient, free);
        SetEnabled(row, Coefficient, free);
    }
}

void UnitsWidget::EndUpdate()
{
    // A new unit is named first; its coefficient follows from the name.
    if (const int last = GetRowCount() - 1; last >= 0 && m_newEntryRow) {
        SetEditable(last, Coefficient, false);
    }
    KernelTableWidget::EndUpdate();
}

void UnitsWidget::OnItemChanged(int row, int column)
{
    if (column == Name) {
        OnNameChanged(row);
    } else if (column == Coefficient) {
        OnCoefficientChanged(row);
    }
}

void UnitsWidget::OnCoefficientChanged(int row)
{
    domain::Material::UnitConversions conversions = m_material.unitConversions.Get();
    // The key is the stored name, and the assignment adds an entry if the map has none yet for a
    // unit that was only shown.
    conversions[GetData(row, Name, kStoredNameRole).toString().toStdString()] = GetValue<double>(row, Coefficient, 1.0);
    m_material.unitConversions.Set(conversions);
}

// Handles three cases: renaming the own unit, which leaves the conversions alone; renaming a
// conversion; and naming a new one.
void UnitsWidget::OnNameChanged(int row)
{
    const bool newEntry = row >= m_unitRows;
    const std::string oldName = GetData(row, Name, kStoredNameRole).toString().toStdString();
    const std::string newName = GetData(row, Name).toString().toStdString();
    if (!newEntry && oldName == m_material.unit.Get()) {
        m_material.unit.Set(newName);
        return;
    }
    domain::Material::UnitConversions conversions = m_material.unitConversions.Get();
    // A name that is already in the map is left alone; going on would erase the renamed entry and
    // overwrite the other.
    if (conversions.contains(newName)) {
        return;
    }
    if (!newEntry) {
        conversions.erase(oldName);
    }
    // The old entry is gone by now, so the factor cannot be derived through it. If no factor
    // follows for the new name, the row's coefficient is kept: "bag" at 25 renamed to an unrelated
    // "box" stays at 25. An empty cell gives 1.
    const auto factor = utils::GetConversionFactor(newName, m_material.unit.Get(), conversions);
    conversions[newName] = factor ? factor->first : GetValue<double>(row, Coefficient, 1.0);
    m_material.unitConversions.Set(conversions);
}

void UnitsWidget::OnDeletePressed()
{
    domain::Material::UnitConversions conversions = m_material.unitConversions.Get();
    for (const QModelIndex& index : GetSelectedIndexes()) {
        const std::string name = GetData(index.row(), Name, kStoredNameRole).toString().toStdString();
        // Rows without a stored name have no entry to remove. Several selected cells of one row
        // give the same name, and erasing it again does nothing.
        if (!name.empty()) {
            conversions.erase(name);
        }
    }
    m_material.unitConversions.Set(conversions);
}

}  // namespace mw::gui
