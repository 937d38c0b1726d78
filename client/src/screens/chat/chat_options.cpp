/*
 * Provides the sheet with a conversation's options and the dialog that shows a group's members.
 * The sheet draws its tiles from optionLabels(), and a tile's label is also the key by which
 * chosen() picks the action. While a backend call runs, m_busy swaps the tiles for a spinner and
 * blocks further choices; success closes the sheet, failure brings the tiles back. The dialog
 * starts with a spinner and adds one more page, either the content or an error, once the group
 * information has been answered.
 */
#include "screens/chat/chat_options.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "components/question_dialog.h"
#include "layouts/snack_bar.h"
#include "services/chat/chat_format.h"
#include "services/chat/chat_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "utils/logger.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantList>

namespace {

// Icon and text share one colour, so a destructive option is red in both. The object name is built
// from the label, which lets a tile be found by its visible text.
ClickableFrame* optionTile(const QString& icon, const QString& label, bool destructive, QWidget* parent)
{
    const QColor color = destructive ? AppColors::error : AppColors::textPrimary;
    auto* tile = new ClickableFrame(parent);
    tile->setObjectName(QStringLiteral("option_") + label);
    tile->setMinimumHeight(52);
    auto* row = Box::row(tile, {8, 0, 8, 0});
    auto* i = new QLabel(tile);
    i->setPixmap(AppIcons::pixmap(icon, color, 22));
    row->addWidget(i);
    auto* t = new QLabel(label, tile);
    t->setStyleSheet(QStringLiteral("color:%1; font-size:15px;").arg(color.name()));
    row->addWidget(t, 1);
    return tile;
}

} // namespace

// Shows the options at once and asks for the mute state afterwards. The chat service is kept by
// reference and has to outlive the sheet.
ConversationOptionsSheet::ConversationOptionsSheet(ChatConversation conversation, QString title, ChatService& chat,
                                                   std::function<void()> onChanged, QWidget* anchor)
    : BottomSheet(anchor), m_conversation(std::move(conversation)), m_title(std::move(title)), m_chat(chat),
      m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("conversationOptions"));
    const bool group = m_conversation.type == ChatConversationType::group;
    auto* head = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcons::pixmap(group ? QStringLiteral("group") : QStringLiteral("person"), AppColors::primary, 24));
    head->addWidget(icon);
    auto* name = new QLabel(m_title, this);
    name->setStyleSheet(QStringLiteral("font-size:17px; font-weight:600; color:#333333;"));
    name->setMaximumWidth(520);
    head->addWidget(name, 1);
    body()->addLayout(head);
    m_stack = new QStackedWidget(this);
    auto* spinBox = new QWidget(m_stack);
    (new QVBoxLayout(spinBox))->addWidget(new CircularProgress(24, AppColors::primary, spinBox), 0, Qt::AlignCenter);
    m_optionsBox = new QWidget(m_stack);
    m_options = Box::column(m_optionsBox, {0, 8, 0, 0});
    // Page 0 is the spinner and page 1 the options; redraw() relies on this order.
    m_stack->addWidget(spinBox);
    m_stack->addWidget(m_optionsBox);
    body()->addWidget(m_stack);
    // Drawn before the mute state is known, so the sheet does not wait for the backend.
    // loadMuteStatus() draws the tiles again when the answer arrives, and the mute label may
    // change then.
    redraw();
    QCoro::connect(loadMuteStatus(), this, [] {});
}

// The order here is the order on the sheet. A group has three entries and any other conversation
// two. The texts are compared again in redraw() and chosen(), so a changed wording must be changed
// there too.
QStringList ConversationOptionsSheet::optionLabels() const
{
    const bool group = m_conversation.type == ChatConversationType::group;
    QStringList out;
    if (group)
        out << QStringLiteral("Grup Bilgisi");
    out << (m_muted ? QStringLiteral("Bildirimleri Aç") : QStringLiteral("Bildirimleri Kapat"));
    out << (group ? QStringLiteral("Gruptan Ayrıl") : QStringLiteral("Konuşmayı Sil"));
    return out;
}

