#pragma once

#include "layouts/screen.h"
#include "models/system_settings_state.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>

#include <optional>

class EdgeFunctionService;
class ISystemConfigurationService;
class MessageTemplateService;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class ToggleSwitch;

// One kind of outbound message: its template and how the screens name it.
struct MessagingKind {
    QString templateKey;
    QString desktopLabel;
    QString mobileLabel;
    QString desktopDescription;
    QString mobileDescription;
    QString configurationKey() const { return templateKey + QStringLiteral("_enabled"); }
};

// Everything in which the SMS and e-mail control panels differ.
struct MessagingChannel {
    SystemSettingsState::Channel channel = SystemSettingsState::Channel::Sms;
    QString name;           // "SMS" or "E-posta" in the texts built from it
    QString masterKey;      // "sms_sending_enabled"
    QString pageTitle;      // the small-screen app bar
    QString icon;           // "sms" or "email"
    QList<MessagingKind> kinds;
    // statistics
    QString statisticsAction, enabledMember, disabledMember;
    QString desktopStatisticsTitle, mobileStatisticsTitle;
    QString desktopOnTile, desktopOffTile, desktopOnCaption, desktopOffCaption, mobileOnTile, mobileOffTile;
    QString scenariosHeading, desktopReasonsHeading, mobileReasonsHeading;
    QStringList desktopReasons, mobileReasons;
    // settings
    QString settingsTitle, masterLabel, desktopOn, desktopOff, mobileOn, mobileOff, note;
    QString typeListAction, typeSetAction, typeMember;
    QString typeUpdated, typeFailed, typeFailedThrown;
    QString loadFailed;
    // test tool
    QString desktopTestTitle, recipientMember, recipientDesktopLabel, recipientMobileLabel, recipientIcon,
        recipientPlaceholder, testDataKey, testDataDescription, apiHeading, desktopWarning, mobileWarning;
    QList<QPair<QString, QString>> providerRows;
    QString invalidRecipient, confirmTitle, confirmText /* %1: the recipient */, testSent, testFailed;
    // log lines
    QString logMasterThrown, logTypeThrown, logTestThrown, logLoadFailed, logTypesDefault, logStatistics;

    static MessagingChannel sms();
    static MessagingChannel email();
};

// The managers' control panel of one outbound channel: the master switch,
// one switch per kind with its template's preview, editor and test send,
// the customers' switches counted, and the test data kept in the backend.
// The twin screens below differ only in their channel and master switch.
class MessagingOperationsScreen : public Screen {
    Q_OBJECT
public:
    struct Deps {
        EdgeFunctionService* functions = nullptr;
        MessageTemplateService* templates = nullptr;
    };
    MessagingOperationsScreen(MessagingChannel channel, Deps deps, const ScreenContext& context, QWidget* parent = nullptr);

    const SystemSettingsState& settings() const { return m_settings; }
    bool isBusy() const { return m_busy; }
    int enabledCount() const { return m_enabledCount; }
    int disabledCount() const { return m_disabledCount; }
    const MessagingChannel& channel() const { return m_channel; }
    bool isMasterOn() const;
    std::optional<bool> kindOn(const QString& configurationKey) const { return m_settings.flag(configurationKey); }
    QLineEdit* recipientField() const { return m_fields.value(0); }
    QList<QLineEdit*> testFields() const { return m_fields; }
    ToggleSwitch* masterSwitch() const { return m_master; }
    // The kind cards shown now, in order (none with the master switch off).
    QList<QWidget*> kindCards() const { return m_cards; }

    OwnedTask<void> loadSettings();
    OwnedTask<void> loadStatistics();
    OwnedTask<void> loadTestData();
    OwnedTask<void> saveTestData();
    OwnedTask<void> updateSendingEnabled(bool enabled);
    OwnedTask<void> updateTypeConfiguration(QString configurationKey, bool enabled);
    OwnedTask<void> editTemplate(QString templateKey);
    OwnedTask<void> sendTest(QString templateKey);
    // The settings with the kind's switch changed; an unknown key changes nothing.
    SystemSettingsState updateSettingsForType(const QString& configurationKey, bool enabled) const;

protected:
    // The master switch as stored: read (false on any failure) and written
    // (the failure's text, none when stored).
    virtual OwnedTask<bool> readMaster() = 0;
    virtual OwnedTask<std::optional<QString>> writeMaster(bool enabled) = 0;
    QCoro::Task<QJsonObject> configuration(QString action, QJsonObject data);
    void onFirstFrame() override;

private:
    void build();
    void rebuild();
    QWidget* statisticsPanel();
    QWidget* settingsPanel();
    QWidget* testPanel();
    QWidget* kindCard(const MessagingKind& kind);
    OwnedTask<void> fillPreview(QPointer<QLabel> label, QString templateKey);
    void setBusy(bool busy);

    MessagingChannel m_channel;
    Deps m_deps;
    SystemSettingsState m_settings;
    bool m_busy = true;
    int m_enabledCount = 0;
    int m_disabledCount = 0;
    QList<QLineEdit*> m_fields; // recipient, customer, building, elevator, technician
    QStackedWidget* m_stack = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_contentRows = nullptr;
    ToggleSwitch* m_master = nullptr;
    QList<QWidget*> m_cards;
    bool m_started = false;
};

class SmsOperationsScreen : public MessagingOperationsScreen {
    Q_OBJECT
public:
    SmsOperationsScreen(Deps deps, ISystemConfigurationService& configuration, const ScreenContext& context,
                        QWidget* parent = nullptr);

protected:
    OwnedTask<bool> readMaster() override;
    OwnedTask<std::optional<QString>> writeMaster(bool enabled) override;

private:
    ISystemConfigurationService& m_configService;
};

class EmailOperationsScreen : public MessagingOperationsScreen {
    Q_OBJECT
public:
    EmailOperationsScreen(Deps deps, const ScreenContext& context, QWidget* parent = nullptr);

protected:
    OwnedTask<bool> readMaster() override;
    OwnedTask<std::optional<QString>> writeMaster(bool enabled) override;
};
