/*
 * Collects a name, an optional description and a set of members, and asks the chat service to
 * create a group from them. ChatPeople holds the loaded users and the search text; when it signals
 * a change, redraw rebuilds the list, while a tick or a chip tap goes through toggleUserSelection
 * into m_selected. Chips and check marks are both drawn from m_selected, so a member the search
 * hides stays chosen. createGroup validates and create does the waiting, with m_creating blocking
 * a second start. Success and refused access both leave through finish, whose signal also carries
 * the result to runAsWindow.
 */
#include "screens/chat/group_management_screen.h"

#include "layouts/box_layouts.h"
#include "layouts/loading_indicators.h"
#include "components/question_dialog.h"
#include "components/search_line.h"
#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "services/chat/chat_format.h"
#include "screens/chat/chat_people.h"
#include "services/chat/chat_service.h"
#include "services/interfaces/i_user_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "utils/logger.h"
#include "utils/role_utils.h"
#include "components/app_bars.h"
#include "components/text_limit.h"
#include "utils/text_limits.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <coroutine>
#include <optional>
#include <utility>

// Either role is enough, and m_allowed is decided once, here. The widgets are built for a refused
// user too, because the screen is closed from onFirstFrame and not from the constructor.
GroupManagementScreen::GroupManagementScreen(const ScreenContext& context, QWidget* parent)
    : Screen(context, parent), m_chat(context.service<ChatService>()),
      m_people(new ChatPeople(context.service<IUserService>(), ChatPeople::TechnicianRead::technicians, this)),
      m_allowed(RoleUtils::hasRole(QStringLiteral("manager")) || RoleUtils::hasRole(QStringLiteral("technician")))
{
    setObjectName(QStringLiteral("GroupManagementScreen"));
    auto* column = Box::column(this, {0, 0, 0, 0}, 0);
    column->addWidget(new CustomAppBar({.title = QStringLiteral("Yeni Grup Oluştur")}, this));
    m_area = new QStackedWidget(this);
    auto* spinBox = new QWidget(m_area);
    (new QVBoxLayout(spinBox))->addWidget(new CircularProgress(30, AppColors::primary, spinBox), 0, Qt::AlignCenter);
    auto* form = new QWidget(m_area);
    form->setObjectName(QStringLiteral("groupForm"));
    form->setStyleSheet(QStringLiteral("QWidget#groupForm { background:#F5F5F5; }"));
    auto* fc = Box::column(form, {16, 16, 16, 16});
    auto* panel = new QFrame(form);
    panel->setObjectName(QStringLiteral("panel"));
    panel->setStyleSheet(QStringLiteral("QFrame#panel { background:white; border-radius:12px; }"));
    auto* pc = new QVBoxLayout(panel);
    pc->addWidget(new QLabel(QStringLiteral("Grup Adı *"), panel));
    m_name = new QLineEdit(panel);
    TextLimit::apply(m_name, TextLimits::conversationName, QStringLiteral("Grup adı"));
    m_name->setMinimumHeight(40);
    pc->addWidget(m_name);
    pc->addWidget(new QLabel(QStringLiteral("Açıklama (Opsiyonel)"), panel));
    m_description = new QPlainTextEdit(panel);
    TextLimit::apply(m_description, TextLimits::conversationDescription, QStringLiteral("Açıklama"));
    // Three text lines plus 16 pixels: a line spacing of 17 gives a height of 67.
    m_description->setFixedHeight(3 * m_description->fontMetrics().lineSpacing() + 16);
    pc->addWidget(m_description);
    fc->addWidget(panel);
    // the heading and the chips keep their room from the start, and the chips
    // scroll sideways, so a tick never moves the list under the next tap
    m_heading = new QLabel(form);
    m_heading->setStyleSheet(QStringLiteral("font-weight:600; color:#333333;"));
    fc->addWidget(m_heading);
    auto* chipScroll = new QScrollArea(form);
    chipScroll->setObjectName(QStringLiteral("chipScroll"));
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setWidgetResizable(true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A chip needs 28 pixels of content and 4 of padding above and below, 36 in all, so it fits
    // into these 40.
    chipScroll->setFixedHeight(40);
    chipScroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_chips = new QWidget;
    m_chipRow = Box::row(m_chips, {0, 0, 0, 0});
    // m_chips was made without a parent; setWidget gives it to the scroll area, which deletes it.
    chipScroll->setWidget(m_chips);
    fc->addWidget(chipScroll);
    m_search = searchLine(QStringLiteral("Üye ara..."), form, 40);
    fc->addWidget(m_search);
    m_list = new QListWidget(form);
    fc->addWidget(m_list, 1);
    m_empty = new QLabel(QStringLiteral("Kullanıcı bulunamadı"), form);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color:#757575;"));
    fc->addWidget(m_empty);
    m_create = new QPushButton(AppIcons::icon(QStringLiteral("group_add"), Qt::white, 20), QStringLiteral("Grup Oluştur"), form);
    m_create->setMinimumHeight(48);
    m_create->setStyleSheet(QStringLiteral("QPushButton { background:%1; color:white; border-radius:24px; padding:0 20px;"
                                           " font-weight:600; } QPushButton:disabled { background:#BDBDBD; }")
                                .arg(AppColors::primary.name()));
    fc->addWidget(m_create, 0, Qt::AlignRight);
    // redraw picks the page by number, so the order counts: 0 is the spinner, 1 the form.
    m_area->addWidget(spinBox);
    m_area->addWidget(form);
    column->addWidget(m_area, 1);
    connect(m_create, &QPushButton::clicked, this, &GroupManagementScreen::createGroup);
    connect(m_search, &QLineEdit::textChanged, m_people, &ChatPeople::setQuery);
    connect(m_people, &ChatPeople::changed, this, &GroupManagementScreen::redraw);
    // itemChanged also fires when code sets a check state. m_refreshingList marks those changes,
    // so that only a tick by the user reaches the selection.
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (m_refreshingList)
            return;
        toggleUserSelection(item->data(Qt::UserRole).toString());
    });
    // The first redraw sets the page, the heading and the button before ChatPeople has signalled
    // anything. Loading starts after the connections are made, so its changes find redraw
    // attached.
    redraw();
    if (m_allowed)
        m_people->load(m_chat.signedInUserId(), this);
    else
        Logger::warning(QStringLiteral("Unauthorized user tried to access group management"));
}

