#include "gui/widgets/OptionComboBox.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>

namespace mw::gui {

OptionComboBox::OptionComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(30);
    completer()->setCaseSensitivity(Qt::CaseInsensitive);
    completer()->setCompletionMode(QCompleter::PopupCompletion);
    completer()->setFilterMode(Qt::MatchStartsWith);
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

void OptionComboBox::FitListWidth()
{
    view()->setMinimumWidth(view()->sizeHintForColumn(0));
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
    Qt::MatchFlags flags = Qt::MatchFixedString;
    if (completer()->caseSensitivity() == Qt::CaseSensitive) {
        flags |= Qt::MatchCaseSensitive;
    }
    const int found = findText(text, flags);
    setCurrentIndex(found);
    if (found < 0) {
        setEditText(text);
    }
}

}  // namespace mw::gui
