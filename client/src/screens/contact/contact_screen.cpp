#include "screens/contact/contact_screen.h"

#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "layouts/snack_bar.h"
#include "layouts/page_scaffold.h"
#include "platform/core/file_facilities.h"
#include "services/contact_service.h"
#include "theme/app_colors.h"
#include "theme/app_spacing.h"
#include "theme/app_theme.h"
#include "theme/app_typography.h"
#include "utils/logger.h"
#include "components/app_bars.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QUrlQuery>
#include <QVBoxLayout>

QUrl ContactScreen::mapUrl()
{
    QUrl url(QStringLiteral("https://maps.google.com/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("q"), QStringLiteral("Istanbul"));
    url.setQuery(query);
    return url;
}

ContactScreen::ContactScreen(ContactService& contacts, QWidget* parent)
    : Screen(ScreenContext::page(), parent), m_contacts(contacts)
{
    CustomAppBar::Options bar;
    bar.title = QStringLiteral("İletişim");
    bar.onRefresh = [this] { QCoro::connect(loadContactInfo(), this, [] {}); };
    auto* appBar = new CustomAppBar(bar);

    auto* body = new QWidget;
    m_stack = new QStackedLayout(body);
    auto* loading = new QWidget;
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new LoadingIndicator(36), 0, Qt::AlignCenter);
    m_stack->addWidget(loading);

    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("contactContent"));
    m_sections = Box::column(m_content, {16, 16, 16, 24}, 24);
    auto* scroll = verticalScrollArea(m_content, body);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #contactContent { background: %1; }")
                              .arg(AppColors::css(AppColors::background)));
    m_stack->addWidget(scroll);

    auto* layout = Box::column(this, {0, 0, 0, 0});
    layout->addWidget(new PageScaffold(appBar, body));
}

void ContactScreen::onFirstFrame() { QCoro::connect(loadContactInfo(), this, [] {}); }

OwnedTask<void> ContactScreen::loadContactInfo()
{
    QPointer<ContactScreen> self(this);
    m_loading = true;
    m_stack->setCurrentIndex(0);
    ContactInfo info;
    try {
        info = co_await m_contacts.getContactInfo();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading contact information"), e);
        if (!self)
            co_return;
        info = m_contacts.defaultContactInfo();
    }
    if (!self)
        co_return;
    showInfo(info);
}

void ContactScreen::showInfo(const ContactInfo& info)
{
    m_info = info;
    m_loading = false;
    while (QLayoutItem* item = m_sections->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    const QString phone = info.phone;
    const QString email = info.email;
    m_sections->addWidget(buildSection(
        QStringLiteral("Şirket Bilgileri"),
        {
            {QStringLiteral("phone"), QStringLiteral("Telefon"), phone,
             [this, phone] { makePhoneCall(QString(phone).remove(QLatin1Char(' '))); }},
            {QStringLiteral("email"), QStringLiteral("E-posta"), email, [this, email] { sendEmail(email); }},
            {QStringLiteral("location_on"), QStringLiteral("Adres"), info.address, [this] { openMap(); }},
            {QStringLiteral("access_time"), QStringLiteral("Çalışma Saatleri"), info.workingHours, {}},
        }));
    if (!info.bankAccounts.isEmpty()) {
        QList<Row> accounts;
        for (const BankAccount& account : info.bankAccounts) {
            const QString iban = account.iban;
            const QString label = account.bankName + QStringLiteral(" IBAN");
            accounts.append({QStringLiteral("account_balance"), account.bankName, iban,
                             [this, iban, label] { copyToClipboard(iban, label); }});
        }
        m_sections->addWidget(buildSection(QStringLiteral("Banka Hesapları"), accounts));
    }
    m_sections->addStretch(1);
    m_stack->setCurrentIndex(1);
}

QWidget* ContactScreen::buildSection(const QString& title, const QList<Row>& rows)
{
    auto* section = new QWidget;
    auto* column = Box::column(section, {0, 0, 0, 0}, 8);
    column->addWidget(AppTypography::titleMedium().withWeight(700).withColor(AppColors::primary).label(title));

    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("contactCard"));
    card->setStyleSheet(QStringLiteral("#contactCard { background: white; border-radius: %1px; }")
                            .arg(AppSpacing::borderRadiusM));
    AppTheme::applyShadow(card);
    auto* cardRows = Box::column(card, {0, 4, 0, 4}, 0);
    for (int i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            auto* divider = new QFrame;
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background: %1; margin: 0px 16px;")
                                       .arg(AppColors::css(AppColors::withOpacity(AppColors::border, 60))));
            cardRows->addWidget(divider);
        }
        cardRows->addWidget(buildContactTile(rows[i]));
    }
    column->addWidget(card);
    return section;
}

QWidget* ContactScreen::buildContactTile(const Row& row)
{
    QFrame* tile = nullptr;
    if (row.onTap) {
        auto* clickable = new ClickableFrame;
        connect(clickable, &ClickableFrame::clicked, this, row.onTap);
        tile = clickable;
    } else {
        tile = new QFrame;
    }
    tile->setObjectName(QStringLiteral("contactTile"));
    tile->setProperty("tileTitle", row.title);
    auto* line = Box::row(tile, {16, 12, 16, 12}, 16);
    line->addWidget(new IconBox(row.icon, AppColors::primary, AppColors::withOpacity(AppColors::primary, 10), 40, 22,
                                AppSpacing::borderRadiusS),
                    0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(AppTypography::bodyMedium().withWeight(700).withColor(AppColors::textPrimary).label(row.title));
    QLabel* value = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(row.value);
    value->setObjectName(QStringLiteral("tileValue"));
    value->setWordWrap(true);
    value->setTextInteractionFlags(Qt::NoTextInteraction);
    texts->addWidget(value);
    line->addLayout(texts, 1);
    if (row.onTap) {
        auto* arrow = new IconView(QStringLiteral("arrow_forward_ios"), AppColors::textSecondary, 16);
        arrow->setObjectName(QStringLiteral("tileArrow"));
        line->addWidget(arrow, 0, Qt::AlignVCenter);
    }
    return tile;
}

namespace {
// Asks first whether a program takes the link; nothing happens when none does.
void contactOpenIfPossible(const QUrl& url)
{
    UrlOpener& opener = UrlOpener::shared();
    if (opener.canOpen(url))
        opener.open(url);
}

QUrl contactSchemeUrl(const QString& scheme, const QString& path)
{
    QUrl url;
    url.setScheme(scheme);
    url.setPath(path);
    return url;
}
} // namespace

void ContactScreen::makePhoneCall(const QString& phone) { contactOpenIfPossible(contactSchemeUrl(QStringLiteral("tel"), phone)); }

void ContactScreen::sendEmail(const QString& address)
{
    contactOpenIfPossible(contactSchemeUrl(QStringLiteral("mailto"), address));
}

void ContactScreen::openMap() { contactOpenIfPossible(mapUrl()); }

void ContactScreen::copyToClipboard(const QString& text, const QString& label)
{
    QGuiApplication::clipboard()->setText(text);
    SnackBar::show(this, label + QStringLiteral(" kopyalandı"), SnackKind::brand, 2000);
}
