#pragma once

#include <memory>
#include <vector>

#include <QBrush>
#include <QGraphicsItem>
#include <QString>

class QTextDocument;
class QTextTable;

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
    /// A row of a table tooltip as its HTML shows it: the swatch's Base64 PNG, the name and the
    /// value text, both unescaped, and whether they are bold.
    struct Row {
        QString swatch;
        QString name;
        QString value;
        bool bold;
    };

    /// Lays the document out again only when the text differs from the last one set.
    void SetText(const QString& html);
    /// Shows `html`, a table of the heading across three columns and the rows. When the table
    /// shown has the same rows with the same swatches and names, only the heading, value and
    /// bold cells that changed are changed in the document: the same document as the text
    /// gives, without reading and building it again.
    void ShowTable(const QPointF& position, const QString& html, const QString& heading, std::vector<Row> rows);
    const QString& GetText() const { return m_text; }
    void Show(const QPointF& position, const QString& html);
    void Clear() { SetText(QString()); }
    const QTextDocument& GetDocument() const { return *m_document; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    /// Changes the cells of the table shown to the heading and rows; false when the document
    /// does not hold the table of the rows shown.
    bool UpdateTable(const QString& heading, const std::vector<Row>& rows);

    QPointF m_position;
    std::unique_ptr<QTextDocument> m_document;
    QString m_text;
    QBrush m_borderBrush;
    QBrush m_backgroundBrush;
    /// The table shown, when the text is one.
    bool m_table = false;
    QString m_heading;
    std::vector<Row> m_rows;
};

}  // namespace mw::charts
