/*
 * Shows an editor for the contact details and the bank accounts, and sends them to the contact
 * service as one record. The constructor builds the widgets behind a spinner, and the load started
 * at the first frame fills them. Account dialogs change the list in memory and redraw its rows;
 * the service hears of those changes when the save button sends the whole record. Saving needs a
 * successful load first, so hints or an empty form can't overwrite a stored record. Both requests
 * may outlive the screen and check that it still exists before touching it again.
 */
#include "screens/contact/contact_info_screen.h"

#include "components/app_dialog.h"
#include "layouts/box_layouts.h"
#include "components/busy_button.h"
#include "components/form_field.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "layouts/snack_bar.h"
#include "layouts/page_scaffold.h"
#include "services/contact_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_spacing.h"
#include "theme/app_theme.h"
#include "theme/app_typography.h"
#include "utils/logger.h"
#include "components/app_bars.h"
#include "utils/text_limits.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Used twice for one failure: as the lasting text beside the retry button and as the passing snack
// bar message.
const QString kLoadFailed = QStringLiteral("İletişim bilgileri yüklenirken bir hata oluştu");
// The line break splits the hint over two rows, which fits the two-line field it is given to.
const QString kWorkingHoursHint = QStringLiteral("Pazartesi - Cumartesi\n09:00 - 18:00");

// The object name doubles as the style selector: with "contactEditorPanel" the rule begins
// "#contactEditorPanel", so the white background and rounded corners stay on the panel and don't
// cascade to the labels and fields inside it.
QFrame* contactEditorPanel(const QString& objectName)
{
    auto* panel = new QFrame;
    panel->setObjectName(objectName);
    panel->setStyleSheet(QStringLiteral("#%1 { background: white; border-radius: %2px; }")
                             .arg(objectName)
                             .arg(AppSpacing::borderRadiusM));
    AppTheme::applyShadow(panel);
    return panel;
}

} // namespace

// The phone layout passes true because its note is plain text and needs the "Not: " lead-in; the
// desktop layout passes false because an info icon in a tinted box plays that part.
QString ContactInfoScreen::noteText(bool withPrefix)
{
    const QString text = QStringLiteral("Bu bilgiler \"İletişim\" ekranında görüntülenecektir. Kullanıcılar IBAN "
                                        "numaralarına dokunarak kopyalayabilir.");
    return withPrefix ? QStringLiteral("Not: ") + text : text;
}

