#pragma once

#include <algorithm>
#include <chrono>

#include <QTimer>

namespace mw::bench {

/// The longest time the event loop went without running, from Start to Stop: a timer beats
/// every few milliseconds and the longest gap between two beats is kept.
class EventLoopStalls {
public:
    using Clock = std::chrono::steady_clock;

    EventLoopStalls()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { Beat(); });
    }

    void Start()
    {
        m_longest = {};
        m_last = Clock::now();
        m_timer.start();
    }

    /// The longest gap in milliseconds, counting the one up to now.
    double Stop()
    {
        Beat();
        m_timer.stop();
        return std::chrono::duration<double, std::milli>(m_longest).count();
    }

private:
    void Beat()
    {
        const Clock::time_point now = Clock::now();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }

    QTimer m_timer;
    Clock::time_point m_last;
    Clock::duration m_longest{};
};

}  // namespace mw::bench
