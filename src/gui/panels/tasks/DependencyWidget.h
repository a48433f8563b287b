#pragma once

#include <QWidget>

namespace mw::domain {
class Task;
}

namespace mw::gui {

/// Stand-in for the page of the predecessors or successors of a task: it says that the page comes
/// later.
class DependencyWidget : public QWidget {
public:
    DependencyWidget(domain::Task& task, bool predecessors, QWidget* parent);
};

}  // namespace mw::gui
