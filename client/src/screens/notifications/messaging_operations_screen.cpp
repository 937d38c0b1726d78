#include "screens/notifications/messaging_operations_screen.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"

#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "components/question_dialog.h"
#include "components/toggle_switch.h"
#include "screens/notes/note_kit.h"
#include "screens/notifications/message_template_edit_dialog.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_system_configuration_service.h"
#include "services/message_template_service.h"
#include "services/supabase/edge_reply.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "components/app_bars.h"

#include <QDateTime>
#include <algorithm>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QLabel* messagingText(const QString& text, const QString& style = {})
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("border: none; ") + style);
    return label;
}

QFrame* messagingDivider()
{
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(AppColors::border.name()));
    return line;
}

QFrame* messagingBox(const QString& name, const QString& background, const QString& border = {})
{
    auto* box = new QFrame;
    box->setObjectName(name);
    box->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 8px; }")
                           .arg(name, background, border.isEmpty() ? background : border));
    return box;
}

QWidget* messagingTile(const QString& name, const QString& icon, const QColor& color, const QString& title, int count,
                       const QString& caption)
{
    const auto tint = [&color](int alpha) { return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha); };
    auto* tile = messagingBox(name, tint(20), tint(90));
    auto* column = Box::column(tile, {14, 12, 14, 12});
    auto* head = new QHBoxLayout;
    head->addWidget(new IconView(icon, color, 22));
    head->addWidget(messagingText(title, QStringLiteral("font-weight: 700; color: %1;").arg(color.name())), 1);
    column->addLayout(head);
    auto* figure = messagingText(QString::number(count), QStringLiteral("font-size: 28px; font-weight: 700; color: %1;").arg(color.name()));
    figure->setObjectName(name + QStringLiteral("Count"));
    column->addWidget(figure);
    column->addWidget(messagingText(caption, QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::textSecondary.name())));
    return tile;
}

// A date as the test messages carry it: "dd.MM.yyyy HH:mm", local time.
QString messagingTestDate() { return FirmTime::now().toString(QStringLiteral("dd.MM.yyyy HH:mm")); }

const QStringList kMessagingFieldDefaults{QStringLiteral("Test Müşteri"), QStringLiteral("Test Sitesi"),
                                          QStringLiteral("Blok A Asansör 1"), QStringLiteral("Test Teknisyen")};
const QStringList kMessagingFieldMembers{QStringLiteral("customerName"), QStringLiteral("buildingName"),
                                         QStringLiteral("elevatorName"), QStringLiteral("technicianName")};
const QStringList kMessagingFieldLabels{QStringLiteral("Müşteri Adı"), QStringLiteral("Bina Adı"),
                                        QStringLiteral("Asansör Adı"), QStringLiteral("Teknisyen Adı")};

} // namespace

MessagingOperationsScreen::MessagingOperationsScreen(MessagingChannel channel, Deps deps, const ScreenContext& context,
                                                     QWidget* parent)
    : Screen(context, parent), m_channel(std::move(channel)), m_deps(deps)
{
    build();
}

void MessagingOperationsScreen::build()
{
    setObjectName(m_channel.channel == SystemSettingsState::Channel::Sms ? QStringLiteral("smsOperationsScreen")
                                                                         : QStringLiteral("emailOperationsScreen"));
    setStyleSheet(QStringLiteral("MessagingOperationsScreen { background: %1; }").arg(AppColors::background.name()));
    setAttribute(Qt::WA_StyledBackground, true);
    const QStringList defaults = QStringList{m_channel.recipientPlaceholder} + kMessagingFieldDefaults;
    for (int i = 0; i < defaults.size(); ++i) {
        auto* field = new QLineEdit(defaults[i]);
        field->setObjectName(QStringLiteral("messagingTestField%1").arg(i));
        m_fields.append(field);
    }
    m_fields[0]->addAction(AppIcons::icon(m_channel.recipientIcon, AppColors::textSecondary, 18), QLineEdit::LeadingPosition);

    m_stack = new QStackedWidget;
    auto* loading = new QWidget;
    (new QVBoxLayout(loading))->addWidget(new LoadingIndicator, 0, Qt::AlignCenter);
    m_stack->addWidget(loading);
    m_content = new QWidget;
    m_contentRows = new QVBoxLayout(m_content);
    m_contentRows->setContentsMargins(isDesktop() ? 24 : 12, 16, isDesktop() ? 24 : 12, 16);
    m_contentRows->setSpacing(16);
    m_contentRows->addWidget(new QWidget); // statistics, rebuilt
    m_contentRows->addWidget(new QWidget); // settings, rebuilt
    m_contentRows->addWidget(testPanel());
    m_contentRows->addStretch(1);
    m_stack->addWidget(verticalScrollArea(m_content, this));

    auto* layout = Box::column(this, {0, 0, 0, 0}, 0);
    if (!isDesktop())
        layout->addWidget(new CustomAppBar({.title = m_channel.pageTitle}));
    layout->addWidget(m_stack, 1);
    rebuild();
}

