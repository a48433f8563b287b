#include "gui/shell/Server.h"

#include <QApplication>
#include <QCommandLinkButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>

#include "gui/foundation/Global.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/UpdateSession.h"
#include "utils/Log.h"

namespace mw::gui {

namespace {

const QString kServerName = QStringLiteral("tavrikproject");
const QString kCommand = QStringLiteral("ImportTavrikOfficeData");
constexpr int kRequestTimeout = 30000;

QString Tr(const char* text)
{
    return QCoreApplication::translate("mw::gui::Server", text);
}

void ShowCritical(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QString(), text, QMessageBox::Ok, GetMainWindow());
    box.exec();
}

}  // namespace

Server::Server(QObject* parent) : QObject(parent)
{
    m_server = new QLocalServer(this);
    // Files are copied for whoever asks: only this user's programs may. The socket file is
    // then made apart and moved into place, so one that a crash left behind is replaced.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(kServerName)) {
        MW_LOG(utils::Severity::Warning) << "Listen failed: " << m_server->errorString().toStdString();
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] { OnNewConnection(); });
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] { Import(); });
    if (!m_temporaryDir.isValid()) {
        ShowCritical(Tr("Cannot create temporary directory"));
    }
}

Server::~Server() = default;

void Server::OnNewConnection()
{
    QLocalSocket* socket = m_server->nextPendingConnection();
    if (socket == nullptr) {
        return;
    }
    const auto drop = [socket] {
        socket->abort();
        socket->deleteLater();
    };
    if (!IsPeerOfThisUser(socket->socketDescriptor())) {
        drop();
        return;
    }
    if (socket->bytesAvailable() == 0 && !socket->waitForReadyRead(kRequestTimeout)) {
        ShowCritical(Tr("Error reading from socket:\n\n%1 (%2)")
                         .arg(socket->errorString(), QString::number(static_cast<int>(socket->error()))));
        drop();
        return;
    }
    const QString request = QString::fromUtf8(socket->readAll());
    drop();
    if (!request.startsWith(kCommand)) {
        return;
    }
    const QString source = request.mid(kCommand.size() + 1).trimmed();
    const QString name = QFileInfo(source).fileName();
    // "." and ".." would name the folder itself or the one above it.
    const bool plainName = !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..");
    const QString target = m_temporaryDir.filePath(name);
    if (plainName && QFileInfo::exists(target) && !QFile::remove(target)) {
        ShowCritical(Tr("Unable to remove temporary TAXML file"));
        return;
    }
    if (!plainName || !m_temporaryDir.isValid() || !QFile::copy(source, target)) {
        ShowCritical(Tr("Unable to copy temporary TAXML file"));
        return;
    }
    // The question comes to the front; a window that will not close ends the closing.
    while (QWidget* modal = QApplication::activeModalWidget()) {
        modal->close();
        if (QApplication::activeModalWidget() == modal) {
            break;
        }
    }
    m_fileName = target;
    m_timer->start(0);
}

void Server::Import()
{
    MainWindow* window = GetMainWindow();
    if (window == nullptr) {
        return;
    }
    QDialog dialog(window);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(Tr("Which project do you want to use for the TAVRIK Office data import?"), &dialog));
    const auto addChoice = [&dialog, layout](const QString& text, const std::function<bool()>& choose) {
        auto* button = new QCommandLinkButton(text, &dialog);
        layout->addWidget(button);
        connect(button, &QCommandLinkButton::clicked, &dialog, [&dialog, choose] {
            if (choose()) {
                dialog.accept();
            }
        });
    };
    addChoice(Tr("Create a new project"), [window] {
        window->NewDocument();
        return true;
    });
    addChoice(Tr("Create a new project from template"), [window] {
        window->OpenWithDialog();
        return window->GetDocument() != nullptr;
    });
    addChoice(Tr("Open a project"), [window] {
        window->Open(QString());
        return window->GetDocument() != nullptr;
    });
    if (window->GetDocument() != nullptr) {
        addChoice(Tr("Use current project"), [] { return true; });
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // The copy stays until a copy of the same name replaces it or the server goes.
    if (dialog.exec() != QDialog::Accepted || window->GetDocument() == nullptr) {
        return;
    }
    window->Import(QStringList{m_fileName});
}

}  // namespace mw::gui
