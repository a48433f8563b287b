#pragma once

#include <QPointer>

#include "dock/DropArea.h"

namespace mw::dock {

class ToolBar;

/// The drop area in the middle of the main window: the document-mode central frame, four side
/// bars of pinned frames, and its own save, restore and clear.
class CentralDropArea : public DropArea {
    Q_OBJECT
public:
    explicit CentralDropArea(QWidget* parent = nullptr);
    ~CentralDropArea() override;

    void Clear(bool keepEmpty) override;
    void SaveState(QXmlStreamWriter& writer) const override;
    void RestoreState(QXmlStreamReader& reader) override;

    void CreateCentralFrame();
    Frame* GetCentralFrame() const;
    void AddDockWidgetAsTab(DockWidget& dockWidget);
    void AddFrameAsTabs(Frame& frame);
    /// Hangs `frame` on a side bar; `area` 0 picks the side from `rect` against the central frame.
    void Pin(Frame& frame, const QRect& rect, Qt::DockWidgetArea area);
    void Unpin(Frame& frame);
    bool IsPinned(const Frame& frame) const;
    ToolBar* GetToolBar(Qt::DockWidgetArea area) const;

private:
    QPointer<Frame> m_centralFrame;
    ToolBar* m_leftToolBar = nullptr;
    ToolBar* m_rightToolBar = nullptr;
    ToolBar* m_topToolBar = nullptr;
    ToolBar* m_bottomToolBar = nullptr;
};

}  // namespace mw::dock
