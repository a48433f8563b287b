#pragma once

#include <QWidget>

namespace mw::presentation {
class ResourceGraphViewSettings;
}

namespace mw::gui {

/// Stand-in for the page of the resources a resource graph shows: it says that the page comes
/// later.
class ResourceSelectionWidget : public QWidget {
public:
    ResourceSelectionWidget(presentation::ResourceGraphViewSettings& settings, QWidget* parent);
};

}  // namespace mw::gui