void ConversationOptionsSheet::redraw()
{
    // takeAt() only removes the item from the layout; the tile and the item each have to be
    // deleted, or old tiles would stay visible under the new ones.
    while (QLayoutItem* item = m_options->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString& label : optionLabels()) {
        QString icon = QStringLiteral("info_outline");
        bool destructive = false;
        // Both mute labels begin with this word, so one test covers switching on and off. The icon
        // shows the present state, while the label names the action.
        if (label.startsWith(QStringLiteral("Bildirimleri")))
            icon = m_muted ? QStringLiteral("notifications_off") : QStringLiteral("notifications_active");
        else if (label == QStringLiteral("Konuşmayı Sil")) {
            icon = QStringLiteral("delete");
            destructive = true;
        } else if (label == QStringLiteral("Gruptan Ayrıl")) {
            icon = QStringLiteral("exit_to_app");
            destructive = true;
        }
        auto* tile = optionTile(icon, label, destructive, m_optionsBox);
        // The label is captured by value, because the list being looped over is gone by the time
        // the tile is clicked.
        startsRequest(tile, [this, label] { return chosen(label); });
        m_options->addWidget(tile);
    }
    m_stack->setCurrentIndex(m_busy ? 0 : 1);
}

void ConversationOptionsSheet::choose(const QString& label)
{
    QCoro::connect(chosen(label), this, [] {});
}

// Maps a label to its action. An unknown label does nothing, and a choice made while another
// request runs is ignored. The label is a copy since it must last across suspensions.
OwnedTask<void> ConversationOptionsSheet::chosen(QString label)
{
    if (m_busy)
        co_return;
    if (label == QStringLiteral("Grup Bilgisi")) {
        // The dialog gets the sheet's parent as its own, so it does not depend on the sheet that
        // closes next. It is created before accept(), while the sheet's members are certainly
        // still there.
        auto* dialog = new GroupInfoDialog(m_conversation, m_title, m_chat, parentWidget());
        accept();
        // open() returns at once instead of running a nested event loop, so the coroutine ends
        // while the dialog is showing.
        dialog->open();
    } else if (label.startsWith(QStringLiteral("Bildirimleri"))) {
        co_await toggleMute();
    } else if (label == QStringLiteral("Konuşmayı Sil")) {
        co_await removeConversation(false);
    } else if (label == QStringLiteral("Gruptan Ayrıl")) {
        co_await removeConversation(true);
    }
}

OwnedTask<void> ConversationOptionsSheet::loadMuteStatus()
{
    try {
        // Asked for every conversation, not only for groups, because the user's own mute flag
        // comes with this answer.
        const QVariantMap info = co_await m_chat.getGroupInfo(m_conversation.id);
        // An answer without the key counts as not muted.
        m_muted = info.value(QStringLiteral("currentUserMuted"), false).toBool();
        m_muteLoaded = true;
        redraw();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading mute status"), e);
        // A failed request keeps the previous mute value and the tiles already drawn; the user
        // sees no message for it.
        m_muteLoaded = true;
    }
}

OwnedTask<void> ConversationOptionsSheet::toggleMute()
{
    // Raised before the redraw, which reads it to choose the spinner page.
    m_busy = true;
    redraw();
    // Messages are shown on the parent, since the sheet itself closes on success.
    QWidget* host = parentWidget();
    try {
        // Asks for the opposite of the present state but keeps what the backend answers. With
        // m_muted false the request carries true; an answer of true gives the text that
        // notifications are off.
        const bool muted = co_await m_chat.muteConversation(m_conversation.id, !m_muted);
        m_muted = muted;
        SnackBar::show(host, muted ? QStringLiteral("Bildirimler kapatıldı") : QStringLiteral("Bildirimler açıldı"),
                       SnackKind::brand);
        m_busy = false;
        accept();
        co_return;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error toggling mute"), e);
        SnackBar::error(host, QStringLiteral("Bir hata oluştu: ") + ChatFormat::failureText(e));
    }
    // Reached only after a failure, as success has returned above. The tiles come back so that the
    // user can try again.
    m_busy = false;
    redraw();
}