bool GroupManagementScreen::isLoading() const { return m_people->isLoading(); }
const QList<User>& GroupManagementScreen::shownUsers() const { return m_people->shown(); }

void GroupManagementScreen::onFirstFrame()
{
    if (m_allowed)
        return;
    // The window is looked up before finish, as the message must appear on what remains once this
    // screen is gone.
    QWidget* host = window();
    finish(QVariant());
    SnackBar::error(host, QStringLiteral("Bu ekrana sadece yöneticiler ve teknisyenler erişebilir"));
}

// The signal serves runAsWindow, whose dialog closes on it; the pop serves a screen held by a
// navigator and is skipped without one. An invalid QVariant tells the caller that no group was
// made.
void GroupManagementScreen::finish(const QVariant& result)
{
    emit finished(result);
    if (PageNavigator* p = pages())
        p->pop(result);
}

// Adding the screen to the dialog's layout makes it the dialog's child, and the dialog deletes
// itself on close, so the screen goes with it. After the wait only the local result may be used,
// no member. A window closed by hand emits no finished and yields an invalid QVariant.
OwnedTask<QVariant> GroupManagementScreen::runAsWindow(QWidget* over)
{
    QPointer<GroupManagementScreen> self(this);
    auto* dialog = new QDialog(over ? over->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Yeni Grup Oluştur"));
    dialog->resize(520, 720);
    (new QVBoxLayout(dialog))->addWidget(this);
    dialog->layout()->setContentsMargins(0, 0, 0, 0);
    QVariant result;
    // The reference to result holds because the coroutine's frame lives on while the dialog is
    // awaited. The value is stored before accept, since accept is what ends the wait.
    connect(this, &GroupManagementScreen::finished, dialog, [dialog, &result](const QVariant& r) {
        result = r;
        dialog->accept();
    });
    dialog->open();
    co_await dialogEnded(dialog);
    co_return result;
}

void GroupManagementScreen::redrawSelection()
{
    m_heading->setText(QStringLiteral("Seçilen Üyeler (%1)").arg(m_selected.size()));
    // takeAt hands over the layout item but leaves its widget alive, so both are deleted. The
    // closing stretch has no widget, and deleting null does nothing.
    while (QLayoutItem* item = m_chipRow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const User& u : m_selected) {
        // the close mark is an icon: a sign from another font widens the text past the chip
        auto* chip = new QPushButton(AppIcons::icon(QStringLiteral("close"), AppColors::textSecondary, 16),
                                     ChatFormat::initialOf(u.name) + QStringLiteral("  ") + u.name, m_chips);
        chip->setObjectName(QStringLiteral("chip_") + u.id);
        chip->setStyleSheet(QStringLiteral("QPushButton { background: rgba(151,0,31,26); color:#333333; border-radius:14px;"
                                           " padding:4px 10px; min-height: 28px; }"));
        // whole, side by side: the row scrolls sideways rather than squeeze them
        chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // measured in the style sheet's font, which a chip made inside a shown row has not taken yet
        chip->ensurePolished();
        // The text's width plus 50: 16 for the icon, twice 10 for the side padding and 14 of
        // further room. A text of 90 pixels makes a chip of 140.
        chip->setFixedWidth(chip->fontMetrics().horizontalAdvance(chip->text()) + 16 + 6 + 2 * 10 + 8);
        const QString id = u.id;
        connect(chip, &QPushButton::clicked, this, [this, id] { toggleUserSelection(id); });
        m_chipRow->addWidget(chip);
    }
    m_chipRow->addStretch(1);
    // Without the flag each setCheckState that changes a tick would come back through itemChanged
    // and toggle the same member again.
    m_refreshingList = true;
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        const QString id = item->data(Qt::UserRole).toString();
        const bool chosen = std::any_of(m_selected.begin(), m_selected.end(), [&](const User& s) { return s.id == id; });
        item->setCheckState(chosen ? Qt::Checked : Qt::Unchecked);
    }
    m_refreshingList = false;
}

