#pragma once

#include <QLayout>
#include <QList>
#include <QRect>
#include <QTabWidget>

class QAction;
class QMenu;

namespace mw::ribbon {

class RibbonGroup;

/// The command strip at the top of the main window: a tab widget of ribbon tabs, with a
/// "File" button left of the tabs and one icon-only action button right of them. Style
/// sheets select it as "mw--ribbon--Ribbon", so the meta-object keeps its qualified name.
class Ribbon : public QTabWidget {
    Q_OBJECT

public:
    explicit Ribbon(QWidget* parent = nullptr);
    ~Ribbon() override;

    /// Appends a tab whose object name is `name` and whose window title and tab text are
    /// `title`.
    class RibbonTab* AddTab(const QString& name, const QString& title);
    /// Places a push button showing `text` left of the tabs and returns its (empty) menu.
    QMenu* SetFileButton(const QString& text);
    /// Places an icon-only button for `action` right of the tabs.
    void SetCornerAction(QAction* action);
};

/// One page of the ribbon: its groups side by side, each followed by a separator line.
class RibbonTab : public QWidget {
    Q_OBJECT

public:
    explicit RibbonTab(QWidget* parent);
    ~RibbonTab() override;

    /// Appends a group (a box group of 2 rows, or a grid group of 3 rows) and its separator.
    RibbonGroup* AddGroup(const QString& name, const QString& title, bool boxLayout);
};

/// Lays the groups of a tab out from the left at their full widths; when the tab is too
/// narrow, asks the groups from the right to compact or collapse until the rest fits.
class RibbonTabLayout : public QLayout {
public:
    RibbonTabLayout() = default;
    ~RibbonTabLayout() override;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    QList<QLayoutItem*> m_items;
    /// The rectangle of the last pass; a pass with the same rectangle does nothing.
    QRect m_lastGeometry;
};

}  // namespace mw::ribbon
