/*
 * Lets the user search and pick one person, then asks ChatService for the one-to-one conversation
 * with that person and hands its id to whoever awaits run(). ChatPeople holds the people and the
 * search text; each change it signals leads to redraw(), which rebuilds the list from scratch. The
 * choice is kept in m_selected and not in the list, so it outlives a rebuild. A successful start
 * stores m_result and then closes the dialog, which lets run() continue.
 */
#include "screens/chat/new_conversation_dialog.h"

#include "layouts/box_layouts.h"
#include "layouts/loading_indicators.h"
#include "components/question_dialog.h"
#include "components/search_line.h"
#include "layouts/snack_bar.h"
#include "services/chat/chat_format.h"
#include "screens/chat/chat_people.h"
#include "services/chat/chat_service.h"
#include "services/interfaces/i_user_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "utils/logger.h"

#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QPainter>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

NewConversationDialog::NewConversationDialog(const ScreenContext& context, QWidget* parent)
    : AppDialog({.title = QStringLiteral("Yeni Konuşma"), .icon = QStringLiteral("chat"),
                 .iconColor = AppColors::primary, .closeButton = true},
                parent),
      m_chat(context.service<ChatService>()),
      m_people(new ChatPeople(context.service<IUserService>(), ChatPeople::TechnicianRead::byRole, this))
{
    // Takes 90 % of the window's width and 70 % of its height, but at least 360 by 420. A window
    // 380 wide gives 342 and so 360; one 1000 wide gives 900, which the maximum below cuts to 640.
    if (QWidget* w = parent ? parent->window() : nullptr)
        resize(std::max(360, int(w->width() * 0.9)), std::max(420, int(w->height() * 0.7)));
    setMaximumWidth(640);
    auto* body = new QWidget(this);
    auto* column = Box::column(body, {0, 0, 0, 0});
    m_search = searchLine(QStringLiteral("Kullanıcı ara..."), body, 40);
    column->addWidget(m_search);
    m_area = new QStackedWidget(body);
    auto* spinBox = new QWidget(m_area);
    (new QVBoxLayout(spinBox))->addWidget(new CircularProgress(30, AppColors::primary, spinBox), 0, Qt::AlignCenter);
    m_list = new QListWidget(m_area);
    m_list->setIconSize(QSize(36, 36));
    m_list->setStyleSheet(QStringLiteral("QListWidget { border:none; } QListWidget::item { padding:6px; }"
                                         " QListWidget::item:selected { background: rgba(151,0,31,26); color:#333333; }"));
    auto* emptyBox = new QWidget(m_area);
    auto* ec = new QVBoxLayout(emptyBox);
    auto* people = new QLabel(emptyBox);
    people->setPixmap(AppIcons::pixmap(QStringLiteral("people"), QColor(0xBD, 0xBD, 0xBD), 56));
    ec->addStretch(1);
    ec->addWidget(people, 0, Qt::AlignHCenter);
    m_empty = new QLabel(emptyBox);
    m_empty->setStyleSheet(QStringLiteral("color:#757575;"));
    ec->addWidget(m_empty, 0, Qt::AlignHCenter);
    ec->addStretch(1);
    // The order of these three calls sets the page numbers that redraw() uses: 0 for the spinner,
    // 1 for the list, 2 for the empty note.
    m_area->addWidget(spinBox);
    m_area->addWidget(m_list);
    m_area->addWidget(emptyBox);
    column->addWidget(m_area, 1);
    setContent(body);
    addAction(QStringLiteral("İptal"), ActionStyle::text, [this] { reject(); });
    m_start = addAction(QStringLiteral("Başlat"), ActionStyle::filled, [this] { start(); });
    connect(m_search, &QLineEdit::textChanged, m_people, &ChatPeople::setQuery);
    connect(m_people, &ChatPeople::changed, this, &NewConversationDialog::redraw);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { select(item->data(Qt::UserRole).toString()); });
    // Drawn once before loading so that the page and the start button have a defined state. The
    // connections above come first, so a change signalled during load() is not missed.
    redraw();
    m_people->load(m_chat.signedInUserId(), this);
}

