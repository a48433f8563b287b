#pragma once

#include <QWidget>

namespace mw::domain {
class Material;
}

namespace mw::gui {

/// Stand-in for the page of the predecessor or successor materials of a material: it says that the
/// page comes later.
class MaterialDependencyWidget : public QWidget {
public:
    MaterialDependencyWidget(domain::Material& material, bool predecessors, QWidget* parent);
};

}  // namespace mw::gui
