#pragma once

#include <QWidget>

namespace mw::presentation {
class Report;
}

namespace mw::gui {

/// Stand-in for the report definition editor: it remembers the report it edits and says
/// that the editor comes later.
class ReportWidget : public QWidget {
public:
    /// `standalone`: the editor refreshes itself after its own edits (the dialog's page).
    ReportWidget(QWidget* parent, bool standalone);
    void SetReport(presentation::Report* report) { m_report = report; }
    presentation::Report* GetReport() const { return m_report; }

private:
    presentation::Report* m_report = nullptr;
};

}  // namespace mw::gui
