/*
 * Implements a ribbon group as two stacked pages: a button with a drop-down, and the content with
 * the group's items. The items sit in a grid layout, which can compact them, or in a box layout
 * with fixed rows. A width request enters through RibbonGroup::Fit, which lets the grid shrink
 * large buttons and drop texts, and turns to the button page if that is not enough. While the
 * drop-down shows, its widget borrows the item layout, so code that switches pages or compacts
 * items has to check who holds it.
 */
#include "ribbon/RibbonGroup.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QLayoutItem>
#include <QMenu>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "utils/Exception.h"

namespace mw::ribbon {

namespace {

constexpr QSize kSmallIcon(16, 16);
constexpr QSize kLargeIcon(32, 32);

// The match is exact: an icon that offers only 48 x 48 does not count as large, and neither does a
// null icon.
bool OffersLargeIcon(const QIcon& icon)
{
    return icon.availableSizes(QIcon::Normal, QIcon::Off).contains(kLargeIcon);
}

/// Keeps the place of a widget in its layout while it is hidden, so that a page of the stack
/// or a hidden item can still be measured.
void RetainSizeWhenHidden(QWidget* widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

/// The button of every action added to a group; it remembers its full-size presentation.
class ToolButton : public QToolButton {
public:
    using QToolButton::QToolButton;
    ~ToolButton() override = default;

    // Originally large is read from the icon and so outlasts compaction; currently large is read
    // from the icon size, which RibbonGroupGridLayout::Fit reduces.
    bool IsOriginallyLarge() const { return OffersLargeIcon(icon()); }
    bool IsCurrentlyLarge() const { return iconSize() == kLargeIcon; }

    /// Back to the original presentation, which follows from the icon and the text.
    void Reset()
    {
        const bool hasIcon = !icon().isNull();
        const bool hasText = !text().isEmpty();
        QSize iconSize = kSmallIcon;
        Qt::ToolButtonStyle style = Qt::ToolButtonFollowStyle;
        // Icon and text together give a large button with the text below, or a small one with the
        // text beside it if the icon has no 32 x 32 version; with just one of them, that one
        // shows. Icon-only buttons skip the choice.
        if (m_iconOnly) {
            style = Qt::ToolButtonIconOnly;
        } else if (hasIcon && hasText) {
            const bool large = IsOriginallyLarge();
            style = large ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon;
            iconSize = large ? kLargeIcon : kSmallIcon;
        } else if (hasIcon) {
            style = Qt::ToolButtonIconOnly;
        } else if (hasText) {
            style = Qt::ToolButtonTextOnly;
        }
        setIconSize(iconSize);
        setToolButtonStyle(style);
        // Has to come after the icon size and the style are set, since the hint depends on both.
        // The Original pass relies on this stored size while the button is compacted.
        m_originalSize = sizeHint();
    }

    // Invalid until the first Reset; until then DoLayout falls back on the current size hint.
    QSize m_originalSize{-1, -1};
    // Set by AddAction for box groups, before it calls Reset.
    bool m_iconOnly = false;
};

/// Greys the labels of an editor with it.
class BuddyEnablerFilter : public QObject {
public:
    BuddyEnablerFilter(QList<QWidget*> buddies, QObject* parent) : QObject(parent), m_buddies(std::move(buddies)) {}
    ~BuddyEnablerFilter() override = default;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange) {
            // The event arrives after the change, so isEnabled() gives the new state; the cast
            // holds because AddLabeledWidget installs this filter on a widget.
            const bool enabled = static_cast<QWidget*>(watched)->isEnabled();
            for (QWidget* buddy : m_buddies) {
                buddy->setEnabled(enabled);
            }
        }
        // False lets the editor handle the event as well.
        return false;
    }

private:
    QList<QWidget*> m_buddies;
};

/// An editor with an icon and a caption in front of it, in one row. The grid layout hides the
/// caption and widens it to align the editors of one column.
class LabeledWidget : public QWidget {
public:
    explicit LabeledWidget(QWidget* parent) : QWidget(parent) {}
    ~LabeledWidget() override = default;

