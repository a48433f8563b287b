/*
 * Shows and edits the haul suitabilities of one material as a two-level tree: partner materials at
 * the top, the refined materials of each partner below. Two radio buttons choose the direction,
 * and the reading and writing methods ask IsToMode which side of the link the material is on.
 * Update rebuilds the whole tree from the domain objects; the editing slots never patch rows but
 * change the materials in a transaction and have the tree read again. m_updating separates the
 * changes that Update makes to cells from those of the user.
 */
#include "gui/panels/materials/MaterialWidget.h"

#include <unordered_set>
#include <vector>

#include <QCoreApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "gui/foundation/Collator.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Icons.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/Transaction.h"
#include "gui/foundation/ValueText.h"
#include "gui/panels/ObjectSelectionDialog.h"
#include "gui/services/Help.h"
#include "gui/tables/ItemDelegate.h"
#include "gui/tables/ItemViewStateManager.h"

namespace mw::gui {

namespace {

using domain::MassUsage;
using domain::Material;

// The context is spelled out so that free functions in this file can share the translations of the
// class.
QString Tr(const char* text)
{
    return QCoreApplication::translate("mw::gui::MaterialWidget", text);
}

QVariant MakeCoefficient(double value)
{
    NumberItem item;
    item.value = value;
    item.type = 0;
    item.decimals = -128;
    return QVariant::fromValue(item);
}

// A source in t and a destination in m3 give "t → m3"; the order of the arguments is the direction
// of the haul.
QString MakeUnits(const Material& from, const Material& to)
{
    return QStringLiteral("%1 \u2192 %2").arg(QString::fromStdString(from.unit()), QString::fromStdString(to.unit()));
}

/// The materials in Collator order.
std::vector<Material*> SortByName(std::vector<Material*> materials)
{
    // The collator takes const base pointers, hence the copy. Its elements are still the same
    // materials, so casting them back after the sort is valid.
    std::vector<const domain::Object*> objects(materials.begin(), materials.end());
    Collator().Sort(objects);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        materials[i] = static_cast<Material*>(const_cast<domain::Object*>(objects[i]));
    }
    return materials;
}

// The keys come in the map's own iteration order; callers that show them pass them through
// SortByName.
template <class Map>
std::vector<Material*> Keys(const Map& map)
{
    std::vector<Material*> keys;
    keys.reserve(map.size());
    for (const auto& entry : map) {
        keys.push_back(entry.first);
    }
    return keys;
}

/// The project's visible materials of the allowed mass usages, without the excluded ones
/// and, unless `withSelf`, without `self`.
std::unordered_set<Material*> MakeCandidates(const Material& self, std::initializer_list<MassUsage> usages,
                                             bool withSelf, const std::vector<Material*>& excluded)
{
    std::unordered_set<Material*> candidates;
    const domain::Project* project = GetProject();
    // Without an open project there is nothing to offer, and the result is empty.
    if (project == nullptr) {
        return candidates;
    }
    const std::unordered_set<Material*> skip(excluded.begin(), excluded.end());
    for (Material* material : project->GetMaterials()) {
        const MassUsage usage = material->GetMassUsage();
        // `self` is left out for direct links but may be allowed for refined materials, which is
        // why that is a parameter and not a fixed rule.
        if (material->IsInvisible() || skip.count(material) != 0 || (!withSelf && material == &self) ||
            std::find(usages.begin(), usages.end(), usage) == usages.end()) {
            continue;
        }
        candidates.insert(material);
    }
    return candidates;
}

}  // namespace

