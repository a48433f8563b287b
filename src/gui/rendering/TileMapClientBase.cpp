/*
 * Marks failure pictures by a text entry inside the QImage itself, so the mark travels with its
 * copies through callbacks and caches.
 */
#include "gui/rendering/TileMapClientBase.h"

namespace mw::gui {

namespace {

const QString& FailureKey()
{
    static const QString key = QStringLiteral("mw-failure");
    return key;
}

}  // namespace

QImage MarkFailureImage(QImage image)
{
    image.setText(FailureKey(), QStringLiteral("1"));
    return image;
}

bool IsFailureImage(const QImage& image)
{
    return !image.text(FailureKey()).isEmpty();
}

}  // namespace mw::gui
