#pragma once

#include <memory>
#include <vector>

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QSize>
#include <QTextEdit>

#include "gui/graphics/GraphicsObjectItem.h"
#include "serialization/Types.h"

class QTextDocument;

namespace mw::presentation {
class TextBox;
}

namespace mw::gui {

class GraphicalView;

/// The scene item of a text box: rich text in a box whose size is fixed in device pixels and
/// whose centre is anchored at a scene point, with callout tips towards callout points.
/// Dragging a corner resizes the box in pixels, dragging the body moves its anchor; a
/// double click edits the text in place. The text is shown and edited only in its safe
/// form (no local resources), and a link opens, after asking, only for http and https.
class TextBoxGraphicsItem : public GraphicsObjectItem {
    Q_OBJECT

public:
    /// The item of a text box object; the text box is not owned.
    TextBoxGraphicsItem(presentation::TextBox* textBox, GraphicalView& view, QGraphicsItem* parent);
    /// Without object (previews, the map's task boxes); a width or height of -1 fits the box
    /// to the text. The caller's html is shown as given.
    TextBoxGraphicsItem(const QString& html, const QPointF& position, int width, int height, SceneWidget* sceneWidget,
                        QGraphicsItem* parent);
    ~TextBoxGraphicsItem() override;

    presentation::TextBox* GetObject() const { return m_textBox; }
    const QPointF& GetPosition() const { return m_position; }
    /// Device pixels.
    const QSize& GetSize() const { return m_size; }
    const std::vector<QPointF>& GetCalloutPoints() const { return m_calloutPoints; }
    QTextDocument& GetDocument() const { return *m_document; }
    QTextEdit* GetEditor() const { return m_editor.data(); }

    void SetPosition(const QPointF& position);
    /// The centre of the scene rect becomes the anchor, its pixel size the box size.
    void SetRect(const QRectF& sceneRect);
    void SetFont(const QFont& font);
    /// The whole text takes the colour; the geometry stays.
    void SetTextColor(const QColor& color);
    void SetCalloutPoints(const std::vector<QPointF>& points);
    void SetCalloutPoint(const QPointF& point);
    void ClearCalloutPoints();
    /// The box takes the size of the laid-out text, rounded up; the geometry is not refreshed.
    void AdjustSize();

    /// The box as a scene rect.
    QRectF GetBoxRect() const;
    /// The link target under a screen position; empty when none.
    QString GetAnchorAt(const QPoint& globalPos) const;
    /// Opens the in-place editor over the box (items of text box objects only).
    void StartEditing();
    /// The smallest box whose in-place editor over `widget` shows one line of `characters`
    /// average characters in the widget's font, in device pixels.
    static QSize GetLineBoxSize(const QWidget& widget, int characters);

    bool eventFilter(QObject* watched, QEvent* event) override;
    QRectF GetSceneRect() const override;
    QRectF GetRect() const override;
    /// The box about its anchor, in pixels.
    std::optional<DrawnExtent> GetDrawnExtent() const override;
    int GetPointCount() const override;
    QPointF GetPoint(int index) const override;
    void MovePoint(int index, const QPointF& delta, const QPoint& screenDelta) override;
    void Move(const QPointF& delta, const QPoint& screenDelta) override;
    void CommitMove() const override;
    using GraphicsItem::UpdateGeometry;

    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

    /// The box in device pixels.
    QRectF GetDeviceBox() const;
    /// Asks, then opens an http or https address; any other address is left alone.
    void OpenLink(const QString& anchor) const;
    /// Writes the editor's text into the object and closes the editor.
    void FinishEditing();

    QPointF m_position;
    QSize m_size;
    std::unique_ptr<QTextDocument> m_document;
    presentation::TextBox* m_textBox = nullptr;
    std::vector<QPointF> m_calloutPoints;
    QPointer<QTextEdit> m_editor;
    /// The object whose text the editor holds, read without the object when the item goes.
    serialization::ObjectIdType m_editedId{};
    bool m_fitText = false;
    QColor m_textColor;
    QFont m_font;
};

}  // namespace mw::gui