    QSize sizeHint() const override
    {
        // An editor of 80 x 22, an icon of 16 x 16 and a caption of 40 x 15 give 80 + 2 + 16 + 2 +
        // 40 + 2 = 142 wide and 22 + 2 = 24 high. The caption counts with m_textWidth, the width
        // reserved for its column, not with its own hint.
        const QSize editor = m_widget->sizeHint();
        int width = editor.width() + 2;
        int height = editor.height();
        if (m_showIcon && m_iconLabel) {
            const QSize icon = m_iconLabel->sizeHint();
            width += icon.width() + 2;
            height = std::max(height, icon.height());
        }
        if (m_showText && m_textLabel) {
            width += m_textWidth + 2;
            height = std::max(height, m_textLabel->sizeHint().height());
        }
        return {width, height + 2};
    }

    QSize IconHint() const { return m_iconLabel ? m_iconLabel->sizeHint() : QSize(0, 0); }
    QSize TextHint() const { return m_textLabel ? m_textLabel->sizeHint() : QSize(0, 0); }

    QLabel* m_iconLabel = nullptr;
    QLabel* m_textLabel = nullptr;
    QWidget* m_widget = nullptr;
    QIcon m_icon;
    // The caption's own width, fixed in AddLabeledWidget and used to measure the full
    // presentation.
    int m_fullTextWidth = 0;
    bool m_showIcon = true;
    // Cleared when Fit drops the texts of a column, set again by ResetButtons.
    bool m_showText = true;
    // The width reserved for the caption at the moment; AlignCaption sets it to the widest of the
    // column.
    int m_textWidth = 0;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        const int width = event->size().width();
        const int height = event->size().height();
        // At the 142 pixels of the example in sizeHint, the icon takes 0 to 15, the caption starts
        // at 16 + 3 = 19 and ends at 58, and x arrives at 61. The editor's left edge is 142 - 1 -
        // 80 = 61, so the row is filled exactly.
        int x = 1;
        if (m_iconLabel) {
            if (m_showIcon) {
                const int iconWidth = m_iconLabel->sizeHint().width();
                m_iconLabel->setGeometry(QRect(QPoint(0, 1), QPoint(iconWidth - 1, height - 1)));
                m_iconLabel->show();
                x = m_iconLabel->width() + 3;
            } else {
                m_iconLabel->hide();
            }
        }
        if (m_textLabel) {
            if (m_showText) {
                m_textLabel->setGeometry(QRect(QPoint(x, 1), QPoint(x + m_textWidth - 1, height - 1)));
                m_textLabel->show();
                x += m_textWidth + 2;
            } else {
                m_textLabel->hide();
            }
        }
        const QSizePolicy::Policy policy = m_widget->sizePolicy().horizontalPolicy();
        const bool expands = (policy & QSizePolicy::ExpandFlag) != 0;
        // An expanding editor takes the room from x on; any other keeps its hint and stands at the
        // right edge, so the editors of a column end on one line. At 172 pixels, the example gives
        // 110 pixels from 61 in the first case and 80 pixels from 91 in the second.
        const int editorWidth = expands ? width - 1 - x : m_widget->sizeHint().width();
        // Pinning the width first keeps a minimum or maximum width of the editor from altering
        // what setGeometry asks for.
        m_widget->setFixedWidth(editorWidth);
        m_widget->setGeometry(QRect(QPoint(width - 1 - editorWidth, 1), QPoint(width - 2, height - 1)));
    }
};

/// The pages of a group: the group button (0) and the content (1). The group asks for the
/// room of its content and accepts being as narrow as its button.
class StackedLayout : public QStackedLayout {
public:
    StackedLayout()
    {
        setContentsMargins(0, 0, 0, 0);
        setSpacing(0);
    }
    ~StackedLayout() override = default;

    // The hint is that of the content even while the button page shows, so the tab layout starts
    // its pass from the full width of a collapsed group.
    QSize sizeHint() const override { return itemAt(1) ? itemAt(1)->sizeHint() : QSize(0, 0); }
    QSize minimumSize() const override { return itemAt(0) ? itemAt(0)->sizeHint() : QSize(0, 0); }
};

/// A group's item layout: states no minimum of its own, and lays its items out again only
/// when its rectangle changes.
class GroupItemLayout : public QLayout {
public:
    GroupItemLayout()
    {
        setContentsMargins(0, 0, 0, 0);
        setSpacing(0);
    }

