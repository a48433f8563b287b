/*
 * Keeps the tables through which the dock classes find one another by name or by screen position,
 * and saves, clears and restores the whole layout. Dock widgets, frames and placeholders are keyed
 * by objectName, so the name has to be set before registration and stay unchanged until
 * withdrawal. Drop areas are held by address, and the central one is also kept in
 * m_centralDropArea. RestoreState tears down the old layout first, relying on destructors to empty
 * the tables, and then lets the areas rebuild themselves from XML.
 */
#include "dock/DockManager.h"

#include <algorithm>

#include <QList>
#include <QPoint>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "dock/CentralDropArea.h"
#include "dock/DockWidget.h"
#include "dock/FloatingWindow.h"
#include "dock/Frame.h"
#include "dock/Placeholder.h"
#include "dock/WindowStack.h"
#include "utils/Exception.h"

namespace mw::dock {

DockManager& DockManager::GetInstance()
{
    static DockManager instance;
    return instance;
}

DockManager::DockManager() = default;

void DockManager::DockWidgetCreated(DockWidget& widget)
{
    ASSERT(!widget.objectName().isEmpty());
    ASSERT(m_dockWidgets.find(widget.objectName()) == m_dockWidgets.end());
    m_dockWidgets.insert(widget.objectName(), &widget);
}

void DockManager::DockWidgetDestroyed(DockWidget& widget)
{
    ASSERT(!widget.objectName().isEmpty());
    // The entry is looked up by the current name, so a rename after registration would fail here
    // and leave the old key pointing at a destroyed widget.
    ASSERT(m_dockWidgets.find(widget.objectName()) != m_dockWidgets.end());
    m_dockWidgets.remove(widget.objectName());
}

void DockManager::FrameCreated(Frame& widget)
{
    ASSERT(!widget.objectName().isEmpty());
    // A frame name is also the identity of a slot: dock widgets remember it and look it up when
    // they come back, so two live frames must not share one.
    ASSERT(m_frames.find(widget.objectName()) == m_frames.end());
    m_frames.insert(widget.objectName(), &widget);
}

void DockManager::FrameDestroyed(Frame& widget)
{
    ASSERT(!widget.objectName().isEmpty());
    ASSERT(m_frames.find(widget.objectName()) != m_frames.end());
    m_frames.remove(widget.objectName());
}

void DockManager::PlaceholderCreated(Placeholder& widget)
{
    ASSERT(!widget.objectName().isEmpty());
    ASSERT(m_placeholders.find(widget.objectName()) == m_placeholders.end());
    m_placeholders.insert(widget.objectName(), &widget);
}

void DockManager::PlaceholderDestroyed(Placeholder& widget)
{
    ASSERT(!widget.objectName().isEmpty());
    ASSERT(m_placeholders.find(widget.objectName()) != m_placeholders.end());
    m_placeholders.remove(widget.objectName());
}

void DockManager::DropAreaCreated(DropArea& widget)
{
    ASSERT(m_dropAreas.find(&widget) == m_dropAreas.end());
    m_dropAreas.insert(&widget);
}

void DockManager::DropAreaDestroyed(DropArea& widget)
{
    ASSERT(m_dropAreas.find(&widget) != m_dropAreas.end());
    m_dropAreas.remove(&widget);
}

void DockManager::CentralDropAreaCreated(CentralDropArea& widget)
{
    ASSERT(!m_centralDropArea);
    m_centralDropArea = &widget;
}

void DockManager::CentralDropAreaDestroyed(CentralDropArea& widget)
{
    ASSERT(m_centralDropArea == &widget);
    m_centralDropArea = nullptr;
}

DockWidget* DockManager::FindDockWidget(const QString& name) const
{
    return m_dockWidgets.value(name, nullptr);
}

Frame* DockManager::FindFrame(const QString& name) const
{
    return m_frames.value(name, nullptr);
}

Placeholder* DockManager::FindPlaceholder(const QString& name) const
{
    return m_placeholders.value(name, nullptr);
}

bool DockManager::IsDockedPlaceOfFloatingWidget(const QString& frameName) const
{
    // A closed dock widget does not count, as IsFloating is false without a frame.
    return std::any_of(m_dockWidgets.cbegin(), m_dockWidgets.cend(), [&frameName](const DockWidget* widget) {
        return widget->IsFloating() && widget->GetDockedPosition().frameName == frameName;
    });
}

DropArea* DockManager::GetDropAreaAt(const QPoint& globalPos, const FloatingWindow& dragged)
{
    // Translates a native window handle into the drop area it shows. A floating window is compared
    // by its own handle, and internalWinId does not force a native window into being. An embedded
    // area is compared by the handle of the native window its parent lives in.
    const auto match = [this, &dragged](WId handle) -> QWidget* {
        for (DropArea* area : std::as_const(m_dropAreas)) {
            if (area == &dragged) {
                continue;
            }
            if (qobject_cast<FloatingWindow*>(area)) {
                if (area->internalWinId() == handle) {
                    return area;
                }
            } else if (QWidget* parent = area->parentWidget(); parent && parent->effectiveWinId() == handle) {
                return area;
            }
        }
        return nullptr;
    };
    // The downcast relies on FindWindowBelow returning what match gave it, since match yields
    // nothing but entries of m_dropAreas or null.
    return static_cast<DropArea*>(FindWindowBelow(const_cast<FloatingWindow&>(dragged), globalPos, match));
}

bool DockManager::IsEmpty() const
{
    return m_dockWidgets.isEmpty() && m_dropAreas.isEmpty() && m_frames.isEmpty() && m_placeholders.isEmpty();
}

void DockManager::Clear()
{
    if (m_centralDropArea) {
        m_centralDropArea->Clear(false);
    }
    // Closing can run code outside this class, so the loop walks a copy and does not depend on
    // iterators into a hash that may change meanwhile.
    const QList<DockWidget*> dockWidgets = m_dockWidgets.values();
    for (DockWidget* dockWidget : dockWidgets) {
        dockWidget->Reset();
    }
}

QString DockManager::SaveState() const
{
    QString state;
    QXmlStreamWriter writer(&state);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("DockState"));
    // The set has no fixed order, so the areas may be written in a different order from one save
    // to the next. RestoreState tells them apart by element name instead.
    for (const DropArea* area : m_dropAreas) {
        area->SaveState(writer);
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return state;
}

void DockManager::RestoreState(const QString& state)
{
    // An empty state leaves the present layout untouched. Other text tears it down before parsing
    // starts, so text with a foreign root element ends in an empty layout.
    if (state.isEmpty()) {
        return;
    }
    // Deleting an area withdraws it from m_dropAreas, which would invalidate a loop over the set
    // itself.
    const QList<DropArea*> areas = m_dropAreas.values();
    for (DropArea* area : areas) {
        if (area != m_centralDropArea) {
            delete area;
        }
    }
    ASSERT((!m_centralDropArea && m_dropAreas.empty()) ||
           (m_centralDropArea && m_dropAreas.size() == 1 && *m_dropAreas.begin() == m_centralDropArea));
    // Deleting a frame removes its entry, so begin() is a new frame on every pass. The old frames
    // must be gone before the XML is read, because restored frames may carry the same names.
    while (!m_frames.isEmpty()) {
        delete m_frames.begin().value();
    }
    QXmlStreamReader reader(state);
    if (reader.readNextStartElement() && reader.name() == QLatin1String("DockState")) {
        while (reader.readNextStartElement()) {
            if (reader.name() == QLatin1String("CentralDropArea")) {
                ASSERT(m_centralDropArea);
                m_centralDropArea->RestoreState(reader);
            } else if (reader.name() == QLatin1String("FloatingWindow")) {
                // The window is not stored here: it enters m_dropAreas through its own
                // registration.
                auto* window = new FloatingWindow();
                window->RestoreState(reader);
            } else {
                reader.skipCurrentElement();
            }
        }
    }
    // Covers a state that held no central frame or could not be read, so that docking has a frame
    // to fall back on.
    if (m_centralDropArea && !m_centralDropArea->GetCentralFrame()) {
        m_centralDropArea->CreateCentralFrame();
    }
}

void DockManager::SetDockWidgetFactory(DockWidgetFactory factory)
{
    m_factory = std::move(factory);
}

DockWidget* DockManager::CreateDockWidget(const QString& name)
{
    // Null means that no factory is set or that the factory does not know the name; callers have
    // to cope with both.
    return m_factory ? m_factory(name) : nullptr;
}

}  // namespace mw::dock
