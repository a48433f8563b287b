#pragma once

#include <QVariant>

#include "gui/tables/KernelTableWidget.h"

namespace mw::domain {
class HaulResource;
class Object;
}

namespace mw::gui {

/// The load capacities of a haul resource, one per cut material, in the material's unit.
/// A material chosen in the empty last row gets the capacity typed there, else 10. Every
/// edit writes the whole capacity map in one step ("Set capacity", "Remove capacity").
/// Does not take ownership.
class HaulResourceCapacityWidget : public KernelTableWidget {
    Q_OBJECT

public:
    HaulResourceCapacityWidget(domain::HaulResource* haulResource, QWidget* parent);

    /// Whether the material picker offers `object`: a cut material without a capacity yet.
    bool IsOffered(const domain::Object& object) const;

protected:
    void Update() override;
    void OnDeletePressed() override;
    void OnItemChanged(int row, int column) override;
    void FillEntryRow(int row) override;

private:
    domain::HaulResource* m_haulResource;
    /// The capacity typed into the empty row before its material: no entry yet, so it
    /// lives here until a material takes it.
    QVariant m_entryCapacity;
};

}  // namespace mw::gui