// The order matters: the four fields must exist before buildForm() lays them out, and buildForm()
// must have run before refreshAccounts() and setBusy(), which use the row layout and the save
// button it creates.
ContactInfoScreen::ContactInfoScreen(ContactService& contacts, const ScreenContext& context, QWidget* parent)
    : Screen(context, parent), m_contacts(contacts)
{
    // The defaults serve only as hints here. They become real field text in loadContactInfo() if
    // the service has no stored record.
    const ContactInfo defaults = m_contacts.defaultContactInfo();
    m_phone = new FormTextField({.label = QStringLiteral("Telefon"), .hint = defaults.phone,
                                 .icon = isDesktop() ? QString() : QStringLiteral("phone"),
                                 .maxLength = TextLimits::firmPhone});
    m_email = new FormTextField({.label = QStringLiteral("E-posta"), .hint = defaults.email,
                                 .icon = isDesktop() ? QString() : QStringLiteral("email"),
                                 .inputHints = Qt::ImhEmailCharactersOnly, .maxLength = TextLimits::email});
    m_address = new FormTextField({.label = QStringLiteral("Adres"), .hint = defaults.address, .lines = 3});
    m_hours = new FormTextField({.label = QStringLiteral("Çalışma Saatleri"), .hint = kWorkingHoursHint, .lines = 2,
                                 .maxLength = TextLimits::workingHours});
    m_phone->setObjectName(QStringLiteral("contactPhone"));
    m_email->setObjectName(QStringLiteral("contactEmail"));
    m_address->setObjectName(QStringLiteral("contactAddress"));
    m_hours->setObjectName(QStringLiteral("contactWorkingHours"));

    auto* body = new QWidget;
    // The page order is fixed: the spinner is added first and gets index 0, the scrolling form
    // second and gets index 1. setBusy() selects pages by these numbers.
    m_stack = new QStackedLayout(body);
    auto* busyView = new QWidget;
    auto* busyLayout = new QVBoxLayout(busyView);
    busyLayout->addWidget(new LoadingIndicator(36), 0, Qt::AlignCenter);
    m_stack->addWidget(busyView);

    auto* surface = new QWidget;
    surface->setObjectName(QStringLiteral("contactEditorSurface"));
    auto* surfaceLayout = new QVBoxLayout(surface);
    surfaceLayout->setContentsMargins(isDesktop() ? 24 : 16, isDesktop() ? 24 : 16, isDesktop() ? 24 : 16, 24);
    surfaceLayout->addWidget(buildForm());
    surfaceLayout->addStretch(1);
    auto* scroll = verticalScrollArea(surface, body);
    // The background is set on both the scroll area and the named surface inside it, so the same
    // colour shows around the panel whichever of the two paints there.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #contactEditorSurface { background: %1; }")
                              .arg(AppColors::css(AppColors::background)));
    m_stack->addWidget(scroll);

    auto* layout = Box::column(this, {0, 0, 0, 0});
    if (isDesktop()) {
        layout->addWidget(body);
    } else {
        CustomAppBar::Options bar;
        bar.title = QStringLiteral("İletişim ve IBAN Bilgileri");
        layout->addWidget(new PageScaffold(new CustomAppBar(bar), body));
    }
    // Draws the "no accounts" line for the still empty list. The busy page then covers the form,
    // so this state isn't seen as a result before the load has answered.
    refreshAccounts();
    setBusy(true);
}

