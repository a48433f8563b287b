#include "gui/widgets/TimeEdit.h"

namespace mw::gui {

TimeEdit::TimeEdit(QWidget* parent) : QLineEdit(parent) {}

}  // namespace mw::gui
