#pragma once

#include <QWidget>

namespace mw::domain {
class Material;
}

namespace mw::gui {

/// Stand-in for the page of the units of a material: it says that the page comes later.
class UnitsWidget : public QWidget {
public:
    UnitsWidget(domain::Material& material, QWidget* parent);
};

}  // namespace mw::gui
