#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QMessageBox>
#include <QString>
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

/// Clicks the button labelled `button` in the message box titled `title`, keeping the box's
/// text in `text`; other modal widgets are left alone.
inline ModalAnswerer::Answer ClickInMessageBox(const QString& title, const QString& button, QString& text)
{
    return [title, button, &text](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        if (box == nullptr || box->windowTitle() != title) {
            return false;
        }
        text = box->text();
        for (QAbstractButton* candidate : box->buttons()) {
            if (candidate->text() == button) {
                candidate->click();
            }
        }
        return true;
    };
}

/// The texts of the message boxes that `parent` shows without a modal loop (the barrier's
/// failure boxes), which are closed then.
inline std::vector<QString> TakeMessageBoxTexts(QWidget& parent)
{
    std::vector<QString> texts;
    for (QMessageBox* box : parent.findChildren<QMessageBox*>()) {
        texts.push_back(box->text());
        delete box;
    }
    return texts;
}

/// Clicks OK in the dialog of class D that opens, as its user accepts it; other modal widgets
/// are left alone.
template <class D>
ModalAnswerer::Answer ClickOk()
{
    return [](QWidget& modal) {
        if (dynamic_cast<D*>(&modal) == nullptr) {
            return false;
        }
        modal.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        return true;
    };
}

}  // namespace mw::gui::test
