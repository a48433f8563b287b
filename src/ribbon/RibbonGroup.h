#pragma once

#include <QIcon>
#include <QWidget>

class QAction;
class QLayout;
class QStackedLayout;
class QToolButton;

namespace mw::ribbon {

/// One titled block of commands on a ribbon tab. A grid group stands its items in columns
/// of up to three rows, a box group in two fixed rows; the title stands centred below. Asked
/// to fit a narrower width, a grid group first turns large buttons into small ones, then
/// takes the texts off whole columns, both from the right, and at last collapses into one
/// group button whose drop-down shows the whole content. Every item gets a proxy action
/// through which the program enables and names it.
class RibbonGroup : public QWidget {
    Q_OBJECT

public:
    RibbonGroup(const QString& title, int rows, bool boxLayout, QWidget* parent);
    ~RibbonGroup() override;

    /// Adds any widget; disabling the returned action disables the widget, and clicks of a
    /// tool button trigger it. `row` picks the row of a box group; grid groups ignore it.
    QAction* AddWidget(QWidget* widget, int row);
    /// Adds `editor` behind an icon and a caption; the action's text is the caption cut
    /// before its last ':'.
    QAction* AddLabeledWidget(const QIcon& icon, const QString& text, QWidget* editor, int row);
    /// Adds a button for `action`, which the caller keeps owning: large when the action's
    /// icon offers 32x32, small otherwise, small and icon-only in a box group.
    QToolButton* AddAction(QAction* action, int row);
    /// Adds a button that opens the menu of a new action owned by the group; the caller
    /// gives the action its menu.
    QAction* AddMenuAction(const QIcon& icon, const QString& text, int row);

    /// Compacts or collapses the group so that it fits `width` if it can; returns the width
    /// it will use, which may be more.
    int Fit(int width);
    void SetCollapsed(bool collapsed);
    bool IsCollapsed() const;

private:
    void AddToLayout(QWidget* widget, int row);
    /// The item layout sits on the content widget, except while the popup borrows it.
    bool IsLayoutLent() const;

    QToolButton* m_button;
    QWidget* m_content;
    QStackedLayout* m_stack;
    bool m_boxLayout;
    /// The grid or box layout of the items, also while the popup holds it.
    QLayout* m_itemLayout;
};

}  // namespace mw::ribbon
