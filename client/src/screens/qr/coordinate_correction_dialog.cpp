/*
 * Runs a modal dialog in which a technician corrects a building's stored coordinates by tapping a
 * map, typing numbers or taking the device position. open() shows the dialog, waits for its end
 * and reports whether a write succeeded. At construction the loading page stays up while
 * initializeLocation() gets permission and a position, fills the fields and builds the map. The
 * tap, field and device handlers then meet in m_selectedLocation and the two text fields, and
 * updateMarkers() redraws from that state. updateCoordinates() reads the field text, asks for
 * confirmation and sends the request. Coroutines check a QPointer after each wait that is followed
 * by member access, because the dialog can be destroyed in between.
 */
#include "screens/qr/coordinate_correction_dialog.h"

#include "layouts/box_layouts.h"
#include "components/custom_button.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "components/number_keys.h"
#include "components/question_dialog.h"
#include "layouts/snack_bar.h"
#include "services/cache/cache_manager_service.h"
#include "services/core/backend_client.h"
#include "services/core/service_locator.h"
#include "services/edge_function_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/logger.h"
#include "utils/turkish_number.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>


namespace {

// The map's last resort when neither a chosen point nor a stored coordinate exists. rebuildMap()
// falls back for latitude and longitude separately.
constexpr double kCcDefaultLat = 40.1479093;
constexpr double kCcDefaultLng = 26.4030128;
// These strings are both the labels in the combo box and the values sent as the change reason, so
// rewording one also changes what is written with the update.
const QStringList kCcReasons{QStringLiteral("Yanlış adres"), QStringLiteral("Bina taşındı"), QStringLiteral("GPS hatası"),
                             QStringLiteral("Daha doğru konum"), QStringLiteral("Diğer")};

// QString::number ignores the locale and writes a point, which kCoordinateRule reads as the
// decimal sign, so text written here can be parsed back. 38.4237 becomes "38.423700"; one step in
// the sixth decimal is roughly 0.1 metre of latitude.
QString ccSix(double value) { return QString::number(value, 'f', 6); }

// A coordinate as typed or pasted: "38,4237" or "38.4237"; "." never groups.
const TurkishNumber::Rule kCoordinateRule{.maxDecimals = 10, .grouping = false, .negative = true};

// The validator uses the same rule as the later parsing, so what may be typed and what is
// understood stay in step. It knows nothing of the ±90 and ±180 limits; those are checked where
// the numbers are used.
QLineEdit* ccField(const QString& objectName, const QString& hint)
{
    auto* field = new QLineEdit;
    field->setObjectName(objectName);
    field->setPlaceholderText(hint);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field->setValidator(new NumberKeys(kCoordinateRule, field));
    field->addAction(AppIcons::icon(QStringLiteral("place"), AppColors::textSecondary, 20), QLineEdit::LeadingPosition);
    field->setMinimumHeight(42);
    return field;
}

QWidget* ccBox(const QString& title, const QString& value, const QColor& color)
{
    auto* box = new TintedBox(color);
    box->rows()->addWidget(AppTypography::labelLarge().withWeight(QFont::DemiBold).withColor(color).label(title));
    QLabel* text = AppTypography::bodyMedium().label(value);
    text->setObjectName(QStringLiteral("ccBoxValue"));
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    // The style hint lets Qt pick another fixed-width font when the named family is not installed,
    // so that the digits still line up.
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(13);
    text->setFont(mono);
    box->rows()->addWidget(text);
    return box;
}

// Gives nothing for text that the coordinate rule can't read as a number, which callers treat as
// "still being typed" and not as an error to show.
std::optional<double> ccNumber(const QString& text) { return TurkishNumber::parse(text, kCoordinateRule); }

} // namespace

// Switches unit at exactly 1000 metres: 42.37 gives "42.4 metre", 1000 gives "1.00 kilometre" and
// 1530 gives "1.53 kilometre".
QString CoordinateCorrectionDialog::distanceText(double metres)
{
    if (metres >= 1000)
        return QString::number(metres / 1000, 'f', 2) + QStringLiteral(" kilometre");
    return QString::number(metres, 'f', 1) + QStringLiteral(" metre");
}

// Builds the geocoding request from the building's own fields. A district that is empty or only
// spaces is replaced by the province, so a blank district with province "İzmir" sends "İzmir" as
// both city and state. Trimming serves only the test; a district that is kept goes out as stored.
QJsonObject CoordinateCorrectionDialog::geocodeRequest(const Building& b)
{
    // the building's own place, not one fixed city for every building
    const QString district = b.district.trimmed().isEmpty() ? b.province : b.district;
    return {{QStringLiteral("operation"), QStringLiteral("geocode")},
            {QStringLiteral("address"), b.address},
            {QStringLiteral("city"), district},
            {QStringLiteral("state"), b.province},
            {QStringLiteral("country"), QStringLiteral("Turkey")},
            {QStringLiteral("forceRefresh"), false}};
}