MaterialWidget::MaterialWidget(domain::Material& material, QWidget* parent)
    : KernelWidgetBase<QWidget>(parent), m_material(material)
{
    SetHelpTopic(*this, ConceptsMaterialTypes);
    // Both buttons have the same parent, so Qt makes them exclusive: checking one unchecks the
    // other.
    m_toButton = new QRadioButton(Tr("Hauls possible to:"), this);
    m_fromButton = new QRadioButton(Tr("Hauls possible from:"), this);
    auto* toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_tree = new QTreeWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_toButton);
    layout->addWidget(m_fromButton);
    layout->addWidget(toolBar);
    layout->addWidget(m_tree);

    connect(m_toButton, &QRadioButton::clicked, this, &MaterialWidget::OnModeClicked);
    connect(m_fromButton, &QRadioButton::clicked, this, &MaterialWidget::OnModeClicked);
    // setChecked does not emit clicked, so this first choice of the mode cannot reach
    // OnModeClicked and its question about removing suitabilities.
    SetModeFromMassUsage();

    m_addAction = toolBar->addAction(MakeIcon(QStringLiteral("add.png")), Tr("Add"), this, &MaterialWidget::OnAdd);
    m_addRefinedAction = toolBar->addAction(MakeIcon(QStringLiteral("add.png")), Tr("Add refined"), this,
                                            &MaterialWidget::OnAddRefined);
    m_removeAction =
        toolBar->addAction(MakeIcon(QStringLiteral("remove.png")), Tr("Remove"), this, &MaterialWidget::OnRemove);

    m_tree->header()->setSectionResizeMode(QHeaderView::Stretch);
    m_tree->setUniformRowHeights(true);
    m_tree->setHeaderHidden(false);
    m_tree->setColumnCount(3);
    m_tree->setHeaderLabels({Tr("Name"), Tr("Coefficient"), Tr("Units")});
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tree->setItemDelegateForColumn(0, new ItemDelegate(this));
    m_tree->setItemDelegateForColumn(1, new ItemDelegate(this));
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // With no triggers of its own the view never opens an editor; OnItemDoubleClicked does so for
    // the coefficient alone. The rows carry the editable flag for all columns, so a trigger set
    // here would open names and units as well.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_stateManager = new ItemViewStateManager(m_tree, QStringLiteral("MaterialWidget"), this, 255);

    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &MaterialWidget::OnItemDoubleClicked);
    connect(m_tree, &QTreeWidget::itemChanged, this, &MaterialWidget::OnItemChanged);
    connect(m_tree, &QTreeWidget::customContextMenuRequested, this, &MaterialWidget::OnContextMenu);
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &MaterialWidget::OnSelectionChanged);

    // No selection signal has come yet, so the actions get their first state by hand. This needs
    // all three actions to exist.
    OnSelectionChanged();
    Update();
}

MaterialWidget::~MaterialWidget() = default;

bool MaterialWidget::IsToMode() const
{
    // The from button decides alone, so the answer is to-mode even while neither button is
    // checked.
    return !m_fromButton->isChecked();
}

// Fill and Facility materials receive mass and start in from-mode; other usages start in to-mode.
void MaterialWidget::SetModeFromMassUsage()
{
    const MassUsage usage = m_material.GetMassUsage();
    const bool from = usage == MassUsage::Fill || usage == MassUsage::Facility;
    (from ? m_fromButton : m_toButton)->setChecked(true);
}

void MaterialWidget::Update()
{
    // The old value is put back at the end instead of false, so an update nested in another one
    // does not lift the guard early.
    const bool wasUpdating = m_updating;
    m_updating = true;
    // The state has to be stored before clear() deletes the rows it describes, and is restored
    // once the new rows are there.
    m_stateManager->Store();
    m_tree->clear();
    const bool to = IsToMode();
    const std::vector<Material*> partners =
        SortByName(to ? Keys(m_material.destinations()) : Keys(m_material.sources()));
    for (Material* partner : partners) {
        auto* row = new QTreeWidgetItem(m_tree);
        // Items made with the tree as parent belong to it at once, so each setData emits
        // itemChanged; m_updating makes OnItemChanged ignore these.
        row->setData(0, Qt::EditRole, MakeObjectItemVariant(partner));
        row->setData(1, Qt::EditRole,
                     MakeCoefficient(to ? m_material.GetCoeffTo(*partner) : m_material.GetCoeffFrom(*partner)));
        row->setData(2, Qt::EditRole, to ? MakeUnits(m_material, *partner) : MakeUnits(*partner, m_material));
        row->setFlags(row->flags() | Qt::ItemIsEditable);
        // Refinings are kept by the receiving material, keyed by the source. If A is hauled to B
        // and refined there to C, then B.GetRefinings(A) contains C. With A in this panel
        // (to-mode) B is the partner and is asked; with B in this panel (from-mode) it is asked
        // about its partner A.
        const Material::RefiningMap& refinings =
            to ? partner->GetRefinings(m_material) : m_material.GetRefinings(*partner);
        for (Material* refined : SortByName(Keys(refinings))) {
            auto* child = new QTreeWidgetItem(row);
            child->setData(0, Qt::EditRole, MakeObjectItemVariant(refined));
            child->setData(1, Qt::EditRole,
                           MakeCoefficient(to ? partner->GetRefiningCoeff(m_material, *refined)
                                              : m_material.GetRefiningCoeff(*partner, *refined)));
            // The coefficient of a refined material leads from the hauled source straight to the
            // refined material, so the unit of the receiving material does not appear here.
            child->setData(2, Qt::EditRole, to ? MakeUnits(m_material, *refined) : MakeUnits(*partner, *refined));
            child->setFlags(child->flags() | Qt::ItemIsEditable);
        }
        row->setExpanded(true);
    }
    m_stateManager->Restore();
    m_updating = wasUpdating;
}

