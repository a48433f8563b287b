#pragma once

#include <QIcon>
#include <QWidget>

#include "dock/Draggable.h"

class QLabel;
class QMenu;
class QToolButton;

namespace mw::dock {

/// The same icon with the RGB of every pixel inverted (alpha kept).
QIcon InvertIcon(const QIcon& icon);

/// Registers the compiled-in button images (":/resources/close.png" ...); safe to call again.
void InitResources();

/// The title bar of a tool frame: icon, title, menu, pin and close buttons; the handle that
/// drags the whole frame.
class TitleBar : public QWidget, public Draggable {
    Q_OBJECT
public:
    explicit TitleBar(QWidget* parent = nullptr);

    void SetIcon(const QIcon& icon);
    void SetTitle(const QString& title);
    void SetActive(bool active);
    bool IsActive() const { return m_active; }
    void SetPinned(bool pinned);
    void SetPinButtonVisible(bool visible);
    void SetMenu(QMenu* menu);

    QLabel* GetIconLabel() const { return m_iconLabel; }
    QLabel* GetTitleLabel() const { return m_titleLabel; }
    QToolButton* GetMenuButton() const { return m_menuButton; }
    QToolButton* GetPinButton() const { return m_pinButton; }
    QToolButton* GetCloseButton() const { return m_closeButton; }

    bool ExceedsDragThreshold(const QPoint& pressPos, const QPoint& pos) const override;
    QWidget* MakeFloatingWindow() override;
    QPoint MapFromGlobal(const QPoint& globalPos) const override;

Q_SIGNALS:
    void CloseClicked();
    void AutoHideClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_iconLabel = nullptr;
    QLabel* m_titleLabel = nullptr;
    QToolButton* m_menuButton = nullptr;
    QToolButton* m_pinButton = nullptr;
    QToolButton* m_closeButton = nullptr;
    bool m_active = false;
};

}  // namespace mw::dock
