#pragma once

#include <QWidget>

#include "gui/foundation/ViewTypes.h"

namespace mw::presentation {
class Filter;
}

namespace mw::gui {

/// Stand-in for a pane of the main window that follows the selection: it takes the selection
/// and its filter and shows nothing.
class SelectionPane : public QWidget {
public:
    explicit SelectionPane(QWidget* parent) : QWidget(parent) {}

    void SetObjects(const ObjectSet& objects, const presentation::Filter* filter)
    {
        m_objects = objects;
        m_filter = filter;
    }
    const ObjectSet& GetObjects() const { return m_objects; }
    const presentation::Filter* GetFilter() const { return m_filter; }

private:
    ObjectSet m_objects;
    const presentation::Filter* m_filter = nullptr;
};

}  // namespace mw::gui
