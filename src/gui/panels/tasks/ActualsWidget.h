#pragma once

#include <QWidget>

namespace mw::domain {
class Task;
}

namespace mw::gui {

/// Stand-in for the page of the actual records of a task: it says that the page comes later.
class ActualsWidget : public QWidget {
public:
    ActualsWidget(domain::Task& task, QWidget* parent);
};

}  // namespace mw::gui
