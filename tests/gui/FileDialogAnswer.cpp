#include "FileDialogAnswer.h"

#include <vector>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace mw::gui::test {

namespace {

/// The answers still waiting for their dialog. Each belongs to the running test: one left
/// over would answer, or fail, a later test, with references into the finished one.
std::vector<QPointer<QTimer>>& PendingAnswers()
{
    static std::vector<QPointer<QTimer>> pending;
    return pending;
}

}  // namespace

void AnswerNextFileDialog(std::function<void(QFileDialog&)> answer)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer = std::move(answer)] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog != nullptr && dialog->isVisible()) {
                timer->stop();
                timer->deleteLater();
                answer(*dialog);
                return;
            }
        }
    });
    timer->start();
    PendingAnswers().emplace_back(timer);
}

int DropPendingFileDialogAnswers()
{
    int dropped = 0;
    for (const QPointer<QTimer>& timer : PendingAnswers()) {
        if (timer != nullptr && timer->isActive()) {
            ++dropped;
            timer->stop();
            timer->deleteLater();
        }
    }
    PendingAnswers().clear();
    return dropped;
}

void ChooseFile(QFileDialog& dialog, const QString& path)
{
    dialog.selectFile(path);
    // The widget dialog's own name field; a name with its folder is taken as it stands.
    if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        name->setText(path);
    }
    static_cast<QDialog&>(dialog).accept();
}

}  // namespace mw::gui::test