void GroupManagementScreen::redraw()
{
    m_area->setCurrentIndex(m_people->isLoading() ? 0 : 1);
    // The flag covers the refill, and redrawSelection then raises and lowers it for itself. It is
    // a plain bool, not a counter, so the two stretches must follow one another and not nest.
    m_refreshingList = true;
    m_list->clear();
    const QList<User>& shown = m_people->shown();
    for (const User& u : shown) {
        auto* item = new QListWidgetItem(ChatFormat::initialOf(u.name) + QStringLiteral("   ") + u.name + QLatin1Char('\n') + u.email);
        // The id stored here is the only link from a list row back to its user; the tick handler
        // and redrawSelection both read it.
        item->setData(Qt::UserRole, u.id);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        const bool chosen = std::any_of(m_selected.begin(), m_selected.end(), [&](const User& s) { return s.id == u.id; });
        item->setCheckState(chosen ? Qt::Checked : Qt::Unchecked);
        m_list->addItem(item);
    }
    m_refreshingList = false;
    redrawSelection();
    m_list->setVisible(!shown.isEmpty());
    m_empty->setVisible(shown.isEmpty());
    m_create->setEnabled(!m_creating);
    m_create->setText(m_creating ? QStringLiteral("...") : QStringLiteral("Grup Oluştur"));
}

// Removes the member if chosen, otherwise stores a copy of the whole user, so the chip has its
// name even when the search hides the row. An id that ChatPeople does not find leaves the
// selection as it was.
void GroupManagementScreen::toggleUserSelection(const QString& userId)
{
    const auto at = std::find_if(m_selected.begin(), m_selected.end(), [&](const User& u) { return u.id == userId; });
    if (at != m_selected.end()) {
        m_selected.erase(at);
    } else if (const std::optional<User> u = m_people->find(userId)) {
        m_selected.append(*u);
    }
    // The delay also matters for a chip's click: redrawSelection deletes every chip, including the
    // one whose signal is still being handled.
    QPointer<GroupManagementScreen> self(this);
    // Not while the list is handing out its own change.
    QTimer::singleShot(0, this, [self] { if (self) self->redrawSelection(); });
}

void GroupManagementScreen::createGroup()
{
    if (m_creating)
        return;
    // Trimmed as in create, so a name of blanks alone counts as missing.
    if (m_name->text().trimmed().isEmpty()) {
        SnackBar::error(this, QStringLiteral("Grup adı gereklidir"));
        return;
    }
    if (m_selected.isEmpty()) {
        SnackBar::error(this, QStringLiteral("En az bir üye seçmelisiniz"));
        return;
    }
    QCoro::connect(create(), this, [] {});
}

OwnedTask<void> GroupManagementScreen::create()
{
    m_creating = true;
    redraw();
    // The ids are copied before the wait, so ticks changed while the request runs do not alter the
    // group being created.
    QStringList ids;
    for (const User& u : m_selected)
        ids.append(u.id);
    const QString description = m_description->toPlainText().trimmed();
    try {
        co_await m_chat.createGroup(m_name->text().trimmed(), ids,
                                    description.isEmpty() ? std::nullopt : std::optional<QString>(description));
        // Taken before finish for the same reason as in onFirstFrame.
        QWidget* host = window();
        m_creating = false;
        finish(true);
        SnackBar::success(host, QStringLiteral("Grup başarıyla oluşturuldu"));
        co_return;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error creating group"), e);
        SnackBar::error(this, QStringLiteral("Grup oluşturulurken bir hata oluştu: ") + ChatFormat::failureText(e));
    }
    // Reached after a failure only. Name, description and members are still as entered, and redraw
    // enables the button for another try.
    m_creating = false;
    redraw();
}