// Serves both leaving a group and deleting a conversation; the flag selects the question, the
// backend call and the final message.
OwnedTask<void> ConversationOptionsSheet::removeConversation(bool leave)
{
    // The local copy lives in the coroutine's frame, so the message after accept() does not have
    // to read the member.
    const QString title = m_title;
    Question q;
    q.title = leave ? QStringLiteral("Gruptan Ayrıl") : QStringLiteral("Konuşmayı Sil");
    q.text = leave ? title + QStringLiteral(" grubundan ayrılmak istediğinize emin misiniz?")
                   : title + QStringLiteral(" ile olan konuşmayı silmek istediğinize emin misiniz?");
    q.yes = leave ? QStringLiteral("Ayrıl") : QStringLiteral("Sil");
    q.yesStyle = AppDialog::ActionStyle::danger;
    const bool yes = co_await askQuestion(this, q);
    if (!yes)
        co_return;
    // Raised only after a yes; a refusal returns above with the options unchanged.
    m_busy = true;
    redraw();
    QWidget* host = parentWidget();
    const QString id = m_conversation.id;
    try {
        if (leave)
            co_await m_chat.leaveGroup(id);
        else
            co_await m_chat.deleteConversation(id);
        // Copied before the sheet closes, so the callback can still be called once accept() has
        // run. It may be empty, which is why it is tested first.
        const std::function<void()> changed = m_onChanged;
        m_busy = false;
        // The sheet closes before the caller is told, so the list reloads without the sheet on
        // top. A failed request throws past both steps: the sheet stays open and the callback is
        // not run.
        accept();
        if (changed)
            changed();
        SnackBar::show(host, leave ? title + QStringLiteral(" grubundan ayrıldınız") : QStringLiteral("Konuşma silindi"),
                       SnackKind::brand);
        co_return;
    } catch (const std::exception& e) {
        Logger::error(leave ? QStringLiteral("Error leaving group") : QStringLiteral("Error deleting conversation"), e);
        SnackBar::error(host, QStringLiteral("Bir hata oluştu: ") + ChatFormat::failureText(e));
    }
    m_busy = false;
    redraw();
}

// --- group information -----------------------------------------------------------

