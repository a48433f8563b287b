#pragma once

#include <QComboBox>
#include <QString>

#include "gui/foundation/ItemTypes.h"

namespace mw::gui {

/// Box of a set of checkable options; its text lists the selected options.
class MultiOptionComboBox : public QComboBox {
    Q_OBJECT

public:
    /// Option value -> option text.
    using OptionMap = OptionItem::StringMap;

    MultiOptionComboBox(OptionMap options, OptionMap selected, QWidget* parent = nullptr);

    const OptionMap& GetOptions() const { return m_options; }
    void SetSelected(OptionMap selected) { m_selected = std::move(selected); }
    const OptionMap& GetSelected() const { return m_selected; }

    /// The texts of the selected options in the collator's order, joined with "; ".
    static QString MakeText(const OptionMap& selected);
    /// The options named in a text: its parts between ';', trimmed, each matching an option text
    /// case-insensitively, or else once cut before its last '(' (a part "Rock (m3)" finds "Rock");
    /// unmatched parts are dropped. Maps each found value to the trimmed part's text.
    static OptionMap Parse(const QString& text, const OptionMap& options);

private:
    OptionMap m_options;
    OptionMap m_selected;
};

}  // namespace mw::gui
