#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QVariant>

#include "gui/graphics/GraphicalView.h"
#include "presentation/reports/Report.h"

class QBrush;

namespace mw::gui {

/// One report definition as a read-only grid, laid out as a list (bold groups, indented
/// levels, a grand-total row) or as a cross tabulation. Dragging a column header reorders
/// the report's columns; clicking one makes it the first sort key. Closes itself when the
/// report leaves the document.
class ReportView : public GraphicalView {
    Q_OBJECT

public:
    /// The report must outlive the view (the view closes when it goes).
    ReportView(DocumentViewManager& manager, presentation::Report& report);
    ~ReportView() override;

    const presentation::ViewSettings* GetViewSettings() const override;
    presentation::ViewSettings* GetViewSettings() override;
    void OnActivated() override;
    void OnDeactivated() override;
    bool CanSetActiveFilter() const override;
    int GetExcelExportFlags() const override;
    /// The objects the report lists, whose rows hold no items of their own.
    ObjectSet GetSelectableObjects() const override;

    presentation::Report& GetReport() const { return m_report; }
    /// The object whose values the grid row shows; null for group and total rows, and in a
    /// cross tabulation.
    const domain::Object* GetObjectOfRow(int row) const;
    /// Selects the rows of the objects among them and scrolls the first into sight.
    void ShowObjects(const ObjectSet& objects) override;

    /// The header handlers: a moved section (visual indexes) and a clicked sort indicator.
    void OnColumnMoved(int logicalIndex, int oldVisualIndex, int newVisualIndex);
    void OnSortIndicatorChanged(int logicalIndex, Qt::SortOrder order);

protected:
    /// The tab follows the report's name, also while another tab is in front.
    void FinishUpdate() override;
    void UpdateGridHeaders() override;
    void UpdateGridContents() override;

private:
    struct ColumnFormat;

    /// Makes the read-only cell at (row, column) with the value (none: an empty cell) and
    /// the bold font or not.
    using CellMaker = std::function<void(int row, int column, const QVariant* value, bool bold)>;

    /// The row's cells and then its descendants' depth first; the root adds no row.
    void AddRows(const presentation::Report::Row& row, int depth, int& nextRow, const CellMaker& makeCell);
    /// `listShown`: the grid holds the list of the refresh before, whose items it may keep.
    /// True when the total row's first cell holds a total, so that its header must name it.
    bool FillList(const presentation::Report::Row& root, const QBrush& totalBrush, bool listShown);
    /// No rows, no columns.
    void ClearGrid();
    /// Row headers 1, 2, 3 ... for all rows.
    void NumberRows();
    /// False when the tabulation has no rows or no columns.
    bool FillCrosstab(const presentation::Report::Row& root, const QBrush& totalBrush);
    /// The display value of a cell of report column `column`; invalid for an empty value.
    /// Valid until the next call for the column or the next refresh.
    const QVariant& FormatCellValue(std::size_t column, const domain::Variant& value) const;
    /// A count of report column `column` as a plain number; null when the value is no count.
    /// Valid until the next call for the column.
    const QVariant* FormatCount(std::size_t column, const domain::Variant& value) const;
    /// The display value of report column `column` for an object, read and converted as the
    /// grids show the object's property (its calendar, the texts made for it).
    QVariant FormatObjectCell(std::size_t column, const domain::Object& object) const;
    /// The display value of the row's cell: a count where the row aggregates, else as
    /// FormatCellValue, or as FormatObjectCell where the row's object decides what it shows.
    const QVariant& FormatRowCell(const presentation::Report::Row& row, std::size_t column) const;
    /// The bucket text of a value of report column `column` ("low - high", "low -").
    QVariant FormatGroupKey(std::size_t column, const domain::Variant& value) const;

    presentation::Report& m_report;
    bool m_updating = false;
    /// Whether the grid holds a list, filled by the last refresh.
    bool m_listShown = false;
    /// One per report column, for the refresh that runs.
    std::vector<ColumnFormat> m_columnFormats;
    /// Per grid row of a list, the object whose values it shows (null for group and total rows).
    std::vector<const domain::Object*> m_rowObjects;
};

}  // namespace mw::gui
