#pragma once

#include <functional>

#include "dock/Draggable.h"
#include "dock/DropArea.h"

class QMainWindow;

namespace mw::dock {

/// A drop area that is a top-level window of its own; its caption follows its single frame.
class FloatingWindow : public DropArea, public Draggable {
    Q_OBJECT
public:
    FloatingWindow();

    void UpdateTitle();

    void SaveState(QXmlStreamWriter& writer) const override;
    void RestoreState(QXmlStreamReader& reader) override;
    QWidget* TakeWidget() override;
    void FrameAdded(Frame* frame) override;
    void FrameRemoved(Frame* frame) override;

    bool ExceedsDragThreshold(const QPoint& pressPos, const QPoint& pos) const override;
    QWidget* MakeFloatingWindow() override;
    QPoint MapFromGlobal(const QPoint& globalPos) const override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// A window restored while its owner is not shown yet (a layout at start) waits for the
    /// owner's show: a window manager keeps a tool window above its owner only when it maps
    /// the owner first.
    bool m_showWithOwner = false;
};

/// The first top-level QMainWindow, or null.
QMainWindow* FindMainWindow();

/// The first non-null `match` of the windows below `window` in the stacking order that are
/// visible and whose frame contains `globalPos`; never `window` itself.
QWidget* FindWindowBelow(QWidget& window, const QPoint& globalPos, const std::function<QWidget*(WId)>& match);

}  // namespace mw::dock
