#pragma once

#include <QWidget>

namespace mw::domain {
class HasResourceUnits;
}

namespace mw::gui {

/// Stand-in for the page of the resources and units of a task or resource: it says that the page
/// comes later.
class ResourceUnitsWidget : public QWidget {
public:
    ResourceUnitsWidget(domain::HasResourceUnits& owner, QWidget* parent);
};

}  // namespace mw::gui
