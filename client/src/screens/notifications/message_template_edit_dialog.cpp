/*
 * Edits the text of one message template and sends the changed fields to a service. The message
 * type decides what is built and sent: an e-mail has a subject line besides its content, an SMS
 * has a live count of characters, messages and estimated cost. In both cases the template's
 * placeholders are listed with a button that writes them into the content field. Saving runs as a
 * coroutine that blocks the buttons meanwhile; success closes the dialog and calls the saved
 * callback, failure keeps it open with the text intact and an error shown.
 */
#include "screens/notifications/message_template_edit_dialog.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"
#include "layouts/icon_widgets.h"
#include "layouts/snack_bar.h"
#include "services/message_template_service.h"
#include "theme/app_colors.h"
#include "utils/logger.h"
#include "components/text_limit.h"
#include "utils/text_limits.h"

#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QLabel* templateEditLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("font-weight: 700; color: %1;").arg(AppColors::textPrimary.name()));
    return label;
}

// style must end with its own semicolon, as the border radius is appended right after it. The rule
// is tied to the object name, so it leaves the labels inside the box alone.
QFrame* templateEditBox(const QString& objectName, const QString& style)
{
    auto* box = new QFrame;
    box->setObjectName(objectName);
    box->setStyleSheet(QStringLiteral("#%1 { %2 border-radius: 8px; }").arg(objectName, style));
    return box;
}

} // namespace

// Works out how many messages a text takes. 160 characters without a Turkish letter are 1 message;
// 161 give (161 + 152) / 153 = 2, at a cost of "0.30". With one such letter, 71 characters already
// give (71 + 66) / 67 = 2.
std::optional<SmsMetrics> MessageTemplateEditDialog::calculateSmsMetrics(const QString& text)
{
    // No value, rather than zeros, lets the caller hide the metrics bar for an empty text.
    if (text.isEmpty())
        return std::nullopt;
    // Static, so the pattern is compiled once and not on each keystroke. A single match is enough
    // to switch the whole text to the lower limits.
    static const QRegularExpression turkish(QStringLiteral("[ğĞıİöÖüÜşŞçÇ]"));
    SmsMetrics m;
    m.characterCount = text.size();
    m.hasTurkishChars = text.contains(turkish);
    m.singleSmsLimit = m.hasTurkishChars ? 70 : 160;
    // In a text sent in several parts, each part gives up some room for the header that joins
    // them, hence 67 instead of 70 and 153 instead of 160.
    const qint64 part = m.hasTurkishChars ? 67 : 153;
    m.messageCount = m.characterCount <= m.singleSmsLimit ? 1 : (m.characterCount + part - 1) / part;
    m.estimatedCost = QString::number(double(m.messageCount) * 0.15, 'f', 2);
    return m;
}

// Cuts everything from a "<" to the next ">", also across lines: "<p>Merhaba</p>" becomes
// "Merhaba". Entities in the text stay as they are written.
QString MessageTemplateEditDialog::plainTextOf(const QString& html)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString text = html;
    return text.remove(tag);
}

