#pragma once

#include "gui/tables/KernelTableWidget.h"

namespace mw::domain {
class Material;
}

namespace mw::gui {

/// The resources that produce a material, with their production rates per hour (the
/// resources store them per second). Choosing a resource in the empty last row gives it a
/// rate of one unit per hour; choosing another resource in a row moves the row's rate to it.
/// Each edit is one step ("Edit resources", "Remove resource"). Does not take ownership.
class MaterialResourceWidget : public KernelTableWidget {
    Q_OBJECT

public:
    MaterialResourceWidget(domain::Material& material, QWidget* parent);

protected:
    void Update() override;
    void OnDeletePressed() override;
    void OnItemChanged(int row, int column) override;

private:
    domain::Material& m_material;
};

}  // namespace mw::gui
