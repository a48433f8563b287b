#pragma once

#include <array>
#include <string>
#include <unordered_map>
#include <utility>
#include <optional>
#include <vector>

#include <QModelIndex>
#include <QStringList>

#include "gui/graphics/GraphicalView.h"
#include "serialization/StateObject.h"

class QBrush;
class QFont;

namespace mw::domain {
class Calendar;
class Dependency;
}
namespace mw::presentation {
class ObjectGridViewSettings;
}

namespace mw::gui {

/// The datasheet of one class of the project: one row per object in the outline of the
/// object tree, blank rows that belong to objects, a new row at the end in which typing
/// creates an object, and one column per property path of the view settings. Row order,
/// blank rows, heights, expansion and cell formats are dynamic properties of the row objects
/// (named by MakeSettingsKey), column widths and wrapping those of the view settings, so all
/// of it is saved and undone with the plan. Every edit is one transaction; the refresh that
/// follows rebuilds the rows. GUI thread only.
class ObjectGridView : public GraphicalView {
    Q_OBJECT

public:
    /// The grid feature is always added; the id of the Gantt view settings shows tasks.
    ObjectGridView(DocumentViewManager& manager, const ClassIdType& id, int features);
    ~ObjectGridView() override;

    const ClassIdType& GetClassId() const { return m_classId; }
    const QStringList& GetColumns() const { return m_columns; }
    /// The object of a row; null for blank rows and the new row.
    domain::Object* GetObjectOfRow(int row) const;
    /// The row's id (its 1-based place in tree order before sorting); -1 without one.
    int GetRowId(int row) const;
    /// The objects of all rows in table order.
    std::vector<domain::Object*> GetRowObjects() const;
    /// Keeps the rows' order in one step "Change row order": where it differs from the tree
    /// order, each object whose row moved gets its current row as its row property; in tree
    /// order the objects keep no row property. Returns whether the rows keep stored places.
    bool StoreRowOrder();
    /// Puts a new object, made under the parent of the objects around `row`, into the tree at
    /// that row: before the row's object, or in a blank row's place before the object the
    /// blank row belongs to. `sorted` (as StoreRowOrder returned it just before) gives it and
    /// the rows it pushes down their stored places.
    void PlaceNewObject(domain::Object& object, int row, bool sorted);
    /// Scrolls the object's row into sight once the refresh that follows this step has run.
    void RevealSoon(const domain::Object& object);
    /// Takes the location and filter among the objects as GraphicalView does, then selects and
    /// reveals the whole rows of the objects, in place of the rows selected before.
    void LocateObject(const ObjectSet& objects) override;
    /// An object with a row, or one the drawing shows.
    bool CanShowObject(const domain::Object& object) const override;

    void UpdateContents() override;
    const presentation::ViewSettings* GetViewSettings() const override;
    presentation::ViewSettings* GetViewSettings() override;
    ObjectSet GetSelectableObjects() const override;
    std::unordered_set<const domain::Object*> GetShownObjects() const override;
    void OnSelectionChanged(const ObjectSet& newSelection, const ObjectSet& oldSelection) override;
    bool IsObjectShown(const domain::Object& object) const override;
    bool CanSetActiveFilter() const override;
    void ClearSort() override;
    void UpdateGridActions() override;
    /// Blank rows: a value typed into a selection makes a task only of the one typed into.
    bool IsGridEntryRow(int row) const override;
    /// After a rebuild the active grid highlights the rows of the view's selection, wherever
    /// the rebuild moved them, so that what is drawn selected is what the commands act on.
    void FinishUpdate() override;
    void OnGridInsert() override;
    void OnGridDelete() override;

    // Columns: the view settings' list of property paths, their widths and wrapping.
    /// Keeps the non-empty paths; a list left empty keeps the current columns.
    void SetColumns(const QStringList& columns);
    void InsertColumn() override;
    void DeleteColumn() override;
    void SetColumnWrapText() override;
    void OnGridColumnResized(int column) override;
    void OnGridColumnMoved(int from, int to) override;

    // Cell formats, stored on the row objects; a selection without a qualifying cell
    // writes nothing.
    void SetGridFontBold(bool bold) override;
    void SetGridFontItalic(bool italic) override;
    void SetGridFontUnderline(bool underline) override;
    void SetGridFontFamily(const QString& family) override;
    void SetGridFontSize(int size) override;
    void SetGridFontColor(const QColor& color) override;
    void SetGridFillColor(const QColor& color) override;
    /// In one step, the format `name` of every selected cell of a property column whose row
    /// has an object; for bool, std::string, int and serialization::Color.
    template <class T>
    void SetCellProperty(const QString& name, const T& value);
    /// Removes the format `name` from the selected cells, as SetCellProperty writes it.
    void ClearCellProperty(const QString& name);
    /// In one step, the per-view property `name` of the objects of the selected rows.
    void SetRowProperty(const QString& name, const int& value);

