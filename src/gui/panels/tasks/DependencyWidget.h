#pragma once

#include <unordered_map>

#include <QVariant>

#include "gui/tables/KernelTableWidget.h"

namespace mw::domain {
class Task;
}

namespace mw::gui {

/// The table of one task's predecessors or successors. Each edit of a row replaces its
/// dependency by one built from the whole row ("Create dependency"); the empty last row
/// makes a new one. The material dependencies that the project derives for the task follow
/// the task's own, read-only. Does not take ownership of the task.
class DependencyWidget : public KernelTableWidget {
    Q_OBJECT

public:
    DependencyWidget(domain::Task& task, bool predecessors, QWidget* parent);
    ~DependencyWidget() override;

protected:
    void Update() override;
    void OnDeletePressed() override;
    void OnItemChanged(int row, int column) override;

private:
    domain::Task& m_task;
    bool m_predecessors;
    /// Per row, the dependency that an edit since the last rebuild put in the row's place.
    std::unordered_map<int, QVariant> m_replaced;
};

}  // namespace mw::gui
