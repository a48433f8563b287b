#pragma once

#include <QString>

class QWidget;

namespace mw::gui {

/// Asks, in a dialog titled `title`, for the name of an Excel workbook to write, starting
/// at `proposed`; empty when the user cancelled. The name always ends in ".xlsx", so that
/// opening the written file never hands a typed name of another kind ("x.desktop") to the
/// system launcher.
QString AskExcelFileName(QWidget* parent, const QString& title, const QString& proposed);

}  // namespace mw::gui