void MessagingOperationsScreen::onFirstFrame()
{
    if (m_started)
        return;
    m_started = true;
    // the three loads run side by side; only the settings hold the busy flag
    QCoro::connect(loadSettings(), this, [] {});
    QCoro::connect(loadStatistics(), this, [] {});
    QCoro::connect(loadTestData(), this, [] {});
}

bool MessagingOperationsScreen::isMasterOn() const { return m_settings.flag(m_channel.masterKey).value_or(false); }

void MessagingOperationsScreen::setBusy(bool busy)
{
    m_busy = busy;
    if (!busy)
        rebuild();
    m_stack->setCurrentIndex(busy ? 0 : 1);
}

void MessagingOperationsScreen::rebuild()
{
    m_cards.clear();
    const auto replace = [this](int index, QWidget* panel) {
        QLayoutItem* old = m_contentRows->itemAt(index);
        QWidget* previous = old ? old->widget() : nullptr;
        m_contentRows->insertWidget(index, panel);
        if (previous) {
            m_contentRows->removeWidget(previous);
            previous->deleteLater();
        }
    };
    replace(0, statisticsPanel());
    replace(1, settingsPanel());
}

QWidget* MessagingOperationsScreen::statisticsPanel()
{
    const bool desktop = isDesktop();
    QVBoxLayout* rows = nullptr;
    QWidget* panel = NoteKit::section(desktop ? m_channel.desktopStatisticsTitle : m_channel.mobileStatisticsTitle, {}, &rows);
    panel->setObjectName(QStringLiteral("messagingStatistics"));
    QWidget* on = messagingTile(QStringLiteral("messagingOnTile"), QStringLiteral("check_circle"), AppColors::success,
                                desktop ? m_channel.desktopOnTile : m_channel.mobileOnTile, m_enabledCount,
                                desktop ? m_channel.desktopOnCaption : QStringLiteral("Bildirimler açık"));
    QWidget* off = messagingTile(QStringLiteral("messagingOffTile"), QStringLiteral("cancel"), AppColors::error,
                                 desktop ? m_channel.desktopOffTile : m_channel.mobileOffTile, m_disabledCount,
                                 desktop ? m_channel.desktopOffCaption : QStringLiteral("Bildirimler kapalı"));
    auto* tiles = desktop ? static_cast<QBoxLayout*>(new QHBoxLayout) : new QVBoxLayout;
    tiles->setSpacing(12);
    tiles->addWidget(on, 1);
    tiles->addWidget(off, 1);
    rows->addLayout(tiles);
    rows->addWidget(messagingDivider());
    if (desktop)
        rows->addWidget(messagingText(m_channel.scenariosHeading, QStringLiteral("font-weight: 700; font-size: 15px;")));
    auto* reasons = messagingBox(QStringLiteral("messagingReasons"), QStringLiteral("#FFF8E1"), QStringLiteral("#FFE082"));
    auto* reasonRows = Box::column(reasons, {12, 10, 12, 10});
    reasonRows->addWidget(messagingText(desktop ? m_channel.desktopReasonsHeading : m_channel.mobileReasonsHeading,
                                        QStringLiteral("font-weight: 700;")));
    for (const QString& line : desktop ? m_channel.desktopReasons : m_channel.mobileReasons)
        reasonRows->addWidget(messagingText(line, QStringLiteral("color: %1;").arg(AppColors::textPrimary.name())));
    rows->addWidget(reasons);
    return panel;
}