// Both parameters are taken by value on purpose: they live in the coroutine's frame, so the
// service and the request stay valid across the wait even if the dialog that started the write is
// gone. Passing them by reference would tie the write to the dialog's lifetime.
QCoro::Task<CoordinateUpdateResponse> CoordinateCorrectionDialog::writeCoordinates(
    std::shared_ptr<CoordinateService> coordinates, CoordinateUpdateRequest request)
{
    co_return co_await coordinates->updateBuildingCoordinates(std::move(request));
}

QCoro::Task<bool> CoordinateCorrectionDialog::open(QWidget* parent, Building building, QString elevatorId, Deps deps)
{
    Logger::info(QStringLiteral("Showing coordinate correction dialog for building: ") + building.name);
    // Held by a QPointer because the dialog deletes itself on close; the pointer turns null then
    // instead of dangling.
    QPointer<CoordinateCorrectionDialog> dialog =
        new CoordinateCorrectionDialog(std::move(building), std::move(elevatorId), deps, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The qualified name is needed: this class's own static open() hides QDialog::open().
    dialog->QDialog::open();
    co_await dialogEnded(dialog.data());
    // False when the dialog was cancelled or is already destroyed; true needs m_saved, which is
    // set only after a successful write.
    co_return dialog && dialog->saved();
}

// The base class is initialised before the members, so building.name is read for the subtitle
// before the building is moved into m_building. Without a service locator the shared backend
// client is used, there is no cache manager, and m_functions stays null, which makes automatic
// geocoding fail with a logged error while the dialog itself goes on.
CoordinateCorrectionDialog::CoordinateCorrectionDialog(Building building, QString elevatorId, Deps deps, QWidget* parent)
    : AppDialog({.title = QStringLiteral("Konum Düzeltme"),
                 .icon = QStringLiteral("location_on"),
                 .dismissible = false,
                 .width = 520,
                 .brandBand = true,
                 .subtitle = building.name},
                parent),
      m_building(std::move(building)), m_elevatorId(std::move(elevatorId)), m_deps(deps)
{
    setObjectName(QStringLiteral("CoordinateCorrectionDialog"));
    ServiceLocator* services = m_deps.services;
    BackendClient& client = services ? services->get<BackendClient>() : BackendClient::shared();
    // The cache manager is optional, so it is asked for only when registered; otherwise the
    // service gets a null pointer.
    m_coordinates = std::make_shared<CoordinateService>(
        client, services && services->isRegistered<CacheManagerService>() ? &services->get<CacheManagerService>() : nullptr);
    m_functions = services ? &services->get<EdgeFunctionService>() : nullptr;
    m_location = m_deps.location ? m_deps.location : &DeviceLocation::shared();

    auto* close = new IconButton(QStringLiteral("close"), Qt::white, QStringLiteral("Kapat"), 22);
    close->setObjectName(QStringLiteral("ccClose"));
    close->setOnPrimary(true);
    connect(close, &QToolButton::clicked, this, [this] { reject(); });
    addHeaderWidget(close);

    m_stack = new QStackedWidget;
    auto* loading = new QWidget;
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addStretch();
    loadingColumn->addWidget(new CircularProgress(32, AppColors::primary), 0, Qt::AlignCenter);
    QLabel* loadingText = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(QStringLiteral("Konum yükleniyor..."));
    loadingText->setAlignment(Qt::AlignCenter);
    loadingColumn->addWidget(loadingText);
    loadingColumn->addStretch();
    loading->setMinimumHeight(200);
    // The loading page must be added before buildBody() adds the form: initializeLocation()
    // switches to index 1 and relies on this order.
    m_stack->addWidget(loading);
    buildBody();
    setContent(m_stack);
    m_cancel = addAction(QStringLiteral("İptal"), ActionStyle::text, [this] { reject(); });
    m_confirm = addAction(QStringLiteral("Konumu Doğrula"), ActionStyle::filled,
                          [this] { QCoro::connect(updateCoordinates(), this, [] {}); });
    // Both actions stay hidden until initializeLocation() ends, so nothing can be confirmed while
    // the fields and the device position are still being settled. Until then the close button in
    // the header is the way to reject the dialog.
    m_cancel->setVisible(false);
    m_confirm->setVisible(false);

    // Started last, because the coroutine touches m_stack, both actions and the fields, which have
    // to exist by then.
    QCoro::connect(initializeLocation(), this, [] {});
    startMapLoadTimeout();
}

CoordinateCorrectionDialog::~CoordinateCorrectionDialog() = default;

// Creates the form page once, with an empty holder in place of the map. rebuildMap() fills the
// holder later, so a retry can replace the map without touching the fields or the chosen reason.
void CoordinateCorrectionDialog::buildBody()
{
    auto* body = new QWidget;
    auto* column = Box::column(body, {0, 0, 0, 0}, 12);

    m_mapStack = new QStackedWidget;
    m_mapStack->setFixedHeight(200);
    auto* failed = new QWidget;
    failed->setObjectName(QStringLiteral("ccMapError"));
    auto* failedColumn = new QVBoxLayout(failed);
    failedColumn->addWidget(new IconView(QStringLiteral("map"), AppColors::textSecondary, 36), 0, Qt::AlignCenter);
    for (const QString& line : {QStringLiteral("Harita Yüklenemedi"), QStringLiteral("İnternet bağlantınızı kontrol edin"),
                                QStringLiteral("ve tekrar deneyin")}) {
        QLabel* l = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(line);
        l->setAlignment(Qt::AlignCenter);
        failedColumn->addWidget(l);
    }
    auto* retry = new CustomButton({.text = QStringLiteral("Tekrar Dene"),
                                    .onPressed = [this] { retryMapLoad(); },
                                    .style = CustomButtonStyle::outline,
                                    .width = 0,
                                    .height = 40});
    retry->setObjectName(QStringLiteral("ccRetry"));
    retry->setIcon(AppIcons::icon(QStringLiteral("refresh"), AppColors::primary, 18));
    failedColumn->addWidget(retry);
    m_mapHolder = new QWidget;
    auto* holderGrid = new QGridLayout(m_mapHolder);
    holderGrid->setContentsMargins(0, 0, 0, 0);
    // The order gives the indexes used elsewhere: 0 is the map holder, which rebuildMap() shows,
    // and 1 is the error panel, which the load timeout shows.
    m_mapStack->addWidget(m_mapHolder);
    m_mapStack->addWidget(failed);
    column->addWidget(m_mapStack);

    auto* note = new TintedBox(QColor(0x2E, 0x7D, 0x32));
    auto* noteRow = new QHBoxLayout;
    noteRow->addWidget(new IconView(QStringLiteral("info"), QColor(0x2E, 0x7D, 0x32), 20), 0, Qt::AlignTop);
    QLabel* noteText = AppTypography::bodySmall().label(
        QStringLiteral("Haritaya dokunarak yeni konum seçebilir veya aşağıdaki alanlara manuel olarak girebilirsiniz.\n"
                       "🔵 Mevcut konumunuz, 🔴 Kayıtlı bina konumu, 🟢 Seçilen yeni konum."));
    noteText->setWordWrap(true);
    noteRow->addWidget(noteText, 1);
    note->rows()->addLayout(noteRow);
    column->addWidget(note);

    column->addWidget(AppTypography::titleSmall().withWeight(QFont::Bold).label(QStringLiteral("Yeni Koordinatlar")));
    auto* fields = new QGridLayout;
    fields->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QStringLiteral("Enlem (Latitude)")), 0, 0);
    fields->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QStringLiteral("Boylam (Longitude)")), 0, 1);
    m_latitude = ccField(QStringLiteral("ccLatitude"), QStringLiteral("Örnek: 38.419200"));
    m_longitude = ccField(QStringLiteral("ccLongitude"), QStringLiteral("Örnek: 27.128700"));
    fields->addWidget(m_latitude, 1, 0);
    fields->addWidget(m_longitude, 1, 1);
    column->addLayout(fields);
    // textEdited fires for the user's own edits but not for setText(). Connecting it here keeps
    // typing effective even when initialisation stops early and never adds its textChanged
    // connections.
    connect(m_latitude, &QLineEdit::textEdited, this, [this] { onCoordinateTextChanged(); });
    connect(m_longitude, &QLineEdit::textEdited, this, [this] { onCoordinateTextChanged(); });
    auto* useDevice = new CustomButton({.text = QStringLiteral("Mevcut Konumumu Kullan"),
                                        .onPressed = [this] { useCurrentLocation(); },
                                        .style = CustomButtonStyle::outline,
                                        .width = 0,
                                        .height = 42});
    useDevice->setObjectName(QStringLiteral("ccUseDevice"));
    useDevice->setIcon(AppIcons::icon(QStringLiteral("my_location"), AppColors::primary, 18));
    column->addWidget(useDevice);

    column->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QStringLiteral("Değişiklik Sebebi")));
    m_reason = new QComboBox;
    m_reason->setObjectName(QStringLiteral("ccReason"));
    m_reason->setPlaceholderText(QStringLiteral("Değişiklik Sebebi"));
    m_reason->addItems(kCcReasons);
    // Index -1 leaves no reason chosen and shows the placeholder. A reason is not required:
    // updateCoordinates() sends m_selectedReason without checking that one was picked.
    m_reason->setCurrentIndex(-1);
    m_reason->setMinimumHeight(40);
    // activated is emitted for a choice by the user and not for index changes made in code, so the
    // reset to -1 above could never count as a choice.
    connect(m_reason, &QComboBox::activated, this, [this](int index) { chooseReason(m_reason->itemText(index)); });
    column->addWidget(m_reason);

    auto* scroll = verticalScrollArea(body, nullptr);
    scroll->setMinimumHeight(460);
    m_stack->addWidget(scroll);
}

