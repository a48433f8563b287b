#pragma once

#include <memory>

#include <QBrush>
#include <QGraphicsItem>
#include <QString>

class QTextDocument;

namespace mw::charts {

/// The box of a chart cursor: an HTML table drawn 10 pixels right of and below the anchor, or
/// left of and above it where the visible area ends. The document loads no resource but the
/// `data:` PNG images of the text itself.
class ToolTip : public QGraphicsItem {
public:
    explicit ToolTip(QGraphicsItem* parent);
    ~ToolTip() override;

    /// Repaints when the anchor moves (in the parent's coordinates).
    void SetPosition(const QPointF& position);
    const QPointF& GetPosition() const { return m_position; }
    /// Lays the document out again only when the text differs from the last one set.
    void SetText(const QString& html);
    const QString& GetText() const { return m_text; }
    void Show(const QPointF& position, const QString& html);
    void Clear() { SetText(QString()); }
    const QTextDocument& GetDocument() const { return *m_document; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QPointF m_position;
    std::unique_ptr<QTextDocument> m_document;
    QString m_text;
    QBrush m_borderBrush;
    QBrush m_backgroundBrush;
};

}  // namespace mw::charts
