#pragma once

#include "gui/foundation/ScopedCursor.h"

namespace mw::gui {

/// The scoped cursor for long work: the busy cursor, or, suspended, no override cursor
/// at all, so that a dialog opened during busy work shows the normal arrow.
class WaitCursor : public ScopedCursor {
public:
    explicit WaitCursor(bool suspend = false);
};

}  // namespace mw::gui
