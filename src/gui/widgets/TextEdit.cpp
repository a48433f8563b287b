/*
 * Builds one editor out of three forms, and whichever of the two inner editor pointers is set
 * tells the other methods which form they serve. The constructor creates the inner editor, lets
 * the rich form add its formatting bar, then adds the field row and fills it. Bar controls send
 * small formats through MergeFormat to the editor; the editor reports the format at its cursor
 * back to OnCurrentCharFormatChanged, which updates the controls without applying anything again.
 * Fields, links and images all enter through a text cursor in place of the selection. Images must
 * be embedded as data, because the document refuses file and network addresses.
 */
#include "gui/widgets/TextEdit.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include "domain/project/Project.h"
#include "gui/foundation/ActionCommand.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/Drawing.h"
#include "gui/foundation/FileDialog.h"
#include "gui/foundation/FormatManager.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Icons.h"
#include "gui/foundation/Preferences.h"
#include "gui/foundation/PropertyAccess.h"
#include "gui/foundation/PropertyManager.h"
#include "gui/foundation/ValueText.h"
#include "gui/foundation/WidgetUtils.h"
#include "gui/widgets/ColorToolButton.h"
#include "utils/Exception.h"

namespace mw::gui {

// The scheme alone decides what is loaded. An image named just "logo.png" has an empty scheme, so
// it ends in the refusal branch and yields an invalid variant.
QVariant SafeTextDocument::loadResource(int type, const QUrl& name)
{
    const QString scheme = name.scheme();
    if (scheme.compare(QLatin1String("qrc"), Qt::CaseInsensitive) == 0) {
        // QFile reads built-in resources under a leading colon: "qrc:/img/a.png" has the path
        // "/img/a.png" and is opened as ":/img/a.png".
        QFile file(QLatin1Char(':') + name.path());
        return file.open(QIODevice::ReadOnly) ? QVariant(file.readAll()) : QVariant();
    }
    // This test has to come before the base class call, since the base implementation would go on
    // to open local files.
    if (scheme.compare(QLatin1String("data"), Qt::CaseInsensitive) != 0) {
        return {};
    }
    return QTextDocument::loadResource(type, name);
}

// The order of the steps is the order on screen, because each part appends itself to the same
// vertical layout: bar, editor, field row.
TextEdit::TextEdit(Type type, const serialization::ClassIdType& classId, QWidget* parent)
    : QWidget(parent), m_richText(type == RichText)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (type == SingleLine) {
        m_lineEdit = new QLineEdit(this);
        // The lambda calls the virtual slot, so a subclass that overrides OnTextChanged hears the
        // edits of either inner editor.
        connect(m_lineEdit, &QLineEdit::textChanged, this, [this] { OnTextChanged(); });
    } else {
        m_textEdit = new QTextEdit(this);
        // The document is replaced before any text arrives, so all resource loading passes through
        // SafeTextDocument. The editor is its parent and deletes it.
        m_textEdit->setDocument(new SafeTextDocument(m_textEdit));
        // For the multi-line form this makes pasted text lose its formatting; it does not limit
        // what setHtml accepts.
        m_textEdit->setAcceptRichText(m_richText);
        connect(m_textEdit, &QTextEdit::textChanged, this, [this] { OnTextChanged(); });
    }
    // Called before the editor joins the layout, so that the bar stands above it, and after
    // m_textEdit is set, which the bar's handlers use.
    if (m_richText) {
        BuildToolBar();
    }
    if (m_textEdit != nullptr) {
        layout->addWidget(m_textEdit);
    } else {
        layout->addWidget(m_lineEdit);
    }

    auto* fields = new QHBoxLayout;
    fields->addWidget(new QLabel(tr("Fields:"), this));
    m_fieldsComboBox = new QComboBox(this);
    fields->addWidget(m_fieldsComboBox, 1);
    auto* insert = new QPushButton(tr("Insert"), this);
    fields->addWidget(insert);
    connect(insert, &QPushButton::clicked, this, &TextEdit::InsertField);
    layout->addLayout(fields);
    FillFields(classId);
    // Focus given to this widget goes to the inner editor. The cast gives both branches of the
    // conditional a common type.
    setFocusProxy(m_textEdit != nullptr ? static_cast<QWidget*>(m_textEdit) : m_lineEdit);
}

