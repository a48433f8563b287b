#pragma once

#include <QWidget>

namespace mw::presentation {
class Report;
}

namespace mw::gui {

/// Stand-in for the Report pane until it lands: remembers the report it edits.
class ReportWidget : public QWidget {
public:
    ReportWidget(QWidget* parent, presentation::Report* report) : QWidget(parent), m_report(report) {}
    void SetReport(presentation::Report* report) { m_report = report; }
    presentation::Report* GetReport() const { return m_report; }

private:
    presentation::Report* m_report = nullptr;
};

}  // namespace mw::gui
