// The dialogs of the geocoding dashboard: one building's detail with its
// actions, the coordinate edit, the QR distance setting and the questions
// before the lifted period, the reset of all data and the cache wipe.
#include "screens/maps/geocoding_dashboard_screen.h"

#include "components/app_dialog.h"
#include "layouts/box_layouts.h"
#include "components/busy_button.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "components/question_dialog.h"
#include "layouts/snack_bar.h"
#include "platform/core/file_facilities.h"
#include "services/maps/map_utils.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "utils/turkish_number.h"
#include "theme/shades.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {


// The frame comes back without a parent, so the caller has to put it in a layout to give it an
// owner. The name is used twice, as object name and as the #id selector, which keeps fill and
// border on this frame and off the labels placed inside it.
QFrame* geoTintedBox(const QString& name, const QColor& color)
{
    auto* box = new QFrame;
    box->setObjectName(name);
    box->setAttribute(Qt::WA_StyledBackground);
    // One arg() call with three strings fills the markers in a single pass, so a percent sign
    // inside an inserted text is not taken for another marker. The same colour serves both parts,
    // fainter for the fill than for the border.
    box->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 8px; }")
                           .arg(name, AppColors::css(AppColors::withOpacity(color, 10)),
                                AppColors::css(AppColors::withOpacity(color, 30))));
    return box;
}

// "label:" in semi-bold on the left; of the rest a third empty, two thirds
// the value, right-aligned.
QWidget* geoDetailRow(const QString& label, const QString& value)
{
    auto* row = new QWidget;
    auto* line = Box::row(row, {0, 4, 0, 4}, 0);
    line->addWidget(AppTypography::bodyMedium().withWeight(600).withColor(AppColors::textPrimary).label(label + QStringLiteral(":")));
    line->addStretch(1);
    QLabel* text = AppTypography::bodyMedium().withColor(AppColors::textPrimary).label(value);
    // The rows of the dialog share this object name, so a lookup by name alone cannot tell the
    // address from the district or the province.
    text->setObjectName(QStringLiteral("detailValue"));
    text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    text->setWordWrap(true);
    line->addWidget(text, 2);
    return row;
}

// Setting a sheet on the button replaces whatever sheet the button itself carried before, so
// padding, radius and weight are given here along with the colour. Icon and text are fixed to
// white, which asks for a dark enough colour from the caller.
void geoTint(QPushButton* button, const QColor& color, const QString& icon)
{
    button->setIcon(AppIcons::icon(icon, Qt::white, 18));
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                                         " padding: 8px 14px; font-weight: 600; }")
                              .arg(AppColors::css(color)));
}

// A number as its shortest decimal text ("38.4237").
QString geoShortest(double value) { return QString::number(value, 'g', 15); }

// A typed coordinate: "38.4237" or "38,4237" ("." never groups).
const TurkishNumber::Rule kGeoCoordinate{.maxDecimals = 10, .grouping = false, .negative = true};

} // namespace

// ---------------------------------------------------------- building detail

