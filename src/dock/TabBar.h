#pragma once

#include <QTabBar>

#include "dock/Draggable.h"

class QToolButton;

namespace mw::dock {

/// The tab bar of a frame: own close buttons on the current document tab, middle-click close,
/// and the handle that tears one dock widget off.
class TabBar : public QTabBar, public Draggable {
public:
    explicit TabBar(QWidget* parent = nullptr);

    QToolButton* GetCloseButton(int index) const;
    QTabBar::ButtonPosition GetCloseButtonPosition() const;

    bool ExceedsDragThreshold(const QPoint& pressPos, const QPoint& pos) const override;
    QWidget* MakeFloatingWindow() override;
    QPoint MapFromGlobal(const QPoint& globalPos) const override;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void tabInserted(int index) override;
};

}  // namespace mw::dock
