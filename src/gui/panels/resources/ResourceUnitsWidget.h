#pragma once

#include "gui/tables/KernelTableWidget.h"

namespace mw::domain {
class HasResourceUnits;
class Object;
}

namespace mw::gui {

/// The resources with their units and the haul resources ("N/A" units) that a task or a
/// resource group holds. The editor offers only what the owner does not hold yet and, for a
/// group, nothing that contains the group. Each edit is one step ("Set resource units",
/// "Remove resource"). Does not take ownership.
class ResourceUnitsWidget : public KernelTableWidget {
    Q_OBJECT

public:
    ResourceUnitsWidget(domain::HasResourceUnits& owner, QWidget* parent);

    /// Whether the editor of the resource column offers `object`.
    bool IsOffered(const domain::Object& object) const;

protected:
    void Update() override;
    void OnDeletePressed() override;
    void OnItemChanged(int row, int column) override;

private:
    /// Takes the resource or haul resource off the owner.
    void Remove(const domain::Object* object);

    domain::HasResourceUnits* m_owner;
};

}  // namespace mw::gui