GroupInfoDialog::GroupInfoDialog(ChatConversation conversation, QString title, ChatService& chat, QWidget* parent)
    : QDialog(parent), m_conversation(std::move(conversation)), m_title(std::move(title)), m_chat(chat)
{
    setObjectName(QStringLiteral("groupInfoDialog"));
    // The dialog deletes itself when it closes, so it has to be created with new, and its pointer
    // must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Grup Bilgisi"));
    setMaximumSize(400, 500);
    resize(400, 500);
    auto* column = Box::column(this, {0, 0, 0, 0});
    auto* head = new QFrame(this);
    head->setObjectName(QStringLiteral("groupInfoHead"));
    head->setStyleSheet(QStringLiteral("QFrame#groupInfoHead { background:%1; }").arg(AppColors::primary.name()));
    auto* hr = Box::row(head, {16, 14, 8, 14});
    auto* icon = new QLabel(head);
    // The radius in the style is half of this size, which makes the background a circle.
    icon->setFixedSize(44, 44);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background: rgba(255,255,255,51); border-radius:22px;"));
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("group"), Qt::white, 24));
    hr->addWidget(icon);
    auto* texts = new QVBoxLayout;
    auto* t = new QLabel(m_title, head);
    t->setStyleSheet(QStringLiteral("color:white; font-size:17px; font-weight:600;"));
    texts->addWidget(t);
    m_description = new QLabel(head);
    m_description->setWordWrap(true);
    // Limits a long description to 40 px of the header; anything beyond that is cut off.
    m_description->setMaximumHeight(40);
    m_description->setStyleSheet(QStringLiteral("color: rgba(255,255,255,200); font-size:12px;"));
    // Hidden until showContent() finds a description, so a group without one leaves no gap under
    // the title.
    m_description->hide();
    texts->addWidget(m_description);
    hr->addLayout(texts, 1);
    auto* close = new IconButton(QStringLiteral("close"), Qt::white, QStringLiteral("Kapat"), 22, head);
    close->setOnPrimary(true);
    connect(close, &IconButton::clicked, this, &QDialog::reject);
    hr->addWidget(close, 0, Qt::AlignTop);
    column->addWidget(head);
    m_stack = new QStackedWidget(this);
    auto* spinBox = new QWidget(m_stack);
    (new QVBoxLayout(spinBox))->addWidget(new CircularProgress(30, AppColors::primary, spinBox), 0, Qt::AlignCenter);
    // For now the spinner is the only page, and therefore the visible one. load() adds the second.
    m_stack->addWidget(spinBox);
    column->addWidget(m_stack, 1);
    QCoro::connect(load(), this, [] {});
}

// Day and month are written without leading zeros: 5 March 2024 becomes 5.3.2024. An invalid time
// gives 0.0.0, because an invalid QDate returns 0 for each part.
QString GroupInfoDialog::formatDate(const QDateTime& time)
{
    const QDate d = time.date();
    return QStringLiteral("%1.%2.%3").arg(d.day()).arg(d.month()).arg(d.year());
}

// Called once, from the constructor. It ends by adding a page of its own, with the members or with
// the reason for the failure.
OwnedTask<void> GroupInfoDialog::load()
{
    try {
        m_info = co_await m_chat.getGroupInfo(m_conversation.id);
        m_loading = false;
        showContent();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading group info"), e);
        m_loading = false;
        m_error = new QLabel(QStringLiteral("Bilgi yüklenemedi: ") + ChatFormat::failureText(e), m_stack);
        m_error->setWordWrap(true);
        m_error->setAlignment(Qt::AlignCenter);
        m_error->setStyleSheet(QStringLiteral("color:%1; padding:16px;").arg(AppColors::error.name()));
        m_stack->addWidget(m_error);
        // Adding a page to a stack that already shows one does not switch to it, so without this
        // line the spinner would stay.
        m_stack->setCurrentWidget(m_error);
    }
}

