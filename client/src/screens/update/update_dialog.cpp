#include "screens/update/update_dialog.h"

#include "components/box_layouts.h"
#include "components/icon_widgets.h"
#include "components/loading_indicators.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kUpdateDialogWidth = 420;
constexpr int kUpdateDialogMargin = 16;
constexpr int kUpdateDialogNarrowest = 240;

TextStyle styleOf(UpdateDialogLine::Style style)
{
    using S = UpdateDialogLine::Style;
    switch (style) {
    case S::small:
        return AppTypography::bodySmall().withColor(AppColors::textSecondary);
    case S::orange:
        return AppTypography::bodyMedium().withColor(AppColors::warning);
    case S::red:
        return AppTypography::bodyMedium().withColor(AppColors::error);
    case S::green:
        return AppTypography::bodyMedium().withColor(AppColors::success);
    case S::version:
        return AppTypography::titleMedium().withColor(AppColors::primary);
    case S::heading:
        return AppTypography::titleMedium();
    case S::body:
        break;
    }
    return AppTypography::bodyMedium();
}

} // namespace

UpdateDialog::UpdateDialog(UpdateDialogSpec spec, QWidget* parent) : QDialog(parent), m_spec(std::move(spec))
{
    setObjectName(m_spec.name);
    setWindowTitle(m_spec.title.isEmpty() ? QStringLiteral("Qorin Asansör Bakım Sistemi") : m_spec.title);
    setModal(true);
    if (!m_spec.dismissible)
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setMinimumWidth(kUpdateDialogWidth);

    auto* column = Box::column(this, {24, 20, 24, 16}, 10);
    if (m_spec.badge && !m_spec.icon.isEmpty()) {
        auto* badge = new IconBox(m_spec.icon, AppColors::white, m_spec.iconColor, 64, 32, 32, this);
        column->addWidget(badge, 0, Qt::AlignHCenter);
    }
    if (!m_spec.title.isEmpty()) {
        auto* top = new QHBoxLayout;
        top->setSpacing(10);
        if (m_spec.spinner)
            top->addWidget(new CircularProgress(22, AppColors::primary, this));
        else if (!m_spec.badge && !m_spec.icon.isEmpty())
            top->addWidget(new IconView(m_spec.icon, m_spec.iconColor, 26, this));
        QLabel* title = AppTypography::titleLarge().label(m_spec.title, this);
        title->setObjectName(QStringLiteral("updateTitle"));
        title->setWordWrap(true);
        top->addWidget(title, 1);
        column->addLayout(top);
    }
    for (const UpdateDialogLine& line : m_spec.lines) {
        QLabel* label = styleOf(line.style).label(line.text, this);
        label->setWordWrap(true);
        if (m_spec.badge)
            label->setAlignment(Qt::AlignHCenter);
        column->addWidget(label);
    }
    if (m_spec.progress) {
        m_bar = new QProgressBar(this);
        m_bar->setRange(0, 1000);
        m_bar->setTextVisible(false);
        column->addWidget(m_bar);
        m_percent = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QString(), this);
        m_percent->setObjectName(QStringLiteral("updatePercent"));
        column->addWidget(m_percent);
        setProgress(0);
    }
    if (!m_spec.buttons.isEmpty()) {
        auto* row = new QHBoxLayout;
        if (!m_spec.fullWidthButton)
            row->addStretch(1);
        for (const auto& [label, choice] : m_spec.buttons) {
            auto* button = new QPushButton(label, this);
            button->setObjectName(QStringLiteral("updateButton"));
            button->setAutoDefault(false);
            const UpdateChoice picked = choice;
            connect(button, &QPushButton::clicked, this, [this, picked] { choose(picked); });
            row->addWidget(button, m_spec.fullWidthButton ? 1 : 0);
        }
        column->addLayout(row);
    }
}

void UpdateDialog::setVisible(bool visible)
{
    // 420 wide, never wider than the window it opens over as it is when the
    // dialog shows (412 on the small screen): its texts wrap instead
    if (visible && parentWidget()) {
        const int room = parentWidget()->window()->width() - 2 * kUpdateDialogMargin;
        if (room < kUpdateDialogWidth) {
            setFixedWidth(std::max(room, kUpdateDialogNarrowest));
        } else {
            setMinimumWidth(kUpdateDialogWidth);
            setMaximumWidth(QWIDGETSIZE_MAX);
        }
    }
    QDialog::setVisible(visible);
}