// Replaces the map, its loading veil and the navigation buttons with a fresh set. The old widgets
// go through deleteLater(), so they are destroyed once control is back in the event loop. It runs
// once when initialisation ends and again for each retry; it does not reset m_mapLoaded, which
// retryMapLoad() does first.
void CoordinateCorrectionDialog::rebuildMap()
{
    if (m_map)
        m_map->deleteLater();
    if (m_mapVeil)
        m_mapVeil->deleteLater();
    if (m_navButtons)
        m_navButtons->deleteLater();
    // Cleared because this method creates no new buttons. updateMarkers() makes them after the map
    // reports that it is ready, and must not find the old ones.
    m_navButtons = nullptr;
    // The centre is the selected point if there is one, then the stored coordinates, then the
    // defaults. After a refused permission nothing is selected, yet the map still opens on the
    // building when its coordinates are stored.
    const MapPoint start = m_selectedLocation.value_or(MapPoint::make(m_building.latitude.value_or(kCcDefaultLat),
                                                                      m_building.longitude.value_or(kCcDefaultLng)));
    m_map = new CoordinateMapView(start, 16);
    auto* grid = static_cast<QGridLayout*>(m_mapHolder->layout());
    grid->addWidget(m_map, 0, 0);
    m_mapVeil = new QWidget;
    m_mapVeil->setObjectName(QStringLiteral("ccMapVeil"));
    m_mapVeil->setAttribute(Qt::WA_StyledBackground, true);
    m_mapVeil->setStyleSheet(QStringLiteral("QWidget#ccMapVeil { background: white; }"));
    auto* veilColumn = new QVBoxLayout(m_mapVeil);
    veilColumn->addStretch();
    veilColumn->addWidget(new CircularProgress(28, AppColors::primary), 0, Qt::AlignCenter);
    QLabel* veilText = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QStringLiteral("Harita yükleniyor..."));
    veilText->setAlignment(Qt::AlignCenter);
    veilColumn->addWidget(veilText);
    veilColumn->addStretch();
    // Map, veil and navigation buttons share grid cell 0,0, so they lie on top of one another. The
    // white veil covers the map until onMapCreated() hides it.
    grid->addWidget(m_mapVeil, 0, 0);
    connect(m_map, &CoordinateMapView::pointTapped, this, [this](MapPoint p) { onMapTap(p); });
    connect(m_map, &CoordinateMapView::created, this, [this] { onMapCreated(); });
    // updateMarkers() has usually run before the map existed and could only store the list in
    // m_markers; this hands the stored markers to the new map.
    m_map->setPins(m_markers);
    m_mapStack->setCurrentIndex(0);
}

