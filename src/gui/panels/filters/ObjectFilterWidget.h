#pragma once

#include <QWidget>

#include "serialization/Types.h"

namespace mw::presentation {
class Filter;
}

namespace mw::gui {

/// Stand-in for the page of the objects of one class that a filter includes: it says that the page
/// comes later.
class ObjectFilterWidget : public QWidget {
public:
    ObjectFilterWidget(presentation::Filter& filter, const serialization::ClassIdType& classId, QWidget* parent);
};

}  // namespace mw::gui
