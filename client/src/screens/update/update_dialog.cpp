#include "screens/update/update_dialog.h"

#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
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

UpdateDialog::UpdateDialog(UpdateDialogContent content, QWidget* parent) : QDialog(parent), m_content(std::move(content))
{
    setObjectName(m_content.name);
    setWindowTitle(m_content.title.isEmpty() ? QStringLiteral("Qorin Asansör Bakım Sistemi") : m_content.title);
    setModal(true);
    if (!m_content.dismissible)
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setMinimumWidth(kUpdateDialogWidth);

    auto* column = Box::column(this, {24, 20, 24, 16}, 10);
    if (m_content.badge && !m_content.icon.isEmpty()) {
        auto* badge = new IconBox(m_content.icon, AppColors::white, m_content.iconColor, 64, 32, 32, this);
        column->addWidget(badge, 0, Qt::AlignHCenter);
    }
    if (!m_content.title.isEmpty()) {
        auto* top = new QHBoxLayout;
        top->setSpacing(10);
        if (m_content.spinner)
            top->addWidget(new CircularProgress(22, AppColors::primary, this));
        else if (!m_content.badge && !m_content.icon.isEmpty())
            top->addWidget(new IconView(m_content.icon, m_content.iconColor, 26, this));
        QLabel* title = AppTypography::titleLarge().label(m_content.title, this);
        title->setObjectName(QStringLiteral("updateTitle"));
        title->setWordWrap(true);
        top->addWidget(title, 1);
        column->addLayout(top);
    }
    for (const UpdateDialogLine& line : m_content.lines) {
        QLabel* label = styleOf(line.style).label(line.text, this);
        label->setWordWrap(true);
        if (m_content.badge)
            label->setAlignment(Qt::AlignHCenter);
        column->addWidget(label);
    }
    if (m_content.progress) {
        m_bar = new QProgressBar(this);
        m_bar->setRange(0, 1000);
        m_bar->setTextVisible(false);
        column->addWidget(m_bar);
        m_percent = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QString(), this);
        m_percent->setObjectName(QStringLiteral("updatePercent"));
        column->addWidget(m_percent);
        setProgress(0);
    }
    if (!m_content.buttons.isEmpty()) {
        auto* row = new QHBoxLayout;
        if (!m_content.fullWidthButton)
            row->addStretch(1);
        for (const auto& [label, choice] : m_content.buttons) {
            auto* button = new QPushButton(label, this);
            button->setObjectName(QStringLiteral("updateButton"));
            button->setAutoDefault(false);
            const UpdateChoice picked = choice;
            connect(button, &QPushButton::clicked, this, [this, picked] { choose(picked); });
            row->addWidget(button, m_content.fullWidthButton ? 1 : 0);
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
    if (!m_content.title.isEmpty())
        out.append(m_content.title);
    for (const UpdateDialogLine& line : m_content.lines)
        out.append(line.text);
    return out;
}

QStringList UpdateDialog::buttonLabels() const
{
    QStringList out;
    for (const auto& button : m_content.buttons)
        out.append(button.first);
    return out;
}

UpdateChoice UpdateDialog::choiceOf(int resultCode)
{
    return resultCode >= 0 && resultCode <= int(UpdateChoice::browser) ? UpdateChoice(resultCode) : UpdateChoice::dismissed;
}

void UpdateDialog::reject()
{
    if (m_content.dismissible)
        QDialog::reject();
}

void UpdateDialog::closeEvent(QCloseEvent* event)
{
    if (m_content.dismissible)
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
void closesOrExits(UpdateDialogContent& dialog, bool m, const QString& mandatoryLine, const QString& exitButton)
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
void offersRetry(UpdateDialogContent& dialog, bool m, const QString& mandatoryLine, const QString& browserButton)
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
UpdateDialogContent criticalError(const QString& failure)
{
    UpdateDialogContent dialog;
    dialog.name = QStringLiteral("updateCriticalError");
    dialog.title = QStringLiteral("❌ Kritik Hata");
    dialog.lines = {L{QStringLiteral("Güncelleme hatası: ") + failure, S::body}};
    return dialog;
}

} // namespace

UpdateDialogContent checking()
{
    UpdateDialogContent content;
    content.name = QStringLiteral("updateChecking");
    content.title = QStringLiteral("🔍 Güncellemeler Kontrol Ediliyor...");
    content.spinner = true;
    content.lines = {L{kProduct + QStringLiteral(" güncellemeleri kontrol ediliyor..."), S::body},
                  L{QStringLiteral("Lütfen bekleyin..."), S::small}};
    content.dismissible = false;
    return content;
}

UpdateDialogContent upToDate()
{
    UpdateDialogContent content;
    content.name = QStringLiteral("updateUpToDate");
    content.title = QStringLiteral("✅ Uygulama Güncel");
    content.icon = QStringLiteral("check_circle");
    content.iconColor = AppColors::success;
    content.lines = {L{kProduct + QStringLiteral(" en güncel sürümde çalışıyor."), S::body}};
    content.buttons = {{QStringLiteral("Tamam"), UpdateChoice::close}};
    return content;
}

UpdateDialogContent checkFailed(bool serverUnreachable)
{
    UpdateDialogContent content;
    content.name = QStringLiteral("updateCheckFailed");
    content.title = QStringLiteral("⚠️ Güncelleme Kontrolü Başarısız");
    content.icon = QStringLiteral("warning");
    content.iconColor = AppColors::warning;
    // a server that did not answer is no fault of the program's: a restart would not help
    content.lines = {L{serverUnreachable
                        ? QStringLiteral("Güncelleme sunucusuna ulaşılamadığı için güncellemeler kontrol edilemedi. "
                                         "Uygulamayı kullanmaya devam edebilirsiniz; kontrol bir sonraki açılışta "
                                         "yeniden yapılır.")
                        : QStringLiteral("Güncelleme kontrolü sırasında bir hata oluştu. İnternet bağlantınızı kontrol "
                                         "edin ve uygulamayı yeniden başlatın."),
                    S::body}};
    content.buttons = {{QStringLiteral("Tamam"), UpdateChoice::close}};
    return content;
}

UpdateDialogContent rootPrompt(const UpdateInfo& update)
{
    const bool m = update.isMandatory;
    UpdateDialogContent content;
    content.name = QStringLiteral("updatePrompt");
    content.title = m ? QStringLiteral("🔄 Zorunlu Güncelleme") : QStringLiteral("🔄 Güncelleme Mevcut");
    content.icon = QStringLiteral("system_update");
    content.iconColor = AppColors::primary;
    content.lines = {L{QStringLiteral("Yeni güncelleme mevcut: ") + update.version, S::body},
                  L{QStringLiteral("Uygulama performansı ve güvenlik iyileştirmeleri içerir."), S::body},
                  L{QStringLiteral("Güncelleme yapılmazsa uygulama düzgün çalışmayabilir."), S::orange}};
    if (m)
        content.buttons.append({QStringLiteral("Uygulamayı Kapat"), UpdateChoice::exitProgram});
    else
        content.buttons.append({QStringLiteral("Daha Sonra"), UpdateChoice::close});
    content.buttons.append({QStringLiteral("⬇️ İndir ve Güncelle"), UpdateChoice::download});
    content.dismissible = !m;
    return content;
}

UpdateDialogContent silentPrompt(const UpdateInfo& update)
{
    const bool m = update.isMandatory;
    UpdateDialogContent content;
    content.name = QStringLiteral("updatePrompt");
    content.icon = QStringLiteral("system_update");
    content.iconColor = AppColors::primary;
    content.badge = true;
    content.lines = {L{m ? QStringLiteral("Güncelleme Gerekli") : QStringLiteral("Yeni Güncelleme"), S::heading},
                  L{m ? QStringLiteral("Kullanıma devam etmek için lütfen güncelleme yapın.")
                      : QStringLiteral("Daha iyi deneyim için güncellemeyi öneririz."),
                    S::body},
                  L{QStringLiteral("v") + update.version, S::version}};
    if (m) {
        content.buttons = {{QStringLiteral("İndir ve Güncelle"), UpdateChoice::download}};
        content.fullWidthButton = true;
    } else {
        content.buttons = {{QStringLiteral("Daha Sonra"), UpdateChoice::close},
                        {QStringLiteral("İndir ve Güncelle"), UpdateChoice::download}};
    }
    content.dismissible = !m;
    return content;
}

UpdateDialogContent progress(bool m)
{
    UpdateDialogContent content;
    content.name = QStringLiteral("updateProgress");
    content.title = QStringLiteral("🔄 Güncelleme İndiriliyor...");
    content.spinner = true;
    content.lines = {L{kProduct + QStringLiteral(" güncelleniyor..."), S::body}};
    if (m)
        content.lines.append(L{QStringLiteral("⚠️ Zorunlu güncelleme - Lütfen bekleyin..."), S::orange});
    content.progress = true;
    if (!m)
        content.buttons = {{QStringLiteral("İptal"), UpdateChoice::close}};
    content.dismissible = !m;
    return content;
}

UpdateDialogContent ready(bool m)
{
    UpdateDialogContent content;
    content.name = QStringLiteral("updateReady");
    content.title = QStringLiteral("✅ Güncelleme Hazır");
    content.lines = {L{kProduct + QStringLiteral(" başarıyla güncellendi. İndirilen kurulum dosyası çalıştırılacak."), S::body}};
    if (m)
        content.lines.append(L{QStringLiteral("✅ Zorunlu güncelleme tamamlandı"), S::green});
    content.buttons = {{QStringLiteral("Tamam"), UpdateChoice::close}};
    content.dismissible = !m;
    return content;
}

UpdateDialogContent rootDownloadFailed(bool m)
{
    UpdateDialogContent content;
    content.name = QStringLiteral("updateDownloadFailed");
    content.title = QStringLiteral("❌ Güncelleme Hatası");
    content.lines = {L{QStringLiteral("Güncelleme indirilirken bir hata oluştu. Lütfen internet bağlantınızı kontrol edin."),
                    S::body}};
    closesOrExits(content, m, QStringLiteral("⚠️ Zorunlu güncelleme başarısız - Uygulama kapatılıyor"),
                  QStringLiteral("Uygulamayı Kapat"));
    return content;
}

UpdateDialogContent silentDownloadFailed(bool m)
{
    UpdateDialogContent content;
    content.name = QStringLiteral("updateDownloadFailed");
    content.title = QStringLiteral("❌ Güncelleme Hatası");
    content.lines = {L{QStringLiteral("Güncelleme indirilirken bir sorun oluştu. Windows Defender tarafından engellenmiş "
                                   "olabilir."),
                    S::body},
                  L{QStringLiteral("Lütfen aşağıdaki seçeneklerden birini deneyin:"), S::small}};
    offersRetry(content, m, QStringLiteral("⚠️ Zorunlu güncelleme başarısız"), QStringLiteral("Manuel İndir"));
    return content;
}

UpdateDialogContent blocked(const QString& message, bool m)
{
    UpdateDialogContent content;
    content.name = QStringLiteral("updateBlocked");
    content.title = QStringLiteral("İndirme Engellendi");
    content.icon = QStringLiteral("warning");
    content.iconColor = AppColors::warning;
    content.lines = {L{message, S::body},
                  L{QStringLiteral("Çözüm Önerileri:"), S::heading},
                  L{QStringLiteral("1. Tarayıcıdan manuel indirme yapın"), S::small},
                  L{QStringLiteral("2. Windows Defender'da geçici istisna ekleyin"), S::small},
                  L{QStringLiteral("3. İndirme klasörünü güvenilir konum yapın"), S::small}};
    offersRetry(content, m, QStringLiteral("⚠️ Zorunlu güncelleme - Lütfen manuel indirme yapın"),
                QStringLiteral("Tarayıcıda Aç"));
    return content;
}

UpdateDialogContent rootCriticalError(const QString& failure, bool m)
{
    UpdateDialogContent content = criticalError(failure);
    closesOrExits(content, m, QStringLiteral("⚠️ Zorunlu güncelleme başarısız oldu. Uygulama kapatılacak."),
                  QStringLiteral("Çıkış"));
    return content;
}

UpdateDialogContent silentCriticalError(const QString& failure, bool m)
{
    UpdateDialogContent content = criticalError(failure);
    if (m)
        content.lines.append(L{QStringLiteral("⚠️ Zorunlu güncelleme başarısız oldu."), S::red});
    content.buttons = {{QStringLiteral("Tamam"), UpdateChoice::close}};
    content.dismissible = !m;
    return content;
}

} // namespace UpdateDialogs
