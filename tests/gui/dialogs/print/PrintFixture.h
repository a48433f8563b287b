#pragma once

#include <memory>
#include <string>

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QWidget>

#include <gtest/gtest.h>

#include "../../schedule/PlannedTask.h"
#include "GuiTestUtils.h"
#include "domain/TaskTestUtils.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/reports/ReportView.h"
#include "gui/schedule/GanttView.h"
#include "gui/views/DocumentViewManager.h"
#include "presentation/reports/PrintSettings.h"
#include "presentation/reports/Report.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/Settings.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"

namespace mw::gui::test {

/// A project of a few planned tasks with its print settings, a real Gantt view (a scene
/// that zooms across, a grid and a legend) and a real report view (a grid only, no legend),
/// A4 paper, and the print dialog's stored choices cleared. The history's head is "Start".
class PrintFixture : public GuiTest {
protected:
    PrintFixture()
    {
        QStandardPaths::setTestModeEnabled(true);
        QSettings().remove(QStringLiteral("PrintDialog"));
        QObject::disconnect(qApp, &QApplication::focusChanged, &m_manager, nullptr);
        InTransaction(
            [this] {
                presentation::FindSettings(Project())->ganttViewSettings()->columns.Set({"name"});
                // A4, whatever paper the locale's new project takes.
                Print().layoutPageSizeWidth.Set(595);
                Print().layoutPageSizeHeight.Set(842);
                for (int i = 0; i < 4; ++i) {
                    NewPlannedTask(*Project().rootTask(), "Layer " + std::to_string(i + 1),
                                   date::Date(2024, 3, 4 + 3 * i), date::Date(2024, 3, 8 + 3 * i));
                }
                m_reportObject = &domain::test::Create<presentation::Report>(*presentation::FindSettings(Project()));
                m_reportObject->columns.Set({"name"});
            },
            QStringLiteral("Start"));
    }
    ~PrintFixture() override
    {
        m_gantt.reset();
        m_report.reset();
    }

    presentation::PrintSettings& Print() const { return *presentation::FindSettings(Project())->printSettings(); }

    /// Whether the page fields show millimetres: they follow the system's measurement system.
    static bool IsMetric() { return QLocale::system().measurementSystem() == QLocale::MetricSystem; }
    /// A length given in inches as the page fields show it.
    static double Shown(double inches) { return IsMetric() ? inches * 25.4 : inches; }

    GanttView& Gantt()
    {
        if (!m_gantt) {
            m_gantt = std::make_unique<GanttView>(m_manager);
            m_gantt->resize(800, 400);
            m_gantt->show();
            m_gantt->Refresh();
        }
        return *m_gantt;
    }
    ReportView& Report()
    {
        if (!m_report) {
            m_report = std::make_unique<ReportView>(m_manager, *m_reportObject);
            m_report->resize(800, 400);
            m_report->show();
            m_report->Refresh();
        }
        return *m_report;
    }

    std::string Head() const { return History().GetHead().GetMessage(); }

public:
    /// The field of the form row labelled `label` inside `widget`; null when there is none.
    template <class W>
    static W* Field(const QWidget& widget, const QString& label)
    {
        for (const QLabel* candidate : widget.findChildren<QLabel*>()) {
            if (candidate->text() == label) {
                if (auto* field = qobject_cast<W*>(candidate->buddy())) {
                    return field;
                }
            }
        }
        return nullptr;
    }

protected:
    DocumentViewManager m_manager{nullptr};
    presentation::Report* m_reportObject = nullptr;
    std::unique_ptr<GanttView> m_gantt;
    std::unique_ptr<ReportView> m_report;
};

}  // namespace mw::gui::test
