#pragma once

namespace mw::gui {

/// The one-time copy of an earlier release's settings and user data; a later version brings
/// it. Does nothing.
void MigrateLegacyData();

}  // namespace mw::gui
