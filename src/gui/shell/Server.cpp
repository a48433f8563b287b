#include "gui/shell/Server.h"

#include <sys/stat.h>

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

#include "gui/dialogs/import/ImportWizard.h"
#include "gui/foundation/FormatManager.h"
#include "gui/foundation/Global.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/UpdateSession.h"
#include "utils/Log.h"

namespace mw::gui {

namespace {

const QString kCommand = QStringLiteral("ImportTavrikOfficeData");
/// How long a connection may take to send its request.
constexpr int kRequestTimeout = 30000;
/// A request is a command and a path: anything longer is no request of the office software.
constexpr qint64 kRequestLimit = 4096;
/// How long the request may pause before what came counts as all of it.
constexpr int kRequestSettle = 100;
/// The rhythm in which the question waits for the modal windows to close.
constexpr int kModalPoll = 100;

/// A regular file, links resolved (a FIFO or a device would hang the copy or fill the
/// disk), whose name is one of the wizard's formats.
bool IsImportableFile(const QString& path)
{
    const QString resolved = QFileInfo(path).canonicalFilePath();
    struct stat status {};
    if (resolved.isEmpty() || ::stat(QFile::encodeName(resolved).constData(), &status) != 0 ||
        !S_ISREG(status.st_mode)) {
        return false;
    }
    return !FormatManager::FindFormat({QFileInfo(path).fileName()}, ImportWizard::GetFormats()).isEmpty();
}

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

Server::Server(QObject* parent, const QString& name) : QObject(parent)
{
    m_server = new QLocalServer(this);
    // Files are copied for whoever asks: only this user's programs may. The socket file is
    // then made apart and moved into place, so one that a crash left behind is replaced.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name)) {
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
    // The request comes as it comes: the window goes on meanwhile. A pause after some of
    // it, the end of a line or the client's hang-up ends it; silence ends the connection.
    auto* buffer = new QByteArray;
    auto* deadline = new QTimer(socket);
    auto* settle = new QTimer(socket);
    deadline->setSingleShot(true);
    settle->setSingleShot(true);
    connect(socket, &QObject::destroyed, socket, [buffer] { delete buffer; });
    // Ends the connection: nothing of it reaches this server any more.
    const auto close = [this, socket, deadline, settle, drop] {
        deadline->stop();
        settle->stop();
        disconnect(socket, nullptr, this, nullptr);
        drop();
    };
    const auto finish = [this, buffer, close] {
        const QByteArray request = *buffer;
        close();
        OnRequest(request);
    };
    const auto read = [socket, buffer, settle, close, finish] {
        buffer->append(socket->readAll());
        if (buffer->size() > kRequestLimit) {
            MW_LOG(utils::Severity::Warning) << "Request of more than " << kRequestLimit << " bytes dropped";
            close();
            return;
        }
        if (buffer->contains('\n') || socket->state() != QLocalSocket::ConnectedState) {
            finish();
        } else if (!buffer->isEmpty()) {
            settle->start(kRequestSettle);
        }
    };
    connect(settle, &QTimer::timeout, this, finish);
    connect(socket, &QLocalSocket::readyRead, this, read);
    // What came with the hang-up is read, and the request ends there.
    connect(socket, &QLocalSocket::disconnected, this, read);
    connect(deadline, &QTimer::timeout, this, [socket, close] {
        const QString error = Tr("Error reading from socket:\n\n%1 (%2)")
                                  .arg(socket->errorString(), QString::number(static_cast<int>(socket->error())));
        close();
        ShowCritical(error);
    });
    deadline->start(kRequestTimeout);
    if (socket->bytesAvailable() > 0) {
        read();
    }
}

void Server::OnRequest(const QByteArray& data)
{
    const QString request = QString::fromUtf8(data);
    if (!request.startsWith(kCommand)) {
        return;
    }
    const QString source = request.mid(kCommand.size() + 1).trimmed();
    const QString name = QFileInfo(source).fileName();
    // "." and ".." would name the folder itself or the one above it.
    const bool plainName = !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..");
    if (!plainName || !m_temporaryDir.isValid() || !IsImportableFile(source)) {
        ShowCritical(Tr("Unable to copy temporary TAXML file"));
        return;
    }
    const QString target = m_temporaryDir.filePath(name);
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
        ShowCritical(Tr("Unable to remove temporary TAXML file"));
        return;
    }
    if (!QFile::copy(source, target)) {
        ShowCritical(Tr("Unable to copy temporary TAXML file"));
        return;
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
    if (QApplication::activeModalWidget() != nullptr) {
        m_timer->start(kModalPoll);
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