bool NewConversationDialog::isLoading() const { return m_people->isLoading(); }
const QList<User>& NewConversationDialog::shownUsers() const { return m_people->shown(); }

OwnedTask<std::optional<QString>> NewConversationDialog::run()
{
    // The dialog can be destroyed while it is awaited, for example together with its parent; then
    // no member may be touched and the answer is none.
    QPointer<NewConversationDialog> self(this);
    open();
    co_await dialogEnded(this);
    if (!self)
        co_return std::nullopt;
    // Copied out before the dialog is given up for deletion. After run() the caller must not keep
    // using the dialog.
    const std::optional<QString> result = m_result;
    deleteLater();
    co_return result;
}

void NewConversationDialog::redraw()
{
    m_list->clear();
    for (const User& u : m_people->shown()) {
        const bool chosen = m_selected && m_selected->id == u.id;
        auto* item = new QListWidgetItem(u.name + QLatin1Char('\n') +
                                         (u.role == UserRole::technician ? QStringLiteral("Teknisyen") : QStringLiteral("Yönetici")));
        item->setData(Qt::UserRole, u.id);
        QPixmap avatar(72, 72);
        avatar.fill(Qt::transparent);
        {
            // The painter lives in its own block because it has to be finished before the pixmap
            // is changed and used below.
            QPainter p(&avatar);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(AppColors::primary);
            p.setPen(Qt::NoPen);
            p.drawEllipse(0, 0, 72, 72);
            QFont f;
            f.setPixelSize(30);
            f.setBold(true);
            p.setFont(f);
            p.setPen(Qt::white);
            p.drawText(QRect(0, 0, 72, 72), Qt::AlignCenter, ChatFormat::initialOf(u.name));
        }
        // Set after painting, so the drawing above counts in real pixels: 72 pixels at ratio 2
        // show as 36, the list's icon size, and stay sharp on dense screens.
        avatar.setDevicePixelRatio(2);
        item->setIcon(QIcon(avatar));
        QFont f = item->font();
        f.setBold(chosen);
        item->setFont(f);
        m_list->addItem(item);
        // Selecting works only once the item belongs to the list, hence after addItem().
        item->setSelected(chosen);
        if (chosen)
            item->setText(item->text() + QStringLiteral("   ✓"));
    }
    // Without a search text an empty list means there is nobody to show; with one it means that
    // nothing matched.
    m_empty->setText(m_people->query().isEmpty() ? QStringLiteral("Kullanıcı yok") : QStringLiteral("Kullanıcı bulunamadı"));
    m_area->setCurrentIndex(m_people->isLoading() ? 0 : (m_people->shown().isEmpty() ? 2 : 1));
    m_start->setEnabled(m_selected.has_value());
}

void NewConversationDialog::select(const QString& userId)
{
    // An id that is not found leaves the earlier choice in place. The redraw deletes the clicked
    // item, which is fine because the id was copied out of it first.
    if (const std::optional<User> u = m_people->find(userId))
        m_selected = u;
    redraw();
}

void NewConversationDialog::start()
{
    if (!m_selected)
        return;
    QCoro::connect(startConversation(), this, [] {});
}

OwnedTask<void> NewConversationDialog::startConversation()
{
    // A modal progress that a tap outside does not close; a child, so it goes with the dialog.
    auto* progress = new QProgressDialog(QStringLiteral("Konuşma başlatılıyor..."), QString(), 0, 0, this);
    // The range 0 to 0 makes it a busy bar without an end. Being window modal, it also keeps the
    // start button from being pressed again during the request.
    progress->setWindowModality(Qt::WindowModal);
    progress->setCancelButton(nullptr);
    progress->setMinimumDuration(0);
    progress->show();
    try {
        const ChatConversation c = co_await m_chat.createOrGetOneToOneConversation(m_selected->id);
        progress->deleteLater();
        // Has to be set before accept(), since closing the dialog wakes run(), which reads it.
        m_result = c.id;
        accept();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error starting conversation"), e);
        // After a failure the dialog stays open with the choice kept, so the user can start again.
        progress->deleteLater();
        SnackBar::error(this, QStringLiteral("Konuşma başlatılırken bir hata oluştu: ") + ChatFormat::failureText(e));
    }
}