QWidget* MessagingOperationsScreen::settingsPanel()
{
    const bool desktop = isDesktop();
    QVBoxLayout* rows = nullptr;
    QWidget* panel = NoteKit::section(m_channel.settingsTitle, {}, &rows);
    panel->setObjectName(QStringLiteral("messagingSettings"));
    auto* master = new QHBoxLayout;
    if (desktop)
        master->addWidget(new IconView(m_channel.icon, AppColors::primary, 24));
    auto* texts = new QVBoxLayout;
    texts->addWidget(messagingText(m_channel.masterLabel, QStringLiteral("font-weight: 700; font-size: 15px;")));
    const bool on = isMasterOn();
    auto* subtitle = messagingText(desktop ? (on ? m_channel.desktopOn : m_channel.desktopOff)
                                           : (on ? m_channel.mobileOn : m_channel.mobileOff),
                                   QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::textSecondary.name()));
    subtitle->setObjectName(QStringLiteral("messagingMasterSubtitle"));
    texts->addWidget(subtitle);
    master->addLayout(texts, 1);
    m_master = new ToggleSwitch;
    m_master->setObjectName(QStringLiteral("messagingMasterSwitch"));
    m_master->setChecked(on);
    m_master->setEnabled(!m_busy);
    startsRequest(m_master, [this] {
        const bool wanted = m_master->isChecked();
        m_master->setChecked(!wanted); // the switch follows the stored value only
        return updateSendingEnabled(wanted);
    });
    master->addWidget(m_master);
    rows->addLayout(master);
    if (on) {
        rows->addWidget(messagingDivider());
        for (const MessagingKind& kind : m_channel.kinds) {
            QWidget* card = kindCard(kind);
            m_cards.append(card);
            rows->addWidget(card);
        }
    }
    if (desktop) {
        rows->addWidget(messagingDivider());
        auto* note = messagingBox(QStringLiteral("messagingNote"), QStringLiteral("#E3F2FD"));
        auto* noteRow = Box::row(note, {12, 10, 12, 10});
        noteRow->addWidget(new IconView(QStringLiteral("info"), AppColors::info, 20), 0, Qt::AlignTop);
        auto* noteText = messagingText(m_channel.note, QStringLiteral("color: %1;").arg(AppColors::info.name()));
        noteText->setObjectName(QStringLiteral("messagingNoteText"));
        noteRow->addWidget(noteText, 1);
        rows->addWidget(note);
    }
    return panel;
}

QWidget* MessagingOperationsScreen::kindCard(const MessagingKind& kind)
{
    const bool desktop = isDesktop();
    auto* card = messagingBox(QStringLiteral("kind_") + kind.templateKey, QStringLiteral("#FAFAFA"), AppColors::border.name());
    card->setProperty("templateKey", kind.templateKey);
    auto* column = Box::column(card, {12, 10, 12, 10}, 6);
    auto* head = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->addWidget(messagingText(desktop ? kind.desktopLabel : kind.mobileLabel, QStringLiteral("font-weight: 700;")));
    if (desktop)
        texts->addWidget(messagingText(kind.desktopDescription,
                                       QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::textSecondary.name())));
    head->addLayout(texts, 1);
    auto* toggle = new ToggleSwitch;
    toggle->setObjectName(QStringLiteral("kindSwitch"));
    toggle->setChecked(m_settings.flag(kind.configurationKey()).value_or(true));
    toggle->setEnabled(!m_busy);
    const QString key = kind.configurationKey();
    startsRequest(toggle, [this, toggle, key] {
        const bool wanted = toggle->isChecked();
        toggle->setChecked(!wanted);
        return updateTypeConfiguration(key, wanted);
    });
    head->addWidget(toggle, 0, Qt::AlignTop);
    auto* edit = new QPushButton(QStringLiteral("Düzenle"));
    edit->setObjectName(QStringLiteral("kindEdit"));
    edit->setProperty("variant", QStringLiteral("outlined"));
    auto* test = new QPushButton(QStringLiteral("Test"));
    test->setObjectName(QStringLiteral("kindTest"));
    test->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px; "
                                       "padding: 6px 14px; min-height: 0; }")
                            .arg(AppColors::success.name()));
    edit->setMaximumHeight(34);
    test->setMaximumHeight(34);
    const QString templateKey = kind.templateKey;
    startsRequest(edit, [this, templateKey] { return editTemplate(templateKey); });
    startsRequest(test, [this, templateKey] { return sendTest(templateKey); });
    if (desktop) {
        head->addWidget(edit, 0, Qt::AlignTop);
        head->addWidget(test, 0, Qt::AlignTop);
    }
    column->addLayout(head);
    if (!desktop)
        column->addWidget(messagingText(kind.mobileDescription,
                                        QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::textSecondary.name())));
    auto* previewBox = messagingBox(QStringLiteral("kindPreviewBox"), QStringLiteral("white"), AppColors::border.name());
    auto* previewRow = Box::column(previewBox, {10, 6, 10, 6});
    auto* preview = messagingText(QStringLiteral("Önizleme yükleniyor..."),
                                  QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::textSecondary.name()));
    preview->setObjectName(QStringLiteral("kindPreview"));
    preview->setTextFormat(Qt::PlainText);
    preview->setMaximumHeight(preview->fontMetrics().lineSpacing() * 3 + 4);
    previewRow->addWidget(preview);
    column->addWidget(previewBox);
    if (!desktop) {
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        edit->setMaximumHeight(30);
        test->setMaximumHeight(30);
        buttons->addWidget(edit);
        buttons->addWidget(test);
        column->addLayout(buttons);
    }
    QCoro::connect(fillPreview(preview, kind.templateKey), this, [] {});
    return card;
}

