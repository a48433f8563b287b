/*
 * Builds the tabbed command strip and shares out the width of a tab among its groups. AddGroup
 * puts groups and separator lines into a page's RibbonTabLayout, and Qt calls setGeometry there
 * with each new rectangle. That pass adds up the full widths and, if they do not fit, works from
 * the right through RibbonGroup::Fit, which both shrinks a group and reports the width it wants.
 * The size hints have to stay those of the full presentation, or groups could not grow again when
 * the tab widens.
 */
#include "ribbon/Ribbon.h"

#include <algorithm>

#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "ribbon/RibbonGroup.h"

namespace mw::ribbon {

Ribbon::Ribbon(QWidget* parent) : QTabWidget(parent)
{
    setStyleSheet(QStringLiteral(
        "mw--ribbon--Ribbon > QTabBar::tab { border: 1px solid transparent; padding: 4px 14px 5px 14px; margin: 0px; } "
        "mw--ribbon--Ribbon > QTabBar::tab:selected { border: 1px solid #FFA26F; border-bottom: 1px solid "
        "transparent; background-color: palette(base); }"));
}

Ribbon::~Ribbon() = default;

RibbonTab* Ribbon::AddTab(const QString& name, const QString& title)
{
    auto* tab = new RibbonTab(this);
    tab->setObjectName(name);
    tab->setWindowTitle(title);
    addTab(tab, title);
    return tab;
}

QMenu* Ribbon::SetFileButton(const QString& text)
{
    // The button starts without a parent; setCornerWidget below makes it a child of the ribbon,
    // which then owns it and makes the child selector of this style sheet match.
    auto* button = new QPushButton(text);
    button->setStyleSheet(QStringLiteral(
        "mw--ribbon--Ribbon > QPushButton { border: 1px solid transparent; padding: 4px 5px 5px 19px; margin: 0px; "
        "background-color: #1979CA; color: palette(bright-text); } "
        "mw--ribbon--Ribbon > QPushButton::menu-indicator { image: none; }"));
    auto* menu = new QMenu(button);
    button->setMenu(menu);
    setCornerWidget(button, Qt::TopLeftCorner);
    return menu;
}

void Ribbon::SetCornerAction(QAction* action)
{
    auto* button = new QToolButton(this);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    setCornerWidget(button, Qt::TopRightCorner);
}

RibbonTab::RibbonTab(QWidget* parent) : QWidget(parent)
{
    auto* layout = new RibbonTabLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setLayout(layout);
}

RibbonTab::~RibbonTab() = default;

RibbonGroup* RibbonTab::AddGroup(const QString& name, const QString& title, bool boxLayout)
{
    auto* group = new RibbonGroup(title, boxLayout ? 2 : 3, boxLayout, this);
    group->setObjectName(name);
    layout()->addWidget(group);
    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    layout()->addWidget(separator);
    return group;
}

RibbonTabLayout::~RibbonTabLayout()
{
    // The layout owns its items but not their widgets, which are children of the tab.
    qDeleteAll(m_items);
}

void RibbonTabLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* RibbonTabLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem* RibbonTabLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int RibbonTabLayout::count() const
{
    return static_cast<int>(m_items.size());
}

namespace {

/// The sum of the item widths with spacing between them and the tallest item, margins
/// included; `size` picks the size hint or the minimum size of an item.
template <class SizeOf>
QSize SumOfItems(const QLayout& layout, const QList<QLayoutItem*>& items, SizeOf size)
{
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : items) {
        const QSize itemSize = size(*item);
        width += itemSize.width();
        height = std::max(height, itemSize.height());
    }
    if (!items.isEmpty()) {
        // spacing() can be -1 when none is defined, hence the clamp; n items have n - 1 gaps.
        width += std::max(0, layout.spacing()) * static_cast<int>(items.size() - 1);
    }
    const QMargins margins = layout.contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

}  // namespace

QSize RibbonTabLayout::sizeHint() const
{
    return SumOfItems(*this, m_items, [](const QLayoutItem& item) { return item.sizeHint(); });
}

QSize RibbonTabLayout::minimumSize() const
{
    return SumOfItems(*this, m_items, [](const QLayoutItem& item) { return item.minimumSize(); });
}

void RibbonTabLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    if (rect == m_lastGeometry) {
        return;
    }
    m_lastGeometry = rect;
    const QRect contents = rect.marginsRemoved(contentsMargins());
    const int spacing = std::max(0, this->spacing());
    const int n = count();

    std::vector<int> widths(static_cast<std::size_t>(n));
    int tallest = 0;
    int total = n > 0 ? spacing * (n - 1) : 0;
    for (int i = 0; i < n; ++i) {
        const QSize hint = m_items[i]->sizeHint();
        widths[static_cast<std::size_t>(i)] = hint.width();
        tallest = std::max(tallest, hint.height());
        total += hint.width();
    }

    // From the right, each item gets the room the others leave it, until the rest fits.
    int k = n;
    while (total > contents.width() && k > 0) {
        --k;
        int& width = widths[static_cast<std::size_t>(k)];
        int available = contents.width() - (total - width);
        if (auto* group = qobject_cast<RibbonGroup*>(m_items[k]->widget())) {
            available = group->Fit(available);
        }
        // The answer may exceed the room offered; the next item to the left is then asked for the
        // rest.
        const int newWidth = std::max(available, m_items[k]->minimumSize().width());
        total += newWidth - width;
        width = newWidth;
    }
    // Groups left of those asked to shrink have room for their content again.
    for (int i = 0; i < k; ++i) {
        if (auto* group = qobject_cast<RibbonGroup*>(m_items[i]->widget())) {
            // Only the page switches here; compacted buttons return to full size when the group's
            // item layout is given a new rectangle.
            group->SetCollapsed(false);
        }
    }

    // The height is the larger of the parent widget's and the tallest item's; the height of `rect`
    // is not used.
    const int height = std::max(parentWidget() ? parentWidget()->height() : 0, tallest);
    int x = contents.left();
    for (int i = 0; i < n; ++i) {
        const int width = widths[static_cast<std::size_t>(i)];
        m_items[i]->setGeometry(QRect(x, contents.top(), width, height));
        x += width + spacing;
    }
}

}  // namespace mw::ribbon
