#pragma once

#include "components/app_dialog.h"
#include "models/message_template.h"
#include "utils/owned_task.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class BusyButton;
class MessageTemplateService;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Changes the text of one outbound template: an SMS text, or an e-mail's
// subject and HTML body. Lists the placeholders (each inserted at the
// cursor), shows an SMS text's length, parts and cost, and stores the
// change. Closes with true after a save, false on "İptal" or the close icon.
class MessageTemplateEditDialog : public AppDialog {
    Q_OBJECT
public:
    MessageTemplateEditDialog(MessageTemplate messageTemplate, MessageTemplateService& templates,
                              std::function<void()> onSaved, QWidget* parent = nullptr);

    // The length figures of an SMS text; none for an empty text.
    static std::optional<SmsMetrics> calculateSmsMetrics(const QString& text);
    // The e-mail's plain text: the HTML with every tag taken out, nothing else changed.
    static QString plainTextOf(const QString& html);

    bool isSms() const { return m_template.messageType == QLatin1String("sms"); }
    void insertPlaceholder(const QString& name);
    OwnedTask<void> saveTemplate();

    const std::optional<SmsMetrics>& metrics() const { return m_metricsValue; }

private:
    void recomputeMetrics();
    void setBusy(bool busy);
    void setErrorText(const QString& text);
    bool eventFilter(QObject* watched, QEvent* event) override;

    MessageTemplate m_template;
    MessageTemplateService& m_templates;
    std::function<void()> m_onSaved;
    QPlainTextEdit* m_content = nullptr;
    QLineEdit* m_subject = nullptr;
    QWidget* m_metricsBar = nullptr;
    QLabel* m_metrics = nullptr;
    QWidget* m_errorBox = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_cancel = nullptr;
    BusyButton* m_save = nullptr;
    std::optional<SmsMetrics> m_metricsValue;
    bool m_busy = false;
    bool m_contentFocused = false;
};
