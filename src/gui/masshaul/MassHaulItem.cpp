/*
 * Gives the answers of a plain arc end, so a subclass overrides just what differs: haul point
 * follows x, no location, no offset, no look to refresh.
 */
#include "gui/masshaul/MassHaulItem.h"

namespace mw::gui {

MassHaulItem::~MassHaulItem() = default;

bool MassHaulItem::HasFixedHaulPoint() const
{
    return false;
}

const domain::Location* MassHaulItem::GetLocation() const
{
    return nullptr;
}

bool MassHaulItem::IsIntersection() const
{
    return false;
}

bool MassHaulItem::IsTaskRect() const
{
    return false;
}

double MassHaulItem::GetHaulOffset() const
{
    return 0.0;
}

void MassHaulItem::RefreshLook(const MassHaulView&, bool) {}

}  // namespace mw::gui
