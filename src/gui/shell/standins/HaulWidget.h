#pragma once

#include <QWidget>

#include "gui/foundation/ViewTypes.h"

namespace mw::presentation {
class Filter;
}

namespace mw::gui {

/// Stand-in for the Hauls pane until it lands: takes the selection and shows nothing.
class HaulWidget : public QWidget {
public:
    explicit HaulWidget(QWidget* parent) : QWidget(parent) {}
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
