#pragma once

#include <QString>
#include <QStringList>

#include "gui/foundation/ItemTypes.h"

namespace mw::gui {

/// The text form of a selection of options: its texts in collator order joined with "; ".
QString MakeSelectedOptionsText(const OptionItem::StringMap& selected);
/// The options that a text names: its parts between ';', trimmed, each matching an option
/// text case-insensitively (the smallest value first), or else once cut before its last ':'
/// or, failing that, its last '(' (so "Road: two lanes" and "Rock (m3)" find Road and Rock).
/// The value -1 is never chosen; unmatched parts are dropped; a later part of the same option
/// wins. Maps each found value to the trimmed part.
OptionItem::StringMap ParseSelectedOptions(const QString& text, const OptionItem::StringMap& options);
/// The texts in collator order (natural, case-insensitive).
QStringList SortOptionTexts(const OptionItem::StringMap& options);
/// The texts numbered 0, 1, 2... in list order.
OptionItem::StringMap ToStringMap(const QStringList& texts);

}  // namespace mw::gui