OwnedTask<void> MessagingOperationsScreen::fillPreview(QPointer<QLabel> label, QString templateKey)
{
    const std::optional<MessageTemplatePreview> preview = co_await m_deps.templates->previewMessage(templateKey);
    if (!label || !preview)
        co_return;
    // at most three lines, cut with an ellipsis
    const QFontMetrics metrics = label->fontMetrics();
    const int width = std::max(200, label->width() > 0 ? label->width() : 400);
    // an e-mail's HTML is shown as its text
    const QString text = MessageTemplateEditDialog::plainTextOf(preview->content).simplified();
    label->setText(metrics.elidedText(text, Qt::ElideRight, width * 3 - metrics.averageCharWidth() * 6));
    label->setToolTip(preview->content);
}

QWidget* MessagingOperationsScreen::testPanel()
{
    const bool desktop = isDesktop();
    QVBoxLayout* rows = nullptr;
    QWidget* panel = NoteKit::section(desktop ? m_channel.desktopTestTitle : QStringLiteral("Test Aracı"), {}, &rows);
    panel->setObjectName(QStringLiteral("messagingTestPanel"));
    rows->addWidget(messagingText(desktop ? QStringLiteral("Test Verileri (Düzenlenebilir)") : QStringLiteral("Test Verileri"),
                                  QStringLiteral("font-weight: 700;")));
    const QStringList labels =
        QStringList{desktop ? m_channel.recipientDesktopLabel : m_channel.recipientMobileLabel} + kMessagingFieldLabels;
    const auto labelled = [&](int i) {
        auto* holder = new QWidget;
        auto* column = Box::column(holder, {0, 0, 0, 0}, 4);
        column->addWidget(messagingText(labels[i], QStringLiteral("font-size: 12px; color: %1;").arg(AppColors::textSecondary.name())));
        column->addWidget(m_fields[i]);
        return holder;
    };
    auto* save = new QPushButton(desktop ? QStringLiteral("Test Verilerini Kaydet") : QStringLiteral("Kaydet"));
    save->setObjectName(QStringLiteral("messagingSaveTestData"));
    save->setProperty("variant", QStringLiteral("primary"));
    startsRequest(save, [this] { return saveTestData(); });
    if (desktop) {
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(12);
        for (int i = 0; i < 5; ++i)
            grid->addWidget(labelled(i), i / 3, i % 3);
        grid->addWidget(save, 1, 2, Qt::AlignBottom);
        rows->addLayout(grid);
        rows->addWidget(messagingDivider());
        rows->addWidget(messagingText(m_channel.apiHeading, QStringLiteral("font-weight: 700;")));
        auto* provider = new QGridLayout;
        int r = 0;
        for (const auto& [label, value] : m_channel.providerRows) {
            provider->addWidget(messagingText(label, QStringLiteral("font-weight: 700;")), r, 0);
            provider->addWidget(messagingText(value), r++, 1);
        }
        provider->setColumnStretch(1, 1);
        rows->addLayout(provider);
    } else {
        for (int i = 0; i < 5; ++i)
            rows->addWidget(labelled(i));
        save->setMinimumHeight(40);
        rows->addWidget(save);
    }
    auto* warning = messagingText(desktop ? m_channel.desktopWarning : m_channel.mobileWarning,
                                  QStringLiteral("color: %1; font-weight: 700;").arg(AppColors::error.name()));
    warning->setObjectName(QStringLiteral("messagingWarning"));
    rows->addWidget(warning);
    return panel;
}

