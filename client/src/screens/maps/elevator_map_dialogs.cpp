// The map's dialogs of a building and of a technician's position, and the
// routes and pages they open.
#include "screens/maps/elevator_map_screen.h"

#include "components/app_dialog.h"
#include "components/bottom_sheet.h"
#include "layouts/icon_widgets.h"
#include "components/tile_map_view.h"
#include "layouts/page_navigator.h"
#include "navigation/navigation_record.h"
#include "platform/core/file_facilities.h"
#include "providers/route_provider.h"
#include "screens/maps/map_view_parts.h"
#include "services/core/backend_client.h"
#include "services/core/query_builder.h"
#include "services/maps/map_utils.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "theme/shades.h"
#include "utils/date_formatter.h"
#include "utils/logger.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

namespace Rules = BuildingMapRules;

// Builds the filled button used in the rows of the small screen's building dialog. It has no
// parent here, so the caller must put it into a layout that ends up in a dialog, which then owns
// it. Text and icon are both white, so the colour passed in has to contrast with white.
QPushButton* emdActionButton(const QString& text, const QString& icon, const QColor& color)
{
    auto* b = new QPushButton(text);
    b->setCursor(Qt::PointingHandCursor);
    b->setIcon(AppIcons::icon(icon, Qt::white, 18));
    b->setMinimumHeight(40);
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                                    " padding: 0 14px; font-weight: 600; }")
                         .arg(AppColors::css(color)));
    return b;
}

} // namespace