// Recomputes all markers and navigation buttons from the three optional points, so it has to be
// called after any of them changes. It works without a map too: the list is kept in m_markers for
// rebuildMap().
void CoordinateCorrectionDialog::updateMarkers()
{
    QList<MapMarker> markers;
    if (m_buildingLocation)
        markers.append({QStringLiteral("building_location"), *m_buildingLocation, 0, QStringLiteral("Bina Konumu"),
                        QStringLiteral("Kayıtlı/Geocoded koordinatlar")});
    // A selection equal to the building's own point gets no marker of its own, which is the state
    // right after a normal start. The same test below leaves out its navigation button.
    if (m_selectedLocation && m_selectedLocation != m_buildingLocation)
        markers.append({QStringLiteral("selected_location"), *m_selectedLocation, 120,
                        QStringLiteral("Seçilen Yeni Konum"), QStringLiteral("Bu koordinatlar kaydedilecek")});
    if (m_technicianLocation)
        markers.append({QStringLiteral("technician_location"), *m_technicianLocation, 240,
                        QStringLiteral("Mevcut Konumunuz"), QStringLiteral("Teknisyen konumu")});
    m_markers = markers;
    if (m_map)
        m_map->setPins(markers);
    // Buttons are built only for a loaded map, since each one moves its camera. They are rebuilt
    // on every call because each button holds a copy of its point, which would otherwise go stale
    // once the selection moves.
    if (m_mapLoaded) {
        // the round buttons that move the camera to each point
        if (m_navButtons)
            m_navButtons->deleteLater();
        m_navButtons = new QWidget;
        m_navButtons->setObjectName(QStringLiteral("ccNavButtons"));
        auto* column = Box::column(m_navButtons, {8, 8, 8, 8}, 6);
        const auto add = [this, column](const char* name, const QString& icon, const QColor& color, MapPoint point) {
            auto* b = new QToolButton;
            b->setObjectName(QString::fromLatin1(name));
            b->setFixedSize(40, 40);
            b->setIcon(AppIcons::icon(icon, Qt::white, 20));
            b->setIconSize(QSize(20, 20));
            b->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 2px solid white; border-radius: 20px; }")
                                 .arg(color.name()));
            connect(b, &QToolButton::clicked, this, [this, point] {
                if (m_map)
                    m_map->animateTo(point, 17);
            });
            column->addWidget(b);
        };
        if (m_technicianLocation)
            add("ccNavTechnician", QStringLiteral("person_pin"), QColor(0x19, 0x76, 0xD2), *m_technicianLocation);
        if (m_buildingLocation)
            add("ccNavBuilding", QStringLiteral("location_city"), QColor(0xD3, 0x2F, 0x2F), *m_buildingLocation);
        if (m_selectedLocation && m_selectedLocation != m_buildingLocation)
            add("ccNavSelected", QStringLiteral("place"), QColor(0x2E, 0x7D, 0x32), *m_selectedLocation);
        column->addStretch();
        static_cast<QGridLayout*>(m_mapHolder->layout())->addWidget(m_navButtons, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    }
}