AppDialog* GeocodingDashboardScreen::showBuildingDetailDialog(const Building& building)
{
    // This tests whether values are present, not what they are: 0.0 counts as a coordinate, while
    // a latitude without a longitude counts as no location and leads to the missing-location box
    // below.
    const bool hasCoordinates = building.latitude && building.longitude;
    // The flag is shared because the lambdas below are copied and outlive this function, and they
    // must all see the same state. A building whose confirmation was never set starts as not
    // confirmed.
    auto confirmed = std::make_shared<bool>(building.isConfirmed.value_or(false));
    auto* dialog = new AppDialog({.title = building.name,
                                  .icon = hasCoordinates ? QStringLiteral("location_on") : QStringLiteral("location_off"),
                                  .iconColor = hasCoordinates ? Shades::green700 : Shades::red700,
                                  .width = 640},
                                 this);
    dialog->setObjectName(QStringLiteral("geocodingDetailDialog"));
    QVBoxLayout* column = dialog->contentColumn(6);
    column->addWidget(geoDetailRow(QStringLiteral("Adres"), building.address));
    column->addWidget(geoDetailRow(QStringLiteral("İlçe"), building.district));
    column->addWidget(geoDetailRow(QStringLiteral("İl"), building.province));
    QPointer<GeocodingDashboardScreen> self(this);
    if (hasCoordinates) {
        auto* box = new QFrame;
        box->setObjectName(QStringLiteral("geocodingStatusBox"));
        box->setAttribute(Qt::WA_StyledBackground);
        auto* boxColumn = Box::column(box, {12, 10, 12, 10}, 6);
        auto* line = new QHBoxLayout;
        line->setSpacing(10);
        auto* icon = new IconView(QStringLiteral("info"), AppColors::primary, 22);
        // The label starts empty. Its text, like the colours and the icon, comes from the paint
        // lambda, so the wording for the two states stands in one place.
        QLabel* text = AppTypography::bodyMedium().withWeight(600).withColor(AppColors::textPrimary).label(QString());
        text->setObjectName(QStringLiteral("geocodingStatusText"));
        text->setWordWrap(true);
        line->addWidget(icon);
        line->addWidget(text, 1);
        boxColumn->addLayout(line);
        auto* checkLine = new QHBoxLayout;
        checkLine->addStretch(1);
        checkLine->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QStringLiteral("Adres doğru")));
        auto* check = new QCheckBox;
        check->setObjectName(QStringLiteral("addressConfirmed"));
        checkLine->addWidget(check);
        boxColumn->addLayout(checkLine);
        // Draws the box from the shared flag alone. It runs once while the dialog is built and
        // again after each tap, so colour, icon, sentence and tick cannot drift apart.
        const auto paint = [box, icon, text, check, confirmed] {
            const QColor color = *confirmed ? Shades::green700 : AppColors::primary;
            box->setStyleSheet(QStringLiteral("#geocodingStatusBox { background: %1; border: 1px solid %2; border-radius: 8px; }")
                                   .arg(AppColors::css(AppColors::withOpacity(color, 10)),
                                        AppColors::css(AppColors::withOpacity(color, 30))));
            icon->setIcon(*confirmed ? QStringLiteral("check_circle") : QStringLiteral("info"), color, 22);
            text->setText(*confirmed ? QStringLiteral("Konum manuel olarak onaylandı")
                                     : QStringLiteral("Konum henüz onaylanmadı"));
            // setChecked() emits toggled() when the state changes. The blocker holds that back
            // until the lambda ends, so drawing the state is not mistaken for a tap on the box.
            const QSignalBlocker block(check);
            check->setChecked(*confirmed);
        };
        paint();
        // the dialog is the screen's: the screen is there while its box is tapped
        startsRequest(check, [this, check, building, confirmed, paint] {
            *confirmed = check->isChecked();
            // The flag is already changed here, so the box shows the new state before the request
            // goes out and does not wait for its answer.
            paint();
            return m_data->updateAddressVerification(building, *confirmed);
        });
        column->addWidget(box);
    } else {
        QFrame* box = geoTintedBox(QStringLiteral("geocodingMissingBox"), Shades::orange500);
        auto* line = Box::row(box, {12, 10, 12, 10}, 10);
        line->addWidget(new IconView(QStringLiteral("location_off"), Shades::orange500, 22));
        QLabel* text = AppTypography::bodyMedium().withColor(AppColors::textPrimary).label(
            QStringLiteral("Bu yapı için henüz konum bilgisi bulunmuyor"));
        text->setWordWrap(true);
        line->addWidget(text, 1);
        column->addWidget(box);
    }

    dialog->addAction(QStringLiteral("Kapat"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    // Turns a screen action into a button handler: the dialog closes first, then the action runs
    // on the screen if it still exists. Closing first means that a question or the edit dialog
    // opened by the action does not stack on top of this one.
    const auto start = [dialog, self](std::function<void(GeocodingDashboardScreen*)> run) {
        return [dialog, self, run] {
            dialog->accept();
            if (self)
                run(self.data());
        };
    };
    // The two cases exclude each other. Without a full coordinate pair the dialog offers
    // geocoding, with one it offers the map. Editing by hand is offered in both, since a building
    // without a location can also be placed that way.
    if (!hasCoordinates)
        dialog->addAction(QStringLiteral("Geocoding Yap"), AppDialog::ActionStyle::text,
                          start([building](GeocodingDashboardScreen* s) {
                              // The empty callback drops the task's result. The screen is the
                              // context object, which ties the callback to the screen's lifetime
                              // and not to the dialog that has just closed.
                              QCoro::connect(s->m_data->retryGeocodingForBuilding(building), s, [] {});
                          }));
    dialog->addAction(QStringLiteral("Koordinat Düzenle"), AppDialog::ActionStyle::text,
                      start([building](GeocodingDashboardScreen* s) { s->showEditCoordinatesDialog(building); }));
    if (hasCoordinates)
        geoTint(dialog->addAction(QStringLiteral("Haritada Aç"), AppDialog::ActionStyle::filled,
                                  start([building](GeocodingDashboardScreen* s) {
                                      QCoro::connect(s->openInGoogleMaps(building), s, [] {});
                                  })),
                Shades::green700, QStringLiteral("map"));
    // The clock is optional: a supplied one decides what "now" is for the period check, otherwise
    // the firm's time is used.
    const QDateTime now = m_deps.clock ? m_deps.clock() : FirmTime::now();
    // The button appears when there is a location, it is confirmed, an update time is known and
    // the building may not be updated at this moment. The test reads the building as it was passed
    // in, so ticking the box in the open dialog does not bring the button up; the actions are laid
    // out once.
    if (hasCoordinates && building.isConfirmed.value_or(false) && building.lastCoordinateUpdate &&
        !building.canUpdateCoordinates(now))
        geoTint(dialog->addAction(QStringLiteral("6 Ay Kısıtını Kaldır"), AppDialog::ActionStyle::filled,
                                  start([building](GeocodingDashboardScreen* s) {
                                      QCoro::connect(s->resetCoordinateUpdatePeriod(building), s, [] {});
                                  })),
                Shades::orange500, QStringLiteral("schedule"));
    dialog->openAndForget();
    return dialog;
}

// The building is taken by value because the function suspends at the question. The coroutine
// frame keeps its own copy, while a reference could point to a building that is gone by the time
// the answer arrives.
OwnedTask<void> GeocodingDashboardScreen::resetCoordinateUpdatePeriod(Building building)
{
    QPointer<GeocodingDashboardScreen> self(this);
    Question question;
    question.title = QStringLiteral("6 Ay Kısıtını Kaldır");
    question.text = building.name +
                    QStringLiteral(" binası için koordinat güncelleme kısıtını kaldırmak istediğinizden emin misiniz?"
                                   "\n\nBu işlem sonrasında teknisyenler yeniden koordinat güncelleyebilecek.");
    question.yes = QStringLiteral("Kısıtı Kaldır");
    const bool yes = co_await askQuestion(this, question);
    // The screen can be destroyed while the question is open, so the guarded pointer is tested
    // before m_data, a member, is touched. The local pointer lives in the coroutine frame and
    // stays readable even then.
    if (!self || !yes)
        co_return;
    co_await m_data->resetCoordinateUpdatePeriod(building);
}

// Tries the route links in the order they are given and stops at the first one the system opens.
// Nothing is awaited in the body; the task type lets callers start it like the other actions.
OwnedTask<void> GeocodingDashboardScreen::openInGoogleMaps(Building building)
{
    // The detail dialog offers the map for located buildings, but the optionals are dereferenced
    // just below, so the function keeps its own check for other callers.
    if (!building.latitude || !building.longitude) {
        SnackBar::error(this, QStringLiteral("Bu yapı için konum bilgisi bulunmuyor"), 4000);
        co_return;
    }
    const double lat = *building.latitude;
    const double lng = *building.longitude;
    for (const QUrl& url : MapUtils::drivingRouteLinks(lat, lng, MapUtils::webHost(), MapUtils::secondWebHost())) {
        if (UrlOpener::shared().open(url)) {
            Logger::info(QStringLiteral("GeocodingDashboard: Opened ") + url.toString());
            // Six fixed decimals give the message an even look: 38.4237 is shown as 38.423700. The
            // error text further down uses the shortest form instead and shows 38.4237.
            SnackBar::success(this, building.name + QStringLiteral(" konumu açıldı (") + QString::number(lat, 'f', 6) +
                                        QStringLiteral(", ") + QString::number(lng, 'f', 6) + QStringLiteral(")"));
            co_return;
        }
        // A link that fails is logged and the loop goes on with the next one, so the user hears of
        // an error once, after the last link.
        Logger::warning(QStringLiteral("GeocodingDashboard: Could not open ") + url.toString());
    }
    // Reached when no link could be opened, which includes an empty list of links. The coordinates
    // are part of the message so that the user can still enter them in a map by hand.
    SnackBar::error(this,
                    QStringLiteral("Google Maps açılırken hata oluştu. Koordinatlar: ") + geoShortest(lat) +
                        QStringLiteral(", ") + geoShortest(lng),
                    5000);
}

// ---------------------------------------------------------- coordinate edit

AppDialog* GeocodingDashboardScreen::showEditCoordinatesDialog(const Building& building)
{
    auto* dialog = new AppDialog({.title = QStringLiteral("Koordinat Düzenle - ") + building.name, .width = 420}, this);
    dialog->setObjectName(QStringLiteral("geocodingEditDialog"));
    QVBoxLayout* column = dialog->contentColumn(8);
    // Adds a caption and an input to the column and returns the input, so the save handler can
    // read it later. The column is captured as a plain pointer, which is fine because the lambda
    // is used within this function and not stored.
    const auto field = [column](const QString& label, const QString& hint, const QString& name,
                                const std::optional<double>& value) {
        column->addWidget(AppTypography::bodySmall().withWeight(600).withColor(AppColors::textSecondary).label(label));
        auto* edit = new QLineEdit;
        edit->setObjectName(name);
        edit->setPlaceholderText(hint);
        // The hint just picks a fitting on-screen keyboard. It does not stop other characters from
        // being typed, so the text is checked when it is saved.
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // A missing coordinate leaves the input empty, and the placeholder then shows as an
        // example that is not read as a value. QString::number() writes a dot whatever the locale,
        // and the coordinate rule reads that dot as the decimal sign, so 38.4237 survives the
        // round trip.
        edit->setText(value ? geoShortest(*value) : QString());
        column->addWidget(edit);
        return edit;
    };
    QLineEdit* lat = field(QStringLiteral("Enlem (Latitude)"), QStringLiteral("38.423734"), QStringLiteral("latitude"),
                           building.latitude);
    QLineEdit* lng = field(QStringLiteral("Boylam (Longitude)"), QStringLiteral("27.142826"), QStringLiteral("longitude"),
                           building.longitude);
    dialog->addAction(QStringLiteral("İptal"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    QPointer<GeocodingDashboardScreen> self(this);
    QPointer<AppDialog> guard(dialog);
    // The work needs the button's own pointer, to disable it during the request, and that pointer
    // exists only once addAction() has returned. So the action gets an empty handler and the click
    // is connected separately.
    QPushButton* save = dialog->addAction(QStringLiteral("Kaydet"), AppDialog::ActionStyle::filled, [] {});
    // The dialog is the context object, so the connection ends with it. That keeps the plain
    // pointers to the two inputs and the button valid whenever this handler runs.
    connect(save, &QPushButton::clicked, dialog, [self, guard, building, lat, lng, save] {
        const TurkishNumber::Reading latReading = TurkishNumber::read(lat->text(), QStringLiteral("Enlem"), kGeoCoordinate);
        const TurkishNumber::Reading lngReading = TurkishNumber::read(lng->text(), QStringLiteral("Boylam"), kGeoCoordinate);
        const std::optional<double> latitude = latReading.value;
        const std::optional<double> longitude = lngReading.value;
        if (!latitude || !longitude) {
            // If both inputs are wrong, the latitude's message is shown first and the longitude's
            // comes up at the next try. When the reading gives no reason, the general text is
            // used.
            const QString why = !latitude ? latReading.error : lngReading.error;
            SnackBar::error(guard, why.isEmpty() ? QStringLiteral("Geçerli koordinat değerleri giriniz") : why, 4000);
            return;
        }
        if (!self)
            return;
        // Disabled while the request runs, so a second click cannot send the same coordinates
        // again.
        save->setEnabled(false);
        // The answer is an optional text: empty means saved, a text is the reason for the failure.
        // The dialog is the context, and the guard is tested again before its button is used.
        QCoro::connect(self->m_data->saveCoordinates(building, *latitude, *longitude), guard.data(),
                       [self, guard, building, latitude, longitude, save](const std::optional<QString>& error) {
                           if (!guard)
                               return;
                           // Enabled before the result is looked at, so after a failure the dialog
                           // stays open with the typed values and the user can try again.
                           save->setEnabled(true);
                           if (error) {
                               SnackBar::error(guard, QStringLiteral("Koordinat güncellenirken hata: ") + *error, 5000);
                               return;
                           }
                           // The success message belongs to the screen because the dialog closes
                           // right after it, while the error above is shown on the dialog, which
                           // stays.
                           if (self)
                               SnackBar::success(self, building.name + QStringLiteral(" koordinatları güncellendi\nEnlem: ") +
                                                           geoShortest(*latitude) + QStringLiteral(", Boylam: ") +
                                                           geoShortest(*longitude),
                                                 3000);
                           guard->accept();
                       });
    });
    // accepted() follows from the accept() after a successful save, not from cancelling, which
    // rejects. So the buildings and the figures are reloaded only when coordinates were stored.
    connect(dialog, &QDialog::accepted, this, [self] {
        if (!self)
            return;
        QCoro::connect(self->handleMenuAction(QStringLiteral("refresh")), self.data(), [] {});
    });
    dialog->openAndForget();
    return dialog;
}

// ------------------------------------------------------------ QR distance

AppDialog* GeocodingDashboardScreen::showQrDistanceSettingsDialog()
{
    // A working copy of the setting. The slider changes this number, cancelling drops it, and the
    // data object hears of it on saving. It is shared because the handlers outlive this function.
    auto working = std::make_shared<int>(m_data->qrLocationMaxDistance());
    auto* dialog = new AppDialog({.title = QStringLiteral("QR Kod Mesafe Ayarı"), .icon = QStringLiteral("qr_code"),
                                  .iconColor = AppColors::primary, .width = 420},
                                 this);
    dialog->setObjectName(QStringLiteral("qrDistanceDialog"));
    QVBoxLayout* column = dialog->contentColumn(12);
    QLabel* intro = AppTypography::bodyMedium().withColor(AppColors::textPrimary).label(
        QStringLiteral("Teknisyenlerin QR kod okutabilmesi ve bakım tamamlayabilmesi için maksimum mesafe"));
    intro->setWordWrap(true);
    column->addWidget(intro);
    QFrame* box = geoTintedBox(QStringLiteral("qrDistanceBox"), AppColors::primary);
    auto* boxColumn = Box::column(box, {14, 12, 14, 12});
    auto* valueLine = new QHBoxLayout;
    valueLine->addStretch(1);
    valueLine->addWidget(new IconView(QStringLiteral("location_on"), AppColors::primary, 28));
    QLabel* value = AppTypography::headlineMedium().withWeight(700).withColor(AppColors::primary).label(QString());
    value->setObjectName(QStringLiteral("qrDistanceValue"));
    valueLine->addWidget(value);
    valueLine->addStretch(1);
    boxColumn->addLayout(valueLine);
    // 100 m to 5000 m in 49 steps of 100 m
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(QStringLiteral("qrDistanceSlider"));
    slider->setRange(100, 5000);
    slider->setSingleStep(100);
    slider->setPageStep(100);
    slider->setTickInterval(100);
    // The handle is kept inside the slider's range. The change handler is connected further down,
    // so setting the start position does not round or overwrite the working number.
    slider->setValue(std::clamp(*working, 100, 5000));
    boxColumn->addWidget(slider);
    auto* ends = new QHBoxLayout;
    ends->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QStringLiteral("100m")));
    ends->addStretch(1);
    ends->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QStringLiteral("5000m")));
    boxColumn->addLayout(ends);
    column->addWidget(box);
    QFrame* info = geoTintedBox(QStringLiteral("qrDistanceInfo"), Shades::blue700);
    auto* infoLine = Box::row(info, {12, 10, 12, 10});
    infoLine->addWidget(new IconView(QStringLiteral("info"), Shades::blue700, 20));
    QLabel* infoText = AppTypography::bodySmall().withColor(Shades::blue700).label(
        QStringLiteral("Teknisyen bu mesafeden uzakta ise QR kod işlemleri yapamaz."));
    infoText->setWordWrap(true);
    infoLine->addWidget(infoText, 1);
    column->addWidget(info);
    const auto show = [value, slider, working] {
        const QString text = QString::number(*working) + QStringLiteral(" m");
        value->setText(text);
        slider->setToolTip(text);
    };
    show();
    // Snaps the slider to hundreds. At 1240, lround(12.4) is 12 and the stop 1200; at 1250, 12.5
    // rounds away from zero and the stop is 1300. The range runs from 100 to 5000, so a stop never
    // falls outside it: 149 goes back to 100.
    connect(slider, &QSlider::valueChanged, dialog, [slider, working, show](int v) {
        // a stop of the 49 divisions
        const int stop = int(std::lround(v / 100.0)) * 100;
        if (stop != v) {
            // This emits valueChanged again with the rounded value. The nested call stores and
            // shows it, so the outer one must return without storing. It ends there, since a stop
            // such as 1200 rounds to itself.
            slider->setValue(stop);
            return;
        }
        *working = stop;
        show();
    });
    dialog->addAction(QStringLiteral("İptal"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    QPointer<GeocodingDashboardScreen> self(this);
    // The working number is read at the moment of the click, so the last position of the slider
    // counts. The dialog closes without waiting for the request, which is why the task is bound to
    // the screen.
    QPushButton* save = dialog->addAction(QStringLiteral("Kaydet"), AppDialog::ActionStyle::filled, [dialog, self, working] {
        dialog->accept();
        if (self)
            QCoro::connect(self->m_data->updateQrLocationMaxDistance(*working), self.data(), [] {});
    });
    save->setObjectName(QStringLiteral("qrDistanceSave"));
    save->setIcon(AppIcons::icon(QStringLiteral("save"), Qt::white, 18));
    // Looked at while the dialog is built: if the setting is still being loaded, the number shown
    // may not be the stored one, so saving is held back and a ring takes the place of the icon.
    if (m_data->isLoadingQrDistance()) {
        save->setEnabled(false);
        save->setIcon(QIcon());
        auto* ring = new CircularProgress(14, Qt::white, save);
        // The ring is a child of the button but in no layout, so it needs a position by hand.
        ring->move(8, 8);
    }
    dialog->openAndForget();
    return dialog;
}

// --------------------------------------------------------- whole-table tools

OwnedTask<void> GeocodingDashboardScreen::resetAllGeocodingData()
{
    QPointer<GeocodingDashboardScreen> self(this);
    // The dialog is marked as not dismissible, so the answer is meant to come from one of its two
    // buttons, which reject and accept.
    auto* dialog = new AppDialog({.title = QStringLiteral("TEHLİKELİ İŞLEM"), .icon = QStringLiteral("warning"),
                                  .iconColor = Shades::red700, .titleColor = Shades::red700, .dismissible = false,
                                  .width = 470},
                                 this);
    dialog->setObjectName(QStringLiteral("geocodingResetDialog"));
    QVBoxLayout* column = dialog->contentColumn(12);
    QFrame* box = geoTintedBox(QStringLiteral("geocodingResetBox"), Shades::red700);
    auto* boxColumn = Box::column(box, {14, 12, 14, 12}, 4);
    boxColumn->addWidget(AppTypography::titleSmall().withWeight(700).withColor(Shades::red700).label(
        QStringLiteral("⚠️ BU İŞLEM GERİ ALINAMAZ")));
    boxColumn->addWidget(AppTypography::bodySmall().withColor(AppColors::textPrimary).label(
        QStringLiteral("Tüm yapıların geocoding verileri kalıcı olarak silinecek:")));
    // The lines are plain char literals with bullets and Turkish letters, so they have to be
    // decoded as UTF-8 to become correct text.
    for (const char* line : {"• Enlem ve boylam koordinatları", "• Geocoding tarihleri ve kaynakları",
                             "• Güvenilirlik oranları", "• Manuel onay durumları", "• Formatlanmış adres bilgileri"})
        boxColumn->addWidget(AppTypography::bodySmall().withColor(AppColors::textPrimary).label(QString::fromUtf8(line)));
    QLabel* last = AppTypography::bodySmall().withWeight(700).withColor(Shades::red700).label(
        QStringLiteral("TÜM YAPILAR \"BEKLEYİNG\" DURUMUNA GEÇECEKTİR!"));
    last->setWordWrap(true);
    boxColumn->addWidget(last);
    column->addWidget(box);
    column->addWidget(AppTypography::bodyMedium().withWeight(600).withColor(AppColors::textPrimary).label(
        QStringLiteral("Bu işlemi yapmak istediğinizden kesinlikle emin misiniz?")));
    dialog->addAction(QStringLiteral("İPTAL ET"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    QPushButton* erase =
        dialog->addAction(QStringLiteral("KALICI OLARAK SİL"), AppDialog::ActionStyle::danger, [dialog] { dialog->accept(); });
    erase->setIcon(AppIcons::icon(QStringLiteral("delete_forever"), Qt::white, 18));
    const int answer = co_await runDialog(dialog);
    // A result other than Accepted counts as no. The screen is tested first, because it may have
    // gone while the dialog was open, and the dialog pointer is not used again after the wait.
    if (!self || answer != QDialog::Accepted)
        co_return;
    co_await m_data->resetAllGeocodingData();
}

// Follows the same pattern as the other questions: ask, make sure the screen still exists, then
// let the data object do the work. The danger style on the yes button sets it apart from the
// milder question about the update period.
OwnedTask<void> GeocodingDashboardScreen::clearGeocodingCache()
{
    QPointer<GeocodingDashboardScreen> self(this);
    Question question;
    question.title = QStringLiteral("Cache Temizle");
    question.text = QStringLiteral("Geocoding cache'i temizlemek istediğinizden emin misiniz?\n\nBu işlem geri alınamaz ve "
                                   "tüm cached koordinatlar silinir.");
    question.yes = QStringLiteral("Temizle");
    question.yesStyle = AppDialog::ActionStyle::danger;
    const bool yes = co_await askQuestion(this, question);
    if (!self || !yes)
        co_return;
    co_await m_data->clearGeocodingCache();
}
