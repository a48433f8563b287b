#pragma once

#include "gui/foundation/ClassIdTranslator.h"

class QObject;

namespace mw::gui {

/// Stand-in until the help system lands: tags the object with its topic (none for 0).
void SetHelpTopic(QObject& object, HelpTopic topic);

/// Stand-in until the debug menu lands: whether "Show bounding boxes" is checked.
bool IsShowBoundingBoxes();

}  // namespace mw::gui