TextEdit::TextEdit(const QString& text, Type type, const serialization::ClassIdType& classId, QWidget* parent)
    : TextEdit(type, classId, parent)
{
    // Runs while the object is still being constructed: the change reaches this class's
    // OnTextChanged, not an override, and nobody can be connected to TextChanged yet.
    SetText(text);
}

// Creates the controls, connects them, and only then sets the preferred font and size, so that
// those changes also travel through the handlers into the editor's current format.
void TextEdit::BuildToolBar()
{
    MW_ASSERT_TEXT(m_textEdit);
    auto* bar = new QToolBar(this);
    m_fontComboBox = new QFontComboBox(bar);
    bar->addWidget(m_fontComboBox);
    m_fontSizeComboBox = MakeFontSizeComboBox(bar);
    bar->addWidget(m_fontSizeComboBox);
    const auto addToggle = [this, bar](const QString& text, const char* icon) {
        QAction* action = bar->addAction(MakeIcon(QString::fromLatin1(icon)), text);
        action->setCheckable(true);
        return action;
    };
    m_boldAction = addToggle(tr("Bold"), "text_bold.png");
    m_italicAction = addToggle(tr("Italic"), "text_italic.png");
    m_underlineAction = addToggle(tr("Underline"), "text_underline.png");
    m_strikeoutAction = addToggle(tr("Strikeout"), "text_strikethrough.png");
    m_colorButton = new ColorToolButton(false, bar);
    m_colorButton->setIcon(MakeIcon(QStringLiteral("font_color.png")));
    bar->addWidget(m_colorButton);
    m_insertLinkAction = bar->addAction(MakeIcon(QStringLiteral("anchor.png")), tr("Insert link"));
    m_insertImageAction = bar->addAction(MakeIcon(QStringLiteral("image.png")), tr("Insert image"));
    static_cast<QVBoxLayout*>(layout())->addWidget(bar);

    connect(m_fontComboBox, &QFontComboBox::currentFontChanged, this, [this](const QFont& font) {
        // Only a different family is applied; choosing the one already at the cursor leaves the
        // format there alone.
        if (m_textEdit->currentFont().family() != font.family()) {
            m_textEdit->setCurrentFont(font);
        }
    });
    connect(m_fontSizeComboBox, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        const double size = ToDouble(text, QLocale());
        // A point size must be above zero, so text that gives no such number changes nothing.
        if (size > 0) {
            QTextCharFormat format;
            format.setFontPointSize(size);
            MergeFormat(format);
        }
    });
    ConnectCommand(m_boldAction, this, [this](bool checked) {
        QTextCharFormat format;
        format.setFontWeight(checked ? 700 : 400);
        MergeFormat(format);
    });
    ConnectCommand(m_italicAction, this, [this](bool checked) {
        QTextCharFormat format;
        format.setFontItalic(checked);
        MergeFormat(format);
    });
    ConnectCommand(m_underlineAction, this, [this](bool checked) {
        QTextCharFormat format;
        // NoUnderline is set explicitly: a merge overwrites only properties that are present, so
        // leaving it out would keep the old underline.
        format.setUnderlineStyle(checked ? QTextCharFormat::SingleUnderline : QTextCharFormat::NoUnderline);
        MergeFormat(format);
    });
    ConnectCommand(m_strikeoutAction, this, [this](bool checked) {
        QTextCharFormat format;
        format.setFontStrikeOut(checked);
        MergeFormat(format);
    });
    const auto applyColor = [this](const QColor& color) {
        QTextCharFormat format;
        format.setForeground(QBrush(color, Qt::SolidPattern));
        MergeFormat(format);
    };
    connect(m_colorButton, &ColorToolButton::CurrentColorChanged, this, applyColor);
    // A click applies the colour the button already shows, so the same colour can be used again
    // without choosing it anew.
    connect(m_colorButton, &QToolButton::clicked, this, [this, applyColor] { applyColor(m_colorButton->GetColor()); });
    ConnectCommand(m_insertLinkAction, this, [this] { InsertLink(); });
    ConnectCommand(m_insertImageAction, this, [this] { InsertImage(); });
    connect(m_textEdit, &QTextEdit::currentCharFormatChanged, this, &TextEdit::OnCurrentCharFormatChanged);

    const Preferences& preferences = GetPreferences();
    m_fontComboBox->setCurrentFont(QFont(preferences.fontFamily));
    m_fontSizeComboBox->setCurrentText(QString::number(preferences.fontSize));
    m_colorButton->SetColor(preferences.fontColor);
}