void UpdateDialog::setProgress(double fraction)
{
    if (!m_bar)
        return;
    const double clamped = std::clamp(fraction, 0.0, 1.0);
    m_bar->setValue(int(clamped * 1000));
    m_percent->setText(QStringLiteral("%1% tamamlandı").arg(int(clamped * 100)));
}

QString UpdateDialog::progressText() const
{
    return m_percent ? m_percent->text() : QString();
}

int UpdateDialog::progressPercent() const
{
    return m_bar ? m_bar->value() / 10 : 0;
}

QStringList UpdateDialog::texts() const
{
    QStringList out;
    if (!m_spec.title.isEmpty())
        out.append(m_spec.title);
    for (const UpdateDialogLine& line : m_spec.lines)
        out.append(line.text);
    return out;
}

QStringList UpdateDialog::buttonLabels() const
{
    QStringList out;
    for (const auto& button : m_spec.buttons)
        out.append(button.first);
    return out;
}

UpdateChoice UpdateDialog::choiceOf(int resultCode)
{
    return resultCode >= 0 && resultCode <= int(UpdateChoice::browser) ? UpdateChoice(resultCode) : UpdateChoice::dismissed;
}

void UpdateDialog::reject()
{
    if (m_spec.dismissible)
        QDialog::reject();
}