    void UpdateFontActions() override;
    void AddContextMenuActions(QMenu& menu, gui::Table* table) override;
    void ShowColumnHeaderMenu(const QPoint& position) override;
    void ShowRowHeaderMenu(const QPoint& position) override;
    /// Column headers and the last row; neither row headers nor the "Add column..." column.
    int GetExcelExportFlags() const override;

    // Editing rows and cells; each command is one step and writes nothing when it would
    // change nothing.
    void OnGridModify(int topRow, int bottomRow, int leftColumn, int rightColumn) override;
    /// Adds blank rows before the first object at or below the selection.
    void InsertRows() override;
    /// Takes each object's own selected blank rows off it and removes the selected objects.
    void DeleteRows() override;
    void IndentObjects() override;
    void OutdentObjects() override;
    void OnGridRowMoved(int from, int to) override;
    void ExpandGridRow(int row) override;
    void CollapseGridRow(int row) override;
    void ExpandAll() override;
    void CollapseAll() override;
    void Expand() override;
    void Collapse() override;
    void OnGridRowResized(int row) override;
    /// The blank rows between `row` and the next object stay with it; the rest of that
    /// object's blank rows go to `newObject`.
    void SplitEmptyRows(int row, domain::Object* newObject);
    /// Moves the objects of the rows, in ascending order, by `levels` outline levels.
    void ChangeIndent(const std::vector<int>& rows, int levels);
    /// The selected rows for ChangeIndent by `levels` once its moves pass the check of the
    /// tasks' new parents and the user agreed where they make a task with something to lose a
    /// sum task; nothing when refused or declined. Nothing changes while it asks, and the rows
    /// returned make the moves that were asked about.
    std::optional<std::vector<int>> ConfirmIndent(int levels);

protected:
    /// Changes of shown rows' objects alone are written into those rows' cells and heights;
    /// anything that can add, remove, move or hide a row, or change the columns, is refused.
    bool UpdateChanged(const serialization::DiffStats& changes) override;
    /// What the last UpdateChanged that returned true wrote: the rows, ascending, by how many
    /// pixels each of them grew (one entry per row; negative where it shrank), and the
    /// changed links between shown tasks' rows.
    const std::vector<int>& GetChangedRows() const { return m_changedRows; }
    const std::vector<int>& GetChangedRowGrowths() const { return m_changedRowGrowths; }
    const std::vector<domain::Dependency*>& GetChangedLinks() const { return m_changedLinks; }
    /// The rows that the last UpdateChanged put in anew where rows came, went or moved: from
    /// `first`, `removed` rows of before became `added` rows (none when `first` is -1).
    struct Splice {
        int first = -1;
        int removed = 0;
        int added = 0;
    };
    const Splice& GetSplice() const { return m_splice; }
    void UpdateGridContents() override;
    void UpdateGridHeaders() override;

    /// The settings of the grid's class (the Gantt view's for the Gantt view).
    const presentation::ObjectGridViewSettings* GetGridSettings() const;
    presentation::ObjectGridViewSettings* GetGridSettings();

    const std::string& GetRowKey() const { return m_rowProperty.GetName(); }
    const std::string& GetRowHeightKey() const { return m_rowHeightProperty.GetName(); }
    const std::string& GetEmptyRowsKey() const { return m_emptyRowsProperty.GetName(); }
    const std::string& GetExpandedKey() const { return m_expandedProperty.GetName(); }
    bool IsUpdating() const { return m_updating; }
    /// The object of a row as the last rebuild placed it, without a lookup in the project;
    /// for the rebuild itself and the scene built right after it, before any row changes.
    domain::Object* GetBuiltObjectOfRow(int row) const
    {
        return row >= 0 && row < static_cast<int>(m_objectOfRow.size()) ? m_objectOfRow[static_cast<std::size_t>(row)]
                                                                         : nullptr;
    }

private:
    struct RowBuild;

