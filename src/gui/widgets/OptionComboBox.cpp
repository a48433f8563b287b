#include "gui/widgets/OptionComboBox.h"

#include <algorithm>
#include <array>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>

#include "gui/foundation/Exception.h"
#include "gui/foundation/ExceptionBarrier.h"

namespace mw::gui {

OptionComboBox::OptionComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(30);
    completer()->setCaseSensitivity(Qt::CaseInsensitive);
    completer()->setCompletionMode(QCompleter::PopupCompletion);
    completer()->setFilterMode(Qt::MatchStartsWith);
    // Ahead of the completer's own filter, which lets Tab only close the list.
    completer()->popup()->installEventFilter(this);
}

OptionComboBox::OptionComboBox(const OptionItem::StringMap& options, QWidget* parent) : OptionComboBox(parent)
{
    for (const auto& [value, text] : options) {
        addItem(text);
        setItemData(count() - 1, value, ValueRole);
    }
    FitListWidth();
    setCurrentIndex(-1);
}

OptionComboBox::OptionComboBox(const QStringList& texts, QWidget* parent) : OptionComboBox(parent)
{
    for (qsizetype i = 0; i < texts.size(); ++i) {
        addItem(texts[i]);
        setItemData(count() - 1, static_cast<int>(i), ValueRole);
    }
    FitListWidth();
    setCurrentIndex(-1);
}

OptionComboBox::~OptionComboBox() = default;

int OptionComboBox::FindText(const QString& text) const
{
    Qt::MatchFlags flags = Qt::MatchFixedString;
    if (completer()->caseSensitivity() == Qt::CaseSensitive) {
        flags |= Qt::MatchCaseSensitive;
    }
    return findText(text, flags);
}

void OptionComboBox::FitListWidth()
{
    QAbstractItemView* list = view();
    const int rows = count();
    if (rows <= kMeasuredRows) {
        list->setMinimumWidth(list->sizeHintForColumn(0));
        return;
    }
    // Laying out every text of a long list costs more than filling it: each text's width is
    // estimated from the advances of its characters, and only the rows that may be the
    // widest are laid out.
    const QFontMetrics metrics(list->font());
    std::array<int, 256> latin{};
    latin.fill(-1);
    QHash<QChar, int> others;
    const auto advance = [&](QChar c) {
        if (c.unicode() < latin.size()) {
            int& width = latin[c.unicode()];
            if (width < 0) {
                width = metrics.horizontalAdvance(c);
            }
            return width;
        }
        auto found = others.constFind(c);
        if (found == others.constEnd()) {
            found = others.insert(c, metrics.horizontalAdvance(c));
        }
        return *found;
    };
    std::vector<std::pair<int, int>> estimates;  // (estimated width, row)
    estimates.reserve(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        int width = 0;
        for (const QChar c : itemText(row)) {
            width += advance(c);
        }
        estimates.emplace_back(width, row);
    }
    const auto measured = estimates.begin() + std::min<std::ptrdiff_t>(kMeasuredRows, rows);
    std::nth_element(estimates.begin(), measured - 1, estimates.end(), std::greater<>());
    // The rows of the widest estimates are laid out; the others can be no wider than their
    // estimate with the padding (icon, margins) that the laid-out rows show.
    int width = 0;
    int padding = 0;
    int rest = 0;
    for (auto it = estimates.begin(); it != estimates.end(); ++it) {
        if (it < measured) {
            const int shown =
                list->sizeHintForIndex(model()->index(it->second, modelColumn(), rootModelIndex())).width();
            width = std::max(width, shown);
            padding = std::max(padding, shown - it->first);
        } else {
            rest = std::max(rest, it->first);
        }
    }
    width = std::max(width, rest + padding);
    list->setMinimumWidth(width);
}

int OptionComboBox::GetCurrentValue() const
{
    const int current = currentIndex();
    if (current >= 0 && currentText() == itemText(current)) {
        return itemData(current, ValueRole).toInt();
    }
    // The completer proposes something only once text was typed into it.
    const QString completion = completer()->completionPrefix().isEmpty() ? QString() : completer()->currentCompletion();
    if (!completion.isEmpty()) {
        for (int i = 0; i < count(); ++i) {
            if (itemText(i) == completion) {
                return itemData(i, ValueRole).toInt();
            }
        }
    }
    return current >= 0 ? itemData(current, ValueRole).toInt() : 0;
}

void OptionComboBox::SetCurrentValue(int value)
{
    for (int i = 0; i < count(); ++i) {
        const QVariant data = itemData(i, ValueRole);
        if (data.isValid() && data.toInt() == value) {
            setCurrentIndex(i);
        }
    }
}

void OptionComboBox::SetCurrentText(const QString& text)
{
    const int found = FindText(text);
    setCurrentIndex(found);
    if (found < 0) {
        setEditText(text);
    }
}

bool OptionComboBox::TakeTypedText()
{
    const QString text = currentText();
    const int current = currentIndex();
    if (text.isEmpty() || (current >= 0 && itemText(current) == text)) {
        return true;
    }
    const int found = FindText(text);
    if (found < 0) {
        return false;
    }
    setCurrentIndex(found);
    return true;
}

bool OptionComboBox::TakeOrRefuseTypedText()
{
    if (TakeTypedText()) {
        return true;
    }
    const QString typed = currentText();
    const int current = currentIndex();
    // Put back before the warning opens: the window losing the focus to it ends the editing
    // once more, and the item's own text is taken without a second warning.
    setEditText(current >= 0 ? itemText(current) : QString());
    ReportException(std::make_exception_ptr(Exception(tr("\"%1\" is not in the list.").arg(typed))));
    return false;
}

bool OptionComboBox::eventFilter(QObject* watched, QEvent* event)
{
    QAbstractItemView* list = completer()->popup();
    if (watched != list || event->type() != QEvent::KeyPress || !list->isVisible()) {
        return QComboBox::eventFilter(watched, event);
    }
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) {
        return QComboBox::eventFilter(watched, event);
    }
    // A row picked in the list stands for the typed text.
    if (const QModelIndex picked = list->currentIndex(); picked.isValid()) {
        setEditText(picked.data(completer()->completionRole()).toString());
    }
    list->hide();
    TakeTypedText();
    // The box's own Tab: a cell's delegate hands the choice back and steps on, a form moves
    // the focus.
    QKeyEvent tab(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
    QCoreApplication::sendEvent(this, &tab);
    return true;
}

}  // namespace mw::gui
