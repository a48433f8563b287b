/*
 * Picks the cursor its scoped base receives: a busy one, or null when suspended.
 */
#include "gui/foundation/WaitCursor.h"

#include <memory>

#include <QCursor>

namespace mw::gui {

WaitCursor::WaitCursor(bool suspend)
    : ScopedCursor(suspend ? std::unique_ptr<QCursor>() : std::make_unique<QCursor>(Qt::WaitCursor))
{
}

}  // namespace mw::gui