// Once initialisation has connected textChanged, each setText() that alters the text also runs
// onCoordinateTextChanged(). After the first call the new latitude is briefly paired with the old
// longitude; the second call puts that right.
void CoordinateCorrectionDialog::writeFields(double latitude, double longitude)
{
    m_latitude->setText(ccSix(latitude));
    m_longitude->setText(ccSix(longitude));
}

void CoordinateCorrectionDialog::showMessage(const QString& text, bool error, int durationMs)
{
    m_lastMessage = text;
    if (error)
        SnackBar::error(this, text, durationMs);
    else
        SnackBar::success(this, text, durationMs);
}

// Prepares the device position and the building's point, then reveals the form. Every path on
// which the dialog still exists ends in finish(), also after a refusal or an exception, so the
// user is not left on the loading page. On those failed paths m_currentPosition stays empty, and
// updateCoordinates() then refuses to save.
OwnedTask<void> CoordinateCorrectionDialog::initializeLocation()
{
    QPointer<CoordinateCorrectionDialog> self(this);
    // Captures the raw this, so it may be called only after the QPointer check that follows a
    // wait.
    const auto finish = [this] {
        m_isLoading = false;
        m_stack->setCurrentIndex(1);
        m_cancel->setVisible(true);
        m_confirm->setVisible(true);
        rebuildMap();
        emit initialized();
    };
    try {
        Logger::info(QStringLiteral("Initializing coordinate correction for building: ") + m_building.name);
        const bool enabled = co_await m_location->isServiceEnabled();
        if (!self)
            co_return;
        if (!enabled) {
            showMessage(QStringLiteral("Konum servisleri etkin değil"), true);
            finish();
            co_return;
        }
        LocationPermission permission = co_await m_location->checkPermission();
        if (!self)
            co_return;
        // Only a plain denial leads to a request; a permanent one is reported at once. The request
        // itself can come back with either kind of refusal, hence the second test inside.
        if (permission == LocationPermission::denied) {
            permission = co_await m_location->requestPermission();
            if (!self)
                co_return;
            if (permission == LocationPermission::denied || permission == LocationPermission::deniedForever) {
                showMessage(permission == LocationPermission::denied ? QStringLiteral("Konum izni verilmedi")
                                                                     : QStringLiteral("Konum izni kalıcı olarak reddedildi"),
                            true);
                finish();
                co_return;
            }
        } else if (permission == LocationPermission::deniedForever) {
            showMessage(QStringLiteral("Konum izni kalıcı olarak reddedildi"), true);
            finish();
            co_return;
        }
        // no time limit of its own: the dialog waits as long as the device does, or until it closes
        const DevicePosition position =
            co_await m_location->currentPosition(LocationAccuracy::best, std::chrono::hours(24), this);
        if (!self)
            co_return;
        m_currentPosition = position;
        m_technicianLocation = MapPoint::make(position.latitude, position.longitude);
        // One missing coordinate is enough to look up the address, because half a pair gives no
        // point.
        if (!m_building.latitude || !m_building.longitude) {
            Logger::info(QStringLiteral("Building has no coordinates, performing automatic geocoding"));
            co_await performAutomaticGeocoding();
            if (!self)
                co_return;
        } else {
            writeFields(*m_building.latitude, *m_building.longitude);
            m_buildingLocation = MapPoint::make(*m_building.latitude, *m_building.longitude);
            m_selectedLocation = m_buildingLocation;
        }
        // The map does not exist yet here, so this call only stores the markers; finish() creates
        // the map, which picks them up.
        updateMarkers();
        // after a successful start every change of the fields moves the chosen point
        m_listening = true;
        // Connected only after the fields are filled, so the initial values do not pass through
        // the handler and the selection stays equal to the building's full-precision point instead
        // of one rounded to six decimals.
        connect(m_latitude, &QLineEdit::textChanged, this, [this] { onCoordinateTextChanged(); });
        connect(m_longitude, &QLineEdit::textChanged, this, [this] { onCoordinateTextChanged(); });
        finish();
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        const QString failure = Logger::errorText(e);
        Logger::error(QStringLiteral("Error initializing location: ") + failure);
        showMessage(QStringLiteral("Konum başlatılamadı: ") + failure, true);
        finish();
    }
}

