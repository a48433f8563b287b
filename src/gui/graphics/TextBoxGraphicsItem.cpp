#include "gui/graphics/TextBoxGraphicsItem.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QCursor>
#include <QDesktopServices>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QKeySequence>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QMessageBox>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolTip>
#include <QUrl>

#include "domain/core/Object.h"
#include "domain/locations/Location.h"
#include "gui/document/Document.h"
#include "gui/foundation/ActionCommand.h"
#include "gui/foundation/Drawing.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ObjectValues.h"
#include "gui/foundation/Transaction.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/graphics/PolygonGraphicsItem.h"
#include "gui/services/ActionManager.h"
#include "gui/views/DocumentView.h"
#include "gui/views/SceneWidget.h"
#include "gui/views/TextEdit.h"
#include "presentation/graphics/TextBox.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

/// The text as a rich-text document may show it: no local resources, and the bracketed
/// fields filled in as plain text.
QString MakeDisplayHtml(const presentation::TextBox& textBox, GraphicalView& view, const domain::Object* link)
{
    const auto* documentView = dynamic_cast<const DocumentView*>(&view);
    const presentation::TextFieldResolver resolver =
        [documentView, link](const std::string& field) -> std::optional<std::string> {
        const QString written = QLatin1Char('[') + QString::fromStdString(field) + QLatin1Char(']');
        // The value as it reads (a field nothing fills gives empty); the box escapes it.
        return FormatTextEdit(written, documentView, -1, -1, link).toStdString();
    };
    return QString::fromStdString(textBox.MakeSafeHtml(resolver));
}

/// Where the item aims a callout at another object's item: a location item of the map at the
/// station written in the text ("@1250"), else the item's centre.
std::optional<QPointF> FindCalloutPoint(const presentation::TextBox& textBox, const GraphicalView& view)
{
    const domain::Object* link = textBox.link();
    if (link == nullptr) {
        return std::nullopt;
    }
    const QGraphicsItem* item = view.GetObjectItem(link);
    if (item == nullptr) {
        return std::nullopt;
    }
    const auto* location = dynamic_cast<const domain::Location*>(link);
    if (location != nullptr && dynamic_cast<const PolygonGraphicsItem*>(item) != nullptr) {
        if (const std::optional<double> station = textBox.FindStationMarker()) {
            const geometry::Point point = location->GetCoordinateAtStation(*station);
            return QPointF(point.x, point.y);
        }
    }
    if (const auto* graphicsItem = dynamic_cast<const GraphicsItem*>(item)) {
        return graphicsItem->GetCenter();
    }
    return item->sceneBoundingRect().center();
}

/// Whether the key is one of those of the program's command `id` (its Undo or Redo).
bool IsCommandKey(const QKeyEvent& key, const char* id)
{
    const ActionManager* actions = ActionManager::GetInstance();
    const QAction* action = actions != nullptr ? actions->GetAction(QLatin1String(id)) : nullptr;
    return action != nullptr && action->shortcuts().contains(QKeySequence(key.keyCombination()));
}

/// The in-place editor of a text box: the next command hands what was typed back through it.
class TextBoxEditor : public QTextEdit, public InPlaceEditor {
public:
    TextBoxEditor(QWidget* parent, std::function<void()> commit) : QTextEdit(parent), m_commit(std::move(commit)) {}

    /// Shows `html` as the text the editing starts from.
    void Load(const QString& html)
    {
        setHtml(html);
        // Typing is what marks the document, not its loading.
        document()->setModified(false);
        m_loadedHtml = toHtml();
    }
    /// Whether the text differs from the one loaded: typed and taken back again is no change.
    bool HasChanges() const { return document()->isModified() && toHtml() != m_loadedHtml; }