// Each entry shows a readable text and carries the bracketed key as its data, which is what
// InsertField reads. A property with the path "name" gets the key "[name]".
void TextEdit::FillFields(const serialization::ClassIdType& classId)
{
    const bool document = classId == serialization::ClassIdType();
    if (document) {
        const QIcon icon = MakeIcon(QStringLiteral("document_properties.png"));
        const std::pair<QString, const char*> keys[] = {
            {tr("Page number"), "[page]"},         {tr("Total page count"), "[pages]"},
            {tr("View name"), "[view]"},           {tr("Filter name"), "[filter]"},
            {tr("File name"), "[file]"},           {tr("File name and path"), "[path]"},
            {tr("Current date"), "[date]"},        {tr("Current time"), "[time]"},
            {tr("Last saved date"), "[savedate]"}};
        for (const auto& [text, key] : keys) {
            m_fieldsComboBox->addItem(icon, text, QString::fromLatin1(key));
        }
    }
    const serialization::ClassIdType fieldClass = document ? domain::Project::GetStaticClassId() : classId;
    domain::Project* project = GetProject();
    // Works without an open project too; null is then passed in place of the manager.
    const std::vector<serialization::PropertyInfo> properties = GetObjectProperties(
        fieldClass, project != nullptr ? &project->GetManager() : nullptr,
        kListPresentation | kListUnitTwins | kListReferences);
    const QIcon icon = GetClassIcon(fieldClass, true);
    const PropertyManager& manager = PropertyManager::GetInstance();
    for (const serialization::PropertyInfo& property : properties) {
        const QString path = QString::fromStdString(property.name);
        // Properties without a registered text are left out, and so are those whose path text is
        // empty, so the list gets no blank entries.
        if (manager.FindPropertyText(path) == nullptr) {
            continue;
        }
        const QString text = GetPropertyPathText(path);
        if (!text.isEmpty()) {
            m_fieldsComboBox->addItem(icon, text, QStringLiteral("[%1]").arg(path));
        }
    }
}

void TextEdit::SetText(const QString& text)
{
    if (m_richText) {
        m_textEdit->setHtml(text);
        // Typing at the cursor goes on in the font of the text's first character, and the boxes
        // show that font rather than one chosen before the text came; an empty text keeps the
        // font that new text gets.
        if (!m_textEdit->document()->isEmpty()) {
            QTextCursor first(m_textEdit->document());
            // charFormat() describes the character before the cursor position, so the cursor moves
            // from 0 to 1 to read the first character.
            first.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            m_textEdit->setCurrentCharFormat(first.charFormat());
            // Called directly so that the bar shows this format without depending on a signal from
            // the editor.
            OnCurrentCharFormatChanged(first.charFormat());
        }
    } else if (m_textEdit != nullptr) {
        m_textEdit->setPlainText(text);
    } else {
        MW_ASSERT_TEXT(m_lineEdit);
        m_lineEdit->setText(text);
    }
}

QString TextEdit::GetText() const
{
    if (m_lineEdit != nullptr) {
        return m_lineEdit->text();
    }
    MW_ASSERT_TEXT(m_textEdit);
    const QString plain = m_textEdit->toPlainText();
    // The test uses the plain text because toHtml() returns a full HTML skeleton even for an empty
    // document. A lone image still counts as content: it appears in the plain text as an object
    // replacement character.
    if (!m_richText || plain.isEmpty()) {
        return plain;
    }
    return m_textEdit->toHtml();
}

// An override that does not call this or emit the signal itself silences TextChanged for
// listeners.
void TextEdit::OnTextChanged()
{
    Q_EMIT TextChanged();
}

// With "X" selected in "Page X" and the page number chosen, the text becomes "Page [page]". An
// empty list gives an empty key, so only the selection is removed.
void TextEdit::InsertField()
{
    const QString key = m_fieldsComboBox->currentData().toString();
    if (m_textEdit != nullptr) {
        // textCursor() returns a copy that edits the document itself; setting it back leaves the
        // caret right after the key.
        QTextCursor cursor = m_textEdit->textCursor();
        cursor.removeSelectedText();
        cursor.insertText(key);
        m_textEdit->setTextCursor(cursor);
    } else {
        // Without a selection, del() would delete the character to the right of the cursor, hence
        // the check.
        if (m_lineEdit->hasSelectedText()) {
            m_lineEdit->del();
        }
        m_lineEdit->insert(key);
    }
}

