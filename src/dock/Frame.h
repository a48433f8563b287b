#pragma once

#include <QFrame>
#include <QMetaObject>
#include <QTabWidget>

class QAction;
class QMenu;
class QShortcut;
class QXmlStreamReader;
class QXmlStreamWriter;

namespace mw::dock {

class DockWidget;
class DropArea;
class FloatingWindow;
class TabBar;
class TitleBar;

/// The tab widget of a frame; its pages are dock widgets.
class TabWidget : public QTabWidget {
public:
    TabWidget(bool documentMode, QWidget* parent);

    TabBar& GetTabBar() const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_documentMode;
};

/// The tabbed container of dock widgets: a tool frame (title bar, menu, tabs at the bottom)
/// or a document-mode frame (closable tabs at the top; stays when empty).
class Frame : public QFrame {
    Q_OBJECT
public:
    enum Placement {
        PLACEMENT_NONE = -1,
        PLACEMENT_FLOATING = 0,
        PLACEMENT_DOCKED = 1,
        PLACEMENT_PINNED = 2,
    };

    /// An empty name gives the braced text of a new UUID.
    Frame(const QString& name, bool documentMode, QWidget* parent);
    ~Frame() override;

    void AddDockWidget(DockWidget& dockWidget, int index);
    void RemoveDockWidgetImpl(DockWidget& dockWidget, bool keepPlaceholder);
    void RemoveDockWidget(DockWidget& dockWidget);
    void SetCurrentDockWidget(DockWidget& dockWidget);
    DockWidget* GetCurrentDockWidget() const;
    void CloseCurrentDockWidget();
    int GetDockWidgetCount() const;
    DockWidget* GetDockWidget(int index) const;
    int IndexOf(const DockWidget& dockWidget) const;

    Placement GetPlacement() const;
    bool IsFloating() const { return GetPlacement() == PLACEMENT_FLOATING; }
    bool IsDocked() const { return GetPlacement() == PLACEMENT_DOCKED; }
    bool IsPinned() const { return GetPlacement() == PLACEMENT_PINNED; }
    DropArea* GetDropArea() const;
    FloatingWindow* GetFloatingWindow() const;
    /// Carries the whole frame into a floating window (or gives back the one it is in).
    FloatingWindow* Float();
    void SetTitleBarVisible(bool visible);
    /// Enables the menu actions and sets the pin button after the placement.
    void UpdateActions();
    bool IsDocumentMode() const { return m_documentMode; }

    TabWidget& GetTabWidget() const { return *m_tabWidget; }
    TitleBar* GetTitleBar() const { return m_titleBar; }
    QMenu* GetMenu() const { return m_menu; }
    QAction* GetFloatAction() const { return m_floatAction; }
    QAction* GetDockAction() const { return m_dockAction; }
    QAction* GetDockAsTabbedDocumentAction() const { return m_dockAsTabbedDocumentAction; }
    QAction* GetAutoHideAction() const { return m_autoHideAction; }
    QAction* GetCloseAction() const { return m_closeAction; }

    QSize sizeHint() const override;

    virtual void SaveState(QXmlStreamWriter& writer) const;
    virtual void RestoreState(QXmlStreamReader& reader);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    class EmptyCheck;

    void UpdateTitle();
    /// Deletes the frame once the event loop that runs now runs again, if it is empty then.
    void ScheduleDelete();
    /// Deletes an emptied tool frame; one that took a dock widget again stays.
    void DeleteIfEmpty();
    void ShowContextMenu(const QPoint& pos);
    void OnFocusChanged(QWidget* old, QWidget* now);
    void ToggleAutoHide();
    void DockAsTabbedDocument();

    TabWidget* m_tabWidget = nullptr;
    TitleBar* m_titleBar = nullptr;
    bool m_documentMode;
    bool m_destroying = false;
    QMenu* m_menu = nullptr;
    QAction* m_floatAction = nullptr;
    QAction* m_dockAction = nullptr;
    QAction* m_dockAsTabbedDocumentAction = nullptr;
    QAction* m_autoHideAction = nullptr;
    QAction* m_closeAction = nullptr;
    QShortcut* m_closeShortcut = nullptr;
    QMetaObject::Connection m_focusConnection;
};

}  // namespace mw::dock
