#pragma once

#include "models/building.h"

#include <QEasingCurve>
#include <QFrame>
#include <QMargins>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVariantAnimation;
class QVBoxLayout;
class UrlOpener;

// How a card's building is shown outside: the opener of its links and the
// map service's hosts (settings). A card's dependencies start with these.
struct CardPlaceLinks {
    // None: the shared opener.
    UrlOpener* urls = nullptr;
    QString mapsHost = QStringLiteral("https://www.google.com");
    QString shortMapsHost = QStringLiteral("https://maps.google.com");
};

// A list card that opens in place: its header opens and closes it at a tap,
// the arrow at the header's end shows which, and the details grow out under
// the header. The card fills the header row and the details column.
class ExpandableCard : public QFrame {
    Q_OBJECT
public:
    // The drop shadow's blur and drop, lifted while the card is open.
    struct Raise {
        int closedBlur = 6;
        int closedDrop = 1;
        int openBlur = 16;
        int openDrop = 4;
    };
    struct Look {
        QString header; // object names of the header and the details
        QString details;
        int spacing = 8; // between the header and the details
        QMargins detailsMargins{0, 8, 0, 0};
        int detailsSpacing = 6;
        int durationMs = 300;
        QEasingCurve::Type curve = QEasingCurve::InOutCubic;
        int arrowSize = 24;
        // None: the card casts no shadow of its own.
        std::optional<Raise> raise;
    };

    ExpandableCard(const QString& objectName, const Look& look, QWidget* parent = nullptr);
    ~ExpandableCard() override;

    bool isExpanded() const { return m_expanded; }
    void toggleExpansion();

    // Views (tests).
    QWidget* header() const { return m_header; }
    QWidget* details() const { return m_details; }
    // None until the card adds them (addPlaceActions).
    QPushButton* detailButton() const { return m_detailButton; }
    QPushButton* mapButton() const { return m_mapButton; }
    QPushButton* routeButton() const { return m_routeButton; }
    // The building manager's name and phone, shown once the building has one (addManagerRows).
    QWidget* managerRows() const { return m_managerRows; }
    QLabel* managerName() const { return m_managerName; }
    QLabel* managerPhone() const { return m_managerPhone; }

    // Directions, map view, search and the short form, in the order they are tried.
    static QList<QUrl> routeLinks(const CardPlaceLinks& links, const std::optional<Building>& building);

signals:
    void expansionChanged(bool expanded);

protected:
    QHBoxLayout* headerRow() const { return m_headerRow; }
    QVBoxLayout* detailsColumn() const { return m_detailsColumn; }
    // Not in any layout until the card adds it to the header row.
    QLabel* arrow() const { return m_arrow; }
    void setArrowColor(const QColor& color);
    // What the card does besides when it opens or closes.
    virtual void expansionToggled(bool /*open*/) {}

    // "Detay", "Harita" and "Rota" side by side at the end of the details.
    struct PlaceActionLook {
        // The buttons' object names, "%1" standing for "Detail", "Map" and "Route".
        QString names;
        QColor mapColor;
        QColor routeColor;
        // The disabled buttons' own colours ("background: ...; color: ...;"); empty: the kit's.
        QString disabledColors;
    };
    void addPlaceActions(const PlaceActionLook& look);
    // Pushes the building's map page, or says it can't be shown.
    void openMapPage(const std::function<QWidget*(const QString& buildingId)>& page, const QString& buildingId);
    // Tries the route links in turn and says on the card which opened.
    void openRoute(const CardPlaceLinks& links, const std::optional<Building>& building);

    void addManagerRows();
    void showManager(const std::optional<Building>& building);
    // "Harita" and "Rota" wait for the building's confirmed position.
    void offerPlace(const std::optional<Building>& building);

    // The elevator's rows: "Bina ve Asansör", "Adres", "İlçe", "Asansör Kimlik No".
    struct ElevatorRows {
        QLabel* both = nullptr;
        QLabel* address = nullptr;
        QLabel* district = nullptr;
        QLabel* serial = nullptr;
    };
    ElevatorRows addElevatorRows();
    // A grey box of a heading (with its icon, if any) over a text.
    QFrame* addNoteBox(const QString& objectName, const QString& icon, const QString& heading, QLabel*& text);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showArrow();

    std::optional<Raise> m_raise;
    int m_arrowSize = 24;
    QColor m_arrowColor;
    bool m_expanded = false;
    QWidget* m_header = nullptr;
    QHBoxLayout* m_headerRow = nullptr;
    QWidget* m_details = nullptr;
    QVBoxLayout* m_detailsColumn = nullptr;
    QLabel* m_arrow = nullptr;
    QVariantAnimation* m_expander = nullptr;
    QPushButton* m_detailButton = nullptr;
    QPushButton* m_mapButton = nullptr;
    QPushButton* m_routeButton = nullptr;
    QWidget* m_managerRows = nullptr;
    QLabel* m_managerName = nullptr;
    QLabel* m_managerPhone = nullptr;
};

// A card's icon on a rounded tile of its own colour's tint.
namespace CardTile {
QLabel* make(const QString& icon, const QColor& color, double tint = 0.12);
void paint(QLabel* tile, const QString& icon, const QColor& color, double tint = 0.12);
} // namespace CardTile