// Builds the member page from m_info. It appends to m_names and m_roles without clearing them, so
// it is meant to run once per dialog.
void GroupInfoDialog::showContent()
{
    // A missing "conversation" or "description" ends as an empty string instead of an error, and
    // the label then stays hidden.
    const QString description = m_info.value(QStringLiteral("conversation")).toMap().value(QStringLiteral("description")).toString();
    m_description->setText(description);
    m_description->setVisible(!description.isEmpty());
    auto* content = new QWidget(m_stack);
    auto* column = Box::column(content, {16, 12, 16, 12});
    auto* head = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Üyeler"), content);
    title->setStyleSheet(QStringLiteral("font-size:15px; font-weight:600; color:#333333;"));
    head->addWidget(title);
    // Without this key the list is empty: the badge shows 0 and no rows follow.
    const QVariantList members = m_info.value(QStringLiteral("participants")).toList();
    m_count = new QLabel(QString::number(members.size()), content);
    m_count->setStyleSheet(QStringLiteral("background:%1; color:white; border-radius:9px; padding:1px 8px;").arg(AppColors::primary.name()));
    head->addWidget(m_count);
    head->addStretch(1);
    column->addLayout(head);
    auto* scroll = new QScrollArea(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Has no parent yet; setWidget() below gives it to the scroll area.
    auto* list = new QWidget;
    m_members = new QVBoxLayout(list);
    for (const QVariant& v : members) {
        const QVariantMap m = v.toMap();
        // The fallback covers a missing or null name. A name that is present but empty is kept as
        // it is.
        const QString name = m.contains(QStringLiteral("name")) && !m.value(QStringLiteral("name")).isNull()
                                 ? m.value(QStringLiteral("name")).toString()
                                 : QStringLiteral("Kullanıcı");
        // Two different roles: this one is the member's role in the group and decides about the
        // badge, while "userRole" below gives the line under the name.
        const QString role = m.value(QStringLiteral("role"), QStringLiteral("member")).toString();
        const QString firm = m.value(QStringLiteral("userRole")).toString();
        // Only these two values have a text; any other, or none at all, leaves the second line
        // empty.
        const QString firmText = firm == QLatin1String("manager")      ? QStringLiteral("Yönetici")
                                 : firm == QLatin1String("technician") ? QStringLiteral("Teknisyen")
                                                                       : QString();
        // Both lists grow by one for every member, so the same index refers to the same person in
        // memberNames() and memberRoles().
        m_names << name;
        m_roles << firmText;
        auto* row = new QHBoxLayout;
        auto* avatar = new QLabel(ChatFormat::initialOf(name), list);
        avatar->setFixedSize(40, 40);
        avatar->setAlignment(Qt::AlignCenter);
        avatar->setStyleSheet(QStringLiteral("background: rgba(151,0,31,26); color:%1; border-radius:20px; font-weight:bold;")
                                  .arg(AppColors::primary.name()));
        row->addWidget(avatar);
        auto* texts = new QVBoxLayout;
        auto* nameRow = new QHBoxLayout;
        auto* n = new QLabel(name, list);
        n->setStyleSheet(QStringLiteral("font-size:14px; color:#333333;"));
        nameRow->addWidget(n);
        // The badge uses the same word as the manager's line below it, so a manager who is also
        // the group's admin shows it twice.
        if (role == QLatin1String("admin")) {
            auto* badge = new QLabel(QStringLiteral("Yönetici"), list);
            badge->setStyleSheet(QStringLiteral("background:%1; color:white; border-radius:6px; padding:0 6px; font-size:10px;")
                                     .arg(AppColors::primary.name()));
            nameRow->addWidget(badge);
        }
        nameRow->addStretch(1);
        texts->addLayout(nameRow);
        auto* second = new QLabel(firmText, list);
        second->setStyleSheet(QStringLiteral("font-size:12px; color:#757575;"));
        texts->addWidget(second);
        row->addLayout(texts, 1);
        m_members->addLayout(row);
    }
    // Takes up the free height, so that a few members stay at the top instead of spreading over
    // the whole area.
    m_members->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    auto* created = new QHBoxLayout;
    auto* cal = new QLabel(content);
    cal->setPixmap(AppIcons::pixmap(QStringLiteral("calendar_today"), AppColors::textSecondary, 16));
    created->addWidget(cal);
    m_created = new QLabel(createdText(), content);
    m_created->setStyleSheet(QStringLiteral("color:#757575; font-size:12px;"));
    created->addWidget(m_created, 1);
    column->addLayout(created);
    m_stack->addWidget(content);
    // Switches from the spinner to the finished page, as adding it alone would not.
    m_stack->setCurrentWidget(content);
}

// Uses the conversation passed to the constructor, not the loaded information, so it does not
// depend on the backend's answer.
QString GroupInfoDialog::createdText() const
{
    return QStringLiteral("Oluşturulma: ") + formatDate(m_conversation.createdAt);
}

// Empty until load() has succeeded, and it stays empty after a failure.
QStringList GroupInfoDialog::memberNames() const
{
    return m_names;
}

QStringList GroupInfoDialog::memberRoles() const
{
    return m_roles;
}
