#pragma once

#include <QWidget>

#include "serialization/Types.h"

namespace mw::presentation {
class ObjectGridViewSettings;
}

namespace mw::gui {

/// Stand-in for the page of the columns of an object grid: it says that the page comes later.
class ObjectGridViewColumnsWidget : public QWidget {
public:
    ObjectGridViewColumnsWidget(presentation::ObjectGridViewSettings& settings,
                                const serialization::ClassIdType& rowClassId, QWidget* parent);
};

}  // namespace mw::gui