// The base class is initialised before the members, so it can still read messageTemplate for
// title, icon and subtitle. After that the value has been moved away, and the body has to use
// m_template.
MessageTemplateEditDialog::MessageTemplateEditDialog(MessageTemplate messageTemplate, MessageTemplateService& templates,
                                                     std::function<void()> onSaved, QWidget* parent)
    : AppDialog({.title = (messageTemplate.messageType == QLatin1String("sms") ? QStringLiteral("SMS")
                                                                                : QStringLiteral("E-posta")) +
                     QStringLiteral(" Şablonu Düzenle"),
                 .icon = messageTemplate.messageType == QLatin1String("sms") ? QStringLiteral("sms") : QStringLiteral("email"),
                 .iconColor = AppColors::primary,
                 .dismissible = true,
                 .subtitle = messageTemplate.title,
                 .closeButton = true},
                parent),
      m_template(std::move(messageTemplate)),
      m_templates(templates),
      m_onSaved(std::move(onSaved))
{
    setObjectName(QStringLiteral("messageTemplateEditDialog"));
    const bool sms = isSms();
    // 90 % of the window, at most 600 by 700
    const QWidget* window = parent ? parent->window() : nullptr;
    // Without a parent the primary screen's width counts, and without a screen 800. A window 500
    // wide gives 450, one of 1000 stops at 600.
    const int available = window ? window->width() : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry().width() : 800);
    setFixedWidth(std::min(600, int(available * 0.9)));
    const int tall = window ? window->height() : 800;
    // A low window lowers the minimum as well: at a height of 600 it is 540 instead of 640.
    setMinimumHeight(std::min(640, int(tall * 0.9)));
    setMaximumHeight(700);

    auto* body = new QWidget;
    auto* rows = Box::column(body, {0, 0, 0, 0}, 8);
    // The subject field is created for e-mails only, so code that uses m_subject belongs in an
    // e-mail branch.
    if (!sms) {
        rows->addWidget(templateEditLabel(QStringLiteral("E-posta Konusu:")));
        m_subject = new QLineEdit(m_template.emailSubject.value_or(QString()));
        TextLimit::apply(m_subject, TextLimits::emailSubject, QStringLiteral("E-posta konusu"));
        m_subject->setObjectName(QStringLiteral("templateSubject"));
        m_subject->setPlaceholderText(QStringLiteral("E-posta konusu..."));
        rows->addWidget(m_subject);
    }
    rows->addWidget(templateEditLabel((sms ? QStringLiteral("Mesaj") : QStringLiteral("E-posta")) + QStringLiteral(" İçeriği:")));
    m_content = new QPlainTextEdit(sms ? m_template.smsContent.value_or(QString()) : m_template.emailHtml.value_or(QString()));
    TextLimit::apply(m_content, sms ? TextLimits::smsText : TextLimits::emailHtml, sms ? QStringLiteral("SMS metni") : QStringLiteral("E-posta içeriği"));
    m_content->setObjectName(QStringLiteral("templateContent"));
    m_content->setPlaceholderText(sms ? QStringLiteral("Mesaj içeriği...") : QStringLiteral("HTML veya metin içerik..."));
    const int lineHeight = m_content->fontMetrics().lineSpacing();
    // room for a typical text; the limits are 12 lines (SMS) and 24 (e-mail)
    m_content->setFixedHeight(lineHeight * (sms ? 6 : 12) + 16);
    // Lets eventFilter() notice the first focus, which insertPlaceholder() needs to choose the
    // position.
    m_content->installEventFilter(this);
    rows->addWidget(m_content);

    m_metricsBar = templateEditBox(QStringLiteral("templateMetricsBar"), QStringLiteral("background: #E3F2FD;"));
    auto* metricsRow = Box::row(m_metricsBar, {10, 6, 10, 6});
    metricsRow->addWidget(new IconView(QStringLiteral("info"), AppColors::info, 18));
    m_metrics = new QLabel;
    m_metrics->setObjectName(QStringLiteral("templateMetrics"));
    m_metrics->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::info.name()));
    metricsRow->addWidget(m_metrics, 1);
    rows->addWidget(m_metricsBar);
    // Hidden until there is something to count. For an e-mail it stays so, because
    // recomputeMetrics() returns early.
    m_metricsBar->setVisible(false);

    rows->addWidget(templateEditLabel(QStringLiteral("Kullanılabilir Değişkenler:")));
    auto* placeholders = templateEditBox(QStringLiteral("templatePlaceholders"),
                                         QStringLiteral("background: #FAFAFA; border: 1px solid %1;").arg(AppColors::border.name()));
    auto* placeholderRows = Box::column(placeholders, {10, 6, 10, 6});
    const QString mono = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    for (auto it = m_template.availablePlaceholders.begin(); it != m_template.availablePlaceholders.end(); ++it) {
        // A copy for the button's callback, which runs long after this loop has moved on.
        const QString name = it.key();
        auto* row = new QHBoxLayout;
        // Name and description are escaped because the label shows rich text. All five values go
        // into one arg() call, so a "%1" inside a description is not taken for a marker.
        auto* label = new QLabel(QStringLiteral("<span style=\"font-family:'%1'; font-weight:700; color:%2;\">{{%3}}</span>"
                                                "<span style=\"color:%4;\"> - %5</span>")
                                     .arg(mono, AppColors::primary.name(), name.toHtmlEscaped(),
                                          AppColors::textSecondary.name(), it.value().toString().toHtmlEscaped()));
        label->setWordWrap(true);
        row->addWidget(label, 1);
        auto* add = new QPushButton(QStringLiteral("Ekle"));
        add->setObjectName(QStringLiteral("insert_") + name);
        add->setProperty("variant", QStringLiteral("text"));
        connect(add, &QPushButton::clicked, this, [this, name] { insertPlaceholder(name); });
        row->addWidget(add);
        placeholderRows->addLayout(row);
    }
    rows->addWidget(placeholders);

    auto* notice = templateEditBox(QStringLiteral("templateNotice"), QStringLiteral("background: #FFF3E0;"));
    auto* noticeRow = Box::row(notice, {10, 8, 10, 8});
    noticeRow->addWidget(new IconView(QStringLiteral("warning"), AppColors::warning, 18));
    auto* noticeText = new QLabel(QStringLiteral("Değişiklikler tüm gelecek mesajları etkileyecektir. Dikkatli olun!"));
    noticeText->setWordWrap(true);
    noticeText->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::warning.name()));
    noticeRow->addWidget(noticeText, 1);
    rows->addWidget(notice);

    m_errorBox = templateEditBox(QStringLiteral("templateErrorBox"), QStringLiteral("background: #FFEBEE;"));
    auto* errorRow = Box::row(m_errorBox, {10, 8, 10, 8});
    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("templateError"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::error.name()));
    errorRow->addWidget(m_error, 1);
    m_errorBox->setVisible(false);
    rows->addWidget(m_errorBox);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(body);
    scroll->setMinimumHeight(360);
    setContent(scroll);

    auto* footer = new QWidget;
    auto* buttons = Box::row(footer, {0, 0, 0, 0});
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("İptal"));
    m_cancel->setObjectName(QStringLiteral("templateCancel"));
    m_cancel->setProperty("variant", QStringLiteral("text"));
    buttons->addWidget(m_cancel);
    m_save = new BusyButton(QStringLiteral("Kaydet"));
    m_save->setObjectName(QStringLiteral("templateSave"));
    m_save->setSpinnerColor(AppColors::white);
    buttons->addWidget(m_save);
    setFooter(footer);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    startsRequest(m_save, [this] { return saveTemplate(); });
    connect(m_content, &QPlainTextEdit::textChanged, this, [this] { recomputeMetrics(); });
    // The initial text was set before textChanged was connected, so it has to be counted once by
    // hand.
    recomputeMetrics();
}