    QSize minimumSize() const override { return {-1, -1}; }
    void setGeometry(const QRect& rect) final
    {
        QLayout::setGeometry(rect);
        // Relayout changes button styles and captions, which makes Qt request another layout pass;
        // that pass comes back with the same rectangle and ends here instead of starting over.
        if (rect == m_lastGeometry) {
            return;
        }
        m_lastGeometry = rect;
        Relayout(rect);
    }

protected:
    virtual void Relayout(const QRect& rect) = 0;

private:
    QRect m_lastGeometry;
};

// Original measures as if nothing were compacted, Current measures the items as they stand, and
// Apply measures like Current and also places them.
enum class LayoutPass { Original, Current, Apply };

/// Columns of up to `m_rows` items: large buttons stand alone, labeled widgets only among
/// themselves.
class RibbonGroupGridLayout : public GroupItemLayout {
public:
    RibbonGroupGridLayout(int rows, QWidget* content) : m_rows(rows), m_content(content) {}
    ~RibbonGroupGridLayout() override { qDeleteAll(m_items); }

    void addItem(QLayoutItem* item) override
    {
        if (QWidget* widget = item->widget()) {
            RetainSizeWhenHidden(widget);
        }
        m_items.append(item);
    }
    QLayoutItem* itemAt(int index) const override
    {
        return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
    }
    QLayoutItem* takeAt(int index) override
    {
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    int count() const override { return static_cast<int>(m_items.size()); }

    // Measured from the full presentation even while the buttons are compacted. With the current
    // sizes, the hint would shrink along with the group, and RibbonTabLayout would see no reason
    // to give the room back.
    QSize sizeHint() const override { return DoLayout(LayoutPass::Original, QRect()); }

    void ResetButtons()
    {
        // m_textWidth is left alone, since AlignCaption sets it in the next Apply pass; testing
        // m_showText avoids needless layout requests.
        for (QLayoutItem* item : m_items) {
            if (auto* button = AsButton(item)) {
                button->Reset();
            } else if (auto* labeled = AsLabeled(item); labeled && !labeled->m_showText) {
                labeled->m_showText = true;
                labeled->updateGeometry();
            }
        }
    }

    int Fit(int width)
    {
        // Each call starts from the full presentation, so the outcome depends on `width` and not
        // on earlier calls. RibbonGroup::Fit calls this to find a width, and Relayout calls it
        // again with the width really given.
        ResetButtons();
        int w = sizeHint().width();
        if (m_content->layout() != this) {
            // Lent to the popup, which shows the full presentation.
            return w;
        }
        const int n = count();
        // Large buttons become small ones, from the right.
        for (int i = n - 1; i >= 0 && w > width; --i) {
            // Small buttons stack, so the width can grow before it falls. Take three buttons in 3
            // rows without spacing, each 50 wide when large and 70 when small, and a target of
            // 110: the full width is 150, the first step gives 50 + 50 + 70 = 170, the second 50 +
            // 70 = 120, the third a single column of 70. Hence the width is measured again after
            // each step.
            if (auto* button = AsButton(m_items[i]); button && button->toolButtonStyle() == Qt::ToolButtonTextUnderIcon) {
                // Reset puts the text below the icon just for a large icon, so both conditions
                // have to hold here.
                MW_ASSERT_TEXT(button->IsOriginallyLarge() && button->IsCurrentlyLarge());
                button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
                button->setIconSize(kSmallIcon);
            }
            w = DoLayout(LayoutPass::Current, QRect()).width();
        }
        // Whole columns lose their texts, from the right.
        for (int i = n - 1; i >= 0 && w > width; --i) {
            // A column is as wide as its widest item, so hiding one text may gain nothing while
            // the neighbours keep theirs. The ToolButtons of the column therefore change together;
            // those reached later in the loop are icon-only already and are passed over.
            if (auto* button = AsButton(m_items[i]); button && button->toolButtonStyle() == Qt::ToolButtonTextBesideIcon) {
                MW_ASSERT_TEXT(!button->IsCurrentlyLarge());
                const std::vector<int> columns = ColumnsOfItems();
                for (int j = 0; j < n; ++j) {
                    if (columns[static_cast<std::size_t>(j)] == columns[static_cast<std::size_t>(i)]) {
                        if (auto* other = AsButton(m_items[j])) {
                            other->setToolButtonStyle(Qt::ToolButtonIconOnly);
                        }
                    }
                }
            } else if (AsLabeled(m_items[i])) {
                // Labeled widgets share columns only with each other, so this hides the captions
                // of the whole column while icons and editors stay.
                const std::vector<int> columns = ColumnsOfItems();
                for (int j = 0; j < n; ++j) {
                    auto* other = AsLabeled(m_items[j]);
                    if (other && other->m_showText &&
                        columns[static_cast<std::size_t>(j)] == columns[static_cast<std::size_t>(i)]) {
                        other->m_showText = false;
                        // Drops the cached size hint, so that the measuring below leaves the
                        // caption out.
                        other->updateGeometry();
                    }
                }
            }
            w = DoLayout(LayoutPass::Current, QRect()).width();
        }
        // Can still exceed `width` when nothing is left to drop; RibbonGroup::Fit then collapses
        // the group.
        return w;
    }

protected:
    void Relayout(const QRect& rect) override
    {
        // Fit comes first because the Apply pass places the items as they stand. It takes the
        // width with margins, as its own measurements include them.
        Fit(rect.width());
        DoLayout(LayoutPass::Apply, rect.marginsRemoved(contentsMargins()));
    }

private:
    // Null for an item without a widget and for widgets of another type, such as a plain
    // QToolButton passed to AddWidget; Fit leaves those at their size.
    static ToolButton* AsButton(QLayoutItem* item) { return dynamic_cast<ToolButton*>(item->widget()); }
    static LabeledWidget* AsLabeled(QLayoutItem* item) { return dynamic_cast<LabeledWidget*>(item->widget()); }

    bool IsLarge(int index, LayoutPass pass) const
    {
        const ToolButton* button = AsButton(m_items[index]);
        if (!button) {
            return false;
        }
        // The Original pass asks the icon, so that columns break where they would without
        // compaction.
        return pass == LayoutPass::Original ? button->IsOriginallyLarge() : button->IsCurrentlyLarge();
    }

    /// Whether item `index`, with `itemsInColumn` items above it, ends its column.
    bool IsColumnEnd(int itemsInColumn, int index, LayoutPass pass) const
    {
        // With 3 rows, small, small, large gives a column of two and a column of one, because a
        // large neighbour ends a column before it is full. A trailing labeled widget ends its
        // column too, but a trailing small button may leave its column open, which DoLayout makes
        // up for after its loop.
        const bool hasNext = index + 1 < count();
        const bool labeled = AsLabeled(m_items[index]) != nullptr;
        const bool nextLabeled = hasNext && AsLabeled(m_items[index + 1]) != nullptr;
        return itemsInColumn == m_rows - 1 || IsLarge(index, pass) || (hasNext && IsLarge(index + 1, pass)) ||
               (!labeled && nextLabeled) || (labeled && !nextLabeled);
    }

    /// The column of every item as the items stand now.
    std::vector<int> ColumnsOfItems() const
    {
        // One large button followed by four small ones in 3 rows yields 0, 1, 1, 1, 2.
        std::vector<int> columns(static_cast<std::size_t>(count()));
        int column = 0;
        int inColumn = 0;
        for (int i = 0; i < count(); ++i) {
            columns[static_cast<std::size_t>(i)] = column;
            if (IsColumnEnd(inColumn, i, LayoutPass::Current)) {
                ++column;
                inColumn = 0;
            } else {
                ++inColumn;
            }
        }
        return columns;
    }

    /// Measures the items (and, in the `Apply` pass, places them and aligns the captions of
    /// each column); the result includes the margins except in the `Apply` pass.
    QSize DoLayout(LayoutPass pass, const QRect& rect) const
    {
        const int s = std::max(0, spacing());
        int x = rect.left();
        int y = rect.top();
        int totalWidth = 0;
        int tallest = 0;
        int columns = 0;
        int inColumn = 0;
        // These four describe the open column: its widest item, the sum of its heights, the widest
        // labeled item without its caption, and the widest caption. They go back to zero when a
        // column ends.
        int widest = 0;      // W
        int summed = 0;      // S
        int widestRest = 0;  // N
        int widestText = 0;  // T
        std::vector<std::pair<LabeledWidget*, QRect>> labeledOfColumn;

        for (int i = 0; i < count(); ++i) {
            QLayoutItem* item = m_items[i];
            ToolButton* button = AsButton(item);
            LabeledWidget* labeled = AsLabeled(item);
            QSize size;
            int textWidth = 0;
            if (pass == LayoutPass::Original) {
                if (button) {
                    // While the button is compacted, sizeHint() would give the small size, so the
                    // stored one is preferred.
                    size = button->m_originalSize.isValid() ? button->m_originalSize : button->sizeHint();
                } else if (labeled) {
                    const QSize editor = labeled->m_widget->sizeHint();
                    const QSize icon = labeled->IconHint();
                    const QSize text = labeled->TextHint();
                    // The 6 stands for the three gaps of 2 that LabeledWidget::sizeHint adds for
                    // editor, icon and caption. Using m_fullTextWidth keeps an earlier alignment
                    // of the column out of the measurement.
                    size = QSize(labeled->m_fullTextWidth + editor.width() + icon.width() + 6,
                                 std::max({editor.height(), icon.height(), text.height()}) + 2);
                    textWidth = labeled->m_fullTextWidth;
                } else {
                    size = item->sizeHint();
                }
            } else {
                size = item->sizeHint();
                if (labeled) {
                    textWidth = labeled->m_showText ? labeled->m_textWidth : 0;
                    labeledOfColumn.emplace_back(labeled, QRect(QPoint(x, y), size));
                }
            }
            if (labeled) {
                widestRest = std::max(widestRest, size.width() - textWidth);
                widestText = std::max(widestText, textWidth);
            }
            if (pass == LayoutPass::Apply) {
                // For a labeled widget this place is provisional: its final width is known once
                // the column ends.
                item->setGeometry(QRect(QPoint(x, y), size));
            }
            widest = std::max(widest, size.width());
            summed += size.height();

            if (IsColumnEnd(inColumn, i, pass)) {
                // Captions of 40 and 60 with remainders of 102 and 90 make items of 142 and 150.
                // Once both captions are 60 wide, the first item needs 102 + 60 = 162, more than
                // the widest item measured, so the larger of the two figures counts.
                const int columnWidth = std::max(widest, widestRest + widestText);
                if (pass == LayoutPass::Apply) {
                    for (auto& [widget, place] : labeledOfColumn) {
                        AlignCaption(*widget, widestText);
                        widget->setGeometry(QRect(place.left(), place.top(), columnWidth, place.height()));
                    }
                }
                x += columnWidth + s;
                y = rect.top();
                totalWidth += columnWidth;
                tallest = std::max(tallest, summed);
                ++columns;
                inColumn = 0;
                widest = summed = widestRest = widestText = 0;
                labeledOfColumn.clear();
            } else {
                y += item->sizeHint().height() + s;
                ++inColumn;
            }
        }
        // Takes in a last column that was left open, such as the fourth of four small buttons in 3
        // rows. It holds no labeled widget, so there are no captions to align.
        if (widest > 0) {
            totalWidth += widest;
            tallest = std::max(tallest, summed);
            ++columns;
        }
        // Columns have one gap fewer than their number. The row gaps follow from the item count,
        // not from the tallest column: five items in 3 rows add two.
        QSize result(totalWidth + (columns > 0 ? s * (columns - 1) : 0),
                     tallest + (count() > 0 ? s * (std::min(m_rows, count()) - 1) : 0));
        if (pass != LayoutPass::Apply) {
            const QMargins margins = contentsMargins();
            result += QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
        }
        return result;
    }

    /// Every caption of a column shows at the width of the widest, or none shows.
    static void AlignCaption(LabeledWidget& widget, int columnTextWidth)
    {
        // A positive width means that at least one caption of the column shows, so the others are
        // shown at that width too. The comparisons before each change keep an already aligned
        // column from requesting another layout pass.
        if (columnTextWidth > 0) {
            if (!widget.m_showText) {
                widget.m_showText = true;
                widget.updateGeometry();
            }
            if (widget.m_textWidth != columnTextWidth) {
                widget.m_textWidth = columnTextWidth;
                widget.updateGeometry();
            }
        } else if (widget.m_showText) {
            widget.m_showText = false;
            widget.updateGeometry();
        }
    }

    QList<QLayoutItem*> m_items;
    int m_rows;
    /// The group's content widget, which holds this layout unless the popup borrows it.
    QWidget* m_content;
};

/// Two fixed rows of items at their own sizes; box groups never compact.
class RibbonGroupBoxLayout : public GroupItemLayout {
public:
    explicit RibbonGroupBoxLayout(int rows) : m_rows(static_cast<std::size_t>(rows)) {}
    ~RibbonGroupBoxLayout() override
    {
        for (auto& row : m_rows) {
            qDeleteAll(row);
        }
    }

