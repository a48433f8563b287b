/*
 * Shows tasks under their locations, works out how much of a task lies left and right of a
 * station, and splits the ticked tasks there on Ok. The location picker and the station field
 * drive Update, which finds the locations concerned, hides the rows that the station misses and
 * fills the station and amount cells. Edits of those cells go through OnItemChanged, which
 * recalculates the row from the cell typed in. CollectSplitStations turns visible, ticked rows
 * into the list that the Ok button and accept both use. m_updating marks the dialog's own writes,
 * so that they are not taken for edits.
 */
#include "gui/panels/tasks/SplitByStationDialog.h"

#include <cmath>
#include <optional>
#include <unordered_set>

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "domain/core/Variant.h"
#include "domain/locations/HaulPartRouter.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "domain/tasks/QuantityIntervalMap.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/Collator.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Icons.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/ObjectValues.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/AxisSceneWidget.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/graphics/LocationAxis.h"
#include "gui/panels/tasks/TaskRun.h"
#include "gui/services/Help.h"
#include "gui/tables/ItemDelegate.h"
#include "gui/widgets/NumberEdit.h"
#include "gui/widgets/ObjectComboBox.h"
#include "utils/ScopedValueRollback.h"

namespace mw::gui {

namespace {

// Stations are read and written in this unit throughout the dialog, so the plain doubles passed
// between its methods mean the same length. It is empty without a project.
std::string GetLengthUnit()
{
    const domain::Project* project = GetProject();
    return project != nullptr ? project->lengthUnit() : std::string();
}

QVariant MakeQuantity(const domain::Quantity& quantity)
{
    return ToVariant(domain::Variant(quantity));
}

/// A cell's length in the project's length unit; none when it does not read as one.
std::optional<double> ToLength(const QVariant& value)
{
    const domain::Quantity length = ToQuantity(value).ConvertTo(GetLengthUnit(), nullptr);
    return length.IsValid() ? std::optional<double>(length.GetValue()) : std::nullopt;
}

domain::Object* GetRowObject(const QTreeWidgetItem& item)
{
    return ToObject(item.data(SplitByStationDialog::kNameColumn, Qt::UserRole));
}

void SetNameCell(QTreeWidgetItem& item, const domain::Object& object)
{
    item.setText(SplitByStationDialog::kNameColumn, QString::fromStdString(object.GetName()));
    item.setIcon(SplitByStationDialog::kNameColumn, GetClassIcon(object.GetClassId(), true));
    item.setData(SplitByStationDialog::kNameColumn, Qt::UserRole, MakeObjectItemVariant(&object, -1));
    // Rows start ticked, so a dialog opened from a plain task set splits the tasks that the
    // station hits unless ticks are removed.
    item.setCheckState(SplitByStationDialog::kNameColumn, Qt::Checked);
}

/// Writes the station and the amounts left and right of it into a task row.
void SetStationCells(QTreeWidgetItem& row, const domain::Task& task, double station, double left, double right)
{
    const domain::Material* material = task.GetMaterial();
    // A changed cell is reported as an item change, so callers hold m_updating; otherwise writing
    // one cell would set off another calculation of the same row.
    row.setData(SplitByStationDialog::kStationColumn, Qt::EditRole,
                MakeQuantity(domain::Quantity(station, GetLengthUnit())));
    row.setData(SplitByStationDialog::kLeftColumn, Qt::EditRole, MakeQuantity(domain::Quantity(left, material)));
    row.setData(SplitByStationDialog::kRightColumn, Qt::EditRole, MakeQuantity(domain::Quantity(right, material)));
}

}  // namespace

// Builds the whole dialog for the other two constructors, which only preset the picker, the
// station and the ticks. The axis may be null; Update then deals with the picked location alone.
SplitByStationDialog::SplitByStationDialog(const domain::TaskSet& tasks, LocationAxis* axis, QWidget* parent)
    : DialogBase<QDialog>(tr("Split Tasks by Station"), parent), m_axis(axis)
{
    SetHelpTopic(*this, HelpTopic::HowToSplitAndMergeTasks);
    // The picker's filter below looks into m_tasksByLocation, so the groups have to exist before
    // the picker is made.
    GroupTasksByLocation(tasks);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("Location:"), this));
    m_locationBox = new ObjectComboBox(
        {domain::Location::GetStaticClassId()}, 0,
        [this](const domain::Object& object) {
            const auto* location = dynamic_cast<const domain::Location*>(&object);
            return location != nullptr && m_tasksByLocation.count(location) != 0;
        },
        this);
    m_locationBox->setEnabled(m_tasksByLocation.size() > 1);
    top->addWidget(m_locationBox);
    top->addWidget(new QLabel(tr("Station:"), this));
    m_stationEdit = new NumberEdit(this);
    m_stationEdit->SetType(NumberEdit::Quantity, true);
    top->addWidget(m_stationEdit);
    top->addStretch(1);

    auto* toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar->addAction(MakeIcon(QStringLiteral("select_restangular.png")), tr("Select all"), this,
                       &SplitByStationDialog::SelectAll);
    toolBar->addAction(MakeIcon(QStringLiteral("deselect.png")), tr("Clear selection"), this,
                       &SplitByStationDialog::ClearSelection);

    m_tree = new QTreeWidget(this);
    m_tree->setColumnCount(5);
    m_tree->setHeaderLabels({tr("Name"), tr("Quantity"), tr("Split station"), tr("Left quantity"),
                             tr("Right quantity")});
    // Qt's own triggers are off because the editable flag covers a whole row; OnItemDoubleClicked
    // opens an editor for the station and amount columns only.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setUniformRowHeights(true);
    for (int column = kQuantityColumn; column <= kRightColumn; ++column) {
        m_tree->setItemDelegateForColumn(column, new ItemDelegate(this));
    }
    QHeaderView* header = m_tree->header();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
    header->setStretchLastSection(false);
    // Room for the names beside the four number columns.
    m_tree->setMinimumSize(640, 280);

    const Collator collator;
    for (const domain::Object* object : SortKeysByName(collator, m_tasksByLocation)) {
        const auto& location = static_cast<const domain::Location&>(*object);
        auto* locationRow = new QTreeWidgetItem(m_tree);
        SetNameCell(*locationRow, location);
        const domain::TaskSet& locationTasks = m_tasksByLocation.at(&location);
        for (const domain::Object* taskObject :
             SortObjectsByName(std::unordered_set<const domain::Object*>(locationTasks.begin(), locationTasks.end()))) {
            const auto& task = static_cast<const domain::Task&>(*taskObject);
            auto* taskRow = new QTreeWidgetItem(locationRow);
            SetNameCell(*taskRow, task);
            taskRow->setData(kQuantityColumn, Qt::EditRole, MakeQuantity(task.get_quantity_u()));
            taskRow->setFlags(taskRow->flags() | Qt::ItemIsEditable);
        }
        locationRow->setExpanded(true);
    }

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(toolBar);
    layout->addWidget(m_tree);
    layout->addWidget(m_buttons);

    connect(m_tree, &QTreeWidget::itemChanged, this, &SplitByStationDialog::OnItemChanged);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &SplitByStationDialog::OnItemDoubleClicked);
    connect(m_locationBox, &ObjectComboBox::SelectionChanged, this, &SplitByStationDialog::Update);
    connect(m_stationEdit->lineEdit(), &QLineEdit::textChanged, this, &SplitByStationDialog::Update);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &SplitByStationDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &SplitByStationDialog::reject);
    // The first call fills the cells and hides the rows; it needs the picker, the field, the tree
    // and the buttons to exist.
    Update();
}

