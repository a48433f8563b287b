/*
 * Shows a zoom factor on a slider and a label, and lets the slider zoom the active graphical view.
 * SetZoom goes one way, with the slider's signals blocked; a changed slider value goes the other,
 * through OnValueChanged to the view. A drag first passes OnSliderMoved, which may replace the
 * position. Both ways share one conversion between slider values and percentages.
 */
#include "gui/graphics/ZoomIndicatorWidget.h"

#include <algorithm>
#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include "gui/foundation/Global.h"
#include "gui/foundation/MainWindowServices.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/services/ActionManager.h"

namespace mw::gui {

namespace {

constexpr int kMiddle = 500;

int Nearest(double value)
{
    // std::lround rounds halves away from zero.
    return static_cast<int>(std::lround(value));
}

}  // namespace

ZoomIndicatorWidget::ZoomIndicatorWidget(QWidget* parent)
    : QWidget(parent),
      m_slider(new QSlider(Qt::Horizontal, this)),
      m_label(new QLabel(this)),
      m_defaultButton(new QToolButton(this)),
      m_zoomOutButton(new QToolButton(this)),
      m_zoomInButton(new QToolButton(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton* button : GetButtons()) {
        button->setAutoRaise(true);
    }
    layout->addWidget(m_defaultButton);
    layout->addWidget(m_zoomOutButton);
    layout->addWidget(m_slider, 1);
    layout->addWidget(m_zoomInButton);
    layout->addWidget(m_label);
    UpdateButtonActions();

    // The range comes first, since a new slider ends at 99 and would cut 500 down to that. The
    // value is set before the signals are connected, so this step zooms no view.
    m_slider->setRange(0, 2 * kMiddle);
    m_slider->setValue(kMiddle);
    m_slider->setPageStep(10);
    m_slider->setTickInterval(kMiddle);
    m_slider->setTickPosition(QSlider::TicksBothSides);
    connect(m_slider, &QSlider::valueChanged, this, &ZoomIndicatorWidget::OnValueChanged);
    connect(m_slider, &QSlider::sliderMoved, this, &ZoomIndicatorWidget::OnSliderMoved);
    SetZoom(1.0);
}

void ZoomIndicatorWidget::UpdateButtonActions()
{
    const std::array<const char*, 3> ids = {"DefaultZoom", "ZoomOut", "ZoomIn"};
    const std::array<QToolButton*, 3> buttons = GetButtons();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // An action that is not registered yet leaves its button as it was.
        if (QAction* action = ActionManager::GetInstance()->GetAction(QString::fromLatin1(ids[i]))) {
            buttons[i]->setDefaultAction(action);
        }
    }
}

QSize ZoomIndicatorWidget::sizeHint() const
{
    return {300, 16};
}

int ZoomIndicatorWidget::ToPercentage(int sliderValue)
{
    // 250 gives 250 * 90 / 500 + 10 = 55, and 750 gives 250 * 400 / 500 + 100 = 300.
    return sliderValue <= kMiddle ? Nearest(sliderValue * 90.0 / kMiddle + 10.0)
                                  : Nearest((sliderValue - kMiddle) * 400.0 / kMiddle + 100.0);
}

int ZoomIndicatorWidget::ToSliderValue(int percentage)
{
    // The inverse up to rounding: 55 gives 250, though 251 also reads as 55. A percentage of 5
    // gives -28, below the slider's range.
    return percentage < 100 ? Nearest((percentage - 10) * double(kMiddle) / 90.0)
                            : Nearest((percentage - 100) * double(kMiddle) / 400.0 + kMiddle);
}

void ZoomIndicatorWidget::SetZoom(double zoom)
{
    // Showing a zoom never sets one.
    const QSignalBlocker blocker(m_slider);
    const double percentage = 100.0 * zoom;
    // Beyond the int range the slider stays at an end anyway.
    const int clamped = std::isfinite(percentage) ? Nearest(std::clamp(percentage, -1e6, 1e6)) : 100;
    // The slider holds the value within its range while the label shows the zoom itself: 6.0 gives
    // 1125, so the slider stops at 1000.
    m_slider->setValue(ToSliderValue(clamped));
    m_label->setText(gui::ToPercentage(zoom));
}

void ZoomIndicatorWidget::OnValueChanged(int value)
{
    MainWindowServices* services = GetMainWindowServices();
    auto* view = services != nullptr ? qobject_cast<GraphicalView*>(services->FindActiveDocumentView()) : nullptr;
    if (view != nullptr) {
        view->Zoom(ToPercentage(value) / 100.0);
    }
}

void ZoomIndicatorWidget::OnSliderMoved(int position)
{
    int percentage = ToPercentage(position);
    if (percentage >= kSnapLow && percentage <= kSnapHigh) {
        percentage = 100;
    }
    // Position 460 reads as 93 per cent, snaps to 100 and moves the slider to 500; the changed
    // value then reaches the view through OnValueChanged.
    m_slider->setValue(ToSliderValue(percentage));
}

}  // namespace mw::gui
