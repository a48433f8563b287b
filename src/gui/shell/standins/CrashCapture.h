#pragma once

namespace mw::gui {

/// Offers to send the report of an earlier crash; the review dialog is not part of this
/// build yet.
void ShowPendingCrashReport();

}  // namespace mw::gui
