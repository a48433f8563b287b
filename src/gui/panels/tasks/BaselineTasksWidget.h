#pragma once

#include <QWidget>

namespace mw::domain {
class Baseline;
}

namespace mw::gui {

/// Stand-in for the page of the tasks of a baseline with their timing: it says that the page comes
/// later.
class BaselineTasksWidget : public QWidget {
public:
    BaselineTasksWidget(domain::Baseline& baseline, QWidget* parent);
};

}  // namespace mw::gui