// Creates the error box, the add button, the account list and the save button, and places the
// fields the constructor made. Desktop and phone differ in arrangement and styling, while the same
// members and handlers serve both.
QWidget* ContactInfoScreen::buildForm()
{
    auto* panel = contactEditorPanel(QStringLiteral("contactEditorPanel"));
    auto* column = Box::column(panel, {24, 24, 24, 24}, 16);

    // the load failure with its retry; saving waits for a record
    m_loadError = new TintedBox(AppColors::error);
    auto* errorRow = new QHBoxLayout;
    errorRow->addWidget(new IconView(QStringLiteral("error_outline"), AppColors::error, 22));
    QLabel* errorText = AppTypography::bodyMedium().withColor(AppColors::error).label(kLoadFailed);
    errorText->setWordWrap(true);
    errorRow->addWidget(errorText, 1);
    m_retry = new QPushButton(QStringLiteral("Yeniden Dene"));
    m_retry->setObjectName(QStringLiteral("contactRetry"));
    m_retry->setProperty("variant", QStringLiteral("outlined"));
    // Retry runs the same coroutine as the first load, so it shows the spinner again, and its
    // outcome either hides this box or brings it back.
    startsRequest(m_retry, [this] { return loadContactInfo(); });
    errorRow->addWidget(m_retry);
    // The cast is needed because the member's declared type doesn't offer rows(). It holds as long
    // as m_loadError is created as a TintedBox just above.
    static_cast<TintedBox*>(m_loadError)->rows()->addLayout(errorRow);
    m_loadError->hide();
    column->addWidget(m_loadError);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    if (isDesktop())
        header->addWidget(new IconBox(QStringLiteral("contact_phone"), AppColors::primary,
                                      AppColors::withOpacity(AppColors::primary, 10), 40, 22, AppSpacing::borderRadiusS));
    header->addWidget(AppTypography::titleLarge().withWeight(700).withColor(AppColors::textPrimary)
                          .label(QStringLiteral("İletişim Bilgileri")));
    header->addStretch(1);
    column->addLayout(header);

    // Wide windows pair the fields in two rows, with equal stretch so each takes half the width.
    // The second pair is aligned to the top because its fields differ in height, three lines
    // against two.
    if (isDesktop()) {
        auto* first = new QHBoxLayout;
        first->setSpacing(16);
        first->addWidget(m_phone, 1);
        first->addWidget(m_email, 1);
        column->addLayout(first);
        auto* second = new QHBoxLayout;
        second->setSpacing(16);
        second->addWidget(m_address, 1, Qt::AlignTop);
        second->addWidget(m_hours, 1, Qt::AlignTop);
        column->addLayout(second);
    } else {
        column->addWidget(m_phone);
        column->addWidget(m_email);
        column->addWidget(m_address);
        column->addWidget(m_hours);
    }

    auto* accountsHeader = new QHBoxLayout;
    accountsHeader->addWidget(AppTypography::titleMedium().withWeight(600).withColor(AppColors::textPrimary)
                                  .label(QStringLiteral("Banka Hesapları")));
    accountsHeader->addStretch(1);
    m_addAccount = new QPushButton(isDesktop() ? QStringLiteral("Hesap Ekle") : QStringLiteral("Ekle"));
    if (isDesktop()) {
        m_addAccount->setIcon(AppIcons::icon(QStringLiteral("add"), AppColors::white, 18));
    } else {
        m_addAccount->setProperty("variant", QStringLiteral("text"));
        m_addAccount->setIcon(AppIcons::icon(QStringLiteral("add"), AppColors::primary, 18));
    }
    connect(m_addAccount, &QPushButton::clicked, this, &ContactInfoScreen::addBankAccount);
    accountsHeader->addWidget(m_addAccount);
    column->addLayout(accountsHeader);
    column->addWidget(buildAccountList());

    m_save = new BusyButton(QStringLiteral("İletişim Bilgilerini Güncelle"), BusyButton::Spinner::replacesIcon);
    m_save->setButtonIcon(AppIcons::icon(QStringLiteral("save"), AppColors::white, 20));
    startsRequest(m_save, [this] { return updateContactInfo(); });
    if (isDesktop()) {
        auto* saveRow = new QHBoxLayout;
        saveRow->addStretch(1);
        m_save->setMinimumWidth(280);
        saveRow->addWidget(m_save);
        column->addLayout(saveRow);

        auto* note = new TintedBox(AppColors::success);
        auto* noteRow = new QHBoxLayout;
        noteRow->addWidget(new IconView(QStringLiteral("info_outline"), AppColors::success, 20), 0, Qt::AlignTop);
        QLabel* noteLabel = AppTypography::bodySmall().withColor(AppColors::textPrimary).label(noteText(false));
        noteLabel->setObjectName(QStringLiteral("contactEditorNote"));
        noteLabel->setWordWrap(true);
        noteRow->addWidget(noteLabel, 1);
        note->rows()->addLayout(noteRow);
        column->addWidget(note);
    } else {
        column->addWidget(m_save);
        QLabel* noteLabel =
            AppTypography::bodySmall().withColor(AppColors::textSecondary).withItalic().label(noteText(true));
        noteLabel->setObjectName(QStringLiteral("contactEditorNote"));
        noteLabel->setWordWrap(true);
        column->addWidget(noteLabel);
    }
    return panel;
}

// The frame is made once and stays; its layout is kept in m_accountRows so that refreshAccounts()
// can replace the contents without rebuilding the form.
QWidget* ContactInfoScreen::buildAccountList()
{
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("bankAccountBox"));
    box->setStyleSheet(QStringLiteral("#bankAccountBox { border: 1px solid %1; border-radius: %2px; background: white; }")
                           .arg(AppColors::css(AppColors::border))
                           .arg(AppSpacing::borderRadiusS));
    m_accountRows = Box::column(box, {0, 0, 0, 0}, 0);
    return box;
}

