#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

#include <QFontComboBox>
#include <QStyledItemDelegate>

#include "gui/foundation/ItemTypes.h"
#include "serialization/Types.h"

class QTableView;
class QTreeView;

namespace mw::domain {
class Object;
}

namespace mw::gui {

/// The delegate of the system's item views: shows each cell by the type of its value
/// (option texts, object names with class icons, tree indentation, colour swatches, check
/// boxes, right-aligned numbers, wrapped text, a placeholder in empty editable cells), picks
/// the editor of that type and ends editing on Tab and Return with a hint where to go next.
/// GUI thread only.
class ItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    enum EndEditHint {
        NEXT_COLUMN = 1,
        PREVIOUS_COLUMN = 2,
        NEXT_ROW = 3,
        PREVIOUS_ROW = 4,
    };
    Q_ENUM(EndEditHint)

    using ClassIdSet = std::unordered_set<serialization::ClassIdType, serialization::ObjectIdHash>;
    using ObjectFilter = std::function<bool(const domain::Object&)>;

    explicit ItemDelegate(QObject* parent = nullptr);

    /// A meta-type id assumed for every cell; 0 takes the type of each cell's value.
    void SetEditorType(int metaTypeId) { m_editorType = metaTypeId; }
    int GetEditorType() const { return m_editorType; }
    void SetObjectFlags(int flags) { m_objectFlags = flags; }
    void SetClassIds(const ClassIdSet& classIds) { m_classIds = classIds; }
    void SetObjectFilter(ObjectFilter filter) { m_objectFilter = std::move(filter); }
    /// Not 0: the display alignment of every cell and the alignment of numeric editors.
    void SetAlignment(int alignment) { m_alignment = alignment; }
    void SetOptions(const OptionItem::StringMap& options) { m_options = options; }
    /// Text i gets the value i.
    void SetOptions(const QStringList& texts);
    void SetNoneText(const std::string& text) { m_noneText = text; }
    /// For a valid index, announces the new size hint of that cell.
    void SetWordWrap(bool on, const QModelIndex& index);
    bool IsWordWrap() const { return m_wordWrap; }
    /// What of the delegate decides the size of the cells it lays out, as a value.
    struct MeasureSettings {
        const QMetaObject* type = nullptr;
        std::optional<bool> editable;
        int placeholderMode = 0;
        ClassIdSet classIds;
        int alignment = 0;
        OptionItem::StringMap options;
        std::string noneText;
        bool wordWrap = false;

        bool operator==(const MeasureSettings& other) const = default;
    };
    MeasureSettings GetMeasureSettings() const;

    int GetValueType(const QModelIndex& index) const;
    /// The delegate's option texts, else those of the OptionItem in `value`.
    OptionItem::StringMap GetOptions(const QVariant& value) const;
    ClassIdSet GetClassIds(const QModelIndex& index) const;
    ObjectFilter GetObjectFilter(const QModelIndex& index) const;
    QRect GetDecorationRect(const QRect& cellRect, const QModelIndex& index) const;
    QRect GetCheckRect(const QRect& cellRect, const QModelIndex& index) const;
    /// The text read into the cell's type, as pasting does.
    QVariant FromText(const QString& text, const QModelIndex& index) const;
    /// Whether the user changed the editor since a delegate loaded it with its cell's value:
    /// typed into it, picked a choice in it, or left it holding another value. An editor that
    /// no delegate loaded counts as changed.
    static bool IsEditorChanged(const QWidget& editor);
    /// Whether the editor's last hand-back was refused, as text its cell cannot read or a
    /// name that names nothing.
    static bool WasRefused(const QWidget& editor);

    /// While one lives on this thread, the size hints of every item delegate are remembered
    /// by what the style lays out (text, font, features, decoration, rect...): a cell laid out
    /// like one measured before takes that size unmeasured. Open one only around reads of a
    /// fixed model, such as fitting columns to their contents. One opened inside another keeps
    /// the outer one's memory.
    class SizeHintBatch {
    public:
        SizeHintBatch();
        ~SizeHintBatch();
        SizeHintBatch(const SizeHintBatch&) = delete;
        SizeHintBatch& operator=(const SizeHintBatch&) = delete;

        struct Memo;

    private:
        std::unique_ptr<Memo> m_memo;
    };

    /// A wrapping cell of a table is measured at its column's width, which the table passes
    /// only while its own word wrap is on.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    QString displayText(const QVariant& value, const QLocale& locale) const override;

    /// False: no editor and no placeholder.
    std::optional<bool> m_editable;
    /// Where "Enter data..." may show: 0 nowhere, 1 in the last row, 2 in every empty editable cell.
    int m_placeholderMode = 1;
    /// Whether an opened editor's text is selected.
    bool m_selectAll = true;

Q_SIGNALS:
    void EditorClosed(mw::gui::ItemDelegate::EndEditHint hint);
    /// Emitted instead of writing the model when connected; the answer is the event's result.
    bool Toggled(const QModelIndex& index, bool checked);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private Q_SLOTS:
    /// Commits and closes the editor that sent a pick or an activation.
    void OnEditorPicked();

private:
    /// Whether setModelData served the cell; false hands it to Qt's writer.
    bool WriteEditorValue(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index, int type) const;
    void ConnectCommitOnChoice(QWidget* editor) const;
    /// The style's rectangle of the element in a cell laid out as initStyleOption lays it out.
    QRect GetSubElementRect(QStyle::SubElement element, const QRect& cellRect, const QModelIndex& index) const;
    /// QStyledItemDelegate::sizeHint, through the open SizeHintBatch.
    QSize MeasureRemembered(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    int m_editorType = 0;
    std::optional<int> m_objectFlags;
    ClassIdSet m_classIds;
    ObjectFilter m_objectFilter;
    int m_alignment = 0;
    OptionItem::StringMap m_options;
    std::string m_noneText;
    bool m_wordWrap = false;
    QTableView* m_tableView = nullptr;
    QTreeView* m_treeView = nullptr;
};

/// The font editor of cells; its class lets the delegate tell it from other combo boxes.
class HackFontComboBox : public QFontComboBox {
    Q_OBJECT

public:
    using QFontComboBox::QFontComboBox;
    ~HackFontComboBox() override;
};

}  // namespace mw::gui