    // Items that arrive through the general QLayout interface carry no row and go to the first.
    void addItem(QLayoutItem* item) override { AddItem(item, 0); }
    /// Makes `widget` a child of the layout's widget and puts it into `row`.
    void AddWidgetToRow(QWidget* widget, int row)
    {
        // QLayout::addWidget knows no row, so its steps are done here: adopt the widget, wrap it
        // in an item that the layout owns, and invalidate what was measured before.
        addChildWidget(widget);
        AddItem(new QWidgetItemV2(widget), row);
        invalidate();
    }
    void AddItem(QLayoutItem* item, int row)
    {
        if (QWidget* widget = item->widget()) {
            RetainSizeWhenHidden(widget);
        }
        // A row outside the group goes to the nearest row, so no item is lost.
        const int last = static_cast<int>(m_rows.size()) - 1;
        m_rows[static_cast<std::size_t>(std::clamp(row, 0, last))].append(item);
    }
    int count() const override
    {
        int n = 0;
        for (const auto& row : m_rows) {
            n += static_cast<int>(row.size());
        }
        return n;
    }
    QLayoutItem* itemAt(int index) const override
    {
        if (index < 0) {
            return nullptr;
        }
        // The flat index runs through the rows in turn: with rows of 3 and 2 items, index 4
        // becomes 4 - 3 = 1, the second item of the second row.
        for (const auto& row : m_rows) {
            if (index < row.size()) {
                return row[index];
            }
            index -= static_cast<int>(row.size());
        }
        return nullptr;
    }
    QLayoutItem* takeAt(int index) override
    {
        if (index < 0) {
            return nullptr;
        }
        for (auto& row : m_rows) {
            if (index < row.size()) {
                // The item leaves the layout's ownership; the caller has to delete it.
                return row.takeAt(index);
            }
            index -= static_cast<int>(row.size());
        }
        return nullptr;
    }

