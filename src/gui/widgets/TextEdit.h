#pragma once

#include <QTextDocument>
#include <QWidget>

#include "serialization/Types.h"

class QAction;
class QComboBox;
class QFontComboBox;
class QLineEdit;
class QTextCharFormat;
class QTextEdit;

namespace mw::gui {

class ColorToolButton;

/// A rich-text document that loads only resources carried in the text itself (data:) or
/// built into the program (qrc:): rich text from a project file never makes the program
/// read a local file or reach out to the network.
class SafeTextDocument : public QTextDocument {
    Q_OBJECT

public:
    explicit SafeTextDocument(QObject* parent) : QTextDocument(parent) {}

protected:
    QVariant loadResource(int type, const QUrl& name) override;
};

/// The editor of texts that may hold bracketed fields (FormatTextEdit): a single line, plain
/// text or rich text with a formatting bar, above a "Fields:" row whose Insert button puts the
/// chosen field at the cursor. With a nil class id it offers the document fields first, then
/// the project's properties; otherwise the properties of that class.
class TextEdit : public QWidget {
    Q_OBJECT

public:
    enum Type { SingleLine = 0, MultiLine = 1, RichText = 2 };

    explicit TextEdit(Type type = RichText, const serialization::ClassIdType& classId = {}, QWidget* parent = nullptr);
    TextEdit(const QString& text, Type type = RichText, const serialization::ClassIdType& classId = {},
             QWidget* parent = nullptr);

    /// HTML for the rich form, plain text otherwise.
    void SetText(const QString& text);
    /// The rich form's HTML, or "" when its document holds no text at all.
    QString GetText() const;

    /// The inner editors: exactly one of them is set.
    QTextEdit* GetTextEdit() const { return m_textEdit; }
    QLineEdit* GetLineEdit() const { return m_lineEdit; }
    /// The list of fields that Insert takes from.
    QComboBox* GetFieldsComboBox() const { return m_fieldsComboBox; }
    /// Inserts the current field of the list at the cursor, replacing the selection.
    void InsertField();
    /// Asks for a name and a link and inserts the anchor (rich form).
    void InsertLink();
    /// Asks for an image file and inserts it as a data URL (rich form).
    void InsertImage();

    /// Whether a link target may go into the text: http, https and mailto only.
    static bool IsLinkAllowed(const QUrl& url);

Q_SIGNALS:
    void TextChanged();

protected Q_SLOTS:
    virtual void OnTextChanged();

private:
    void BuildToolBar();
    void FillFields(const serialization::ClassIdType& classId);
    void MergeFormat(const QTextCharFormat& format);
    void OnCurrentCharFormatChanged(const QTextCharFormat& format);
    /// Inserts the anchor for the name and the link typed into "Insert Link"; false, after
    /// telling the user, when the link is refused.
    bool InsertAnchor(const QString& name, const QString& link);

    QFontComboBox* m_fontComboBox = nullptr;
    QComboBox* m_fontSizeComboBox = nullptr;
    QAction* m_boldAction = nullptr;
    QAction* m_italicAction = nullptr;
    QAction* m_underlineAction = nullptr;
    QAction* m_strikeoutAction = nullptr;
    ColorToolButton* m_colorButton = nullptr;
    QAction* m_insertLinkAction = nullptr;
    QAction* m_insertImageAction = nullptr;
    QTextEdit* m_textEdit = nullptr;
    QLineEdit* m_lineEdit = nullptr;
    QComboBox* m_fieldsComboBox = nullptr;
    bool m_richText = false;
};

}  // namespace mw::gui
