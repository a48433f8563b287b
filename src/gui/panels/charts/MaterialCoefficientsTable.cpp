/*
 * Shows an owner's material coefficients as sorted rows and writes edits back through the
 * functions in Access. The table holds no coefficients of its own: Update reads the owner's map,
 * and edits, deletions and additions call setCoefficient or remove. Rows are tied to materials by
 * the object stored in the material column, which the edit and delete handlers read back.
 * MakePanelToolBar builds the layout and the two actions around such a table, and leaves it to the
 * caller to connect them to commands.
 */
#include "gui/panels/charts/MaterialCoefficientsTable.h"

#include <utility>
#include <vector>

#include <QAction>
#include <QToolBar>
#include <QVBoxLayout>

#include "domain/locations/Material.h"
#include "gui/foundation/Collator.h"
#include "gui/foundation/Icons.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/ValueText.h"
#include "gui/panels/ObjectSelectionDialog.h"
#include "gui/widgets/NumberEdit.h"

namespace mw::gui {

MaterialCoefficientsTable::MaterialCoefficientsTable(Access access, QWidget* parent)
    : KernelTableWidget({tr("Material"), tr("Coefficient"), tr("Units")}, parent), m_access(std::move(access))
{
    // The column delegates are made once: each SetColumnType makes a new one.
    SetColumnType(MaterialColumn, qMetaTypeId<ObjectItem>());
    SetColumnClassIds(MaterialColumn, {domain::Material::GetStaticClassId()});
    SetColumnType(UnitsColumn, QMetaType::QString);
}

void MaterialCoefficientsTable::Update()
{
    const presentation::MaterialCoefficientMap& materials = m_access.materials();
    std::vector<const domain::Object*> sorted;
    sorted.reserve(materials.size());
    for (const auto& [material, coefficient] : materials) {
        // Null keys are skipped because the name and unit are read from the material below. An
        // empty shown function lets every other material through.
        if (material != nullptr && (!m_access.shown || m_access.shown(*material))) {
            sorted.push_back(material);
        }
    }
    const Collator collator;
    collator.Sort(sorted);
    const QString curveUnit = QString::fromStdString(m_access.unit());
    int row = 0;
    for (const domain::Object* object : sorted) {
        const auto* material = static_cast<const domain::Material*>(object);
        SetObject(row, MaterialColumn, material);
        SetEditable(row, MaterialColumn, false);
        NumberItem coefficient;
        // The lookup cannot miss, as the sorted list was filled from this map's own keys.
        coefficient.value = materials.at(material);
        coefficient.type = NumberEdit::Real;
        coefficient.decimals = QLocale::FloatingPointShortest;
        SetItemData(row, CoefficientColumn, coefficient);
        SetEditable(row, CoefficientColumn, true);
        // U+2192, the arrow from the material's unit to the owner's.
        SetData(row, UnitsColumn,
                QString::fromStdString(material->unit.Get()) + QStringLiteral(" \u2192 ") + curveUnit);
        SetEditable(row, UnitsColumn, false);
        ++row;
    }
}

void MaterialCoefficientsTable::OnDeletePressed()
{
    // The materials are gathered before the first removal, so that the rows are read while they
    // still match the selection.
    std::vector<const domain::Material*> removed;
    for (const QModelIndex& index : GetSelectedIndexes()) {
        if (const auto* material = dynamic_cast<const domain::Material*>(ToObject(GetData(index.row(), MaterialColumn)))) {
            removed.push_back(material);
        }
    }
    for (const domain::Material* material : removed) {
        m_access.remove(material);
    }
}

// The column is ignored: whichever cell changed, the row's coefficient is read again and stored. A
// row without a material is left alone.
void MaterialCoefficientsTable::OnItemChanged(int row, int)
{
    const auto* material = dynamic_cast<const domain::Material*>(ToObject(GetData(row, MaterialColumn)));
    if (material == nullptr) {
        return;
    }
    const QVariant cell = GetData(row, CoefficientColumn);
    double value = 1.0;
    if (cell.userType() == qMetaTypeId<NumberItem>()) {
        value = cell.value<NumberItem>().value.value_or(1.0);
    } else if (cell.canConvert<double>()) {
        bool ok = false;
        const double read = cell.toDouble(&ok);
        value = ok ? read : 1.0;
    }
    m_access.setCoefficient(material, value);
}

void MaterialCoefficientsTable::AddChosen(const ConstObjectSet& candidates)
{
    ObjectSelectionDialog dialog(domain::Material::GetStaticClassId(), candidates,
                                 ObjectSelectionDialog::AllowNew | ObjectSelectionDialog::MultipleSelection,
                                 parentWidget());
    dialog.exec();
    // What GetSelection returns decides what is added; with nothing selected the loop does nothing
    // and the table is only rebuilt.
    for (domain::Object* object : dialog.GetSelection()) {
        if (const auto* material = dynamic_cast<const domain::Material*>(object)) {
            m_access.setCoefficient(material, 1.0);
        }
    }
    ScheduleUpdate();
}

bool MaterialCoefficientsTable::CanInsert() const
{
    return false;
}

QToolBar* MakePanelToolBar(QWidget& panel, TableWidget& table, QAction*& addAction, QAction*& removeAction)
{
    // Constructing the layout on the panel installs it there, so the panel must not have a layout
    // yet. Adding the table also makes the panel its parent.
    auto* layout = new QVBoxLayout(&panel);
    auto* toolBar = new QToolBar(&panel);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    addAction = toolBar->addAction(MakeIcon(QStringLiteral("add.png")), QObject::tr("Add"));
    removeAction = toolBar->addAction(MakeIcon(QStringLiteral("remove.png")), QObject::tr("Remove"));
    layout->addWidget(toolBar);
    layout->addWidget(&table);
    // A local copy of the pointer, because removeAction is a reference to the caller's variable
    // and the lambda outlives this call. The action is also the connection's context, so the
    // connection ends when the action is destroyed.
    QAction* remove = removeAction;
    QObject::connect(&table, &TableWidget::SelectionChanged, remove,
                     [remove, &table] { remove->setEnabled(!table.GetSelectedIndexes().isEmpty()); });
    return toolBar;
}

}  // namespace mw::gui
