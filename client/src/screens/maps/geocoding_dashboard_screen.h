#pragma once

#include "layouts/screen.h"
#include "models/building.h"
#include "services/maps/geocoding_dashboard_data.h"
#include "utils/clock.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QVariantMap>

class AppDialog;
class BackendClient;
class CardGridView;
class CommonFilterDropdown;
class DataTableView;
class EdgeFunctionService;
class GroupedTableView;
class ListScreenView;
class QComboBox;
class QLabel;
class QStackedLayout;
class QToolButton;
class QWidget;
template <typename Row>
class RowTableModel;
template <typename Row>
class RowCardModel;

// The managers' coordinate tool: every building with the state of its
// coordinates, one building's confirmation, edit, geocoding, map link and
// lifted six-month period, the whole-table geocoding, reset and cache tools,
// and the QR distance limit of the field checks. On the desktop the
// statistics card over the filters and the table (plain or grouped by
// district, columns chosen); as a page the filter header over the cards.
class GeocodingDashboardScreen : public Screen {
    Q_OBJECT
public:
    struct Deps {
        BackendClient* client = nullptr;
        EdgeFunctionService* functions = nullptr;
        ClockFn clock;
    };

    // The ten columns of the desktop table, in their order.
    static QStringList columnKeys();
    // The column's name; any other key unchanged.
    static QString columnDisplayName(const QString& key);

    GeocodingDashboardScreen(Deps deps, const ScreenContext& context, QWidget* parent = nullptr);
    ~GeocodingDashboardScreen() override;

    GeocodingDashboardData& data() const { return *m_data; }
    bool groupByDistrict() const { return m_groupByDistrict; }
    const QVariantMap& columnVisibility() const { return m_columnVisibility; }

    // What the controls do.
    void toggleGroupByDistrict();
    void setColumnVisible(const QString& key, bool visible);
    OwnedTask<void> handleMenuAction(QString value);

    // The dialogs (returned for the tests; each deletes itself once closed).
    AppDialog* showBuildingDetailDialog(const Building& building);
    AppDialog* showEditCoordinatesDialog(const Building& building);
    AppDialog* showQrDistanceSettingsDialog();
    QDialog* showColumnVisibilityDialog();
    // The questions before the whole-table tools and the lifted period.
    OwnedTask<void> resetCoordinateUpdatePeriod(Building building);
    OwnedTask<void> resetAllGeocodingData();
    OwnedTask<void> clearGeocodingCache();
    OwnedTask<void> openInGoogleMaps(Building building);

    // Views (tests).
    bool showsSpinner() const;
    ListScreenView* listView() const { return m_list; }
    DataTableView* tableView() const { return m_tableView; }
    RowTableModel<Building>* tableModel() const { return m_tableModel; }
    GroupedTableView* groupedView() const { return m_grouped; }
    CardGridView* mobileList() const { return m_mobileList; }
    RowCardModel<Building>* mobileModel() const { return m_mobileModel; }
    QComboBox* statusBox() const { return m_statusBox; }
    QComboBox* sortBox() const { return m_sortBox; }
    QToolButton* groupButton() const { return m_groupButton; }
    QToolButton* columnsButton() const { return m_columnsButton; }
    // The figure of a statistics card by its label ("Toplam Yapı"); none while loading.
    QString statisticText(const QString& label) const;

protected:
    void onFirstFrame() override;

private:
    void buildDesktop(QWidget* body);
    void buildMobile(QWidget* body);
    QWidget* buildStatisticsCard();
    void refreshStatistics();
    void redraw();
    void noticeShown(GeocodingDashboardData::NoticeKind kind, const QString& text, int durationMs);
    void openDetail(const Building& building);

    Deps m_deps;
    GeocodingDashboardData* m_data = nullptr;
    bool m_groupByDistrict = false;
    QVariantMap m_columnVisibility;
    QList<QList<Building>> m_groupRows;

    QStackedLayout* m_pages = nullptr;
    ListScreenView* m_list = nullptr;
    RowTableModel<Building>* m_tableModel = nullptr;
    DataTableView* m_tableView = nullptr;
    GroupedTableView* m_grouped = nullptr;
    RowCardModel<Building>* m_mobileModel = nullptr;
    CardGridView* m_mobileList = nullptr;
    QComboBox* m_statusBox = nullptr;
    QComboBox* m_sortBox = nullptr;
    CommonFilterDropdown* m_mobileStatus = nullptr;
    CommonFilterDropdown* m_mobileSort = nullptr;
    QToolButton* m_groupButton = nullptr;
    QToolButton* m_columnsButton = nullptr;
    QWidget* m_statsRow = nullptr;
    QWidget* m_statsSpinner = nullptr;
    QList<QPair<QString, QLabel*>> m_statValues;
    bool m_syncing = false;
};
