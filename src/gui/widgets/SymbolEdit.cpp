#include "gui/widgets/SymbolEdit.h"

namespace mw::gui {

SymbolEdit::SymbolEdit(QWidget* parent) : QComboBox(parent) {}

}  // namespace mw::gui
