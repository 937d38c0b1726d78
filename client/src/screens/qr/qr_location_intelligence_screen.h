#pragma once

#include "layouts/screen.h"
#include "models/qr_location_event.h"
#include "models/user.h"
#include "providers/lists/qr_location_log_store.h"

#include <QList>

class CardGridView;
class FlowLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
template <typename Row>
class RowCardModel;

// The managers' log of the location checks made at QR scans, narrowed by a
// date range, a technician and a distance threshold that the backend
// applies. Desktop: statistics, filters and the event cards in one
// scrolling body; small screen: a page with its filter header and list.
// The list comes in ranges of a page as the user scrolls to its end (the
// store's); its figures are the backend's, over every scan of the filters.
class QRLocationIntelligenceScreen : public Screen {
    Q_OBJECT
public:
    explicit QRLocationIntelligenceScreen(const ScreenContext& context, QWidget* parent = nullptr);
    ~QRLocationIntelligenceScreen() override;

    void resetFilters();

    bool isLoading() const { return m_store->isLoading(); }
    bool isLoadingMore() const { return m_store->isLoadingMore(); }
    const QList<QRLocationEvent>& events() const { return m_store->events(); }
    const QList<User>& technicians() const { return m_store->technicians(); }
    // The filters as chosen (the list shows those of its last load).
    const QrLocationLogFilters& filters() const { return m_filters; }
    double threshold() const { return m_filters.thresholdKm; }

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
    void loadMore();

    QrLocationLogStore* m_store = nullptr;
    QrLocationLogFilters m_filters;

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
