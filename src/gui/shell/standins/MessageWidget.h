#pragma once

#include <QWidget>

#include "gui/foundation/Global.h"

namespace mw::gui {

/// Stand-in for the Analysis pane until it lands: enabled while a project is open; the
/// analysis counts its findings and reports them to the main window, without a list yet.
class MessageWidget : public QWidget {
public:
    explicit MessageWidget(QWidget* parent) : QWidget(parent) {}
    void Update() { setEnabled(GetProject() != nullptr); }

    /// Runs the analysis of the current project; nothing without one.
    void Analyze();
    int GetWarningCount() const { return m_warnings; }
    int GetInfoCount() const { return m_infos; }
    /// Room for a list of findings, so that the pane opens at a height that shows some.
    QSize sizeHint() const override
    {
        return {fontMetrics().averageCharWidth() * 60, fontMetrics().lineSpacing() * 8};
    }

private:
    int m_warnings = 0;
    int m_infos = 0;
};

}  // namespace mw::gui