    void CommitInPlaceEdit() override
    {
        if (m_commit) {
            m_commit();
        }
    }
    /// The item let the editor go: it is deleted later and hands nothing back meanwhile.
    void Release()
    {
        m_commit = nullptr;
        deleteLater();
    }

protected:
    bool event(QEvent* event) override
    {
        // The text edit claims the undo keys even with nothing of its own to take back, which
        // leaves the program's Undo and Redo deaf while the editor holds the focus (as it does
        // again after an undo brings back a new box's empty text). Other keys stay its own.
        if (event->type() == QEvent::ShortcutOverride) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            if ((!document()->isUndoAvailable() && IsCommandKey(*key, "Undo")) ||
                (!document()->isRedoAvailable() && IsCommandKey(*key, "Redo"))) {
                event->ignore();
                return true;
            }
        }
        return QTextEdit::event(event);
    }

private:
    std::function<void()> m_commit;
    QString m_loadedHtml;
};

/// Writes a text typed into the editor of an item that went (its scene rebuilt, its view
/// closed) into the box once the event that took the item is over, if the box is still there
/// in the same document: one step, as the editor's own end writes it.
void WriteTextLater(const serialization::ObjectIdType& id, const QString& html)
{
    Document* document = GetDocument();
    if (document == nullptr) {
        return;
    }
    QTimer::singleShot(0, document, [document, id, html] {
        auto* box = GetDocument() == document ? dynamic_cast<presentation::TextBox*>(FindObject(id)) : nullptr;
        if (box == nullptr) {
            return;
        }
        RunBehindBarrier([box, &html] {
            Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
            box->text.Set(html.toStdString());
            transaction.Commit(TextBoxGraphicsItem::tr("Edit text box"));
        });
    });
}

/// The closed tip from a callout point outside the box (inset by a pixel) to its border.
QPainterPath MakeCalloutTip(const QRectF& box, const QPointF& p)
{
    const double l = box.left() + 1.0;
    const double t = box.top() + 1.0;
    const double r = box.right() - 1.0;
    const double b = box.bottom() - 1.0;
    const auto clampX = [&](double x) { return std::clamp(x, l, std::max(l, r)); };
    const auto clampY = [&](double y) { return std::clamp(y, t, std::max(t, b)); };
    const double cx = clampX(p.x());
    const double cy = clampY(p.y());
    QPointF first;
    QPointF second;
    if (p.x() < l && p.y() < t) {
        first = QPointF(l, t + 5.0);
        second = QPointF(l + 5.0, t);
    } else if (p.x() > r && p.y() < t) {
        first = QPointF(r - 5.0, t);
        second = QPointF(r, t + 5.0);
    } else if (p.x() > r && p.y() > b) {
        first = QPointF(r, b - 5.0);
        second = QPointF(r - 5.0, b);
    } else if (p.x() < l && p.y() > b) {
        first = QPointF(l + 5.0, b);
        second = QPointF(l, b - 5.0);
    } else if (p.y() < t) {
        first = QPointF(clampX(cx - 5.0), t);
        second = QPointF(clampX(cx + 5.0), t);
    } else if (p.y() > b) {
        first = QPointF(clampX(cx + 5.0), b);
        second = QPointF(clampX(cx - 5.0), b);
    } else if (p.x() < l) {
        first = QPointF(l, clampY(cy + 5.0));
        second = QPointF(l, clampY(cy - 5.0));
    } else if (p.x() > r) {
        first = QPointF(r, clampY(cy - 5.0));
        second = QPointF(r, clampY(cy + 5.0));
    } else {
        return QPainterPath();
    }
    QPainterPath tip(p);
    tip.lineTo(first);
    tip.lineTo(second);
    tip.closeSubpath();
    return tip;
}

}  // namespace

TextBoxGraphicsItem::TextBoxGraphicsItem(presentation::TextBox* textBox, GraphicalView& view, QGraphicsItem* parent)
    : GraphicsObjectItem(textBox, &view.GetSceneWidget(), parent),
      m_position(textBox->x(), textBox->y()),
      m_size(textBox->width(), textBox->height()),
      m_document(std::make_unique<QTextDocument>()),
      m_textBox(textBox)
{
    if (const std::optional<QPointF> callout = FindCalloutPoint(*textBox, view)) {
        SetCalloutPoint(*callout);
    }
    m_document->setHtml(MakeDisplayHtml(*textBox, view, textBox->link()));
    QTextOption option = m_document->defaultTextOption();
    option.setAlignment(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WordWrap);
    m_document->setDefaultTextOption(option);
    if (textBox->IsFitToText()) {
        AdjustSize();
    }
}

