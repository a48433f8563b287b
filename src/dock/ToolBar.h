#pragma once

#include <QHash>
#include <QToolBar>
#include <QToolButton>

class QXmlStreamReader;
class QXmlStreamWriter;

namespace mw::dock {

/// A side bar of the central drop area: one button per pinned frame, which slides it out.
class ToolBar : public QToolBar {
public:
    ToolBar(Qt::DockWidgetArea area, QWidget* parent);

    void AddWidget(QWidget* widget);
    bool Contains(const QWidget* widget) const;
    void RemoveWidget(QWidget* widget);
    void ToggleWidget(QWidget* widget);
    /// Removes every button and deletes every frame of the bar.
    void Clear();
    Qt::DockWidgetArea GetArea() const { return m_area; }
    QAction* GetAction(const QWidget* widget) const;

    virtual void SaveState(QXmlStreamWriter& writer) const;
    virtual void RestoreState(QXmlStreamReader& reader);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    /// Puts a frame against the bar, as long as the bar, keeping its own depth.
    void PlaceWidget(QWidget& widget) const;
    void FollowBar();

    Qt::DockWidgetArea m_area;
    QHash<QWidget*, QAction*> m_actions;
};

/// A tool button that reads top to bottom on a vertical bar.
class ToolButton : public QToolButton {
public:
    ToolButton(Qt::Orientation orientation, QWidget* parent);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Orientation m_orientation;
};

}  // namespace mw::dock
