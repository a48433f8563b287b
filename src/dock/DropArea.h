#pragma once

#include <QSet>
#include <QWidget>

class QXmlStreamReader;
class QXmlStreamWriter;

namespace mw::dock {

class DockWidget;
class DropIndicatorOverlay;
class FloatingWindow;
class Frame;
class Placeholder;
class Splitter;

/// A widget holding a tree of splitters whose leaves are frames and placeholders; the base of
/// the central drop area and of floating windows.
class DropArea : public QWidget {
    Q_OBJECT
public:
    DropArea(Qt::Orientation rootOrientation, QWidget* parent);
    ~DropArea() override;

    /// A new parentless splitter that reports its children to this area.
    Splitter* MakeSplitter(Qt::Orientation orientation);

    /// Replaces the tree by a new empty horizontal root; the old tree is deleted.
    virtual void Clear(bool keepEmpty);
    virtual void WidgetAdded(QWidget* widget);
    virtual void WidgetRemoved(QWidget* widget);
    virtual void SaveState(QXmlStreamWriter& writer) const;
    virtual void RestoreState(QXmlStreamReader& reader);
    /// Hands the whole tree out (the caller re-parents it); the area is left without a root.
    virtual QWidget* TakeWidget();
    virtual void FrameAdded(Frame* frame);
    virtual void FrameRemoved(Frame* frame);

    const QSet<Frame*>& GetFrames() const { return m_frames; }
    bool HasSingleFrame() const { return m_frames.size() == 1; }
    bool ContainsFrame(const Frame& frame) const;
    Splitter* GetRoot() const { return m_root; }
    DropIndicatorOverlay& GetOverlay() const { return *m_overlay; }

    /// Puts `widget` beside `relativeTo` (or at the edge of the root when null) at `area`.
    void Split(QWidget& widget, Qt::DockWidgetArea area, QWidget* relativeTo);
    void Split(DockWidget& dockWidget, Qt::DockWidgetArea area, QWidget* relativeTo);
    void Split(FloatingWindow& window, Qt::DockWidgetArea area, QWidget* relativeTo);
    /// Puts `widget` (the root when null) into a new splitter that takes its place.
    void WrapInSplitter(QWidget* widget, Qt::Orientation orientation);
    void ReplaceWithPlaceholder(Frame& frame);
    void ReplaceWithFrame(Placeholder& placeholder, Frame& frame);

    void ShowOverlay(bool show);
    void UpdateDropIndicator(QWidget& dragged, const QPoint& globalPos);
    /// Carries out the drop that the overlay shows.
    void Drop(FloatingWindow& window);

protected:
    /// Replaces the root in the layout by `splitter`, which becomes the root.
    void SetRoot(Splitter* splitter);
    /// The content a drop moves: the window's single frame, else its whole tree.
    QWidget* TakeContent(FloatingWindow& window);
    void UpdateTitleBars();

    Splitter* m_root = nullptr;
    QSet<Frame*> m_frames;
    DropIndicatorOverlay* m_overlay = nullptr;

private:
    /// Connects the splitters of a tree that came from another area to this one.
    void AdoptSplitters(QWidget& tree);
    void RestoreSplitter(Splitter& splitter, QXmlStreamReader& reader);
};

}  // namespace mw::dock