// Starts from one task of the set, whichever comes first in the set's order: its location is
// picked and its centre of mass becomes the station. With no tasks, the fields stay as the shared
// constructor left them.
SplitByStationDialog::SplitByStationDialog(const domain::TaskSet& tasks, QWidget* parent)
    : SplitByStationDialog(tasks, nullptr, parent)
{
    if (tasks.empty()) {
        return;
    }
    const domain::Task& first = **tasks.begin();
    m_locationBox->SetCurrentObject(first.location());
    m_stationEdit->SetQuantity(first.get_centerOfMass_u());
    m_stationEdit->setFocus(Qt::OtherFocusReason);
    m_stationEdit->selectAll();
}

namespace {

domain::TaskSet GetShownMustHaulTasks(const GraphicalView& view)
{
    domain::TaskSet tasks;
    for (const domain::Object* object : view.GetShownObjects()) {
        const domain::Task* task = domain::AsTask(object);
        if (task != nullptr && task->IsMustHaul()) {
            tasks.insert(const_cast<domain::Task*>(task));
        }
    }
    return tasks;
}

}  // namespace

// The cast gives null when the horizontal axis is not a LocationAxis; the dialog then works
// without an axis, and no station is preset.
SplitByStationDialog::SplitByStationDialog(GraphicalView& view, const QPointF& scenePosition)
    : SplitByStationDialog(GetShownMustHaulTasks(view),
                           dynamic_cast<LocationAxis*>(view.GetAxisSceneWidget().GetHorizontalAxis()), &view)
{
    // The view's selection gives the ticks: a location is ticked when one of its tasks is.
    std::unordered_set<const domain::Object*> selectedTasks;
    std::unordered_set<const domain::Location*> selectedLocations;
    for (domain::Object* object : view.GetSelection()) {
        if (const domain::Task* task = domain::AsTask(object)) {
            selectedTasks.insert(task);
            selectedLocations.insert(task->location());
        }
    }
    {
        // Ticks set here must not run OnItemChanged, which would redo the enabling and the Ok
        // button row by row; UpdateEnabling does it once below.
        const utils::ScopedValueRollback updating(m_updating, true);
        for (int top = 0; top < m_tree->topLevelItemCount(); ++top) {
            QTreeWidgetItem* locationRow = m_tree->topLevelItem(top);
            const auto* location = dynamic_cast<const domain::Location*>(GetRowObject(*locationRow));
            locationRow->setCheckState(kNameColumn,
                                       selectedLocations.count(location) != 0 ? Qt::Checked : Qt::Unchecked);
            for (int child = 0; child < locationRow->childCount(); ++child) {
                QTreeWidgetItem* taskRow = locationRow->child(child);
                taskRow->setCheckState(kNameColumn,
                                       selectedTasks.count(GetRowObject(*taskRow)) != 0 ? Qt::Checked : Qt::Unchecked);
            }
        }
    }
    UpdateEnabling();
    if (m_axis == nullptr) {
        return;
    }
    // More than one location may come back for a coordinate. The first gives the preset; Update
    // asks the axis again and takes in the others.
    const auto stations = m_axis->GetStationsAtCoordinate(scenePosition.x());
    if (!stations.empty()) {
        PresetStation(*stations.front().first, stations.front().second);
    }
}

