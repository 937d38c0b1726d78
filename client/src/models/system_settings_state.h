#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The on/off switches of outbound SMS and e-mail: one master switch per
// channel and one switch per message kind (e-mail has no cost-update kind).
// X(field, configuration key, default, channel)
#define QORIN_SYSTEM_SETTINGS_FLAGS(X)                                                                                \
    X(smsSendingEnabled, "sms_sending_enabled", false, Sms)                                                           \
    X(smsPeriodicMaintenanceStartEnabled, "sms_periodic_maintenance_start_enabled", true, Sms)                        \
    X(smsPeriodicMaintenanceCompleteEnabled, "sms_periodic_maintenance_complete_enabled", true, Sms)                  \
    X(smsSingleMaintenanceStartEnabled, "sms_single_maintenance_start_enabled", true, Sms)                            \
    X(smsSingleMaintenanceCompleteEnabled, "sms_single_maintenance_complete_enabled", true, Sms)                      \
    X(smsIssueStartEnabled, "sms_issue_start_enabled", true, Sms)                                                     \
    X(smsIssueCompleteEnabled, "sms_issue_complete_enabled", true, Sms)                                               \
    X(smsIssueApprovalEnabled, "sms_issue_approval_enabled", true, Sms)                                               \
    X(smsIssueCostUpdateEnabled, "sms_issue_cost_update_enabled", true, Sms)                                          \
    X(smsNewCustomerContractEnabled, "sms_new_customer_contract_enabled", true, Sms)                                  \
    X(smsExistingCustomerNewBuildingEnabled, "sms_existing_customer_new_building_enabled", true, Sms)                 \
    X(smsExistingCustomerNewElevatorEnabled, "sms_existing_customer_new_elevator_enabled", true, Sms)                 \
    X(smsContractRenewalEnabled, "sms_contract_renewal_enabled", true, Sms)                                           \
    X(emailSendingEnabled, "email_sending_enabled", false, Email)                                                     \
    X(emailPeriodicMaintenanceStartEnabled, "email_periodic_maintenance_start_enabled", true, Email)                  \
    X(emailPeriodicMaintenanceCompleteEnabled, "email_periodic_maintenance_complete_enabled", true, Email)            \
    X(emailSingleMaintenanceStartEnabled, "email_single_maintenance_start_enabled", true, Email)                      \
    X(emailSingleMaintenanceCompleteEnabled, "email_single_maintenance_complete_enabled", true, Email)                \
    X(emailIssueStartEnabled, "email_issue_start_enabled", true, Email)                                               \
    X(emailIssueCompleteEnabled, "email_issue_complete_enabled", true, Email)                                         \
    X(emailIssueApprovalEnabled, "email_issue_approval_enabled", true, Email)                                         \
    X(emailNewCustomerContractEnabled, "email_new_customer_contract_enabled", true, Email)                            \
    X(emailExistingCustomerNewBuildingEnabled, "email_existing_customer_new_building_enabled", true, Email)           \
    X(emailExistingCustomerNewElevatorEnabled, "email_existing_customer_new_elevator_enabled", true, Email)           \
    X(emailContractRenewalEnabled, "email_contract_renewal_enabled", true, Email)

struct SystemSettingsState {
#define QORIN_SETTINGS_FIELD(field, key, fallback, channel) bool field = fallback;
    QORIN_SYSTEM_SETTINGS_FLAGS(QORIN_SETTINGS_FIELD)
#undef QORIN_SETTINGS_FIELD

    // Named optional flags of copyWith: a flag not given keeps its value.
    struct Changes {
#define QORIN_SETTINGS_CHANGE(field, key, fallback, channel) std::optional<bool> field;
        QORIN_SYSTEM_SETTINGS_FLAGS(QORIN_SETTINGS_CHANGE)
#undef QORIN_SETTINGS_CHANGE
    };

    enum class Channel { Sms, Email };

    SystemSettingsState copyWith(const Changes& changes) const;

    // The kind switches of a channel from the "configurations" map of the
    // channel's type-configuration reply: the flag true, a number but 0 or the
    // text "true" is on, any other value off, a kind missing from the map
    // stays on. The
    // master switch and the other channel keep their values.
    SystemSettingsState withTypeConfigurations(Channel channel, const QJsonObject& configurations) const;

    // The configuration key of each flag, in field order, and access by key.
    static QList<QString> configurationKeys();
    std::optional<bool> flag(const QString& configurationKey) const;
    SystemSettingsState withFlag(const QString& configurationKey, bool on) const;

    // The flag true, a number but 0 or the text "true".
    static bool isOn(const QJsonValue& value);

    bool operator==(const SystemSettingsState&) const = default;
};
