#pragma once

#include <QWidget>

namespace mw::domain {
class Material;
}

namespace mw::gui {

/// Stand-in for the page of the production rates of the resources for a material: it says that the
/// page comes later.
class MaterialResourceWidget : public QWidget {
public:
    MaterialResourceWidget(domain::Material& material, QWidget* parent);
};

}  // namespace mw::gui
