/*
 * Edits the centerline of a location as a table of stations and points, with a tool bar to remap
 * or remove all of them. The table reads the centerline in Update and, after an edit, builds a new
 * one from its rows and stores it whole in a transaction. The tool bar commands change the same
 * centerline from outside the table, so they schedule its update afterwards, while the
 * centerline's changed signal keeps the two actions enabled or disabled to match.
 */
#include "gui/panels/locations/LocationCenterlineWidget.h"

#include <optional>
#include <set>

#include <QAction>
#include <QToolBar>
#include <QVBoxLayout>

#include "domain/core/Quantity.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Icons.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/ModelWorkGuard.h"
#include "gui/foundation/ValueText.h"
#include "gui/services/Help.h"
#include "gui/tables/KernelTableWidget.h"
#include "gui/widgets/CoordinateSpanDialog.h"

namespace mw::gui {

namespace {

enum Column : int { Station = 0, Easting = 1, Northing = 2 };

class Table : public KernelTableWidget {
public:
    Table(domain::Location& location, QWidget* parent)
        : KernelTableWidget({tr("Station"), tr("Easting (X)"), tr("Northing (Y)")}, parent), m_location(&location)
    {
        // Keeps an empty last row in which a new point is typed; OnItemRangeChanged has to tell it
        // from the rows that hold points.
        m_newEntryRow = true;
        // The column delegates are made once: each SetColumnType makes a new one.
        SetColumnType(Station, qMetaTypeId<NumberItem>());
        SetColumnType(Easting, QMetaType::Double);
        SetColumnType(Northing, QMetaType::Double);
    }

protected:
    void Update() override
    {
        const std::string unit = m_location->GetProject().lengthUnit.Get();
        int row = 0;
        // The centerline is ordered by station, so the rows are too, and a point with a changed
        // station moves to its new place at the next update.
        for (const auto& [station, point] : m_location->centerline.Get()) {
            SetData(row, Station, ToVariant(domain::Variant(domain::Quantity(station, unit))));
            SetData(row, Easting, point.x);
            SetData(row, Northing, point.y);
            SetRowEditable(row, true);
            ++row;
        }
    }

    /// Every edit arrives here once, as a range.
    void OnItemChanged(int, int) override {}

    void OnItemRangeChanged(int, int lastRow, int, int) override
    {
        // The station is the key of a point, so an edited one cannot be changed in place. All rows
        // are read again, not just the edited range, and the result replaces the stored
        // centerline.
        Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
        const domain::Location::Centerline& old = m_location->centerline.Get();
        // A row without a station goes after the last station of the centerline as it stood.
        const double defaultStation = old.empty() ? 0.0 : old.rbegin()->first + 1.0;
        // The empty last row is read only when it was edited.
        const int rowCount = GetRowCount();
        // With three points there are four rows. An edit in the second reads three rows, an edit
        // in the fourth reads all four. Read every time, the empty row would add a point at 0, 0
        // with each edit.
        const int rows = lastRow == rowCount - 1 ? rowCount : rowCount - 1;
        domain::Location::Centerline centerline;
        for (int row = 0; row < rows; ++row) {
            const double station = GetStation(row).value_or(defaultStation);
            // When two rows have the same station, the lower row wins and one point is left. A
            // coordinate that cannot be read counts as 0.
            centerline.insert_or_assign(station,
                                        geometry::Point{GetValue<double>(row, Easting, 0.0),
                                                        GetValue<double>(row, Northing, 0.0)});
        }
        m_location->centerline.Set(centerline);
        transaction.Commit(tr("Edit location centerline point"));
    }

    void OnDeletePressed() override
    {
        Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
        // A row with several selected cells gives an index for each, and the set folds them into
        // one station. Deleting by station also stays right when rows move, and the empty last
        // row, which has no station, is passed over.
        std::set<double> stations;
        for (const QModelIndex& index : GetSelectedIndexes()) {
            if (const std::optional<double> station = GetStation(index.row())) {
                stations.insert(*station);
            }
        }
        for (const double station : stations) {
            m_location->RemoveCenterlinePoint(station);
        }
        transaction.Commit(tr("Delete location centerline point"));
    }

    bool CanInsert() const override { return false; }

private:
    // A cell holds either a NumberItem or a plain value that may convert to a number. Text such as
    // "12.5" gives 12.5; an empty cell or "abc" gives nothing, which an edit replaces by the
    // default station.
    std::optional<double> GetStation(int row) const
    {
        const QVariant value = GetData(row, Station);
        if (value.userType() == qMetaTypeId<NumberItem>()) {
            return value.value<NumberItem>().value;
        }
        bool number = false;
        const double station = value.toDouble(&number);
        return number ? std::optional<double>(station) : std::nullopt;
    }

    domain::Location* m_location;
};

}  // namespace

LocationCenterlineWidget::LocationCenterlineWidget(domain::Location& location, QWidget* parent)
    : QWidget(parent), m_location(&location), m_table(new Table(location, this))
{
    SetHelpTopic(*this, ConceptsLocations);
    auto* toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_remapAction = toolBar->addAction(MakeIcon(QStringLiteral("location_configuration.png")), tr("Remap stations"),
                                       this, [this] { RunCommand([this] { OnRemap(); }); });
    m_removeAllAction = toolBar->addAction(MakeIcon(QStringLiteral("remove_all.png")), tr("Remove all"), this,
                                           [this] { RunCommand([this] { OnRemoveAll(); }); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addWidget(m_table);
    UpdateActions();
    // The signal reaches UpdateActions for changes made in the table as well as through the tool
    // bar.
    location.centerline.GetChangedSignal().Connect(*this, ModelCallback(this, [this] { UpdateActions(); }));
}

void LocationCenterlineWidget::UpdateActions()
{
    const std::size_t count = m_location->centerline.Get().size();
    // With a single point only "Remove all" is enabled; remapping takes at least two.
    m_remapAction->setEnabled(count > 1);
    m_removeAllAction->setEnabled(count > 0);
}

void LocationCenterlineWidget::OnRemap()
{
    {
        // The inner block destroys the dialog before the table is updated. When the dialog throws,
        // the update below is skipped.
        CoordinateSpanDialog dialog(m_location, this);
        // A cancelled dialog throws, which ends the command silently.
        dialog.exec();
    }
    m_table->ScheduleUpdate();
}

void LocationCenterlineWidget::OnRemoveAll()
{
    // No transaction of its own: the change is the object dialog's.
    m_location->centerline.Set({});
    m_table->ScheduleUpdate();
}

}  // namespace mw::gui