    /// The columns and the row admission of the view as they are now.
    void PrepareBuild(RowBuild& build) const;
    /// Whether the object gets a row of the build.
    bool IsAdmitted(const domain::Object& object, const RowBuild& build) const;
    void AddObjectRows(domain::Object& object, int parentRow);
    /// Empties every cell of a kept row.
    void ClearRow(int row);
    /// The project's calendars whose lengths (in which duration cells count) differ from those
    /// the cells were last written with; those of now are kept for the next call.
    std::vector<const domain::Calendar*> TakeChangedCalendarLengths();
    /// The property paths of the view settings' columns.
    QStringList ReadColumns() const;
    /// The cells of the object in `row`; `id` is the row's id.
    void AddCells(domain::Object& object, int row, int id);
    /// The stored height of the row's object, else its fitted height.
    void ApplyRowHeights(const std::vector<int>& rows);
    /// Whether the rows' objects stand in the order of a walk of the object tree.
    bool FollowsTree() const;
    /// Brings rows in the tree's order to where a rebuild puts them after objects came, went or
    /// moved: the top-level branches from the first row that differs to the last are taken out
    /// and built again, and the ids below are renumbered. False (nothing changed) where the rows
    /// have a stored order or the change reaches too many of them.
    bool SpliceRows(RowBuild& build);
    /// Whether the object's children are those the rows were last built or spliced from.
    bool HasBuiltChildren(const domain::Object& object) const;
    /// Rows of one rebuild in their places before the sort.
    static bool CompareBuiltRows(const RowBuild& build, int rowA, int rowB);
    /// The selected cells in property columns whose rows have objects, with those objects.
    std::vector<std::pair<QModelIndex, domain::Object*>> GetFormatCells() const;
    /// The name of a per-cell format property: "<view>/<path>/<format>".
    std::string MakeCellKey(const QString& path, const char* format) const;
    /// Whether OnGridModify may write the cells now: true unless leading spaces typed into
    /// names make a task with something to lose a sum task. Then the question comes once the
    /// editor has closed, and the edit runs again after a Yes.
    bool AskAboutTypedIndents(int topRow, int bottomRow, int leftColumn, int rightColumn);
    /// Writes the cell's value to its property; a quantity the task's material cannot measure
    /// is refused with what it lacks.
    void WriteCell(domain::Object& object, int column, const QVariant& value);
    /// Reads the rows' cells from their objects again after an edit, whatever it changed.
    void ShowRowsFromObjects(int topRow, int bottomRow);
    /// The distinct rows of the selected cells, ascending.
    std::vector<int> GetSelectedRows() const;
    void SetExpanded(const std::vector<domain::Object*>& objects, bool expanded, const QString& message);

    ClassIdType m_classId;
    /// The class's own sheet, which shows nothing but the cells; the Gantt view draws more.
    const bool m_sheetOnly;
    QStringList m_columns;
    bool m_updating = false;
    bool m_modifying = false;
    /// The user agreed to the sum tasks that the names of the running edit make.
    bool m_typedIndentAgreed = false;
    /// The grid's selection and the view's are being brought in line: neither follows the
    /// other meanwhile.
    bool m_syncingSelection = false;
    /// The running rebuild rewrites the rows' items of the last one where they stand.
    bool m_inPlace = false;
    std::string m_defaultFontFamily;
    int m_defaultFontSize = 0;
    /// The per-view names of a row's order, height, blank rows and expansion, made once per
    /// rebuild for the reads of every row; writes take their names.
    serialization::PropertyKey m_rowProperty{std::string()};
    serialization::PropertyKey m_rowHeightProperty{std::string()};
    serialization::PropertyKey m_emptyRowsProperty{std::string()};
    serialization::PropertyKey m_expandedProperty{std::string()};
    /// Each calendar of the project with its day, week, month and year as the cells read them.
    std::vector<std::pair<const domain::Calendar*, std::array<double, 4>>> m_calendarLengths;
    std::unordered_map<const domain::Object*, int> m_rowOfObject;
    std::vector<domain::Object*> m_objectOfRow;
    /// Per row as the last rebuild placed it: the stored order key, the number of blank
    /// rows before it and its expansion; a change of any of them moves rows.
    struct RowShape {
        int orderKey;
        int blanks;
        bool expanded;
    };
    std::vector<RowShape> m_rowShapes;
    /// The children of every object that the last rebuild walked, in their order then.
    std::unordered_map<const domain::Object*, domain::ObjectList> m_builtChildren;
    std::vector<int> m_changedRows;
    std::vector<int> m_changedRowGrowths;
    std::vector<domain::Dependency*> m_changedLinks;
    Splice m_splice;
    /// What a running UpdateGridContents has worked out once for all its rows.
    RowBuild* m_build = nullptr;
};

}  // namespace mw::gui
