/*
 * Lets the user edit a mass curve's material coefficients in two tables, one for each mass usage.
 * Each side hands its table a set of lambdas that read and write the curve directly, so neither
 * panel keeps a copy of the data. Adding collects candidates from the project and passes them to
 * the table; removing goes through the table's own delete signal. The curve must outlive the
 * widget, because the lambdas hold a plain pointer to it.
 */
#include "gui/panels/charts/MassCurveWidget.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "gui/foundation/ActionCommand.h"
#include "gui/foundation/Global.h"
#include "gui/panels/charts/MaterialCoefficientsTable.h"
#include "presentation/charts/MassCurve.h"

namespace mw::gui {

namespace {

/// Cut for the source side, Fill for the destination side.
domain::MassUsage GetSideUsage(int source)
{
    // Source 1 gives 2 - 1 = 1 and source 0 gives 2 - 0 = 2, so this depends on Cut being numbered
    // 1 and Fill 2 in MassUsage.
    return static_cast<domain::MassUsage>(2 - source);
}

}  // namespace

MassCurveWidget::Impl::Impl(presentation::MassCurve& massCurve, int source, QWidget* parent)
    : QWidget(parent), m_massCurve(&massCurve), m_source(source)
{
    presentation::MassCurve* curve = m_massCurve;
    const domain::MassUsage usage = GetSideUsage(source);
    m_table = new MaterialCoefficientsTable(
        {[curve]() -> const presentation::MaterialCoefficientMap& { return curve->materials.Get(); },
         [curve] { return curve->unit.Get(); },
         [curve](const domain::Material* material, double coefficient) {
             curve->SetMaterialCoefficient(material, coefficient);
         },
         [curve](const domain::Material* material) { curve->RemoveMaterial(material); },
         [usage](const domain::Material& material) { return material.massUsage.Get() == usage; }},
        this);
    // Must come before the two ConnectCommand calls: it creates the actions and fills both
    // pointers, which are null until then.
    MakePanelToolBar(*this, *m_table, m_addAction, m_removeAction);
    ConnectCommand(m_addAction, this, [this] { Add(); });
    ConnectCommand(m_removeAction, this, [this] { Remove(); });
}

void MassCurveWidget::Impl::Add()
{
    ConstObjectSet candidates;
    if (const domain::Project* project = GetProject()) {
        const domain::MassUsage usage = GetSideUsage(m_source);
        for (const domain::Material* material : project->GetMaterials()) {
            // A material already in the curve is left out, since choosing it again would reset its
            // coefficient to 1.
            if (material->massUsage.Get() == usage && !presentation::ContainsMaterial(m_massCurve->materials.Get(), material)) {
                candidates.insert(material);
            }
        }
    }
    m_table->AddChosen(candidates);
}

void MassCurveWidget::Impl::Remove()
{
    // The table's own delete command: its barrier, then its rebuild.
    Q_EMIT m_table->DeletePressed();
}

// Both panels start without a parent; adding each to its group box's layout makes the box its
// owner.
MassCurveWidget::MassCurveWidget(presentation::MassCurve& massCurve, QWidget* parent)
    : KernelWidgetBase<QWidget>(parent),
      m_sourcePanel(new Impl(massCurve, 1, nullptr)),
      m_destinationPanel(new Impl(massCurve, 0, nullptr))
{
    auto* layout = new QHBoxLayout(this);
    const std::pair<Impl*, QString> sides[] = {{m_sourcePanel, tr("Source materials")},
                                               {m_destinationPanel, tr("Destination materials")}};
    for (const auto& [panel, title] : sides) {
        auto* box = new QGroupBox(title, this);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        boxLayout->addWidget(panel);
        layout->addWidget(box);
    }
}

void MassCurveWidget::Update()
{
    m_sourcePanel->GetTable().ScheduleUpdate();
    m_destinationPanel->GetTable().ScheduleUpdate();
}

}  // namespace mw::gui
