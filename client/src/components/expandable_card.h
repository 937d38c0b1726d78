#pragma once

#include <QEasingCurve>
#include <QFrame>
#include <QMargins>
#include <QString>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVariantAnimation;
class QVBoxLayout;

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
};

// A card's icon on a rounded tile of its own colour's tint.
namespace CardTile {
QLabel* make(const QString& icon, const QColor& color, double tint = 0.12);
void paint(QLabel* tile, const QString& icon, const QColor& color, double tint = 0.12);
} // namespace CardTile
