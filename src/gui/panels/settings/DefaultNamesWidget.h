#pragma once

#include <QWidget>

namespace mw::domain {
class Project;
}

namespace mw::gui {

/// Stand-in for the page of the name templates of new objects: it says that the page comes later.
class DefaultNamesWidget : public QWidget {
public:
    DefaultNamesWidget(domain::Project& project, QWidget* parent);
};

}  // namespace mw::gui