// The row stores its position, not the account, in its edit and delete handlers. A row is
// therefore valid only until the list changes, and each change must be followed by
// refreshAccounts().
QWidget* ContactInfoScreen::buildAccountRow(int index, const BankAccount& account)
{
    auto* row = new QFrame;
    row->setObjectName(QStringLiteral("bankAccountRow"));
    // The line above a row is skipped for the first one, where the box's own border already is.
    // Three accounts thus get two separators.
    if (index > 0)
        row->setStyleSheet(QStringLiteral("#bankAccountRow { border-top: 1px solid %1; }")
                               .arg(AppColors::css(AppColors::border)));
    auto* line = Box::row(row, {12, 10, 8, 10}, 12);
    line->addWidget(new IconView(QStringLiteral("account_balance"), AppColors::primary, 22));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* name = (isDesktop() ? AppTypography::bodyMedium().withWeight(600) : AppTypography::bodyMedium())
                       .withColor(AppColors::textPrimary)
                       .label(account.bankName);
    name->setObjectName(QStringLiteral("bankName"));
    texts->addWidget(name);
    QLabel* iban = new QLabel(account.iban);
    iban->setObjectName(QStringLiteral("bankIban"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(13);
    iban->setFont(mono);
    iban->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(AppColors::textSecondary)));
    texts->addWidget(iban);
    line->addLayout(texts, 1);

    if (isDesktop()) {
        auto* edit = new IconButton(QStringLiteral("edit"), AppColors::info, QStringLiteral("Düzenle"), 20);
        connect(edit, &QToolButton::clicked, this, [this, index] { editBankAccount(index); });
        auto* remove = new IconButton(QStringLiteral("delete"), AppColors::error, QStringLiteral("Sil"), 20);
        connect(remove, &QToolButton::clicked, this, [this, index] { deleteBankAccount(index); });
        line->addWidget(edit);
        line->addWidget(remove);
    } else {
        auto* more = new IconButton(QStringLiteral("more_vert"), AppColors::textSecondary, QString(), 20);
        // The button is the menu's parent because setMenu() doesn't take ownership; this way the
        // menu goes when the row is removed.
        auto* menu = new QMenu(more);
        menu->addAction(AppIcons::icon(QStringLiteral("edit"), AppColors::textPrimary, 18), QStringLiteral("Düzenle"),
                        this, [this, index] { editBankAccount(index); });
        menu->addAction(AppIcons::icon(QStringLiteral("delete"), AppColors::error, 18),
                                          QStringLiteral("Sil"), this, [this, index] { deleteBankAccount(index); });
        more->setMenu(menu);
        // Opens the menu on a plain click. With the default mode of a tool button the user would
        // have to press and hold.
        more->setPopupMode(QToolButton::InstantPopup);
        line->addWidget(more);
    }
    return row;
}

