#pragma once

#include <string>
#include <vector>

#include <QString>
#include <QWidget>

#include "gui/foundation/KernelWidgetBase.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTreeWidgetItem;

namespace mw::presentation {
class Report;
}

namespace mw::gui {

class ItemDelegate;
class ItemViewStateManager;
class PropertySelectionWidget;
class TreeOrderWidget;

/// The editor of one report definition: name, subject class, columns with their grouping,
/// interval, aggregate function and weight column, and four options. Every change is its
/// own undoable step.
class ReportWidget : public KernelWidgetBase<QWidget> {
    Q_OBJECT

public:
    /// The tree columns of the report's columns.
    enum Column { NameColumn = 0, GroupColumn, IntervalColumn, FunctionColumn, WeightColumn };

    /// `refreshAfterEdit`: each own change asks for an Update once the event loop runs again
    /// (nothing else refreshes the editor where it is used so).
    ReportWidget(QWidget* parent, bool refreshAfterEdit);
    ~ReportWidget() override;

    /// May be null: the editor is then disabled and empty. Does not take ownership.
    void SetReport(presentation::Report* report);
    presentation::Report* GetReport() const { return m_report; }

    /// Rebuilds every control from the report.
    void Update() override;
    /// The handler of the columns tree's item changes.
    void ItemChanged(QTreeWidgetItem* item, int column);

    QLineEdit* GetNameEdit() const { return m_nameEdit; }
    QComboBox* GetSubjectComboBox() const { return m_subjectComboBox; }
    PropertySelectionWidget* GetPropertySelection() const { return m_propertySelection; }
    TreeOrderWidget* GetColumnsWidget() const { return m_columnsWidget; }
    QCheckBox* GetHierarchyCheckBox() const { return m_hierarchyCheckBox; }
    QCheckBox* GetTotalsCheckBox() const { return m_totalsCheckBox; }
    QCheckBox* GetSummariesCheckBox() const { return m_summariesCheckBox; }
    QCheckBox* GetCrosstabCheckBox() const { return m_crosstabCheckBox; }

private:
    struct Interval {
        std::string name;
        QString text;
    };

    /// The frame of every change: nothing while Update runs, else one transaction
    /// committed under `undoText`, then the self-refresh when asked for.
    template <class Change>
    void Apply(const QString& undoText, Change&& change);
    void RemoveSelectedColumns();
    void UpdatePropertyTree();
    void UpdateColumnsTree();
    void FillColumns();

    presentation::Report* m_report = nullptr;
    bool m_updating = false;
    bool m_refreshAfterEdit;
    QLineEdit* m_nameEdit = nullptr;
    QComboBox* m_subjectComboBox = nullptr;
    PropertySelectionWidget* m_propertySelection = nullptr;
    TreeOrderWidget* m_columnsWidget = nullptr;
    QCheckBox* m_hierarchyCheckBox = nullptr;
    QCheckBox* m_totalsCheckBox = nullptr;
    QCheckBox* m_summariesCheckBox = nullptr;
    QCheckBox* m_crosstabCheckBox = nullptr;
    ItemDelegate* m_weightDelegate = nullptr;
    std::vector<Interval> m_intervals;
    ItemViewStateManager* m_propertiesState = nullptr;
    ItemViewStateManager* m_columnsState = nullptr;
};

}  // namespace mw::gui