TextBoxGraphicsItem::TextBoxGraphicsItem(const QString& html, const QPointF& position, int width, int height,
                                         SceneWidget* sceneWidget, QGraphicsItem* parent)
    : GraphicsObjectItem(nullptr, sceneWidget, parent),
      m_position(position),
      m_size(width, height),
      m_document(std::make_unique<QTextDocument>())
{
    SetMargin(5);
    m_document->setHtml(html);
    if (width == -1 || height == -1) {
        AdjustSize();
    }
}

TextBoxGraphicsItem::~TextBoxGraphicsItem()
{
    if (m_editor != nullptr) {
        m_editor->removeEventFilter(this);
        // What was typed outlives the item; the object may be gone by now, so only its id is read.
        if (static_cast<TextBoxEditor*>(m_editor.data())->HasChanges()) {
            WriteTextLater(m_editedId, m_editor->toHtml());
        }
        static_cast<TextBoxEditor*>(m_editor.data())->Release();
    }
}

void TextBoxGraphicsItem::SetPosition(const QPointF& position)
{
    m_position = position;
    UpdateGeometry();
}

void TextBoxGraphicsItem::SetRect(const QRectF& sceneRect)
{
    m_position = sceneRect.center();
    m_size = GetViewTransform().mapRect(sceneRect).toRect().size();
    UpdateGeometry();
}

void TextBoxGraphicsItem::SetFont(const QFont& font)
{
    m_font = font;
    m_document->setDefaultFont(font);
    UpdateGeometry();
}

void TextBoxGraphicsItem::SetTextColor(const QColor& color)
{
    m_textColor = color;
    QTextCursor cursor(m_document.get());
    cursor.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setForeground(QBrush(color));
    cursor.mergeCharFormat(format);
}

void TextBoxGraphicsItem::SetCalloutPoints(const std::vector<QPointF>& points)
{
    m_calloutPoints = points;
    UpdateGeometry();
}

void TextBoxGraphicsItem::SetCalloutPoint(const QPointF& point)
{
    SetCalloutPoints({point});
}

void TextBoxGraphicsItem::ClearCalloutPoints()
{
    SetCalloutPoints({});
}