SplitByStationDialog::~SplitByStationDialog() = default;

void SplitByStationDialog::GroupTasksByLocation(const domain::TaskSet& tasks)
{
    for (domain::Task* task : tasks) {
        // A task without a location (a sum task) has no group to show it in.
        if (const domain::Location* location = task->location()) {
            m_tasksByLocation[location].insert(task);
        }
    }
}

void SplitByStationDialog::PresetStation(const domain::Location& location, double station)
{
    m_locationBox->SetCurrentObject(&location);
    const domain::Project* project = GetProject();
    const int decimals =
        project != nullptr ? GetPropertyValue<int>(*project, QStringLiteral("decimalPlaces")).value_or(0) : 0;
    // The shared multiple helpers give whole numbers, which would drop the decimals.
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(station * scale) / scale;
    m_stationEdit->SetQuantity(domain::Quantity(rounded, GetLengthUnit()));
    m_stationEdit->setFocus(Qt::OtherFocusReason);
    m_stationEdit->selectAll();
}

std::optional<double> SplitByStationDialog::GetStationFieldValue() const
{
    // None while the text does not convert to a length, for example when it is half typed; Update
    // then hides all rows and Ok is off.
    const domain::Quantity station = ToQuantity(m_stationEdit->GetText()).ConvertTo(GetLengthUnit(), nullptr);
    return station.IsValid() ? std::optional<double>(station.GetValue()) : std::nullopt;
}