QCoro::Task<QJsonObject> MessagingOperationsScreen::configuration(QString action, QJsonObject data)
{
    return m_deps.functions->callFunction(QStringLiteral("system-configuration-operations"), EdgeReply::body(action, data));
}

OwnedTask<void> MessagingOperationsScreen::loadSettings()
{
    QPointer<MessagingOperationsScreen> self(this);
    setBusy(true);
    try {
        const bool master = co_await readMaster();
        if (!self)
            co_return;
        QJsonObject kinds;
        const QJsonObject none;
        const QJsonObject reply = co_await configuration(m_channel.typeListAction, none);
        if (!self)
            co_return;
        try {
            if (EdgeReply::succeeded(reply) && EdgeReply::has(reply, "configurations")) {
                const QJsonValue configurations = reply.value(QLatin1String("configurations"));
                if (!configurations.isObject())
                    throw AppException(QStringLiteral("configurations is not a map"));
                kinds = configurations.toObject();
            }
        } catch (const std::exception& e) {
            Logger::warning(m_channel.logTypesDefault + Logger::errorText(e));
        }
        m_settings = SystemSettingsState().withTypeConfigurations(m_channel.channel, kinds).withFlag(m_channel.masterKey, master);
    } catch (const std::exception& e) {
        Logger::error(m_channel.logLoadFailed, e);
        if (self)
            showError(m_channel.loadFailed + Logger::errorText(e));
    }
    if (self)
        setBusy(false);
}

OwnedTask<void> MessagingOperationsScreen::loadStatistics()
{
    QPointer<MessagingOperationsScreen> self(this);
    const QJsonObject body = EdgeReply::body(m_channel.statisticsAction, {});
    const QJsonObject reply = co_await m_deps.functions->callFunction(QStringLiteral("customer-operations"), body);
    if (!self || !EdgeReply::succeeded(reply))
        co_return;
    try {
        const auto count = [&reply](const QString& member) {
            const QJsonValue v = reply.value(member);
            if (v.isUndefined() || v.isNull())
                return 0;
            if (!v.isDouble() || v.toDouble() != double(qint64(v.toDouble())))
                throw AppException(member + QStringLiteral(" is not an integer"));
            return int(v.toDouble());
        };
        const int on = count(m_channel.enabledMember);
        const int off = count(m_channel.disabledMember);
        m_enabledCount = on;
        m_disabledCount = off;
        if (!m_busy)
            rebuild();
    } catch (const std::exception& e) {
        Logger::warning(m_channel.logStatistics + Logger::errorText(e));
    }
}

OwnedTask<void> MessagingOperationsScreen::loadTestData()
{
    QPointer<MessagingOperationsScreen> self(this);
    const QJsonObject request{{QStringLiteral("key"), m_channel.testDataKey}};
    const QJsonObject reply = co_await configuration(QStringLiteral("getSystemConfiguration"), request);
    if (!self || !EdgeReply::succeeded(reply) || !EdgeReply::has(reply, "value"))
        co_return;
    try {
        const QJsonValue value = reply.value(QLatin1String("value"));
        if (!value.isObject())
            throw AppException(QStringLiteral("test data is not a map"));
        const QJsonObject data = value.toObject();
        const QStringList members = QStringList{m_channel.recipientMember} + kMessagingFieldMembers;
        const QStringList defaults = QStringList{m_channel.recipientPlaceholder} + kMessagingFieldDefaults;
        for (int i = 0; i < members.size(); ++i) {
            const QJsonValue member = data.value(members[i]);
            if (member.isUndefined()) {
                m_fields[i]->setText(defaults[i]);
                continue;
            }
            if (!member.isString())
                throw AppException(members[i] + QStringLiteral(" is not a text"));
            m_fields[i]->setText(member.toString());
        }
    } catch (const std::exception& e) {
        Logger::warning(QStringLiteral("Could not load test data: ") + Logger::errorText(e));
    }
}

