#pragma once

#include <QWidget>

namespace mw::domain {
class Task;
}

namespace mw::gui {

/// Stand-in for the page of the hauls a task may take part in: it says that the page comes later.
class AllowedHaulsWidget : public QWidget {
public:
    AllowedHaulsWidget(domain::Task& task, QWidget* parent);
};

}  // namespace mw::gui
