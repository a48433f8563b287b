#pragma once

#include <QComboBox>
#include <QStringList>

#include "gui/foundation/ItemTypes.h"

namespace mw::gui {

/// Editable box of option texts, each standing for an int value (in the data of
/// Qt::UserRole + 1); a case-insensitive completer proposes the texts that begin with the
/// typed text.
class OptionComboBox : public QComboBox {
    Q_OBJECT

public:
    /// Lists up to this long are laid out row by row to fit the list's width; of a longer
    /// list, this many rows (those whose texts' glyph advances add up to the most).
    static constexpr int kMeasuredRows = 64;

    /// The role of an item's option value.
    static constexpr int ValueRole = Qt::UserRole + 1;

    /// The options in ascending order of value; no item is current.
    explicit OptionComboBox(const OptionItem::StringMap& options, QWidget* parent = nullptr);
    /// The texts numbered 0, 1, 2... in list order.
    explicit OptionComboBox(const QStringList& texts, QWidget* parent = nullptr);
    ~OptionComboBox() override;

    /// The current item's value when the text is its text; else the value of the item that the
    /// completer completes the typed text to, else the current item's; 0 without a current item.
    int GetCurrentValue() const;
    /// The last item of the value becomes current; no such item keeps the current one.
    void SetCurrentValue(int value);
    /// The item of that text (in the completer's case sensitivity) becomes current; without
    /// one no item is current and the edit shows the text.
    void SetCurrentText(const QString& text);
    /// Makes the item that the typed text names (in the completer's case sensitivity) current,
    /// as a choice from the list would; false when the text names none. An empty text, or the
    /// current item's own, keeps the current item.
    bool TakeTypedText();
    /// TakeTypedText, and a typed text that names no item is refused: the edit shows the current
    /// item's text again and a warning says "\"<text>\" is not in the list.". False then.
    bool TakeOrRefuseTypedText();

protected:
    /// The settings of every option box, without items.
    explicit OptionComboBox(QWidget* parent);
    /// Widens the drop-down list to its widest text.
    void FitListWidth();
    /// The index of the item of that text, in the completer's case sensitivity; -1 without one.
    int FindText(const QString& text) const;
    /// Tab in the completer's list takes the typed text and moves on, as Tab in the box does.
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace mw::gui