// Shows who a tapped position belongs to. The small screen gets a bottom sheet with just the name
// and a close button, and the desktop gets a dialog with time, coordinates and accuracy plus a way
// to the technician's page.
void ElevatorMapScreen::onTechnicianLocationTapped(const TechnicianLocationMarker& marker)
{
    if (!isDesktop()) {
        auto* sheet = new BottomSheet(this);
        sheet->setObjectName(QStringLiteral("technicianLocationSheet"));
        auto* row = new QHBoxLayout;
        row->addWidget(new IconView(QStringLiteral("person_pin"), Shades::blue500, 28));
        row->addWidget(AppTypography::titleMedium().withWeight(700).label(marker.name), 1);
        auto* close = MapViewParts::iconButton(QStringLiteral("close"), QStringLiteral("sheetClose"));
        connect(close, &QPushButton::clicked, sheet, &QDialog::reject);
        row->addWidget(close);
        sheet->body()->addLayout(row);
        // The sheet is a heap object with the screen as parent. Without this attribute each tap
        // would leave another closed sheet among the screen's children until the screen itself is
        // destroyed.
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->present();
        return;
    }
    // Starts null and is handed over by address, so that MapViewParts::dialog can set it to the
    // layout for the rows. The lambda below copies the pointer, so it has to be created after that
    // call.
    QVBoxLayout* rows = nullptr;
    AppDialog* dialog = MapViewParts::dialog(QStringLiteral("technicianLocationDialog"), marker.name,
                                             QStringLiteral("person_pin"), Shades::blue500, 500, this, &rows);
    const auto addRow = [rows](const QString& label, const QString& value) {
        MapViewParts::infoRow(rows, {}, label, value, 120);
    };
    addRow(QStringLiteral("Teknisyen"), marker.name);
    // The age is measured against the screen's now(), so it follows the injected clock when there
    // is one.
    addRow(QStringLiteral("Son Güncelleme"), DateFormatter::getRelativeTime(marker.timestamp, now()));
    addRow(QStringLiteral("Enlem"), QString::number(marker.latitude, 'f', 6));
    addRow(QStringLiteral("Boylam"), QString::number(marker.longitude, 'f', 6));
    // Accuracy is optional and is read only when present, otherwise the row is left out. The value
    // is rounded to whole metres: 12.6 shows as "13 m".
    if (marker.accuracy)
        addRow(QStringLiteral("Doğruluk"), QString::number(qRound(*marker.accuracy)) + QStringLiteral(" m"));
    dialog->addAction(QStringLiteral("Kapat"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    // The id is copied because the button's callback runs later, when the marker reference may no
    // longer be valid.
    const QString technicianId = marker.technicianId;
    // The local variable hides the method of the same name, hence the explicit this->. The
    // QPointer turns null if the provider is destroyed while the dialog is open, and the callback
    // then only closes the dialog.
    QPointer<RouteProvider> routes = this->routes();
    dialog->addAction(QStringLiteral("Detayları Gör"), AppDialog::ActionStyle::filled, [dialog, routes, technicianId] {
        dialog->accept();
        if (routes)
            routes->navigateToTechnicianDetail(technicianId);
    });
    dialog->openAndForget();
}

// ---------------------------------------------------------------- building details and routes

void ElevatorMapScreen::onMarkerTapped(const BuildingMapMarker& marker)
{
    if (isDesktop()) {
        // A technician on the desktop skips the dialog and goes straight to navigation. The false
        // makes the message speak of a route opened rather than of a map opened from a dialog.
        if (isTechnician())
            openNavigationForBuilding(marker, false);
        else
            showDesktopBuildingDialog(marker);
    } else {
        showMobileBuildingDialog(marker);
    }
}

// Shows address and position of a building with one main action chosen by role: a technician gets
// the route, everyone else the building's detail page.
void ElevatorMapScreen::showDesktopBuildingDialog(const BuildingMapMarker& marker)
{
    QVBoxLayout* rows = nullptr;
    AppDialog* dialog = MapViewParts::dialog(QStringLiteral("buildingMapDialog"), marker.name, QStringLiteral("business"),
                                             AppColors::primary, 500, this, &rows);
    const auto addRow = [rows](const QString& label, const QString& value) {
        MapViewParts::infoRow(rows, {}, label, value, 120);
    };
    addRow(QStringLiteral("Adres"), marker.address);
    addRow(QStringLiteral("İlçe"), marker.district);
    addRow(QStringLiteral("Şehir"), marker.province);
    addRow(QStringLiteral("Enlem"), QString::number(marker.latitude, 'f', 6));
    addRow(QStringLiteral("Boylam"), QString::number(marker.longitude, 'f', 6));
    dialog->addAction(QStringLiteral("Kapat"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    // Becomes null when the screen is destroyed. The callbacks below close the dialog first and
    // test this pointer before calling back into the screen.
    QPointer<ElevatorMapScreen> self(this);
    if (isTechnician()) {
        // The whole marker is captured by value because the route needs its coordinates. The
        // detail action further down captures just the id, as the building is read again from the
        // backend.
        QPushButton* route = dialog->addAction(QStringLiteral("Rota Çiz"), AppDialog::ActionStyle::filled,
                                               [dialog, self, marker] {
                                                   dialog->accept();
                                                   if (self)
                                                       self->openNavigationForBuilding(marker, true);
                                               });
        route->setIcon(AppIcons::icon(QStringLiteral("directions"), Qt::white, 18));
    } else {
        QPushButton* detail = dialog->addAction(QStringLiteral("Bina Detayları"), AppDialog::ActionStyle::filled,
                                                [dialog, self, id = marker.id] {
                                                    dialog->accept();
                                                    if (self)
                                                        self->navigateToBuildingDetail(id);
                                                });
        detail->setIcon(AppIcons::icon(QStringLiteral("info"), Qt::white, 18));
    }
    dialog->openAndForget();
}

// The small screen's counterpart, with icons on the rows, the responsible technician and the
// periodic maintenance added. Its buttons are laid out as the last row of the content instead of
// being added as dialog actions.
void ElevatorMapScreen::showMobileBuildingDialog(const BuildingMapMarker& marker)
{
    const bool technician = isTechnician();
    // This fallback stays when the building has no primary technician, or when his id is not in
    // m_technicians. That list is filled by loadTechnicians() with active technicians only, so an
    // inactive one also shows as unknown, as does any technician before the list has loaded.
    QString technicianName = QStringLiteral("Bilinmeyen Teknisyen");
    for (const Technician& t : m_technicians)
        if (!marker.primaryTechnicianId.isEmpty() && t.id == marker.primaryTechnicianId) {
            technicianName = t.name;
            break;
        }
    QVBoxLayout* rows = nullptr;
    // The width follows the screen less 32, held between 300 and 400: a screen 360 wide gives 328,
    // one 320 wide would give 288 and is raised to 300, and one 800 wide is cut to 400.
    AppDialog* dialog = MapViewParts::dialog(QStringLiteral("buildingMapDialog"), marker.name, QStringLiteral("business"),
                                             AppColors::primary, std::min(400, std::max(300, width() - 32)), this, &rows);
    const auto addRow = [rows](const QString& icon, const QString& label, const QString& value) {
        // "Periyodik Bakım:" needs more than 100 at the theme's type size
        MapViewParts::infoRow(rows, icon, label, value, 120);
    };
    // A building without an entry is passed on as nullopt together with the loading flag, so the
    // text rule can tell a summary still on its way from one that does not exist.
    const auto summary = m_buildings->statuses().constFind(marker.id);
    addRow(QStringLiteral("location_on"), QStringLiteral("Adres"), marker.address);
    addRow(QStringLiteral("location_city"), QStringLiteral("İlçe"), marker.district);
    addRow(QStringLiteral("map"), QStringLiteral("Şehir"), marker.province);
    addRow(QStringLiteral("person"), QStringLiteral("Teknisyen"), technicianName);
    addRow(QStringLiteral("calendar_today"), QStringLiteral("Periyodik Bakım"),
           Rules::periodicMaintenanceText(summary == m_buildings->statuses().constEnd()
                                              ? std::nullopt
                                              : std::optional<MaintenanceSummary>(*summary),
                                          m_buildings->isLoadingStatuses()));
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    rows->addWidget(divider);
    auto* actions = new QHBoxLayout;
    QPointer<ElevatorMapScreen> self(this);
    if (technician) {
        auto* detail = emdActionButton(QStringLiteral("Detay"), QStringLiteral("info"), AppColors::primary);
        auto* route = emdActionButton(QStringLiteral("Rota"), QStringLiteral("directions"), Shades::green500);
        // Using the dialog as context object ends the connection with it. The page factory and the
        // navigator are both optional: calling an empty std::function would throw, so it is tested
        // first, and a factory that returns null opens nothing.
        connect(detail, &QPushButton::clicked, dialog, [dialog, self, id = marker.id] {
            dialog->accept();
            if (self && self->m_deps.page && self->pages())
                if (QWidget* page = self->m_deps.page(QStringLiteral("TechnicianBuildingDetailScreen"),
                                                      {{QStringLiteral("buildingId"), id}}))
                    self->pages()->push(page);
        });
        // Takes the link-by-link way of openRouteInGoogleMaps(), whereas the desktop route goes
        // through openNavigationForBuilding().
        connect(route, &QPushButton::clicked, dialog, [dialog, self, marker] {
            dialog->accept();
            if (self)
                self->openRouteInGoogleMaps(marker);
        });
        actions->addWidget(detail, 1);
        actions->addWidget(route, 1);
    } else {
        auto* detail = emdActionButton(QStringLiteral("Bina Detayları"), QStringLiteral("info"), AppColors::primary);
        connect(detail, &QPushButton::clicked, dialog, [dialog, self, id = marker.id] {
            dialog->accept();
            if (self)
                self->navigateToBuildingDetail(id);
        });
        actions->addWidget(detail, 1);
    }
    // Nesting the row in the dialog's layout also gives the buttons their parent, so they are
    // destroyed with the dialog.
    rows->addLayout(actions);
    dialog->openAndForget();
}

// Opens navigation to the marker's coordinates and reports the result. The marker is taken by
// value because a coroutine keeps its parameters in its own frame, while a reference could dangle
// after the first suspension. fromDialog changes nothing but the wording of the messages.
OwnedTask<void> ElevatorMapScreen::openNavigationForBuilding(BuildingMapMarker marker, bool fromDialog)
{
    // The screen may be closed while the call is awaited, so every message after it depends on
    // this pointer.
    QPointer<ElevatorMapScreen> self(this);
    try {
        co_await MapUtils::openGoogleMapsNavigationWithCoordinates(marker.latitude, marker.longitude);
        if (self)
            self->showSuccess(fromDialog ? QStringLiteral("Harita açıldı") : QStringLiteral("Rota açıldı"));
    } catch (...) {
        // The text is taken once, for both the log and the message. Logging happens even when the
        // screen is gone, since only showError() needs it.
        const QString text = Logger::errorText(std::current_exception());
        Logger::error(fromDialog ? QStringLiteral("Harita açılırken hata") : QStringLiteral("Rota açılırken hata"), text);
        if (self)
            self->showError((fromDialog ? QStringLiteral("Harita açılamadı: ") : QStringLiteral("Rota açılamadı: ")) +
                            text);
    }
}

// Reads the building's full row before opening its page, because the marker carries only what the
// map needs while the detail page expects a whole Building. The desktop goes through the route
// provider, and the small screen pushes a page onto its navigator.
OwnedTask<void> ElevatorMapScreen::navigateToBuildingDetail(QString buildingId)
{
    QPointer<ElevatorMapScreen> self(this);
    try {
        const std::optional<QJsonObject> row = co_await m_deps.client->from(QStringLiteral("buildings"))
                                                   .select(QStringLiteral("*"))
                                                   .eq(QStringLiteral("id"), buildingId)
                                                   .maybeSingle();
        // From here on members are used directly, which is valid only once the screen is known to
        // have outlived the query.
        if (!self)
            co_return;
        // No row and an empty row are treated alike as not found, for instance when the building
        // was deleted after the map was loaded. This ends with a message and not with an
        // exception, so nothing is logged.
        if (!row || row->isEmpty()) {
            showError(QStringLiteral("Bina bulunamadı"));
            co_return;
        }
        const Building building = Building::fromJson(*row);
        if (isDesktop()) {
            // Without a route provider, or on the small screen without a page factory or
            // navigator, nothing opens and no message appears.
            if (routes())
                routes()->navigateToBuildingDetail(building);
        } else if (m_deps.page && pages()) {
            if (QWidget* page = m_deps.page(QStringLiteral("BuildingDetailScreen"),
                                            {{QStringLiteral("building"), NavigationRecords::wrap(building)},
                                             {QStringLiteral("isDesktop"), false}}))
                pages()->push(page);
        }
    } catch (...) {
        const QString text = Logger::errorText(std::current_exception());
        Logger::error(QStringLiteral("Bina detayına gidilirken hata"), text);
        if (self)
            self->showError(QStringLiteral("Bina detayı yüklenirken hata: ") + text);
    }
}

// Tries the route links in the order given by the rules and stops at the first one that opens. If
// the first is refused and the second accepted, the user sees just the success message.
OwnedTask<void> ElevatorMapScreen::openRouteInGoogleMaps(BuildingMapMarker marker)
{
    for (const QUrl& url : Rules::routeLinks(marker.latitude, marker.longitude)) {
        if (UrlOpener::shared().open(url)) {
            showSuccess(marker.name + QStringLiteral(" için rota açıldı"));
            co_return;
        }
    }
    // Reached when no link could be opened. A refused link is a false result and not an exception,
    // so the log text is written out here.
    Logger::error(QStringLiteral("ElevatorMapScreenMobile: Error opening Google Maps route"),
                  QStringLiteral("Google Maps açılamadı"));
    showError(QStringLiteral("Google Maps açılırken hata oluştu"));
}