// Recomputes the rows from the picker and the field. Task rows of the matched locations get the
// new station, so stations typed into single rows are replaced when either input changes. Ticks
// are left alone, also on rows that become hidden.
void SplitByStationDialog::Update()
{
    const utils::ScopedValueRollback updating(m_updating, true);

    std::unordered_map<const domain::Location*, double> stations;
    const auto* location = dynamic_cast<const domain::Location*>(m_locationBox->GetCurrentObject());
    const std::optional<double> station = GetStationFieldValue();
    if (location != nullptr && station) {
        if (m_axis != nullptr) {
            // The station becomes a coordinate on the axis, and the axis then names the locations
            // there with their own stations. If station 100 of the picked location lies where
            // another location has station 40, the rows of the other are filled with 40.
            if (const std::optional<double> x = m_axis->GetCoordinate(*location, *station, false, nullptr, false)) {
                for (const auto& [placed, placedStation] : m_axis->GetStationsAtCoordinate(*x)) {
                    stations[placed] = placedStation;
                }
            }
        } else {
            stations[location] = *station;
        }
    }

    for (int top = 0; top < m_tree->topLevelItemCount(); ++top) {
        QTreeWidgetItem* locationRow = m_tree->topLevelItem(top);
        const auto found = stations.find(dynamic_cast<const domain::Location*>(GetRowObject(*locationRow)));
        locationRow->setHidden(found == stations.end());
        for (int child = 0; child < locationRow->childCount(); ++child) {
            QTreeWidgetItem* taskRow = locationRow->child(child);
            // Cells under a hidden location keep their old values; CollectSplitStations passes
            // over hidden rows, so these values are not used.
            if (found == stations.end()) {
                taskRow->setHidden(true);
                continue;
            }
            const auto& task = static_cast<const domain::Task&>(*GetRowObject(*taskRow));
            const double s = found->second;
            const auto [left, right] = domain::GetAmountsAroundStation(task, s);
            const std::optional<double> start = task.GetStartStation();
            const std::optional<double> end = task.GetEndStation();
            // Both ends count as hit: a task from 100 to 200 is shown for 100 and for 200 but not
            // for 201. A task without a start is not limited on that side, while one without an
            // end is hidden.
            taskRow->setHidden((start && *start > s) || !end || s > *end);
            SetStationCells(*taskRow, task, s, left, right);
        }
    }
    // Comes after the loop, because the collection depends on which rows are hidden now.
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(!CollectSplitStations().empty());
}

// Gives the tasks to split with their stations, in the order of the tree. A task row has to be
// visible, ticked and under a visible, ticked location.
std::vector<std::pair<domain::Task*, double>> SplitByStationDialog::CollectSplitStations() const
{
    std::vector<std::pair<domain::Task*, double>> splits;
    for (int top = 0; top < m_tree->topLevelItemCount(); ++top) {
        const QTreeWidgetItem* locationRow = m_tree->topLevelItem(top);
        // The tasks of an unticked location are not split, whatever their own ticks say.
        if (locationRow->isHidden() || locationRow->checkState(kNameColumn) != Qt::Checked) {
            continue;
        }
        for (int child = 0; child < locationRow->childCount(); ++child) {
            const QTreeWidgetItem* taskRow = locationRow->child(child);
            if (taskRow->isHidden() || taskRow->checkState(kNameColumn) != Qt::Checked) {
                continue;
            }
            domain::Task* task = domain::AsTask(GetRowObject(*taskRow));
            if (task == nullptr) {
                continue;
            }
            // The station comes from the row's cell and not from the field above, so an edited row
            // is split at its own station. A cell that does not read as a length leaves its task
            // out.
            if (const std::optional<double> station = ToLength(taskRow->data(kStationColumn, Qt::EditRole))) {
                splits.emplace_back(task, *station);
            }
        }
    }
    return splits;
}

std::unordered_map<domain::Task*, double> SplitByStationDialog::GetSplitStations() const
{
    const std::vector<std::pair<domain::Task*, double>> splits = CollectSplitStations();
    return std::unordered_map<domain::Task*, double>(splits.begin(), splits.end());
}

// Unticking a location greys out its tasks but keeps their ticks, so ticking it again brings back
// the former choice. This has to be called after ticks were changed under m_updating, when
// OnItemChanged did not follow them.
void SplitByStationDialog::UpdateEnabling()
{
    for (int top = 0; top < m_tree->topLevelItemCount(); ++top) {
        QTreeWidgetItem* locationRow = m_tree->topLevelItem(top);
        const bool enabled = locationRow->checkState(kNameColumn) == Qt::Checked;
        for (int child = 0; child < locationRow->childCount(); ++child) {
            locationRow->child(child)->setDisabled(!enabled);
        }
    }
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(!CollectSplitStations().empty());
}

