/*
 * Drives the modal file dialog from inside its own event loop. A polling timer is armed first, the
 * blocking call then opens the dialog, and the timer's callback inspects it and accepts or rejects
 * it. One pass chooses a real file and reads its bytes back; the other cancels and gets a file
 * object that is not open.
 */
#include <functional>

#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "gui/map/ImageMarkersWidget.h"

namespace mw::gui {
namespace {

/// Runs `answer` on the file dialog once it is shown, and returns what it saw.
void AnswerFileDialog(const std::function<void(QFileDialog&)>& answer)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    // The timer is also the context object, so the connection ends with it. Modal widgets of
    // another kind are ignored and the polling goes on.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            // Stopped before answering, so a nested event loop cannot answer twice. Deletion is
            // deferred because this lambda, with its captured `answer`, belongs to the timer's
            // running signal.
            timer->stop();
            timer->deleteLater();
            answer(*dialog);
        }
    });
    timer->start();
}

class OpenImageTest : public test::GuiTest {};

TEST_F(OpenImageTest, ChosenFileComesBackOpenForReadingAndCancelGivesNoBytes)
{
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("plan.png"));
    {
        // The enclosing block closes the file, so its bytes are on disk before the dialog looks
        // for it.
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("picture bytes");
    }
    QStringList filters;
    QString title;
    AnswerFileDialog([&](QFileDialog& dialog) {
        filters = dialog.nameFilters();
        title = dialog.windowTitle();
        dialog.selectFile(fileName);
        // QFileDialog::accept is protected, so it is called by name.
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    const std::unique_ptr<QFile> chosen = ImageMarkersWidget::OpenImage(nullptr);
    ASSERT_TRUE(chosen->isOpen());
    EXPECT_EQ(chosen->readAll(), QByteArray("picture bytes"));
    EXPECT_EQ(title, QStringLiteral("Open Image"));
    ASSERT_EQ(filters.size(), 3);
    EXPECT_TRUE(filters[0].startsWith(QStringLiteral("All images"))) << filters[0].toStdString();
    EXPECT_TRUE(filters[0].contains(QStringLiteral("*.pdf")) && filters[0].contains(QStringLiteral("*.png")));

    AnswerFileDialog([](QFileDialog& dialog) { dialog.reject(); });
    const std::unique_ptr<QFile> none = ImageMarkersWidget::OpenImage(nullptr);
    // Cancelling still yields an object, not null: callers must test isOpen.
    EXPECT_FALSE(none->isOpen());
    EXPECT_TRUE(none->fileName().isEmpty());
    EXPECT_TRUE(none->readAll().isEmpty());
}

}  // namespace
}  // namespace mw::gui