void TextBoxGraphicsItem::AdjustSize()
{
    m_document->adjustSize();
    const QSizeF size = m_document->size();
    m_size = QSize(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
}

QRectF TextBoxGraphicsItem::GetDeviceBox() const
{
    QRectF box(QPointF(0.0, 0.0), QSizeF(m_size));
    box.moveCenter(GetViewTransform().map(m_position));
    return box;
}

QRectF TextBoxGraphicsItem::GetBoxRect() const
{
    return GetViewTransform().inverted().mapRect(GetDeviceBox());
}

QString TextBoxGraphicsItem::GetAnchorAt(const QPoint& globalPos) const
{
    if (GetSceneWidget() == nullptr) {
        return QString();
    }
    const QPointF local = QPointF(GetSceneWidget()->mapFromGlobal(globalPos)) - GetDeviceBox().topLeft();
    return m_document->documentLayout()->anchorAt(local);
}

void TextBoxGraphicsItem::StartEditing()
{
    if (m_editor != nullptr || m_textBox == nullptr || GetSceneWidget() == nullptr) {
        return;
    }
    auto* editor = new TextBoxEditor(GetSceneWidget(), [this] {
        // An editor nobody typed into stays open through the command (an Undo then takes the
        // new box away); its focus loss ends it.
        if (m_editor != nullptr && static_cast<TextBoxEditor*>(m_editor.data())->HasChanges()) {
            FinishEditing();
        }
    });
    m_editor = editor;
    m_editedId = m_textBox->GetObjectId();
    // The editor loads what the box shows: the safe form, fields as written.
    const bool empty = m_textBox->text() == presentation::TextBox::kEmptyText;
    editor->Load(empty ? QString() : QString::fromStdString(m_textBox->MakeSafeHtml()));
    m_editor->setGeometry(GetDeviceBox().toRect());
    m_editor->setFocus();
    m_editor->selectAll();
    m_editor->show();
    m_editor->installEventFilter(this);
}

QSize TextBoxGraphicsItem::GetLineBoxSize(const QWidget& widget, int characters)
{
    // The editor's frame and its document's margins around one line of text.
    QTextEdit editor;
    editor.setFont(widget.font());
    QTextDocument line;
    line.setDefaultFont(widget.font());
    line.setDocumentMargin(editor.document()->documentMargin());
    line.setPlainText(QStringLiteral("X"));
    const QFontMetricsF metrics(widget.font());
    const int frame = 2 * editor.frameWidth();
    return QSize(static_cast<int>(std::ceil(characters * metrics.averageCharWidth() + 2.0 * line.documentMargin())) +
                     frame,
                 static_cast<int>(std::ceil(line.size().height())) + frame);
}

void TextBoxGraphicsItem::FinishEditing()
{
    QTextEdit* editor = m_editor.data();
    m_editor = nullptr;
    editor->removeEventFilter(this);
    auto* textBoxEditor = static_cast<TextBoxEditor*>(editor);
    textBoxEditor->Release();
    // An editor left as it opened writes nothing: its own form of the same text would make a
    // step that changes nothing and cuts the redo list off.
    if (!textBoxEditor->HasChanges()) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    m_textBox->text.Set(editor->toHtml().toStdString());
    transaction.Commit(tr("Edit text box"));
}

bool TextBoxGraphicsItem::eventFilter(QObject* watched, QEvent* event)
{
    // An editor that loses the focus because it is being destroyed is no text edit any more:
    // qobject_cast says so without a downcast of what is left of it, and it is not read.
    auto* editor = event->type() == QEvent::FocusOut ? qobject_cast<QTextEdit*>(watched) : nullptr;
    if (editor != nullptr && editor == m_editor.data()) {
        // A menu over the editor (its own context menu, a ribbon menu) hands the focus back
        // when it closes: the editing goes on.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            RunBehindBarrier([this] { FinishEditing(); });
        }
        return true;
    }
    return GraphicsObjectItem::eventFilter(watched, event);
}

QRectF TextBoxGraphicsItem::GetSceneRect() const
{
    return QRectF();
}

QRectF TextBoxGraphicsItem::GetRect() const
{
    QRectF rect = m_handleBounds | GetBoxRect();
    for (const QPointF& point : m_calloutPoints) {
        rect.setLeft(std::min(rect.left(), point.x()));
        rect.setTop(std::min(rect.top(), point.y()));
        rect.setRight(std::max(rect.right(), point.x()));
        rect.setBottom(std::max(rect.bottom(), point.y()));
    }
    return rect;
}

int TextBoxGraphicsItem::GetPointCount() const
{
    return 4;
}

QPointF TextBoxGraphicsItem::GetPoint(int index) const
{
    const QRectF box = GetDeviceBox();
    QPointF corner;
    switch (index) {
    case 0:
        corner = box.topLeft();
        break;
    case 1:
        corner = box.topRight();
        break;
    case 2:
        corner = box.bottomRight();
        break;
    case 3:
        corner = box.bottomLeft();
        break;
    default:
        ASSERT_MSG(false, "false");
    }
    return GetViewTransform().inverted().map(corner);
}

