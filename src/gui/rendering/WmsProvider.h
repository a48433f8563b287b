#pragma once

#include <memory>

#include <QString>

#include "gui/rendering/AsyncRenderer.h"

namespace mw::gui {

class WmsClient;

/// Renders a map-service layer as one image of exactly the requested view, in the project's
/// coordinate system.
class WmsProvider : public AsyncRenderer {
    Q_OBJECT

public:
    /// `coordinateSystem` is the project's, fixed for the provider's life. The cache holds
    /// the preference "rendererCacheSize" pictures, a negative one counting as 0.
    WmsProvider(const QString& url, const QString& coordinateSystem);
    ~WmsProvider() override;

    /// Pool thread. A null image when the service does not answer within the time limit.
    QImage Render(const QRectF& rect, const QTransform& transform) const override;

private:
    std::unique_ptr<WmsClient> m_client;
    QString m_coordinateSystem;
};

}  // namespace mw::gui
