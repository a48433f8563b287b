#pragma once

#include <functional>

#include "serialization/Types.h"

namespace mw::presentation {
class Report;
}

namespace mw::gui {

class DocumentView;
class DocumentViewManager;

// The main window makes every document view itself. A factory set here overrides how one
// kind is made, so that tests can put views of their own in the main window.

/// Makes the one view of a kind; its id is the class id of its view settings.
using GenericViewFactory = std::function<DocumentView*(DocumentViewManager&)>;
/// Makes the object grid of a class with the given view flags; without one registered the
/// main window makes an ObjectGridView.
using ClassViewFactory = std::function<DocumentView*(DocumentViewManager&, const serialization::ClassIdType&, int)>;
/// Makes the view of one report.
using ReportViewFactory = std::function<DocumentView*(DocumentViewManager&, presentation::Report&)>;

/// `settingsClassId`: the class id of the view's settings class. An empty factory removes it.
void SetGenericViewFactory(const serialization::ClassIdType& settingsClassId, GenericViewFactory factory);
/// The registered factory, empty when there is none.
GenericViewFactory GetGenericViewFactory(const serialization::ClassIdType& settingsClassId);
void SetClassViewFactory(ClassViewFactory factory);
ClassViewFactory GetClassViewFactory();
void SetReportViewFactory(ReportViewFactory factory);
ReportViewFactory GetReportViewFactory();

/// Points the views' "Open" and "Show in" entries (ViewDialogs' findView and newView) at the
/// main window's views, as the program's start does.
void InstallMainWindowViewHooks();

}  // namespace mw::gui