// A host name typed without a scheme has an empty one and is refused as well.
bool TextEdit::IsLinkAllowed(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                             scheme == QLatin1String("mailto"));
}

// The link is checked before the selection is removed, so a refusal leaves the text untouched.
// Both values are filled in by one two-argument arg() call: with chained calls, the "%2" in an
// encoded "%2F" of the target would be taken for the second marker.
bool TextEdit::InsertAnchor(const QString& name, const QString& link)
{
    const QUrl url(link.trimmed(), QUrl::TolerantMode);
    if (!IsLinkAllowed(url)) {
        QMessageBox::warning(this, tr("Insert Link"),
                             tr("Only web (http, https) and e-mail (mailto) links can be inserted."));
        return false;
    }
    const QString shown = name.isEmpty() ? link : name;
    QTextCursor cursor = m_textEdit->textCursor();
    cursor.removeSelectedText();
    // The name goes in as text and the target as an encoded URL, so neither can add markup.
    cursor.insertHtml(QStringLiteral("<a href=\"%1\">%2</a>")
                          .arg(QString::fromLatin1(url.toEncoded()).toHtmlEscaped(), shown.toHtmlEscaped()));
    m_textEdit->setTextCursor(cursor);
    return true;
}

// The selected text is offered as the name, and InsertAnchor later replaces that selection. A
// refused link is reported after the dialog has closed, and the typed values are gone.
void TextEdit::InsertLink()
{
    // The other forms have no use for markup, and in the single-line form m_textEdit is null.
    if (!m_richText) {
        return;
    }
    QDialog dialog(this);
    dialog.setWindowTitle(tr("Insert Link"));
    auto* form = new QFormLayout(&dialog);
    auto* nameEdit = new QLineEdit(m_textEdit->textCursor().selectedText(), &dialog);
    auto* linkEdit = new QLineEdit(&dialog);
    form->addRow(tr("Name:"), nameEdit);
    form->addRow(tr("Link:"), linkEdit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() == QDialog::Accepted) {
        InsertAnchor(nameEdit->text(), linkEdit->text());
    }
}

void TextEdit::InsertImage()
{
    if (!m_richText) {
        return;
    }
    const QString file =
        FileDialog::GetOpenFileName(this, tr("Open Image"), QString(), FormatManager::GetFilter(FormatManager::Image));
    // An empty name means the user cancelled; the selection is still intact here.
    if (file.isEmpty()) {
        return;
    }
    QTextCursor cursor = m_textEdit->textCursor();
    cursor.removeSelectedText();
    cursor.insertHtml(QStringLiteral("<img src=\"%1\"/>").arg(ToDataUrl(file).toHtmlEscaped()));
    m_textEdit->setTextCursor(cursor);
}

// Overlays only the properties set in `format`: making a selection of sizes 10 and 14 bold keeps
// both sizes. Without a selection it affects the text typed next.
void TextEdit::MergeFormat(const QTextCharFormat& format)
{
    m_textEdit->mergeCurrentCharFormat(format);
}

void TextEdit::OnCurrentCharFormatChanged(const QTextCharFormat& format)
{
    // Neither a check state set here nor the blocked boxes apply anything: the text keeps its
    // format, also across a selection of mixed sizes.
    const QSignalBlocker fontBlocker(m_fontComboBox);
    const QSignalBlocker sizeBlocker(m_fontSizeComboBox);
    m_fontComboBox->setCurrentFont(format.font());
    m_fontSizeComboBox->setCurrentText(ToString(format.fontPointSize(), QLocale(), -1, true));
    // Only the weight that the Bold action applies counts as bold, so 600 or an unset weight shows
    // unchecked.
    m_boldAction->setChecked(format.hasProperty(QTextFormat::FontWeight) && format.fontWeight() == 700);
    m_italicAction->setChecked(format.fontItalic());
    m_underlineAction->setChecked(format.fontUnderline());
    m_strikeoutAction->setChecked(format.fontStrikeOut());
}

}  // namespace mw::gui
