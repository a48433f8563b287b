#pragma once

#include "gui/tables/KernelTableWidget.h"

namespace mw::domain {
class Resource;
}

namespace mw::gui {

/// The materials a resource works, with its production rates per hour (the resource stores
/// them per second). A group without rates of its own shows those of its members; its first
/// edit makes the shown rates its own. Choosing a material in the empty last row gives it
/// one unit per hour; choosing another material in a row moves the row's rate to it. Each
/// edit is one step ("Set unit price", "Remove unit price"). Does not take ownership.
class ResourceWidget : public KernelTableWidget {
    Q_OBJECT

public:
    ResourceWidget(domain::Resource& resource, QWidget* parent);

protected:
    void Update() override;
    void OnDeletePressed() override;
    void OnItemChanged(int row, int column) override;

private:
    domain::Resource* m_resource;
};

}  // namespace mw::gui
