/*
 * Turns the client's asynchronous map request into a blocking call: a local event loop runs until
 * the picture arrives or a timer ends it. Size and coordinate system are checked first, so a view
 * that cannot be drawn sends no request.
 */
#include "gui/rendering/WmsProvider.h"

#include <algorithm>
#include <optional>

#include <QEventLoop>
#include <QTimer>

#include "gui/foundation/Drawing.h"
#include "gui/foundation/Preferences.h"
#include "gui/rendering/MapNetworkSettings.h"
#include "gui/rendering/WmsClient.h"

namespace mw::gui {

WmsProvider::WmsProvider(const QString& url, const QString& coordinateSystem)
    : AsyncRenderer(static_cast<std::size_t>(std::max(GetPreferences().rendererCacheSize, 0))),
      m_client(std::make_unique<WmsClient>(url, nullptr)),
      m_coordinateSystem(coordinateSystem)
{
}

WmsProvider::~WmsProvider()
{
    Wait();
}

QImage WmsProvider::Render(const QRectF& rect, const QTransform& transform) const
{
    // The negated form also rejects NaN, which a comparison with <= 0 would let through.
    if (!(rect.width() > 0) || !(rect.height() > 0)) {
        return QImage();
    }
    const QRect device = transform.mapRect(rect).toRect();
    if (!device.isValid()) {
        return QImage();
    }
    // Checked here: the client's own fallback reads the current project, which belongs to
    // the GUI thread.
    if (m_coordinateSystem.isEmpty()) {
        return MakeTextImage(device.size(), tr("No project coordinate system defined"));
    }
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(GetMapTimeLimit());
    std::optional<QImage> result;
    m_client->GetMap(rect, device.size(), m_coordinateSystem, loop, [&](const QImage& image) {
        result = image;
        loop.quit();
    });
    // The callback may already have run inside GetMap, where quit() has no effect on a loop not
    // yet started; entering it then would wait out the whole time limit.
    if (!result) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return result.value_or(QImage());
}

}  // namespace mw::gui
