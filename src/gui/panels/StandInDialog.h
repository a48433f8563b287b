#pragma once

class QDialog;

namespace mw::gui {

/// The body of a dialog that stands in for one still to come: a line that says so and a
/// Close button that rejects it.
void AddStandInContent(QDialog& dialog);

}  // namespace mw::gui

class QWidget;

namespace mw::gui {

/// The body of a dialog page that stands in for one still to come: a line that says so.
void AddStandInPageContent(QWidget& page);

}  // namespace mw::gui
