#pragma once

#include <QWidget>

#include "signals/Signal.h"

class QAction;

namespace mw::domain {
class Location;
}

namespace mw::gui {

class KernelTableWidget;

/// The centerline of a location: station, easting and northing per row in station order.
/// Every edit, one cell or a pasted block, reads the whole table back into a new centerline
/// (of equal stations the later row wins); "Remap stations" re-spreads the stations over
/// a new span; "Remove all" empties the centerline inside the object dialog's transaction.
/// Does not take ownership.
class LocationCenterlineWidget : public QWidget, public signals::Observer {
    Q_OBJECT

public:
    LocationCenterlineWidget(domain::Location& location, QWidget* parent);

    QAction& GetRemapAction() const { return *m_remapAction; }
    QAction& GetRemoveAllAction() const { return *m_removeAllAction; }
    KernelTableWidget& GetTable() const { return *m_table; }

private:
    void UpdateActions();
    void OnRemap();
    void OnRemoveAll();

    domain::Location* m_location;
    KernelTableWidget* m_table;
    QAction* m_remapAction;
    QAction* m_removeAllAction;
};

}  // namespace mw::gui