    QSize sizeHint() const override { return DoLayout(false, QRect()); }

protected:
    void Relayout(const QRect& rect) override { DoLayout(true, rect.marginsRemoved(contentsMargins())); }

private:
    QSize DoLayout(bool apply, const QRect& rect) const
    {
        const int s = std::max(0, spacing());
        int y = rect.top();
        int height = 0;
        int widestRow = 0;
        int mostItems = 0;
        for (const auto& row : m_rows) {
            int x = rect.left();
            int rowWidth = 0;
            int rowHeight = 0;
            for (QLayoutItem* item : row) {
                const QSize size = item->sizeHint();
                if (apply) {
                    item->setGeometry(QRect(QPoint(x, y), size));
                }
                x += size.width() + s;
                rowWidth += size.width();
                rowHeight = std::max(rowHeight, size.height());
            }
            y += rowHeight + s;
            height += rowHeight;
            widestRow = std::max(widestRow, rowWidth);
            mostItems = std::max(mostItems, static_cast<int>(row.size()));
        }
        // The widest row and the row with the most items may differ, so the result can exceed
        // every row but is never too narrow. Three items of 72 in total and two of 90 in total, at
        // a spacing of 4, give 90 + 2 * 4 = 98, while the rows need 80 and 94.
        QSize result(widestRow + (mostItems > 0 ? s * (mostItems - 1) : 0),
                     height + (m_rows.empty() ? 0 : s * (static_cast<int>(m_rows.size()) - 1)));
        if (!apply) {
            const QMargins margins = contentsMargins();
            result += QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
        }
        return result;
    }