Material* MaterialWidget::GetRowMaterial(const QTreeWidgetItem* item)
{
    return item != nullptr ? dynamic_cast<Material*>(ToObject(item->data(0, Qt::EditRole))) : nullptr;
}

Material* MaterialWidget::GetRowPartner(const QTreeWidgetItem* item)
{
    // A top-level item has a null parent, for which GetRowMaterial returns null; that is how
    // callers tell partner rows from refined rows.
    return item != nullptr ? GetRowMaterial(item->parent()) : nullptr;
}

// Writes a link from this material's side; in both modes an existing link gets the new
// coefficient, so adding and editing share this method.
void MaterialWidget::SetLink(Material& partner, double coefficient)
{
    if (IsToMode()) {
        m_material.AddOrUpdateDestination(partner, coefficient);
    } else {
        m_material.AddOrUpdateSource(partner, coefficient);
    }
}

// Mirrors the lookup in Update: the receiving material holds the refining, which is the partner in
// to-mode and this material in from-mode. Both places must agree, or an edited row would not show
// its new value.
void MaterialWidget::SetRefining(Material& partner, Material& refined, double coefficient)
{
    if (IsToMode()) {
        partner.AddOrUpdateRefining(m_material, refined, coefficient);
    } else {
        m_material.AddOrUpdateRefining(partner, refined, coefficient);
    }
}

void MaterialWidget::OnAdd()
{
    const bool to = IsToMode();
    // The usages follow the direction: Cut materials are not offered as destinations, and Fill and
    // Facility materials not as sources. Partners that are already linked are left out, so the
    // coefficient of 1 given below cannot replace an edited one.
    const std::unordered_set<Material*> candidates =
        to ? MakeCandidates(m_material, {MassUsage::None, MassUsage::Fill, MassUsage::Facility}, false,
                            Keys(m_material.destinations()))
           : MakeCandidates(m_material, {MassUsage::None, MassUsage::Cut}, false, Keys(m_material.sources()));
    const std::unordered_set<Material*> chosen =
        SelectObjects<Material>(this, candidates, ObjectSelectionDialog::AllowNew);
    // Leaving here, before a transaction is started, keeps an empty choice from making a step.
    if (chosen.empty()) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    for (Material* material : chosen) {
        SetLink(*material, 1.0);
    }
    transaction.Commit(Tr("Add suitabilities"));
    Update();
}

// Gives each selected partner each of the chosen refined materials with a coefficient of 1, in one
// step: two partners and three chosen materials make six refinings. Selected refined rows do not
// count as partners.
void MaterialWidget::OnAddRefined()
{
    std::vector<Material*> excluded;
    const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
    std::vector<Material*> partners;
    for (const QTreeWidgetItem* item : selected) {
        Material* material = GetRowMaterial(item);
        if (material != nullptr && GetRowPartner(item) == nullptr) {
            partners.push_back(material);
        }
    }
    // Only a single partner has a clear set of refinings to hide. With several, a material that
    // one already has may still be missing at another, so it stays on offer.
    if (partners.size() == 1) {
        excluded = Keys(IsToMode() ? partners.front()->GetRefinings(m_material)
                                   : m_material.GetRefinings(*partners.front()));
    }
    // `true` lets this material be chosen as well, since a refined material may be the hauled
    // material itself.
    const std::unordered_set<Material*> chosen = SelectObjects<Material>(
        this, MakeCandidates(m_material, {MassUsage::None, MassUsage::Cut}, true, excluded),
        ObjectSelectionDialog::AllowNew);
    if (chosen.empty()) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    for (Material* partner : partners) {
        for (Material* refined : chosen) {
            SetRefining(*partner, *refined, 1.0);
        }
    }
    transaction.Commit(Tr("Add refined suitabilities"));
    Update();
}

