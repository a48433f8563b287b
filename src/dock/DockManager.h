#pragma once

#include <functional>

#include <QHash>
#include <QSet>
#include <QString>

class QPoint;

namespace mw::dock {

class CentralDropArea;
class DockWidget;
class DropArea;
class FloatingWindow;
class Frame;
class Placeholder;

/// Makes the dock widget of a saved name during a restore, or gives null.
using DockWidgetFactory = std::function<DockWidget*(const QString&)>;

/// The process-wide registry of dock widgets, frames, placeholders and drop areas. It owns
/// none of them; they register from their constructors and withdraw from their destructors.
class DockManager {
public:
    static DockManager& GetInstance();

    DockManager(const DockManager&) = delete;
    DockManager& operator=(const DockManager&) = delete;

    void DockWidgetCreated(DockWidget& widget);
    void DockWidgetDestroyed(DockWidget& widget);
    void FrameCreated(Frame& widget);
    void FrameDestroyed(Frame& widget);
    void PlaceholderCreated(Placeholder& widget);
    void PlaceholderDestroyed(Placeholder& widget);
    void DropAreaCreated(DropArea& widget);
    void DropAreaDestroyed(DropArea& widget);
    void CentralDropAreaCreated(CentralDropArea& widget);
    void CentralDropAreaDestroyed(CentralDropArea& widget);

    DockWidget* FindDockWidget(const QString& name) const;
    Frame* FindFrame(const QString& name) const;
    Placeholder* FindPlaceholder(const QString& name) const;
    /// Whether a floating dock widget goes back to the slot of this frame name when docked.
    bool IsDockedPlaceOfFloatingWidget(const QString& frameName) const;
    CentralDropArea* GetCentralDropArea() const { return m_centralDropArea; }
    /// The drop area under `globalPos` below the dragged window; never `dragged` itself.
    DropArea* GetDropAreaAt(const QPoint& globalPos, const FloatingWindow& dragged);

    bool IsEmpty() const;
    /// Empties the layout: a bare central frame, every dock widget closed and reset.
    void Clear();
    QString SaveState() const;
    void RestoreState(const QString& state);

    void SetDockWidgetFactory(DockWidgetFactory factory);
    DockWidget* CreateDockWidget(const QString& name);

private:
    DockManager();

    QHash<QString, DockWidget*> m_dockWidgets;
    QSet<DropArea*> m_dropAreas;
    QHash<QString, Frame*> m_frames;
    CentralDropArea* m_centralDropArea = nullptr;
    QHash<QString, Placeholder*> m_placeholders;
    DockWidgetFactory m_factory;
};

}  // namespace mw::dock