    std::vector<QList<QLayoutItem*>> m_rows;
};

/// The single entry of a collapsed group's drop-down: while the menu shows, it borrows the
/// item layout of the group's content, with all its widgets.
class DummyWidgetAction : public QWidgetAction {
public:
    DummyWidgetAction(QWidget* content, QObject* parent) : QWidgetAction(parent), m_content(content), m_widget(new QWidget)
    {
        // The widget was created without a parent; the action owns it from here on.
        setDefaultWidget(m_widget);
    }
    ~DummyWidgetAction() override = default;

    // QWidget::setLayout takes the layout and the widgets in it away from their former holder, so
    // m_content has no layout until OnAboutToHide returns it. It has to happen before the menu is
    // shown, so that the popup is sized for the items.
    void OnAboutToShow() { m_widget->setLayout(m_content->layout()); }
    void OnAboutToHide() { m_content->setLayout(m_widget->layout()); }

private:
    QWidget* m_content;
    QWidget* m_widget;
};

}  // namespace

RibbonGroup::RibbonGroup(const QString& title, int rows, bool boxLayout, QWidget* parent)
    : QWidget(parent), m_button(new QToolButton(this)), m_content(new QWidget(this)), m_stack(new StackedLayout),
      m_boxLayout(boxLayout), m_itemLayout(nullptr)
{
    setWindowTitle(title);
    m_button->setText(title);
    m_button->setPopupMode(QToolButton::InstantPopup);
    // The title set as text does not show on the button; the label below the stack shows it on
    // both pages.
    m_button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_button->setAutoRaise(true);
    RetainSizeWhenHidden(m_button);

    auto* menu = new QMenu(this);
    auto* action = new DummyWidgetAction(m_content, menu);
    menu->addAction(action);
    connect(menu, &QMenu::aboutToShow, action, [action] { action->OnAboutToShow(); });
    connect(menu, &QMenu::aboutToHide, action, [action] { action->OnAboutToHide(); });
    m_button->setMenu(menu);

    RetainSizeWhenHidden(m_content);
    if (boxLayout) {
        m_itemLayout = new RibbonGroupBoxLayout(rows);
    } else {
        m_itemLayout = new RibbonGroupGridLayout(rows, m_content);
    }
    // m_content owns the layout now, and the popup's widget does while it borrows it; m_itemLayout
    // points to the same object throughout.
    m_content->setLayout(m_itemLayout);

    // The page numbers rest on this order: SetCollapsed, IsCollapsed and StackedLayout take 0 for
    // the button and 1 for the content.
    m_stack->addWidget(m_button);
    m_stack->addWidget(m_content);
    m_stack->setCurrentIndex(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    layout->addLayout(m_stack, 1);
    layout->addWidget(new QLabel(title, this), 0, Qt::AlignCenter);
}

RibbonGroup::~RibbonGroup() = default;

bool RibbonGroup::IsLayoutLent() const
{
    // While the popup holds the layout, m_content has none, so comparing with the remembered
    // pointer tells who has it.
    return m_content->layout() != m_itemLayout;
}

void RibbonGroup::AddToLayout(QWidget* widget, int row)
{
    // The first widget with an icon gives the group button its icon; later ones leave it as it is.
    if (m_button->icon().isNull()) {
        if (auto* button = qobject_cast<QToolButton*>(widget)) {
            m_button->setIcon(button->icon());
        } else if (auto* labeled = dynamic_cast<LabeledWidget*>(widget)) {
            m_button->setIcon(labeled->m_icon);
        }
    }
    if (auto* box = dynamic_cast<RibbonGroupBoxLayout*>(m_itemLayout)) {
        box->AddWidgetToRow(widget, row);
    } else {
        m_itemLayout->addWidget(widget);
    }
}

QAction* RibbonGroup::AddWidget(QWidget* widget, int row)
{
    MW_ASSERT_TEXT(widget != nullptr);
    AddToLayout(widget, row);
    // The action is the caller's handle on the widget: enabling or disabling it carries over to
    // the widget, and clicks on a tool button come out as its triggered signal. The enabled state
    // goes one way, so disabling the widget directly does not change the action.
    auto* action = new QAction(this);
    connect(action, &QAction::changed, action, [action, widget] { widget->setEnabled(action->isEnabled()); });
    if (auto* button = qobject_cast<QToolButton*>(widget)) {
        connect(button, &QToolButton::clicked, button, [action] { Q_EMIT action->triggered(false); });
    }
    return action;
}

QAction* RibbonGroup::AddLabeledWidget(const QIcon& icon, const QString& text, QWidget* editor, int row)
{
    MW_ASSERT_TEXT(editor != nullptr);
    auto* labeled = new LabeledWidget(this);
    labeled->m_widget = editor;
    labeled->m_icon = icon;
    QList<QWidget*> buddies;
    if (!icon.isNull()) {
        labeled->m_iconLabel = new QLabel(labeled);
        labeled->m_iconLabel->setPixmap(icon.pixmap(kSmallIcon, QIcon::Normal, QIcon::Off));
        labeled->m_iconLabel->setFocusProxy(editor);
        buddies.append(labeled->m_iconLabel);
    }
    if (!text.isNull()) {
        labeled->m_textLabel = new QLabel(text, labeled);
        labeled->m_textLabel->setFocusProxy(editor);
        buddies.append(labeled->m_textLabel);
    }
    // As a child of the labeled widget, the editor is placed by its resizeEvent and is enabled and
    // disabled along with it.
    editor->setParent(labeled);
    editor->installEventFilter(new BuddyEnablerFilter(buddies, labeled));
    // Needs the text label, so it follows its creation. Both widths start equal, and only
    // m_textWidth changes afterwards; without a caption both are 0.
    labeled->m_fullTextWidth = labeled->m_textWidth = labeled->TextHint().width();

    QAction* action = AddWidget(labeled, row);
    // The action's text ends before the last colon: "Width: (m)" becomes "Width", and a text
    // without a colon is kept whole.
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    action->setText(colon < 0 ? text : text.left(colon));
    return action;
}

QToolButton* RibbonGroup::AddAction(QAction* action, int row)
{
    MW_ASSERT_TEXT(action != nullptr);
    auto* button = new ToolButton(this);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setIconSize(OffersLargeIcon(action->icon()) ? kLargeIcon : kSmallIcon);
    // Reset reads the icon, the text and this flag, so the action and the flag are set before it,
    // and the button joins the layout with a valid original size.
    button->m_iconOnly = m_boxLayout;
    button->Reset();
    AddToLayout(button, row);
    return button;
}

QAction* RibbonGroup::AddMenuAction(const QIcon& icon, const QString& text, int row)
{
    auto* action = new QAction(icon, text, this);
    // With InstantPopup a press opens the action's menu at once; the action is returned without
    // one.
    AddAction(action, row)->setPopupMode(QToolButton::InstantPopup);
    return action;
}

int RibbonGroup::Fit(int width)
{
    const QMargins margins = layout()->contentsMargins();
    const int m = margins.left() + margins.right();
    const int inner = width - m;
    auto* grid = dynamic_cast<RibbonGroupGridLayout*>(m_itemLayout);
    const int needed = grid ? grid->Fit(inner) : m_itemLayout->sizeHint().width();
    // With margins of 4 on each side and a button 24 wide, a width of 148 leaves 140 inside.
    // Content that gets down to 140 stays visible and the result is 148; content that still needs
    // 150 collapses and the result is 24 + 8 = 32. Content no wider than the button collapses even
    // when there is room.
    const bool collapse = needed > inner || needed <= m_button->sizeHint().width();
    // The page stays as it is while the popup holds the layout, because m_content would show up
    // empty.
    if (!IsLayoutLent() && collapse != IsCollapsed()) {
        m_stack->setCurrentIndex(collapse ? 0 : 1);
    }
    int result = needed;
    // Asks for the page that really shows rather than `collapse`, as the switch may have been held
    // back above. The buttons return to full size because the popup shows them that way.
    if (IsCollapsed()) {
        if (grid) {
            grid->ResetButtons();
        }
        result = m_button->sizeHint().width();
    }
    return result + m;
}

void RibbonGroup::SetCollapsed(bool collapsed)
{
    // While the layout is lent, the request is dropped rather than kept for later.
    if (IsLayoutLent() || collapsed == IsCollapsed()) {
        return;
    }
    m_stack->setCurrentIndex(collapsed ? 0 : 1);
}

bool RibbonGroup::IsCollapsed() const
{
    return m_stack->currentIndex() == 0;
}

}  // namespace mw::ribbon