// Rebuilds all rows from m_accounts instead of patching single ones, which keeps the index held by
// each row's handlers equal to its place in the list.
void ContactInfoScreen::refreshAccounts()
{
    // takeAt(0) returns null once the layout is empty, which ends the loop. The taken item belongs
    // to the caller and is deleted here, but it doesn't own its widget, so that is released
    // separately. deleteLater() waits for the event loop, so a row isn't destroyed while one of
    // its own handlers may still be running.
    while (QLayoutItem* item = m_accountRows->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    if (m_accounts.isEmpty()) {
        QLabel* empty = AppTypography::bodyMedium().withColor(AppColors::textSecondary)
                            .label(QStringLiteral("Henüz banka hesabı eklenmemiş"));
        empty->setObjectName(QStringLiteral("noBankAccounts"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setContentsMargins(16, 20, 16, 20);
        m_accountRows->addWidget(empty);
        return;
    }
    for (int i = 0; i < m_accounts.size(); ++i)
        m_accountRows->addWidget(buildAccountRow(i, m_accounts[i]));
}

QPushButton* ContactInfoScreen::saveButton() const { return m_save; }

// While busy the spinner page replaces the form, so nothing can be edited during a request. The
// save button also depends on m_loaded, so that flag must be up to date before this is called.
void ContactInfoScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_stack->setCurrentIndex(busy ? 0 : 1);
    m_save->setEnabled(!busy && m_loaded);
}

// Works out the save button by the same rule as setBusy(), so the two can be called in either
// order once m_loaded is set.
void ContactInfoScreen::setLoadFailed(bool failed)
{
    m_loadError->setVisible(failed);
    m_save->setEnabled(!m_busy && m_loaded);
}

// The empty continuation is deliberate: loadContactInfo() updates the screen itself and reports
// its own failures.
void ContactInfoScreen::onFirstFrame() { QCoro::connect(loadContactInfo(), this, [] {}); }

// Reads the stored record and puts it into the form, replacing whatever the fields and the account
// list held. A failure leaves those contents alone but blocks saving until a later load succeeds.
OwnedTask<void> ContactInfoScreen::loadContactInfo()
{
    // The pointer turns null when the screen is destroyed. The user can leave while the request is
    // pending, and after the await the members may be used only if it is still set.
    QPointer<ContactInfoScreen> self(this);
    setBusy(true);
    std::optional<ContactInfo> stored;
    bool failed = false;
    try {
        stored = co_await m_contacts.readStoredContactInfo();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading contact info"), e);
        failed = true;
    }
    if (!self)
        co_return;
    if (failed) {
        // Cleared before setBusy(false), which reads it: the form comes back with the error box
        // and retry button, but with saving disabled.
        m_loaded = false;
        setBusy(false);
        setLoadFailed(true);
        showErrorMessage(kLoadFailed);
        co_return;
    }
    // nothing stored yet: the defaults, which a save then stores
    const ContactInfo info = stored ? *stored : m_contacts.defaultContactInfo();
    m_phone->setText(info.phone);
    m_email->setText(info.email);
    m_address->setText(info.address);
    m_hours->setText(info.workingHours);
    m_accounts = info.bankAccounts;
    refreshAccounts();
    // Set before setBusy(false), or the form would return with its save button still disabled.
    m_loaded = true;
    setBusy(false);
    setLoadFailed(false);
    Logger::info(QStringLiteral("Contact info loaded successfully"));
}

// The accounts come from m_accounts, not from widgets, because the rows only display them. The
// other four values are taken from the fields as they stand.
ContactInfo ContactInfoScreen::recordFromForm() const
{
    ContactInfo info;
    info.phone = m_phone->text();
    info.email = m_email->text();
    info.address = m_address->text();
    info.workingHours = m_hours->text();
    info.bankAccounts = m_accounts;
    return info;
}

// Sends the whole form as one record. On failure the fields and accounts are kept and m_loaded
// stays true, so the user can press save again without retyping.
OwnedTask<void> ContactInfoScreen::updateContactInfo()
{
    // Covers calls that don't depend on the button's state: no second request starts while one is
    // running, and nothing is stored before a record has been loaded.
    if (m_busy || !m_loaded)
        co_return;
    QPointer<ContactInfoScreen> self(this);
    setBusy(true);
    // Held in a local, so it stays alive in the coroutine while the service works on it,
    // independent of the screen.
    const ContactInfo record = recordFromForm();
    bool stored = false;
    try {
        co_await m_contacts.updateContactInfo(record);
        stored = true;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error updating contact information"), e);
    }
    if (!self)
        co_return;
    setBusy(false);
    if (stored) {
        showSuccessMessage(QStringLiteral("İletişim bilgileri güncellendi"));
        Logger::info(QStringLiteral("Contact information updated successfully"));
    } else {
        showErrorMessage(QStringLiteral("İletişim bilgileri güncellenirken bir hata oluştu"));
    }
}

// The index -1 stands for "no row"; the dialog's save handler appends when there is no account and
// doesn't look at it.
void ContactInfoScreen::addBankAccount() { showBankAccountDialog(std::nullopt, -1); }

void ContactInfoScreen::editBankAccount(int index)
{
    if (index >= 0 && index < m_accounts.size())
        showBankAccountDialog(m_accounts[index], index);
}

// One dialog serves both adding and editing: an account passed in means editing and prefills the
// fields, an empty optional means adding. Confirming changes only m_accounts, and the contact
// record is stored later by updateContactInfo().
void ContactInfoScreen::showBankAccountDialog(std::optional<BankAccount> account, int index)
{
    const bool adding = !account.has_value();
    auto* dialog = new AppDialog({.title = adding ? QStringLiteral("Banka Hesabı Ekle")
                                                  : QStringLiteral("Banka Hesabı Düzenle"),
                                  .width = 440},
                                 this);
    QVBoxLayout* fields = dialog->contentColumn(12);
    auto* name = new FormTextField({.label = QStringLiteral("Banka Adı"), .hint = QStringLiteral("Örn: Ziraat Bankası")});
    auto* iban = new FormTextField({.label = QStringLiteral("IBAN"),
                                    .hint = QStringLiteral("TR00 0000 0000 0000 0000 0000 00"),
                                    .inputHints = Qt::ImhUppercaseOnly});
    name->setObjectName(QStringLiteral("bankNameField"));
    iban->setObjectName(QStringLiteral("ibanField"));
    if (account) {
        name->setText(account->bankName);
        iban->setText(account->iban);
    }
    fields->addWidget(name);
    fields->addWidget(iban);
    dialog->addAction(QStringLiteral("İptal"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    dialog->addAction(QStringLiteral("Kaydet"), AppDialog::ActionStyle::filled, [this, dialog, name, iban, index, adding] {
        const QString bankName = name->text().trimmed();
        const QString number = iban->text().trimmed();
        // Both values are trimmed first, so a field with only spaces counts as empty. Returning
        // without accept() leaves the dialog open with the input intact.
        if (bankName.isEmpty() || number.isEmpty()) {
            showErrorMessage(QStringLiteral("Lütfen tüm alanları doldurun"));
            return;
        }
        const BankAccount changed{bankName, number};
        // The index was captured when the dialog opened, so it is checked again against the
        // current list. With two accounts, 0 and 1 replace an entry, while 2 would change nothing.
        if (adding)
            m_accounts.append(changed);
        else if (index >= 0 && index < m_accounts.size())
            m_accounts[index] = changed;
        dialog->accept();
        refreshAccounts();
    });
    m_dialog = dialog;
    dialog->openAndForget();
}

// Asks before removing, and checks the index both now and when the user confirms. As with editing,
// the removal reaches the service only with the next save.
void ContactInfoScreen::deleteBankAccount(int index)
{
    if (index < 0 || index >= m_accounts.size())
        return;
    auto* dialog = new AppDialog({.title = QStringLiteral("Banka Hesabını Sil")}, this);
    QLabel* text = AppTypography::bodyMedium().withColor(AppColors::textPrimary)
                       .label(QStringLiteral("Bu banka hesabını silmek istediğinizden emin misiniz?"));
    text->setWordWrap(true);
    dialog->setContent(text);
    dialog->addAction(QStringLiteral("İptal"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    QPushButton* remove = dialog->addAction(QStringLiteral("Sil"), AppDialog::ActionStyle::text, [this, dialog, index] {
        if (index >= 0 && index < m_accounts.size())
            m_accounts.removeAt(index);
        dialog->accept();
        // Removal shifts the later entries: of three accounts, deleting index 1 moves the one at 2
        // to 1. Without the rebuild its row would still act on index 2, now out of range.
        refreshAccounts();
    });
    remove->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(AppColors::css(AppColors::error)));
    m_dialog = dialog;
    dialog->openAndForget();
}

void ContactInfoScreen::showSuccessMessage(const QString& message) { SnackBar::success(this, message); }

void ContactInfoScreen::showErrorMessage(const QString& message) { SnackBar::error(this, message); }
