#include "charts/ToolTip.h"

#include <unordered_map>

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QTextDocument>
#include <QUrl>

namespace mw::charts {

namespace {

/// Loads only the Base64 PNG images of `data:` URLs, decoded once per distinct image; every
/// other resource (files, the network, relative names) stays unloaded.
class DataImageDocument : public QTextDocument {
public:
    QVariant loadResource(int type, const QUrl& name) override
    {
        if (type != QTextDocument::ImageResource || name.scheme() != QLatin1String("data")) {
            return {};
        }
        const QString url = QString::fromLatin1(QByteArray::fromPercentEncoding(name.toEncoded()));
        const auto cached = m_images.find(url);
        if (cached != m_images.end()) {
            return cached->second;
        }
        static const QLatin1String marker("image/png;base64,");
        const qsizetype start = url.indexOf(marker);
        QImage image;
        if (start >= 0) {
            const QByteArray data = QByteArray::fromBase64(url.mid(start + marker.size()).trimmed().toLatin1());
            image.loadFromData(data, "PNG");
        }
        return m_images.emplace(url, image).first->second;
    }

private:
    std::unordered_map<QString, QImage> m_images;
};

}  // namespace

ToolTip::ToolTip(QGraphicsItem* parent) : QGraphicsItem(parent), m_document(std::make_unique<DataImageDocument>())
{
    const QPalette palette;
    m_borderBrush = palette.brush(QPalette::Current, QPalette::Text);
    m_backgroundBrush = palette.brush(QPalette::Current, QPalette::Base);
}

ToolTip::~ToolTip() = default;

void ToolTip::SetPosition(const QPointF& position)
{
    // QPointF compares fuzzily.
    if (position != m_position) {
        m_position = position;
        update();
    }
}

void ToolTip::SetText(const QString& html)
{
    // Compared with the text last set: the document's own HTML is a rewritten form that never
    // equals it.
    if (html != m_text) {
        m_text = html;
        m_document->setHtml(html);
        update();
    }
}

void ToolTip::Show(const QPointF& position, const QString& html)
{
    SetPosition(position);
    SetText(html);
}

QRectF ToolTip::boundingRect() const
{
    return parentItem() != nullptr ? parentItem()->boundingRect() : QRectF();
}

void ToolTip::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (m_document->isEmpty()) {
        return;
    }
    const QTransform transform = painter->worldTransform();
    const QPointF p = transform.map(m_position);
    QRectF clip = painter->hasClipping() ? transform.mapRect(painter->clipBoundingRect()) : QRectF();
    if (clip.isEmpty() && painter->device() != nullptr) {
        clip = QRectF(0.0, 0.0, painter->device()->width(), painter->device()->height());
    }
    const QSizeF size = m_document->size();
    const double x = clip.right() < p.x() + 10.0 + size.width() ? p.x() - 10.0 - size.width() : p.x() + 10.0;
    const double y = clip.bottom() < p.y() + 10.0 + size.height() ? p.y() - 10.0 - size.height() : p.y() + 10.0;

    painter->save();
    painter->resetTransform();
    painter->translate(x, y);
    painter->save();
    painter->setPen(QPen(m_borderBrush, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(m_backgroundBrush);
    painter->drawRect(QRectF(0.0, 0.0, size.width(), size.height()));
    painter->restore();
    painter->save();
    m_document->drawContents(painter);
    painter->restore();
    painter->restore();
}

}  // namespace mw::charts
