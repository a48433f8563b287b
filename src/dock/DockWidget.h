#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

class QAction;
class QXmlStreamReader;
class QXmlStreamWriter;

namespace mw::dock {

class FloatingWindow;
class Frame;

/// The unit the user arranges: a named container of one content widget, a tab of a frame while
/// open. It remembers its last docked and floating places and goes back there.
class DockWidget : public QWidget {
    Q_OBJECT
public:
    /// Where the dock widget last was in one placement.
    struct Position {
        QString frameName;
        int index = -1;
        /// The floating window's geometry; only in the floating record.
        QRect geometry;
    };

    /// Registers under `name`, which must be unique among the dock widgets.
    explicit DockWidget(const QString& name);
    ~DockWidget() override;

    void SetWidget(QWidget* widget);
    QWidget* GetWidget() const { return m_widget; }
    QAction* GetToggleAction() const { return m_toggleAction; }

    Frame* GetFrame() const;
    bool IsClosed() const { return GetFrame() == nullptr; }
    bool IsFloating() const;
    bool IsDocked() const;
    bool IsPinned() const;
    /// The frame; a closed dock widget gets a new parentless frame of its own.
    Frame& GetOrCreateFrame();
    void AddTab(DockWidget& other);
    void DockAt(DockWidget& other, Qt::DockWidgetArea area, QWidget* relativeTo);

    void Float();
    void Dock();
    void Pin(Qt::DockWidgetArea area);
    void Unpin();
    void SavePosition();
    /// Tears the dock widget out of its frame into a new floating window.
    FloatingWindow* Detach();
    /// Closes even when the content refuses.
    void ForceClose();
    /// Closes and forgets both remembered places.
    void Reset();

    const Position& GetDockedPosition() const { return m_dockedPosition; }
    const Position& GetFloatingPosition() const { return m_floatingPosition; }
    bool WasFloating() const { return m_floating; }

    virtual void SaveState(QXmlStreamWriter& writer) const;
    virtual void RestoreState(QXmlStreamReader& reader);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    /// The frame a move goes to: the recorded one, or a new one.
    Frame* TargetFrame(const Position& position);
    void DisconnectWidget();

    QWidget* m_widget = nullptr;
    QAction* m_toggleAction = nullptr;
    bool m_floating = true;
    Position m_dockedPosition;
    Position m_floatingPosition;
    bool m_forceClose = false;
};

}  // namespace mw::dock
