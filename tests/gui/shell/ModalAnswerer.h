#pragma once

#include <functional>
#include <utility>

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>

namespace mw::gui::test {

/// Offers each modal widget that opens to `answer`, as a user would meet it, until the
/// answerer goes; counts the widgets that `answer` took.
class ModalAnswerer : public QObject {
public:
    using Answer = std::function<bool(QWidget&)>;

    explicit ModalAnswerer(Answer answer) : m_answer(std::move(answer))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                if (m_answer(*modal)) {
                    ++answered;
                }
            }
        });
        m_timer.start(10);
    }

    int answered = 0;

private:
    Answer m_answer;
    QTimer m_timer;
};

}  // namespace mw::gui::test