// Looks up the building's address and takes the result as both building point and selection. It
// lets no std::exception out: a failure is logged, the fields stay empty and the caller goes on to
// show the form for manual entry.
OwnedTask<void> CoordinateCorrectionDialog::performAutomaticGeocoding()
{
    QPointer<CoordinateCorrectionDialog> self(this);
    try {
        if (!m_functions)
            throw std::runtime_error("no edge functions");
        const QJsonObject reply =
            co_await m_functions->callFunction(QStringLiteral("google-maps-operations"), geocodeRequest(m_building));
        if (!self)
            co_return;
        // Strict comparison: a missing key or the string "true" also counts as no success and ends
        // the lookup quietly.
        if (reply.value(QLatin1String("success")) != QJsonValue(true))
            co_return;
        const QJsonValue lat = reply.value(QLatin1String("latitude"));
        const QJsonValue lng = reply.value(QLatin1String("longitude"));
        if (!lat.isDouble() || !lng.isDouble())
            throw std::runtime_error("geocoded coordinate is not a number");
        Logger::info(QStringLiteral("Automatic geocoding successful: %1, %2").arg(lat.toDouble()).arg(lng.toDouble()));
        writeFields(lat.toDouble(), lng.toDouble());
        m_buildingLocation = MapPoint::make(lat.toDouble(), lng.toDouble());
        m_selectedLocation = m_buildingLocation;
        updateMarkers();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error during automatic geocoding: ") + Logger::errorText(e));
    }
}

// Turns the field text into the selected point while the user types. Empty, unreadable or
// out-of-range input is ignored silently and the last good point stays: "38,4237" with "27.1287"
// selects 38.4237, 27.1287, while a latitude of "95" changes nothing. The messages about bad input
// come from updateCoordinates().
void CoordinateCorrectionDialog::onCoordinateTextChanged()
{
    const QString latText = m_latitude->text();
    const QString lngText = m_longitude->text();
    if (latText.isEmpty() || lngText.isEmpty())
        return;
    const std::optional<double> lat = ccNumber(latText);
    const std::optional<double> lng = ccNumber(lngText);
    if (!lat || !lng)
        return;
    if (*lat < -90 || *lat > 90 || *lng < -180 || *lng > 180)
        return;
    m_selectedLocation = MapPoint::make(*lat, *lng);
    updateMarkers();
    if (m_map && m_mapLoaded)
        m_map->animateTo(*m_selectedLocation);
}

// The fields, and not m_selectedLocation, are what gets saved, so a tap must be written into them.
// A tap at 38.41923456 shows as "38.419235", and with textChanged connected the selection takes on
// that rounded value too.
void CoordinateCorrectionDialog::onMapTap(MapPoint point)
{
    m_selectedLocation = point;
    writeFields(point.latitude, point.longitude);
    updateMarkers();
}

