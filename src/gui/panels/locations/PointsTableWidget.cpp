/*
 * Implements the editing of a point list once for all derived tables, which supply the points, the
 * point operations and the step names through virtual methods. A table row and the point of the
 * same index belong together, and the row after the last point is the entry row. Each handler
 * wraps its calls in one transaction.
 */
#include "gui/panels/locations/PointsTableWidget.h"

#include <functional>
#include <set>

#include "gui/foundation/Global.h"

namespace mw::gui {

namespace {

enum Column : int { Easting = 0, Northing = 1 };

}  // namespace

PointsTableWidget::PointsTableWidget(QWidget* parent)
    : KernelTableWidget({tr("Easting (X)"), tr("Northing (Y)")}, parent)
{
    m_newEntryRow = true;
    // The column delegates are made once: each SetColumnType makes a new one.
    SetColumnType(Easting, QMetaType::Double);
    SetColumnType(Northing, QMetaType::Double);
}

void PointsTableWidget::Update()
{
    const std::vector<geometry::Point>& points = GetPoints();
    for (int row = 0; row < static_cast<int>(points.size()); ++row) {
        const geometry::Point& point = points[static_cast<std::size_t>(row)];
        SetData(row, Easting, point.x);
        SetData(row, Northing, point.y);
        SetRowEditable(row, true);
    }
}

// Both coordinates are read whichever cell changed, and an empty one counts as 0. With three
// points, typing 5 as easting in row 3 fails the size test and appends (5, 0).
void PointsTableWidget::OnItemChanged(int row, int)
{
    const double x = GetValue<double>(row, Easting, 0.0);
    const double y = GetValue<double>(row, Northing, 0.0);
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    if (row < static_cast<int>(GetPoints().size())) {
        SetPoint(row, x, y);
    } else {
        AddPoint(x, y);
    }
    transaction.Commit(GetMessages().edit);
}

void PointsTableWidget::OnInsertPressed(int row)
{
    const int count = static_cast<int>(GetPoints().size());
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    // Without a current row the point is appended.
    InsertPoint(row >= 0 && row < count ? row : count, 0.0, 0.0);
    transaction.Commit(GetMessages().insert);
}

void PointsTableWidget::OnDeletePressed()
{
    // A row with both cells selected appears twice among the indexes; the set keeps it once, so
    // only one point is removed for it.
    std::set<int, std::greater<>> rows;
    for (const QModelIndex& index : GetSelectedIndexes()) {
        rows.insert(index.row());
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    // From the highest down, so that each row still names its point.
    for (const int row : rows) {
        // Passes over the entry row, which has no point yet.
        if (row < static_cast<int>(GetPoints().size())) {
            RemovePoint(row);
        }
    }
    transaction.Commit(GetMessages().remove);
}

}  // namespace mw::gui