void TextBoxGraphicsItem::MovePoint(int index, const QPointF&, const QPoint& screenDelta)
{
    ASSERT(index >= 0 && index <= 3);
    const QTransform& t = GetViewTransform();
    QRectF box = t.mapRect(GetBoxRect());
    switch (index) {
    case 0:
        box.setTopLeft(box.topLeft() + screenDelta);
        break;
    case 1:
        box.setTopRight(box.topRight() + screenDelta);
        break;
    case 2:
        box.setBottomRight(box.bottomRight() + screenDelta);
        break;
    default:
        box.setBottomLeft(box.bottomLeft() + screenDelta);
        break;
    }
    const QRectF scene = t.inverted().mapRect(box);
    m_position = scene.center();
    m_size = t.mapRect(scene).toRect().size();
    UpdateGeometry();
}

void TextBoxGraphicsItem::Move(const QPointF& delta, const QPoint&)
{
    m_position += delta;
}

void TextBoxGraphicsItem::CommitMove() const
{
    ASSERT_MSG(m_textBox != nullptr, "m_textBox");
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    m_textBox->x.Set(m_position.x());
    m_textBox->y.Set(m_position.y());
    m_textBox->width.Set(m_size.width());
    m_textBox->height.Set(m_size.height());
    transaction.Commit(tr("Move text box"));
}

QPainterPath TextBoxGraphicsItem::shape() const
{
    QPainterPath path;
    path.addRect(GetBoxRect());
    return path;
}

void TextBoxGraphicsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    const QRectF box = GetDeviceBox();
    painter->save();
    SetupPainter(*painter);
    painter->resetTransform();
    painter->setRenderHint(QPainter::Antialiasing, true);
    QPainterPath outline;
    outline.addRect(box);
    for (const QPointF& point : m_calloutPoints) {
        const QPainterPath tip = MakeCalloutTip(box, GetViewTransform().map(point));
        if (!tip.isEmpty()) {
            outline = outline.united(tip);
        }
    }
    painter->drawPath(outline);
    painter->setClipRect(box, Qt::IntersectClip);
    if (m_fitText) {
        painter->setPen(m_textColor);
        painter->setFont(m_font);
        DrawFittedText(*painter, box, m_document->toPlainText(), Qt::transparent, Qt::white);
    } else {
        painter->translate(box.topLeft());
        m_document->setTextWidth(std::ceil(box.width()));
        m_document->drawContents(painter);
    }
    painter->restore();
    if (m_editor != nullptr) {
        m_editor->setGeometry(box.toRect());
    }
    GraphicsObjectItem::paint(painter, option, widget);
}

void TextBoxGraphicsItem::OpenLink(const QString& anchor) const
{
    if (!presentation::IsSafeResourceUrl(anchor.toStdString())) {
        return;
    }
    const QMessageBox::StandardButton answer = QMessageBox::question(
        GetSceneWidget(), tr("Open link"), tr("Do you want to open this address?\n\n%1").arg(anchor),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes) {
        QDesktopServices::openUrl(QUrl(anchor, QUrl::TolerantMode));
    }
}

void TextBoxGraphicsItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    const QString anchor = GetAnchorAt(event->screenPos());
    if (!anchor.isEmpty()) {
        setCursor(Qt::PointingHandCursor);
        QToolTip::showText(QCursor::pos(), anchor);
        event->accept();
        return;
    }
    GraphicsObjectItem::hoverMoveEvent(event);
}

void TextBoxGraphicsItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    const QString anchor = GetAnchorAt(event->screenPos());
    if (!anchor.isEmpty()) {
        event->accept();
        OpenLink(anchor);
        return;
    }
    GraphicsObjectItem::mousePressEvent(event);
}

void TextBoxGraphicsItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent*)
{
    StartEditing();
}

std::optional<GraphicsItem::DrawnExtent> TextBoxGraphicsItem::GetDrawnExtent() const
{
    // Half the box each way from its anchor, and a pixel for its frame.
    const double x = m_size.width() * 0.5 + 1.0;
    const double y = m_size.height() * 0.5 + 1.0;
    return DrawnExtent{QRectF(m_position, QSizeF(0.0, 0.0)), QMarginsF(x, y, x, y)};
}

}  // namespace mw::gui
