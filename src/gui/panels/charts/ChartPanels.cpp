/*
 * Provides two chart panels, each a table with a tool bar: one for the chart's materials and their
 * coefficients, one for its locations. Commands change the chart, and the tables are then rebuilt
 * from it, so the chart is the state that counts. Both Add commands gather only objects that the
 * chart does not hold yet and offer those for choice. The location table reports the end of each
 * rebuild to its panel, which then adjusts the hint and the controls.
 */
#include "gui/panels/charts/ChartPanels.h"

#include <unordered_set>
#include <vector>

#include <QAction>
#include <QStyle>
#include <QToolBar>

#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "gui/foundation/ActionCommand.h"
#include "gui/foundation/Collator.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Icons.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/ValueText.h"
#include "gui/panels/ObjectSelectionDialog.h"
#include "gui/panels/charts/MaterialCoefficientsTable.h"
#include "gui/tables/ColumnType.h"
#include "presentation/charts/Chart.h"
#include "presentation/graphics/Polygon.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/Settings.h"

namespace mw::gui {

ChartMaterialsWidget::ChartMaterialsWidget(presentation::Chart& chart, QWidget* parent)
    : KernelWidgetBase<QWidget>(parent), m_chart(&chart)
{
    // The functions below capture the chart pointer instead of the panel and read the chart anew
    // at each call, so the table sees later changes. The chart must outlive the table.
    presentation::Chart* owner = m_chart;
    m_table = new MaterialCoefficientsTable(
        {[owner]() -> const presentation::MaterialCoefficientMap& { return owner->materials.Get(); },
         [owner] { return owner->unit.Get(); },
         [owner](const domain::Material* material, double coefficient) {
             owner->SetMaterialCoefficient(material, coefficient);
         },
         [owner](const domain::Material* material) { owner->RemoveMaterial(material); },
         {}},
        this);
    // Supplies the two actions, so the commands can be connected only after it.
    MakePanelToolBar(*this, *m_table, m_addAction, m_removeAction);
    ConnectCommand(m_addAction, this, [this] { Add(); });
    // The table's own delete command: its barrier, then its rebuild.
    ConnectCommand(m_removeAction, m_table, [this] { Q_EMIT m_table->DeletePressed(); });
}

void ChartMaterialsWidget::Update()
{
    m_table->ScheduleUpdate();
}

void ChartMaterialsWidget::Add()
{
    ConstObjectSet candidates;
    if (const domain::Project* project = GetProject()) {
        for (const domain::Material* material : project->GetMaterials()) {
            // Materials already in the chart are not offered again. Without a project the
            // candidate set stays empty.
            if (!presentation::ContainsMaterial(m_chart->materials.Get(), material)) {
                candidates.insert(material);
            }
        }
    }
    m_table->AddChosen(candidates);
}

ChartLocationsWidget::Impl::Impl(presentation::Chart& chart, QWidget* parent, std::function<void()> onUpdated)
    : KernelTableWidget({tr("Location")}, parent), m_chart(&chart), m_onUpdated(std::move(onUpdated))
{
}

void ChartLocationsWidget::Impl::Update()
{
    // The information row makes the column a text column for a while.
    ChangeColumnType(*this, 0, qMetaTypeId<ObjectItem>());
    const presentation::Chart::LocationSet& locations = m_chart->locations.Get();
    int row = 0;
    for (const domain::Object* object : SortObjectsByName(ConstObjectSet(locations.begin(), locations.end()))) {
        SetObject(row, 0, object);
        SetEditable(row, 0, false);
        ++row;
    }
    if (m_onUpdated) {
        // Comes last, because for an empty chart the callback writes its hint into the first cell,
        // which the rebuild must not overwrite.
        m_onUpdated();
    }
}

// Works in two passes: the objects are collected while the selection and the rows are still
// intact, and only then does the chart change. Cells without an object are skipped.
void ChartLocationsWidget::Impl::OnDeletePressed()
{
    std::vector<const domain::Object*> removed;
    for (const QModelIndex& index : GetSelectedIndexes()) {
        if (const domain::Object* object = ToObject(GetData(index.row(), 0))) {
            removed.push_back(object);
        }
    }
    for (const domain::Object* object : removed) {
        m_chart->RemoveLocation(object);
    }
}

// The cells are set read-only in Update, so there is no edit to carry over.
void ChartLocationsWidget::Impl::OnItemChanged(int, int) {}

bool ChartLocationsWidget::Impl::CanInsert() const
{
    return false;
}

ChartLocationsWidget::ChartLocationsWidget(presentation::Chart& chart, QWidget* parent)
    : QWidget(parent), m_chart(&chart)
{
    // The callback uses m_table and m_removeAllAction, which are assigned only after the table is
    // constructed. The constructor just stores it; no rebuild may run before both are set.
    m_table = new Impl(chart, this, [this] {
        const bool any = !m_chart->locations.Get().empty();
        if (!any) {
            SetFirstCell(m_table, tr("No locations selected. All locations will be included."),
                         style()->standardIcon(QStyle::SP_MessageBoxInformation));
        }
        // Without locations the only row is the hint, so the table is disabled and "Remove all"
        // has nothing to do.
        m_table->setEnabled(any);
        m_removeAllAction->setEnabled(any);
    });
    QToolBar* toolBar = MakePanelToolBar(*this, *m_table, m_addAction, m_removeAction);
    m_removeAllAction = toolBar->addAction(MakeIcon(QStringLiteral("remove_all.png")), tr("Remove all"));
    ConnectCommand(m_addAction, this, [this] { Add(); });
    ConnectCommand(m_removeAction, m_table, [this] { Q_EMIT m_table->DeletePressed(); });
    ConnectCommand(m_removeAllAction, this, [this] { RemoveAll(); });
}

void ChartLocationsWidget::Update()
{
    m_table->ScheduleUpdate();
}

void ChartLocationsWidget::Add()
{
    ConstObjectSet candidates;
    if (const domain::Project* project = GetProject()) {
        for (const domain::Location* location : project->GetLocations(false)) {
            if (!m_chart->HasLocation(location)) {
                candidates.insert(location);
            }
        }
    }
    // Polygons of the map view can serve as locations too. Without settings or a map view, only
    // the project's locations are offered.
    if (const presentation::Settings* settings = GetSettings()) {
        if (const presentation::MapViewSettings* map = settings->mapViewSettings.Get()) {
            for (const domain::Object* polygon : map->GetChildrenOfClass(presentation::Polygon::GetStaticClassId())) {
                if (!m_chart->HasLocation(polygon)) {
                    candidates.insert(polygon);
                }
            }
        }
    }
    // The candidates mix locations and polygons, so the dialog gets the class of their common
    // base.
    ObjectSelectionDialog dialog(domain::Object::GetStaticClassId(), candidates,
                                 ObjectSelectionDialog::AllowNew | ObjectSelectionDialog::MultipleSelection, this);
    dialog.exec();
    for (const domain::Object* object : dialog.GetSelection()) {
        m_chart->AddLocation(object);
    }
    m_table->ScheduleUpdate();
}

void ChartLocationsWidget::RemoveAll()
{
    // An empty set does not mean an empty chart: as the hint says, all locations are then
    // included.
    m_chart->ClearLocations();
    m_table->ScheduleUpdate();
}

}  // namespace mw::gui