void CoordinateCorrectionDialog::useCurrentLocation()
{
    if (!m_currentPosition) {
        showMessage(QStringLiteral("Mevcut konum alınamadı"), true);
        return;
    }
    // Writing the fields first matters: their change handler sets the selection from rounded text,
    // and the assignment after it restores the device's unrounded position for the marker. The
    // saved value still comes from the six-decimal text.
    writeFields(m_currentPosition->latitude, m_currentPosition->longitude);
    m_selectedLocation = MapPoint::make(m_currentPosition->latitude, m_currentPosition->longitude);
    updateMarkers();
    if (m_map && m_mapLoaded)
        m_map->animateTo(*m_selectedLocation, 16);
}

// Text outside the fixed list is ignored and an earlier choice stays in place.
void CoordinateCorrectionDialog::chooseReason(const QString& reason)
{
    if (kCcReasons.contains(reason))
        m_selectedReason = reason;
}

void CoordinateCorrectionDialog::onMapCreated()
{
    // Set before updateMarkers() below, which builds the navigation buttons only when this flag is
    // true. The flag also makes a pending load timeout do nothing.
    m_mapLoaded = true;
    m_mapLoadError = false;
    Logger::info(QStringLiteral("Google Map loaded successfully"));
    if (m_mapVeil)
        m_mapVeil->hide();
    if (m_selectedLocation && m_map)
        m_map->animateTo(*m_selectedLocation, 16);
    updateMarkers();
}

// Arms a single check after m_deps.mapTimeout. When it fires it does nothing if the dialog is gone
// or hidden, the map has loaded, the error is already showing, or the location is still being
// fetched.
void CoordinateCorrectionDialog::startMapLoadTimeout()
{
    QPointer<CoordinateCorrectionDialog> self(this);
    QTimer::singleShot(m_deps.mapTimeout, this, [self] {
        if (!self || !self->isVisible() || self->m_mapLoaded || self->m_mapLoadError || self->m_isLoading)
            return;
        Logger::warning(QStringLiteral("Map failed to load within timeout period (30s)"));
        self->m_mapLoadError = true;
        self->m_mapStack->setCurrentIndex(1);
    });
}

// Both flags are cleared before the rebuild: a leftover m_mapLoadError would make the new timeout
// return at once, and a leftover m_mapLoaded would make handlers treat the new map as ready. The
// timeout is one-shot, so each attempt needs its own.
void CoordinateCorrectionDialog::retryMapLoad()
{
    Logger::info(QStringLiteral("Retrying map load..."));
    m_mapLoadError = false;
    m_mapLoaded = false;
    rebuildMap();
    startMapLoadTimeout();
}

// Shows the technician's position, the point to be saved and the distance between them, and gives
// true only for an explicit yes. The distance needs a device position, so without one it reports
// the problem and answers false.
OwnedTask<bool> CoordinateCorrectionDialog::showConfirmationDialog(double latitude, double longitude)
{
    if (!m_currentPosition) {
        showMessage(QStringLiteral("Teknisyen konumu alınamadı"), true);
        co_return false;
    }
    const double metres =
        DeviceLocation::distanceBetween(m_currentPosition->latitude, m_currentPosition->longitude, latitude, longitude);
    auto* confirm = new AppDialog({.title = QStringLiteral("Konum Doğrulaması"),
                                   .icon = QStringLiteral("location_on"),
                                   .iconColor = AppColors::warning,
                                   .dismissible = false,
                                   .width = 420},
                                  this);
    confirm->setObjectName(QStringLiteral("ccConfirmation"));
    QVBoxLayout* column = confirm->contentColumn(10);
    QLabel* intro = AppTypography::bodyMedium().label(
        QStringLiteral("Bina konumunu doğrulamadan önce lütfen aşağıdaki bilgileri kontrol edin:"));
    intro->setWordWrap(true);
    column->addWidget(intro);
    column->addWidget(ccBox(QStringLiteral("Mevcut Konumunuz:"),
                            ccSix(m_currentPosition->latitude) + QStringLiteral(", ") + ccSix(m_currentPosition->longitude),
                            AppColors::info));
    column->addWidget(ccBox(QStringLiteral("Doğrulanacak Bina Konumu:"), ccSix(latitude) + QStringLiteral(", ") + ccSix(longitude),
                            QColor(0x2E, 0x7D, 0x32)));
    column->addWidget(ccBox(QStringLiteral("Uzaklık:"), distanceText(metres), AppColors::warning));
    QLabel* question = AppTypography::bodyMedium().withWeight(QFont::DemiBold).label(
        QStringLiteral("Bu konum bilgilerini doğrulamak istediğinizden emin misiniz?"));
    question->setWordWrap(true);
    column->addWidget(question);
    confirm->addAction(QStringLiteral("İptal"), ActionStyle::text, [confirm] { confirm->reject(); });
    confirm->addAction(QStringLiteral("Evet, Doğrula"), ActionStyle::filled, [confirm] { confirm->accept(); });
    confirm->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<AppDialog> guard(confirm);
    confirm->open();
    const int result = co_await dialogEnded(confirm);
    // A box that was destroyed while waiting counts as a refusal.
    co_return guard && result == QDialog::Accepted;
}

