#pragma once

#include "gui/tables/KernelTableWidget.h"

namespace mw::domain {
class Material;
}

namespace mw::gui {

/// The predecessor materials of a material with their delays, or (successors mode) the
/// materials that list it as a predecessor; both modes edit the same links. The object
/// editor offers only materials whose link closes no cycle and is not there yet. The edits
/// change the materials inside the transaction that the hosting dialog holds open.
/// Does not take ownership of the material.
class MaterialDependencyWidget : public KernelTableWidget {
    Q_OBJECT

public:
    MaterialDependencyWidget(domain::Material& material, bool predecessors, QWidget* parent);

protected:
    void Update() override;
    void OnDeletePressed() override;
    void OnItemChanged(int row, int column) override;
    bool CanInsert() const override;

private:
    void RemoveLink(domain::Material& other);
    void MakeLink(domain::Material& other, const date::TimeDuration& delay);
    bool IsOffered(const domain::Material& other) const;

    domain::Material& m_material;
    bool m_predecessors;
};

}  // namespace mw::gui
