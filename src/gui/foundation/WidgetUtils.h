#pragma once

#include <QPoint>
#include <QRect>

class QComboBox;
class QString;
class QTreeWidget;
class QWidget;

namespace mw::gui {

/// An editable box of the usual font sizes that uses a typed size without adding it.
/// Owned by the parent.
QComboBox* MakeFontSizeComboBox(QWidget* parent);

/// The global position at which the pop-up opens under its anchor, or over it when only
/// there is room, kept inside the screen's available area horizontally.
QPoint GetPopupPosition(const QWidget& anchor, const QWidget& popup);

/// The window frame `frame` (global coordinates) moved wholly into the available area of the
/// screen it overlaps most, or of the nearest screen when it overlaps none, and shrunk to that
/// area where it is larger; unchanged without screens.
QRect MoveOntoScreen(const QRect& frame);

/// Shows and expands the items whose text in the column (-1: any column) contains the text,
/// case-insensitively, with all their ancestors; hides and collapses the rest.
void FilterTreeWidget(QTreeWidget& tree, const QString& text, int column);

}  // namespace mw::gui
