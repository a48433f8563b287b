#include "gui/shell/standins/CrashCapture.h"

namespace mw::gui {

QVariantMap MakeCrashEventDefaults()
{
    return {};
}

CrashCaptureHandle InitializeCrashCapture(const QVariantMap& /*eventDefaults*/, const QString& /*folder*/)
{
    return {};
}

void CloseCrashCapture(CrashCaptureHandle& /*handle*/)
{
}

void ShowPendingCrashReport() {}

}  // namespace mw::gui
