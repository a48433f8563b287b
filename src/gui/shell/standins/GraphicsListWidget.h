#pragma once

#include <QWidget>

#include "gui/views/ViewTypes.h"

namespace mw::gui {

class DocumentView;

/// Stand-in for the Graphics pane until it lands: remembers the view and the selection it
/// was given and lists nothing.
class GraphicsListWidget : public QWidget {
public:
    explicit GraphicsListWidget(QWidget* parent) : QWidget(parent) {}
    void Update(DocumentView* view) { m_view = view; }
    void SelectObjects(const ObjectSet& objects) { m_selection = objects; }
    DocumentView* GetView() const { return m_view; }
    const ObjectSet& GetSelection() const { return m_selection; }

private:
    DocumentView* m_view = nullptr;
    ObjectSet m_selection;
};

}  // namespace mw::gui
