#pragma once

#include <memory>

#include <QMainWindow>
#include <QString>

namespace mw::gui {

class Document;

/// The program's main window: holds at most one document and registers itself as the
/// process-wide main window for as long as it lives.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    /// The current document, null when none is open.
    Document* GetDocument() const { return m_document.get(); }
    /// Replaces the current document (null closes it).
    void SetDocument(std::unique_ptr<Document> document);

    /// The folder in which file dialogs start.
    const QString& GetWorkingDirectory() const { return m_workingDirectory; }
    void SetWorkingDirectory(const QString& directory) { m_workingDirectory = directory; }

private:
    std::unique_ptr<Document> m_document;
    QString m_workingDirectory;
};

}  // namespace mw::gui
