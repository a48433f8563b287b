#pragma once

#include <QString>
#include <QVariantMap>

namespace mw::gui {

/// Crash capture is not part of this build: these keep the start-up sequence in its place
/// and do nothing.
struct CrashCaptureHandle {};

QVariantMap MakeCrashEventDefaults();
CrashCaptureHandle InitializeCrashCapture(const QVariantMap& eventDefaults, const QString& folder);
void CloseCrashCapture(CrashCaptureHandle& handle);
/// Offers to send the report of an earlier crash; there is none without crash capture.
void ShowPendingCrashReport();

}  // namespace mw::gui
