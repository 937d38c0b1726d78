#pragma once

#include "layouts/screen.h"
#include "models/qr_location_event.h"
#include "models/user.h"
#include "utils/owned_task.h"

#include <QColor>
#include <QCoroTask>
#include <QDate>
#include <QJsonObject>
#include <QList>

#include <optional>

class AppBarBase;
class CardGridView;
class CardListModel;
class FlowLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class ScrollEndWatch;
template <typename Row>
class RowCardModel;

// The managers' log of the location checks made at QR scans, narrowed by a
// date range, a technician and a distance threshold that the backend
// applies. Desktop: statistics, filters and the event cards in one
// scrolling body; small screen: a page with its filter header and list.
// The list comes in ranges of a page as the user scrolls to its end; its
// figures are the backend's, over every scan of the filters.
class QRLocationIntelligenceScreen : public Screen {
    Q_OBJECT
public:
    struct StatusLabel {
        QString text;
        QColor color;
    };
    // The building's verification from its confirmation and confidence.
    static StatusLabel buildingStatus(const QRLocationEvent& event);
    // "05.03.2025 14:07" of the stamp as stored.
    static QString formatDateTime(const QDateTime& at);
    static QString formatDate(const QDate& day);
    // The desktop range line of the two dates.
    static QString rangeLine(const std::optional<QDate>& start, const std::optional<QDate>& end);
    // A threshold in km from the entered text: above 0 and at most 50.
    static std::optional<double> parseDistance(const QString& text);
    // The events request's data of these filters.
    static QJsonObject eventsRequestData(const std::optional<QDate>& start, const std::optional<QDate>& end,
                                         const std::optional<QString>& technician, double thresholdKm);
    static QString eventTitle(const QRLocationEvent& event);

    explicit QRLocationIntelligenceScreen(const ScreenContext& context, QWidget* parent = nullptr);
    ~QRLocationIntelligenceScreen() override;

    // The first range of the events under the current filters.
    OwnedTask<void> loadLocationEvents();
    // The next range, when the list holds fewer than the period's scans.
    OwnedTask<void> loadMoreEvents();
    OwnedTask<void> loadUsers();
    void resetFilters();

    bool isLoading() const { return m_loading; }
    const QList<QRLocationEvent>& events() const { return m_events; }
    // The period's scans on the backend (all of them, not only those loaded), and the valid ones.
    int total() const { return m_total; }
    int validCount() const { return m_validCount; }
    bool isLoadingMore() const { return m_loadingMore; }
    const QList<User>& technicians() const { return m_technicians; }
    double threshold() const { return m_threshold; }
    std::optional<QDate> startDate() const { return m_startDate; }
    std::optional<QDate> endDate() const { return m_endDate; }
    std::optional<QString> selectedTechnician() const { return m_selectedTechnician; }
    // How many filters are set (0 to 3), as the small-screen badge shows.
    int activeFilterCount() const;

    // The dialogs, as their buttons open them.
    void showDesktopDateRangeDialog();
    void showMobileFilterDialog();
    void showEventDetails(const QRLocationEvent& event);
    CardGridView* eventList() const { return m_list; }

protected:
    void onFirstFrame() override;

private:
    void buildDesktop();
    void buildMobile();
    QWidget* buildStatisticsCard();
    QWidget* buildFiltersCard();
    QWidget* buildEventListCard();
    QWidget* buildMobileFilterHeader();
    void refresh();
    void refreshChips();
    void refreshTechnicianChoices();
    void chooseTechnician(const QVariant& value, bool reload);
    void reload();
    void pickDate(const std::optional<QDate>& current, std::function<void(const QDate&)> onPicked);

    // the events request's data for the range from `offset`
    QJsonObject rangeRequest(int offset) const;
    // One range's reply read: its events, and the period's figures into the screen.
    QList<QRLocationEvent> readRange(const QJsonObject& answer, int offset);

    bool m_loading = false;
    bool m_loadingMore = false;
    QList<QRLocationEvent> m_events;
    int m_total = 0;
    int m_validCount = 0;
    std::optional<QDate> m_startDate;
    std::optional<QDate> m_endDate;
    std::optional<QString> m_selectedTechnician;
    QList<User> m_technicians;
    double m_threshold = 1.0;
    int m_eventLoads = 0;

    QStackedWidget* m_stack = nullptr;
    QLineEdit* m_distanceField = nullptr;
    QComboBox* m_technicianBox = nullptr;
    QLabel* m_rangeLine = nullptr;
    QToolButton* m_clearDates = nullptr;
    QLabel* m_distancePill = nullptr;
    QList<QLabel*> m_tiles;
    QLabel* m_countPill = nullptr;
    QStackedWidget* m_listStack = nullptr;
    RowCardModel<QRLocationEvent>* m_model = nullptr;
    CardGridView* m_list = nullptr;
    QWidget* m_moreRow = nullptr;
    QWidget* m_moreRing = nullptr;
    QLabel* m_moreLine = nullptr;
    QLabel* m_badge = nullptr;
    QWidget* m_chipRow = nullptr;
    FlowLayout* m_chips = nullptr;
};
