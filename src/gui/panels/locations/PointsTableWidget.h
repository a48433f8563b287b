#pragma once

#include <vector>

#include "geometry/Point.h"
#include "gui/tables/KernelTableWidget.h"

namespace mw::gui {

/// The base of the tables of the corner points of an outline: easting and northing per row,
/// an empty last row that appends a point, Insert of (0, 0) before the current row (appended
/// without one), and Delete of the selected rows from the highest down. Each edit is one
/// step under the messages of the derived table.
class PointsTableWidget : public KernelTableWidget {
    Q_OBJECT

public:
    explicit PointsTableWidget(QWidget* parent);

protected:
    struct Messages {
        QString edit;
        QString insert;
        QString remove;
    };

    virtual const std::vector<geometry::Point>& GetPoints() const = 0;
    virtual void SetPoint(int index, double x, double y) = 0;
    virtual void AddPoint(double x, double y) = 0;
    /// Before `index`; `index` equal to the number of points appends.
    virtual void InsertPoint(int index, double x, double y) = 0;
    virtual void RemovePoint(int index) = 0;
    virtual Messages GetMessages() const = 0;

    void Update() override;
    void OnItemChanged(int row, int column) override;
    void OnInsertPressed(int row) override;
    void OnDeletePressed() override;
};

}  // namespace mw::gui
