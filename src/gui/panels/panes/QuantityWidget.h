#pragma once

#include <map>
#include <utility>
#include <vector>

#include <QStringList>

#include "domain/tasks/TaskTypes.h"
#include "gui/foundation/CommandPane.h"
#include "gui/foundation/ViewTypes.h"
#include "gui/tables/KernelTableWidget.h"
#include "serialization/Types.h"

namespace mw::presentation {
class Filter;
}

namespace mw::gui {

/// The quantities of tasks. One task that is no sum task shows its quantity intervals (start
/// station, end station, quantity), edited in place with an entry row for a new interval;
/// anything else shows an overview of the tasks it stands for: a row per location (two with
/// actual quantities), a column per material. The main window's "Quantities" pane follows
/// the selection; a task's dialog shows one bound to its task. Does not own its objects.
/// The window's object commands act on its cells (select, copy) and intervals (cut, delete),
/// never on the task; the others are disabled there.
class QuantityWidget : public KernelTableWidget, public CommandPane {
    Q_OBJECT

public:
    /// `object` may be null; `standalone`: the widget belongs to that object's dialog.
    QuantityWidget(domain::Object* object, bool standalone, QWidget* parent);

    /// Shows the quantities of the objects' tasks that `filter` passes (null: the project's
    /// default filter) at the next update.
    void SetObjects(const ObjectSet& objects, const presentation::Filter* filter);
    const ObjectSet& GetObjects() const { return m_objects; }
    /// The filter as last given, null for the default one.
    const presentation::Filter* GetFilter() const { return m_filter; }

    /// "Location" and a "name\n(unit)" label per material of the counted tasks for the
    /// overview or no tasks; the interval headers otherwise.
    static QStringList MakeHeaders(const domain::TaskSet& tasks, bool overview);

    bool IsPaneCommandEnabled(PaneCommand command) const override;
    void RunPaneCommand(PaneCommand command) override;

protected:
    void Update() override;
    void OnDeletePressed() override;
    void OnItemChanged(int row, int column) override;
    bool CanInsert() const override;
    bool CanDelete() const override;

private:
    /// The given objects that still exist: the selection may hold one that was destroyed
    /// before the main window hands over the next.
    ObjectSet GetLiveObjects() const;
    /// The one task of the interval layout's edits; null otherwise.
    domain::Task* GetEditedTask() const;
    /// The station ranges of the interval rows that hold a selected cell, each row once.
    std::map<int, std::pair<double, double>> GetSelectedRanges() const;
    void FillIntervals(const domain::Task& task);
    void FillOverview(const domain::TaskSet& tasks);

    ObjectSet m_objects;
    /// The ids of m_objects, by which they are looked up before use.
    std::vector<serialization::ObjectIdType> m_objectIds;
    /// Compared with the next filter given, never read: m_filterId finds the filter.
    const presentation::Filter* m_filter = nullptr;
    serialization::ObjectIdType m_filterId;
    bool m_standalone;
};

/// The main window's "Quantities" pane.
QuantityWidget* CreateQuantityWidget(QWidget* parent);

}  // namespace mw::gui