bool MessageTemplateEditDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Stays set after the focus moves on. Pressing an insert button takes the focus from the
    // field, so asking for the current focus would come too late.
    if (watched == m_content && event->type() == QEvent::FocusIn)
        m_contentFocused = true;
    return AppDialog::eventFilter(watched, event);
}

void MessageTemplateEditDialog::recomputeMetrics()
{
    if (!isSms())
        return;
    m_metricsValue = calculateSmsMetrics(m_content->toPlainText());
    m_metricsBar->setVisible(m_metricsValue.has_value());
    if (m_metricsValue)
        m_metrics->setText(QStringLiteral("%1 karakter | %2 SMS | ~%3 TL")
                               .arg(m_metricsValue->characterCount)
                               .arg(m_metricsValue->messageCount)
                               .arg(m_metricsValue->estimatedCost));
}

// Writes the name in double braces over the selection, or at the cursor if nothing is selected,
// and leaves the cursor behind it.
void MessageTemplateEditDialog::insertPlaceholder(const QString& name)
{
    // This is a copy; the field's own cursor doesn't move until setTextCursor() below.
    QTextCursor cursor = m_content->textCursor();
    // a field never focused has no cursor of the user's: the name goes at the end
    if (!m_contentFocused && !cursor.hasSelection())
        cursor.movePosition(QTextCursor::End);
    // Taken before the insertion, which replaces the selection and moves the cursor.
    const int start = cursor.selectionStart();
    cursor.insertText(QStringLiteral("{{") + name + QStringLiteral("}}"));
    // The 4 counts the two pairs of braces. With start 10 and a name of 5 characters the cursor
    // lands at 19.
    cursor.setPosition(start + int(name.size()) + 4);
    m_content->setTextCursor(cursor);
}

void MessageTemplateEditDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_save->setBusy(busy);
    m_cancel->setEnabled(!busy);
}

// An empty text hides the whole box, so clearing and showing an error use the same call.
void MessageTemplateEditDialog::setErrorText(const QString& text)
{
    m_error->setText(text);
    m_errorBox->setVisible(!text.isEmpty());
}

OwnedTask<void> MessageTemplateEditDialog::saveTemplate()
{
    // The dialog may be destroyed while the request runs; self is tested before members are used
    // again.
    QPointer<MessageTemplateEditDialog> self(this);
    setBusy(true);
    setErrorText(QString());
    // Read before the first suspension, so the request carries the text as it was when the save
    // began.
    const QString content = m_content->toPlainText();
    QJsonObject updates;
    if (isSms()) {
        updates.insert(QStringLiteral("sms_content"), content);
    } else {
        updates.insert(QStringLiteral("email_subject"), m_subject->text());
        updates.insert(QStringLiteral("email_html"), content);
        // Derived anew from the HTML on each save, so the plain version follows the edited one.
        updates.insert(QStringLiteral("email_text"), plainTextOf(content));
    }
    try {
        const bool saved = co_await m_templates.updateMessageTemplate(m_template.templateKey, updates);
        if (!self)
            co_return;
        if (saved) {
            // The opener and the callback are copied to locals first, because closing can end the
            // dialog's life. From accept() on, no member is used, so setBusy(false) has to come
            // before it.
            QPointer<QWidget> opener = parentWidget();
            const std::function<void()> onSaved = m_onSaved;
            setBusy(false);
            accept();
            if (onSaved)
                onSaved();
            // The callback may have removed the opener; the guarded pointer is then null and the
            // message is left out.
            if (opener)
                SnackBar::success(opener, QStringLiteral("Şablon başarıyla kaydedildi"));
            co_return;
        }
        // A plain refusal without an exception. The dialog stays open and the code runs on to
        // setBusy(false), so the user can try again.
        setErrorText(QStringLiteral("Şablon kaydedilemedi"));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error saving template"), e);
        if (!self)
            co_return;
        setErrorText(QStringLiteral("Bir hata oluştu: ") + Logger::errorText(e));
    }
    if (self)
        setBusy(false);
}
