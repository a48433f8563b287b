#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

#include "signals/Signal.h"

class QComboBox;
class QLineEdit;
class QStackedLayout;

namespace mw::presentation {
class TileMap;
}

namespace mw::gui {

/// The tile map's presets as the page lists them.
enum class TileServerPreset { Custom = 0, OpenStreetMap = 1, BingMaps = 3 };

/// The page on which a tile map's server is chosen: a custom one, OpenStreetMap's public
/// server, or Bing Maps configured from its imagery metadata with an API key that is never
/// stored. Also edits the attribution and the project's coordinate system. The preset shown
/// follows the map's address. GUI thread only.
class TileMapWidget : public QWidget, public signals::Observer {
    Q_OBJECT

public:
    /// The tile map outlives the page.
    TileMapWidget(presentation::TileMap& tileMap, QWidget* parent);
    ~TileMapWidget() override;

    void Update();
    void OnPresetChanged();
    void ApplyPreset();
    void ConnectBingMaps();
    void OnAttributionEdited();
    void OnCoordinateSystemChanged(const QString& text);

    QComboBox* GetPresetComboBox() const { return m_preset; }
    QComboBox* GetImagerySetComboBox() const { return m_imagerySet; }
    QComboBox* GetMapLayerComboBox() const { return m_mapLayer; }
    QLineEdit* GetApiKeyEdit() const { return m_apiKey; }
    QLineEdit* GetAttributionEdit() const { return m_attribution; }
    QComboBox* GetCoordinateSystemComboBox() const { return m_coordinateSystem; }
    int GetOptionsPage() const;

private:
    /// The body, empty after a failure or a time-out.
    QByteArray Fetch(const QUrl& url);
    void SelectPreset(TileServerPreset preset);

    presentation::TileMap& m_tileMap;
    QComboBox* m_preset = nullptr;
    QStackedLayout* m_options = nullptr;
    QComboBox* m_imagerySet = nullptr;
    QComboBox* m_mapLayer = nullptr;
    QLineEdit* m_apiKey = nullptr;
    QLineEdit* m_attribution = nullptr;
    QComboBox* m_coordinateSystem = nullptr;
    bool m_updating = false;
};

}  // namespace mw::gui
