#pragma once

#include <memory>

#include <QPaintDevice>

class QPainter;
class QPaintEngine;

namespace mw::gui {

/// A paint device at the resolution of a picture that hands what is painted on it straight to
/// another painter, with the calls and values that playing a QPicture recorded on it would make
/// there (scaled from the picture's resolution to the target's), but without recording it
/// first. The target painter is not owned, must stay active while this paints, and gets its
/// state back when the painting ends.
class PlayThroughDevice : public QPaintDevice {
public:
    explicit PlayThroughDevice(QPainter& target);
    ~PlayThroughDevice() override;
    PlayThroughDevice(const PlayThroughDevice&) = delete;
    PlayThroughDevice& operator=(const PlayThroughDevice&) = delete;

    QPaintEngine* paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    std::unique_ptr<QPaintEngine> m_engine;
    int m_dpiX;
    int m_dpiY;
};

}  // namespace mw::gui
