#pragma once

#include <QGraphicsItem>

namespace mw::presentation {
class TextBox;
}

namespace mw::gui {

class GraphicalView;

/// Stand-in: the scene item of a text box object, placed by the graphical view. It draws
/// nothing yet and has no extent.
class TextBoxGraphicsItem : public QGraphicsItem {
public:
    TextBoxGraphicsItem(presentation::TextBox* textBox, GraphicalView& view, QGraphicsItem* parent)
        : QGraphicsItem(parent), m_textBox(textBox), m_view(view)
    {
    }

    presentation::TextBox* GetObject() const { return m_textBox; }
    GraphicalView& GetView() const { return m_view; }
    /// Opens the editor over the box; the view calls it for a new box without text.
    void StartEditing() { m_editingStarted = true; }
    bool IsEditingStarted() const { return m_editingStarted; }
    QRectF boundingRect() const override { return QRectF(); }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

private:
    presentation::TextBox* m_textBox = nullptr;
    GraphicalView& m_view;
    bool m_editingStarted = false;
};

}  // namespace mw::gui
