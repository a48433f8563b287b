#pragma once

#include <QWidget>

namespace mw::domain {
class Resource;
}

namespace mw::gui {

/// Stand-in for the page of the production rates of a resource: it says that the page comes later.
class ResourceWidget : public QWidget {
public:
    ResourceWidget(domain::Resource& resource, QWidget* parent);
};

}  // namespace mw::gui