void UpdateDialog::closeEvent(QCloseEvent* event)
{
    if (m_spec.dismissible)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

// The dialogs -----------------------------------------------------------------------

namespace UpdateDialogs {

using L = UpdateDialogLine;
using S = UpdateDialogLine::Style;

namespace {

const QString kProduct = QStringLiteral("Qorin Asansör Bakım Sistemi");

// A failure the user closes; a mandatory update's says so in red and ends the program.
void closesOrExits(UpdateDialogSpec& dialog, bool m, const QString& mandatoryLine, const QString& exitButton)
{
    if (m) {
        dialog.lines.append(L{mandatoryLine, S::red});
        dialog.buttons = {{exitButton, UpdateChoice::exitProgram}};
    } else {
        dialog.buttons = {{QStringLiteral("Tamam"), UpdateChoice::close}};
    }
    dialog.dismissible = !m;
}

// A download that did not come offers another try and the browser; a mandatory one cannot be cancelled.
void offersRetry(UpdateDialogSpec& dialog, bool m, const QString& mandatoryLine, const QString& browserButton)
{
    if (m)
        dialog.lines.append(L{mandatoryLine, S::red});
    else
        dialog.buttons.append({QStringLiteral("İptal"), UpdateChoice::close});
    dialog.buttons.append({QStringLiteral("Tekrar Dene"), UpdateChoice::retry});
    dialog.buttons.append({browserButton, UpdateChoice::browser});
    dialog.dismissible = !m;
}

// The critical error as both checks show it, before its ending.
UpdateDialogSpec criticalError(const QString& failure)
{
    UpdateDialogSpec dialog;
    dialog.name = QStringLiteral("updateCriticalError");
    dialog.title = QStringLiteral("❌ Kritik Hata");
    dialog.lines = {L{QStringLiteral("Güncelleme hatası: ") + failure, S::body}};
    return dialog;
}

} // namespace

UpdateDialogSpec checking()
{
    UpdateDialogSpec spec;
    spec.name = QStringLiteral("updateChecking");
    spec.title = QStringLiteral("🔍 Güncellemeler Kontrol Ediliyor...");
    spec.spinner = true;
    spec.lines = {L{kProduct + QStringLiteral(" güncellemeleri kontrol ediliyor..."), S::body},
                  L{QStringLiteral("Lütfen bekleyin..."), S::small}};
    spec.dismissible = false;
    return spec;
}

UpdateDialogSpec upToDate()
{
    UpdateDialogSpec spec;
    spec.name = QStringLiteral("updateUpToDate");
    spec.title = QStringLiteral("✅ Uygulama Güncel");
    spec.icon = QStringLiteral("check_circle");
    spec.iconColor = AppColors::success;
    spec.lines = {L{kProduct + QStringLiteral(" en güncel sürümde çalışıyor."), S::body}};
    spec.buttons = {{QStringLiteral("Tamam"), UpdateChoice::close}};
    return spec;
}

UpdateDialogSpec checkFailed(bool serverUnreachable)
{
    UpdateDialogSpec spec;
    spec.name = QStringLiteral("updateCheckFailed");
    spec.title = QStringLiteral("⚠️ Güncelleme Kontrolü Başarısız");
    spec.icon = QStringLiteral("warning");
    spec.iconColor = AppColors::warning;
    // a server that did not answer is no fault of the program's: a restart would not help
    spec.lines = {L{serverUnreachable
                        ? QStringLiteral("Güncelleme sunucusuna ulaşılamadığı için güncellemeler kontrol edilemedi. "
                                         "Uygulamayı kullanmaya devam edebilirsiniz; kontrol bir sonraki açılışta "
                                         "yeniden yapılır.")
                        : QStringLiteral("Güncelleme kontrolü sırasında bir hata oluştu. İnternet bağlantınızı kontrol "
                                         "edin ve uygulamayı yeniden başlatın."),
                    S::body}};
    spec.buttons = {{QStringLiteral("Tamam"), UpdateChoice::close}};
    return spec;
}

UpdateDialogSpec rootPrompt(const UpdateInfo& update)
{
    const bool m = update.isMandatory;
    UpdateDialogSpec spec;
    spec.name = QStringLiteral("updatePrompt");
    spec.title = m ? QStringLiteral("🔄 Zorunlu Güncelleme") : QStringLiteral("🔄 Güncelleme Mevcut");
    spec.icon = QStringLiteral("system_update");
    spec.iconColor = AppColors::primary;
    spec.lines = {L{QStringLiteral("Yeni güncelleme mevcut: ") + update.version, S::body},
                  L{QStringLiteral("Uygulama performansı ve güvenlik iyileştirmeleri içerir."), S::body},
                  L{QStringLiteral("Güncelleme yapılmazsa uygulama düzgün çalışmayabilir."), S::orange}};
    if (m)
        spec.buttons.append({QStringLiteral("Uygulamayı Kapat"), UpdateChoice::exitProgram});
    else
        spec.buttons.append({QStringLiteral("Daha Sonra"), UpdateChoice::close});
    spec.buttons.append({QStringLiteral("⬇️ İndir ve Güncelle"), UpdateChoice::download});
    spec.dismissible = !m;
    return spec;
}

UpdateDialogSpec silentPrompt(const UpdateInfo& update)
{
    const bool m = update.isMandatory;
    UpdateDialogSpec spec;
    spec.name = QStringLiteral("updatePrompt");
    spec.icon = QStringLiteral("system_update");
    spec.iconColor = AppColors::primary;
    spec.badge = true;
    spec.lines = {L{m ? QStringLiteral("Güncelleme Gerekli") : QStringLiteral("Yeni Güncelleme"), S::heading},
                  L{m ? QStringLiteral("Kullanıma devam etmek için lütfen güncelleme yapın.")
                      : QStringLiteral("Daha iyi deneyim için güncellemeyi öneririz."),
                    S::body},
                  L{QStringLiteral("v") + update.version, S::version}};
    if (m) {
        spec.buttons = {{QStringLiteral("İndir ve Güncelle"), UpdateChoice::download}};
        spec.fullWidthButton = true;
    } else {
        spec.buttons = {{QStringLiteral("Daha Sonra"), UpdateChoice::close},
                        {QStringLiteral("İndir ve Güncelle"), UpdateChoice::download}};
    }
    spec.dismissible = !m;
    return spec;
}

UpdateDialogSpec progress(bool m)
{
    UpdateDialogSpec spec;
    spec.name = QStringLiteral("updateProgress");
    spec.title = QStringLiteral("🔄 Güncelleme İndiriliyor...");
    spec.spinner = true;
    spec.lines = {L{kProduct + QStringLiteral(" güncelleniyor..."), S::body}};
    if (m)
        spec.lines.append(L{QStringLiteral("⚠️ Zorunlu güncelleme - Lütfen bekleyin..."), S::orange});
    spec.progress = true;
    if (!m)
        spec.buttons = {{QStringLiteral("İptal"), UpdateChoice::close}};
    spec.dismissible = !m;
    return spec;
}

UpdateDialogSpec ready(bool m)
{
    UpdateDialogSpec spec;
    spec.name = QStringLiteral("updateReady");
    spec.title = QStringLiteral("✅ Güncelleme Hazır");
    spec.lines = {L{kProduct + QStringLiteral(" başarıyla güncellendi. İndirilen kurulum dosyası çalıştırılacak."), S::body}};
    if (m)
        spec.lines.append(L{QStringLiteral("✅ Zorunlu güncelleme tamamlandı"), S::green});
    spec.buttons = {{QStringLiteral("Tamam"), UpdateChoice::close}};
    spec.dismissible = !m;
    return spec;
}

UpdateDialogSpec rootDownloadFailed(bool m)
{
    UpdateDialogSpec spec;
    spec.name = QStringLiteral("updateDownloadFailed");
    spec.title = QStringLiteral("❌ Güncelleme Hatası");
    spec.lines = {L{QStringLiteral("Güncelleme indirilirken bir hata oluştu. Lütfen internet bağlantınızı kontrol edin."),
                    S::body}};
    closesOrExits(spec, m, QStringLiteral("⚠️ Zorunlu güncelleme başarısız - Uygulama kapatılıyor"),
                  QStringLiteral("Uygulamayı Kapat"));
    return spec;
}

UpdateDialogSpec silentDownloadFailed(bool m)
{
    UpdateDialogSpec spec;
    spec.name = QStringLiteral("updateDownloadFailed");
    spec.title = QStringLiteral("❌ Güncelleme Hatası");
    spec.lines = {L{QStringLiteral("Güncelleme indirilirken bir sorun oluştu. Windows Defender tarafından engellenmiş "
                                   "olabilir."),
                    S::body},
                  L{QStringLiteral("Lütfen aşağıdaki seçeneklerden birini deneyin:"), S::small}};
    offersRetry(spec, m, QStringLiteral("⚠️ Zorunlu güncelleme başarısız"), QStringLiteral("Manuel İndir"));
    return spec;
}

UpdateDialogSpec blocked(const QString& message, bool m)
{
    UpdateDialogSpec spec;
    spec.name = QStringLiteral("updateBlocked");
    spec.title = QStringLiteral("İndirme Engellendi");
    spec.icon = QStringLiteral("warning");
    spec.iconColor = AppColors::warning;
    spec.lines = {L{message, S::body},
                  L{QStringLiteral("Çözüm Önerileri:"), S::heading},
                  L{QStringLiteral("1. Tarayıcıdan manuel indirme yapın"), S::small},
                  L{QStringLiteral("2. Windows Defender'da geçici istisna ekleyin"), S::small},
                  L{QStringLiteral("3. İndirme klasörünü güvenilir konum yapın"), S::small}};
    offersRetry(spec, m, QStringLiteral("⚠️ Zorunlu güncelleme - Lütfen manuel indirme yapın"),
                QStringLiteral("Tarayıcıda Aç"));
    return spec;
}

UpdateDialogSpec rootCriticalError(const QString& failure, bool m)
{
    UpdateDialogSpec spec = criticalError(failure);
    closesOrExits(spec, m, QStringLiteral("⚠️ Zorunlu güncelleme başarısız oldu. Uygulama kapatılacak."),
                  QStringLiteral("Çıkış"));
    return spec;
}

UpdateDialogSpec silentCriticalError(const QString& failure, bool m)
{
    UpdateDialogSpec spec = criticalError(failure);
    if (m)
        spec.lines.append(L{QStringLiteral("⚠️ Zorunlu güncelleme başarısız oldu."), S::red});
    spec.buttons = {{QStringLiteral("Tamam"), UpdateChoice::close}};
    spec.dismissible = !m;
    return spec;
}

} // namespace UpdateDialogs