// Recalculates a row after an edit: a left or right amount gives the station, a station gives both
// amounts, and a change in the name column is treated as a tick.
void SplitByStationDialog::OnItemChanged(QTreeWidgetItem* item, int column)
{
    if (m_updating || item == nullptr || GetRowObject(*item) == nullptr) {
        return;
    }
    const utils::ScopedValueRollback updating(m_updating, true);

    const domain::Task* task = domain::AsTask(GetRowObject(*item));
    if (task != nullptr && (column == kLeftColumn || column == kRightColumn)) {
        const domain::Material* material = task->GetMaterial();
        const domain::Quantity typed =
            ToQuantity(item->data(column, Qt::EditRole)).ConvertTo(material != nullptr ? material->unit() : "", material);
        // Unreadable input stops here; the station and the opposite amount keep their last values.
        if (!typed.IsValid()) {
            return;
        }
        // Both amounts are brought down to the left one: with 100 in all, 30 typed on the right
        // means 70 on the left.
        const double left =
            column == kLeftColumn ? typed.GetValue() : task->get_quantity_u().GetValue() - typed.GetValue();
        const domain::StationAtAmount at = domain::GetStationAtAmount(*task, left);
        // All three cells are rewritten from the result, the typed one included, so that they
        // agree with one another.
        SetStationCells(*item, *task, at.station, at.before, at.after);
    } else if (task != nullptr && column == kStationColumn) {
        const std::optional<double> station = ToLength(item->data(column, Qt::EditRole));
        if (!station) {
            return;
        }
        const auto [left, right] = domain::GetAmountsAroundStation(*task, *station);
        SetStationCells(*item, *task, *station, left, right);
    } else if (column == kNameColumn) {
        const bool enabled = item->checkState(kNameColumn) == Qt::Checked;
        // A task row has no children, so for it this loop does nothing and only the Ok button is
        // brought up to date.
        for (int child = 0; child < item->childCount(); ++child) {
            item->child(child)->setDisabled(!enabled);
        }
        m_buttons->button(QDialogButtonBox::Ok)->setEnabled(!CollectSplitStations().empty());
    }
}

void SplitByStationDialog::OnItemDoubleClicked(QTreeWidgetItem* item, int column)
{
    // Location rows fail the flag test, since only task rows were made editable; the name and
    // quantity columns fall outside the range.
    if (item != nullptr && column >= kStationColumn && column <= kRightColumn && GetRowObject(*item) != nullptr &&
        (item->flags() & Qt::ItemIsEditable) != 0) {
        m_tree->editItem(item, column);
    }
}

void SplitByStationDialog::SetTicks(Qt::CheckState state)
{
    // One pass instead of a change report per row: the enabling follows once at the end.
    {
        const utils::ScopedValueRollback updating(m_updating, true);
        // Hidden rows are ticked or unticked as well, so the choice also holds for tasks that come
        // into sight when the station is changed later.
        for (int top = 0; top < m_tree->topLevelItemCount(); ++top) {
            QTreeWidgetItem* locationRow = m_tree->topLevelItem(top);
            locationRow->setCheckState(kNameColumn, state);
            for (int child = 0; child < locationRow->childCount(); ++child) {
                locationRow->child(child)->setCheckState(kNameColumn, state);
            }
        }
    }
    UpdateEnabling();
}

void SplitByStationDialog::SelectAll()
{
    SetTicks(Qt::Checked);
}

void SplitByStationDialog::ClearSelection()
{
    SetTicks(Qt::Unchecked);
}

void SplitByStationDialog::accept()
{
    const std::vector<std::pair<domain::Task*, double>> splits = CollectSplitStations();
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    // One router for the whole run: the network does not change while tasks are split.
    domain::HaulPartRouter router(*GetProject());
    RunTaskSteps(tr("Splitting tasks..."), this, splits.size(),
                 [&](std::size_t index) { splits[index].first->SplitByStation(splits[index].second, router); });
    // Commit comes after the last step, so an exception from a split skips it and leaves the
    // dialog open. The base accept is named in full, as a plain accept() would call this method
    // again.
    transaction.Commit(tr("Split tasks by station"));
    QDialog::accept();
}

}  // namespace mw::gui