// Validates, confirms and writes. All input checks come before the confirmation box, and each
// shows its own message and leaves the form open for another try. The numbers are taken once,
// before the wait, so the values the user confirms are the ones sent.
OwnedTask<void> CoordinateCorrectionDialog::updateCoordinates()
{
    QPointer<CoordinateCorrectionDialog> self(this);
    const QString latText = m_latitude->text().trimmed();
    const QString lngText = m_longitude->text().trimmed();
    if (latText.isEmpty() || lngText.isEmpty()) {
        showMessage(QStringLiteral("Lütfen koordinatları girin"), true);
        co_return;
    }
    const TurkishNumber::Reading latReading = TurkishNumber::read(latText, QStringLiteral("Enlem"), kCoordinateRule);
    const TurkishNumber::Reading lngReading = TurkishNumber::read(lngText, QStringLiteral("Boylam"), kCoordinateRule);
    if (!latReading.value || !lngReading.value) {
        // One message at a time: when both fields are unreadable, the latitude's error is shown.
        showMessage(latReading.value ? lngReading.error : latReading.error, true);
        co_return;
    }
    const std::optional<double> lat = latReading.value;
    const std::optional<double> lng = lngReading.value;
    if (*lat < -90 || *lat > 90) {
        showMessage(QStringLiteral("Enlem -90 ile 90 arasında olmalıdır"), true);
        co_return;
    }
    if (*lng < -180 || *lng > 180) {
        showMessage(QStringLiteral("Boylam -180 ile 180 arasında olmalıdır"), true);
        co_return;
    }
    if (!m_currentPosition) {
        showMessage(QStringLiteral("Teknisyen konumu alınamadı"), true);
        co_return;
    }
    const bool confirmed = co_await showConfirmationDialog(*lat, *lng);
    if (!self || !confirmed)
        co_return;
    m_isUpdating = true;
    // Disabled while the request runs, so a second press can't start another write.
    m_cancel->setEnabled(false);
    m_confirm->setEnabled(false);
    m_confirm->setText(QStringLiteral("..."));
    Logger::info(QStringLiteral("Updating building coordinates to: %1, %2").arg(*lat).arg(*lng));
    try {
        CoordinateUpdateRequest request;
        request.buildingId = m_building.id;
        request.newLatitude = *lat;
        request.newLongitude = *lng;
        // This is the position read when the dialog started, the same one the confirmation showed,
        // and not a new reading.
        request.technicianDeviceLat = m_currentPosition->latitude;
        request.technicianDeviceLng = m_currentPosition->longitude;
        request.qrSessionId = m_elevatorId;
        request.changeReason = m_selectedReason;
        auto writing = writeCoordinates(m_coordinates, request);
        const CoordinateUpdateResponse result = co_await std::move(writing);
        if (!self)
            co_return;
        if (result.success) {
            Logger::info(QStringLiteral("Coordinate update successful"));
            // Has to be set before accept(), because open() reads it once the dialog has ended.
            m_saved = true;
            // The parent is fetched before closing, and the success message is shown on it because
            // the dialog itself is disappearing. Without a parent the message is only kept in
            // m_lastMessage.
            QWidget* opener = parentWidget();
            const QString text = m_building.name + QStringLiteral(" koordinatları başarıyla güncellendi");
            m_lastMessage = text;
            accept();
            if (opener)
                SnackBar::success(opener, text, 3000);
        } else {
            Logger::error(QStringLiteral("Coordinate update failed: ") + result.error.value_or(QString()));
            showMessage(result.error.value_or(QStringLiteral("Koordinat güncelleme başarısız")), true);
        }
    } catch (const std::exception& e) {
        if (self) {
            Logger::error(QStringLiteral("Error updating coordinates: ") + Logger::errorText(e));
            showMessage(QStringLiteral("Koordinat güncelleme hatası: ") + Logger::errorText(e), true);
        }
    }
    // Restores the buttons after a failed write so that the user can try again. After a success
    // accept() has hidden the dialog, so nothing is reset; testing self first keeps isVisible()
    // from being called on a destroyed object.
    if (self && isVisible()) {
        m_isUpdating = false;
        m_cancel->setEnabled(true);
        m_confirm->setEnabled(true);
        m_confirm->setText(QStringLiteral("Konumu Doğrula"));
    }
}
