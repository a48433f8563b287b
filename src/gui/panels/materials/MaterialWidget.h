#pragma once

#include <QWidget>

namespace mw::domain {
class Material;
}

namespace mw::gui {

/// Stand-in for the page of the suitabilities of a material: it says that the page comes later.
class MaterialWidget : public QWidget {
public:
    MaterialWidget(domain::Material& material, QWidget* parent);
};

}  // namespace mw::gui