// Removes whole links for partner rows and single refinings for refined rows, all in one step.
void MaterialWidget::OnRemove()
{
    const bool to = IsToMode();
    // Rows go with the update below; read them all first.
    std::vector<std::pair<Material*, Material*>> rows;
    for (const QTreeWidgetItem* item : m_tree->selectedItems()) {
        if (Material* material = GetRowMaterial(item)) {
            rows.emplace_back(GetRowPartner(item), material);
        }
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    for (const auto& [partner, material] : rows) {
        if (partner != nullptr) {
            if (to) {
                // Asked at the moment of removal and not when the rows were read, so a refining
                // that an earlier pass of this loop has already ended is passed over.
                if (partner->IsRefinable(m_material, *material)) {
                    partner->RemoveRefining(m_material, *material);
                }
            } else if (m_material.IsRefinable(*partner, *material)) {
                m_material.RemoveRefining(*partner, *material);
            }
        } else if (to) {
            m_material.RemoveDestination(*material);
        } else {
            m_material.RemoveSource(*material);
        }
    }
    transaction.Commit(Tr("Remove suitabilities"));
    Update();
}

void MaterialWidget::OnItemDoubleClicked(QTreeWidgetItem* item, int column)
{
    if (column == 1) {
        m_tree->editItem(item, 1);
    }
}

void MaterialWidget::OnItemChanged(QTreeWidgetItem* item, int column)
{
    if (m_updating || column != 1) {
        return;
    }
    const QVariant value = item->data(1, Qt::EditRole);
    std::optional<double> coefficient;
    // The cell may hold a NumberItem, as Update writes it, or a plain value that reads as a
    // number. The exact type is compared too, because canConvert also accepts types that merely
    // have a conversion. If neither form fits, the coefficient stays empty and no material is
    // changed.
    if (value.canConvert<NumberItem>() && value.userType() == qMetaTypeId<NumberItem>()) {
        coefficient = value.value<NumberItem>().value;
    } else if (bool ok = false; value.toDouble(&ok), ok) {
        coefficient = value.toDouble();
    }
    if (!coefficient) {
        return;
    }
    Material* material = GetRowMaterial(item);
    if (material == nullptr) {
        return;
    }
    // Both materials are read from the row before an update is requested, because Update deletes
    // the items; the code below uses only these pointers and not `item`.
    Material* partner = GetRowPartner(item);
    // A refused value must not stay in the cell: the rows are read again whatever happens.
    RequestUpdate();
    RunBehindBarrier([&] {
        Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
        if (partner != nullptr) {
            SetRefining(*partner, *material, *coefficient);
        } else {
            SetLink(*material, *coefficient);
        }
        transaction.Commit(Tr("Change: Coefficient"));
    });
}

// When clicked arrives, the button has already changed, so IsToMode gives the new mode. Without
// conversions nothing can be lost and the tree is simply read again in that mode.
void MaterialWidget::OnModeClicked()
{
    if (!m_material.HasConversions()) {
        Update();
        return;
    }
    const auto answer =
        QMessageBox::warning(this, QString(),
                             Tr("Changing mass usage will remove all existing suitabilities for this type. Proceed?"),
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    if (answer == QMessageBox::Yes) {
        Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
        m_material.RemoveAllConversions();
        transaction.Commit(Tr("Remove all suitabilities"));
    } else {
        // The click has already moved the check mark, so a refusal has to set it back.
        SetModeFromMassUsage();
    }
    Update();
}

// The choice of actions depends on the selection, not on the row under the pointer.
void MaterialWidget::OnContextMenu(const QPoint& position)
{
    QMenu menu(this);
    if (!m_tree->selectedItems().empty()) {
        menu.addAction(m_addRefinedAction);
        menu.addAction(m_removeAction);
    } else {
        menu.addAction(m_addAction);
    }
    // The tree reports the position in the coordinates of its viewport, so that is the widget to
    // map from. exec returns only after the menu has closed.
    menu.exec(m_tree->viewport()->mapToGlobal(position));
    Update();
}

// One partner row in the selection is enough to enable adding refined materials, since
// OnAddRefined skips the other rows. Removal works on rows of both levels.
void MaterialWidget::OnSelectionChanged()
{
    bool partnerSelected = false;
    const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
    for (const QTreeWidgetItem* item : selected) {
        partnerSelected = partnerSelected || (GetRowMaterial(item) != nullptr && GetRowPartner(item) == nullptr);
    }
    m_addRefinedAction->setEnabled(partnerSelected);
    m_removeAction->setEnabled(!selected.empty());
    m_addAction->setEnabled(true);
}

}  // namespace mw::gui
