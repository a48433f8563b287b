#pragma once

#include <QWidget>

class QLabel;

namespace mw::gui {

/// The status bar's position indicator: a ruler icon and where the mouse is in the active
/// graphical view, as the view words it.
class PositionIndicatorWidget : public QWidget {
public:
    explicit PositionIndicatorWidget(QWidget* parent);

    void SetText(const QString& text);
    QString GetText() const;

    QSize sizeHint() const override;

private:
    QLabel* m_label;
};

}  // namespace mw::gui