OwnedTask<void> MessagingOperationsScreen::saveTestData()
{
    QPointer<MessagingOperationsScreen> self(this);
    try {
        QJsonObject value{{m_channel.recipientMember, m_fields[0]->text()}};
        for (int i = 0; i < kMessagingFieldMembers.size(); ++i)
            value.insert(kMessagingFieldMembers[i], m_fields[i + 1]->text());
        const QJsonObject request{{QStringLiteral("key"), m_channel.testDataKey}, {QStringLiteral("value"), value},
                                  {QStringLiteral("description"), m_channel.testDataDescription}};
        const QJsonObject reply = co_await configuration(QStringLiteral("updateSystemConfiguration"), request);
        if (!self)
            co_return;
        if (EdgeReply::succeeded(reply)) {
            showSuccess(QStringLiteral("Test verileri başarıyla kaydedildi!"));
            Logger::info(QStringLiteral("Test data saved to database"));
        } else {
            showError(QStringLiteral("Test verileri kaydedilemedi: ") + EdgeReply::errorText(reply));
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error saving test data"), e);
        if (self)
            showError(QStringLiteral("Bir hata oluştu: ") + Logger::errorText(e));
    }
}

OwnedTask<void> MessagingOperationsScreen::updateSendingEnabled(bool enabled)
{
    if (m_busy)
        co_return;
    QPointer<MessagingOperationsScreen> self(this);
    setBusy(true);
    try {
        const std::optional<QString> failure = co_await writeMaster(enabled);
        if (!self)
            co_return;
        if (!failure) {
            m_settings = m_settings.withFlag(m_channel.masterKey, enabled);
            showSuccess(m_channel.name + (enabled ? QStringLiteral(" gönderimi etkinleştirildi")
                                                  : QStringLiteral(" gönderimi devre dışı bırakıldı")));
        } else {
            showError(*failure);
        }
    } catch (const std::exception& e) {
        Logger::error(m_channel.logMasterThrown, e);
        if (self)
            showError(QStringLiteral("Ayar güncellenirken hata oluştu: ") + Logger::errorText(e));
    }
    if (self)
        setBusy(false);
}

SystemSettingsState MessagingOperationsScreen::updateSettingsForType(const QString& configurationKey, bool enabled) const
{
    for (const MessagingKind& kind : m_channel.kinds)
        if (kind.configurationKey() == configurationKey)
            return m_settings.withFlag(configurationKey, enabled);
    return m_settings;
}

OwnedTask<void> MessagingOperationsScreen::updateTypeConfiguration(QString configurationKey, bool enabled)
{
    if (m_busy)
        co_return;
    QPointer<MessagingOperationsScreen> self(this);
    setBusy(true);
    try {
        const QJsonObject request{{m_channel.typeMember, configurationKey}, {QStringLiteral("enabled"), enabled}};
        const QJsonObject reply = co_await configuration(m_channel.typeSetAction, request);
        if (!self)
            co_return;
        if (EdgeReply::succeeded(reply)) {
            m_settings = updateSettingsForType(configurationKey, enabled);
            showSuccess(m_channel.typeUpdated);
        } else {
            showError(m_channel.typeFailed + EdgeReply::errorText(reply, QStringLiteral("Bilinmeyen hata")));
        }
    } catch (const std::exception& e) {
        Logger::error(m_channel.logTypeThrown, e);
        if (self)
            showError(m_channel.typeFailedThrown + Logger::errorText(e));
    }
    if (self)
        setBusy(false);
}

OwnedTask<void> MessagingOperationsScreen::editTemplate(QString templateKey)
{
    QPointer<MessagingOperationsScreen> self(this);
    try {
        const std::optional<MessageTemplate> found = co_await m_deps.templates->getMessageTemplate(templateKey);
        if (!self)
            co_return;
        if (!found) {
            showError(QStringLiteral("Template bulunamadı"));
            co_return;
        }
        auto* dialog = new MessageTemplateEditDialog(*found, *m_deps.templates, [self] {
            if (self)
                self->showSuccess(QStringLiteral("Şablon başarıyla güncellendi"));
        }, this);
        const int result = co_await runDialog(dialog);
        if (self && result == QDialog::Accepted)
            co_await loadSettings();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error opening edit dialog"), e);
        if (self)
            showError(QStringLiteral("Bir hata oluştu: ") + Logger::errorText(e));
    }
}

OwnedTask<void> MessagingOperationsScreen::sendTest(QString templateKey)
{
    QPointer<MessagingOperationsScreen> self(this);
    const QString recipient = m_fields[0]->text();
    if (recipient.isEmpty() || recipient == m_channel.recipientPlaceholder) {
        showError(m_channel.invalidRecipient);
        co_return;
    }
    const Question question{.title = m_channel.confirmTitle, .text = m_channel.confirmText.arg(recipient), .yes = QStringLiteral("Gönder")};
    const bool yes = co_await askQuestion(this, question);
    if (!self || !yes)
        co_return;
    try {
        QJsonObject testData;
        for (int i = 0; i < kMessagingFieldMembers.size(); ++i)
            testData.insert(kMessagingFieldMembers[i], m_fields[i + 1]->text());
        testData.insert(QStringLiteral("date"), messagingTestDate());
        testData.insert(QStringLiteral("elevatorCount"), QStringLiteral("3"));
        testData.insert(QStringLiteral("newEndDate"), QStringLiteral("31.12.2025"));
        const bool sent = co_await m_deps.templates->sendTestMessage(templateKey, recipient, testData);
        if (!self)
            co_return;
        if (sent)
            showSuccess(m_channel.testSent);
        else
            showError(m_channel.testFailed);
    } catch (const std::exception& e) {
        Logger::error(m_channel.logTestThrown, e);
        if (self)
            showError(QStringLiteral("Bir hata oluştu: ") + Logger::errorText(e));
    }
}

SmsOperationsScreen::SmsOperationsScreen(Deps deps, ISystemConfigurationService& configuration,
                                         const ScreenContext& context, QWidget* parent)
    : MessagingOperationsScreen(MessagingChannel::sms(), deps, context, parent), m_configService(configuration)
{
}

OwnedTask<bool> SmsOperationsScreen::readMaster()
{
    co_return co_await m_configService.isSmsSendingEnabled();
}

OwnedTask<std::optional<QString>> SmsOperationsScreen::writeMaster(bool enabled)
{
    const bool stored = co_await m_configService.setSmsSendingEnabled(enabled);
    co_return stored ? std::nullopt : std::optional<QString>(QStringLiteral("SMS gönderim ayarı güncellenemedi"));
}

EmailOperationsScreen::EmailOperationsScreen(Deps deps, const ScreenContext& context, QWidget* parent)
    : MessagingOperationsScreen(MessagingChannel::email(), deps, context, parent)
{
}

OwnedTask<bool> EmailOperationsScreen::readMaster()
{
    const QJsonObject request{{QStringLiteral("key"), channel().masterKey}};
    const QJsonObject reply = co_await configuration(QStringLiteral("getSystemConfiguration"), request);
    try {
        if (!EdgeReply::succeeded(reply) || !reply.contains(QLatin1String("value")))
            co_return false;
        co_return SystemSettingsState::isOn(reply.value(QLatin1String("value")));
    } catch (const std::exception& e) {
        Logger::warning(QStringLiteral("Could not load email sending enabled setting: ") + Logger::errorText(e));
    }
    co_return false;
}

OwnedTask<std::optional<QString>> EmailOperationsScreen::writeMaster(bool enabled)
{
    const QJsonObject request{{QStringLiteral("key"), channel().masterKey},
                              {QStringLiteral("value"), enabled},
                              {QStringLiteral("description"), QStringLiteral("E-posta gönderim sistemi aktif/pasif durumu")}};
    const QJsonObject reply = co_await configuration(QStringLiteral("setSystemConfiguration"), request);
    if (EdgeReply::succeeded(reply))
        co_return std::nullopt;
    co_return QStringLiteral("E-posta gönderim ayarı güncellenemedi: ") + EdgeReply::errorText(reply, QStringLiteral("Bilinmeyen hata"));
}
