#include "screens/contracts/contracts_list_hub_screen.h"

#include "components/app_dialog.h"
#include "components/icon_widgets.h"
#include "components/menu_entry_card.h"
#include "components/snack_bar.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "platform/core/preferences.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/logger.h"
#include "widgets/app_bars.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

struct ContractsHubEntry {
    const char* icon;
    const char* title;
    const char* description;
    const char* info;
};

// The hub's entries, each with the text of its information dialog.
const ContractsHubEntry kContractsHubEntries[] = {
    {"person_add_alt", "Yeni Müşteri Sözleşmesi", "Yeni müşteri ve bina için sözleşme oluşturun",
     "Sisteme kayıtlı olmayan yeni bir müşteri için müşteri, bina ve asansör bilgilerini girerek bakım sözleşmesi "
     "oluşturursunuz. Sözleşme müşteri ve teknisyen imzasıyla tamamlanır."},
    {"add_business", "Yeni Bina Sözleşmesi", "Mevcut müşterinin yeni binası için sözleşme",
     "Sistemde kayıtlı bir müşterinin yeni binası için bakım sözleşmesi oluşturursunuz. Müşteri bilgileri mevcut "
     "kayıttan alınır."},
    {"description", "Sözleşme Listesi", "Tüm sözleşmeleri görüntüleyin ve arayın",
     "Görmeye yetkili olduğunuz tüm sözleşmeleri listeler; durumlarına ve garantilerine göre filtreleyebilir, "
     "ayrıntılarını açabilirsiniz."},
    {"group_add", "Müşteri Ekle", "Sözleşmesiz yeni müşteri kaydı",
     "Sözleşme oluşturmadan önce yeni bir müşteriyi hızlıca sisteme kaydedersiniz."},
};

} // namespace

ContractsScreen::ContractsScreen(ContractsListDeps deps, QString technicianId, const ScreenContext& context, QWidget* parent)
    : Screen(context, parent)
    , m_deps(std::move(deps))
    , m_technicianId(std::move(technicianId))
{
    setObjectName(QStringLiteral("contractsHubScreen"));
    auto* appBar = new CustomAppBar({.title = QStringLiteral("Sözleşme İşlemleri")});
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("contractsHubContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(12);

    m_guide = new QFrame;
    m_guide->setObjectName(QStringLiteral("contractsGuideCard"));
    m_guide->setStyleSheet(QStringLiteral("#contractsGuideCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
                               .arg(AppColors::css(AppColors::withOpacity(AppColors::primary, 6)),
                                    AppColors::css(AppColors::withOpacity(AppColors::primary, 25))));
    auto* guide = new QVBoxLayout(m_guide);
    guide->setContentsMargins(16, 12, 8, 14);
    guide->setSpacing(8);
    auto* guideTitle = new QHBoxLayout;
    guideTitle->setSpacing(8);
    guideTitle->addWidget(new IconView(QStringLiteral("lightbulb"), AppColors::primary, 22));
    guideTitle->addWidget(AppTypography::titleSmall().withWeight(600).withColor(AppColors::primary).label(
                              QStringLiteral("Sözleşme İşlemleri Rehberi")),
                          1);
    m_guideClose = new IconButton(QStringLiteral("close"), AppColors::textSecondary, QStringLiteral("Kapat"), 20);
    m_guideClose->setObjectName(QStringLiteral("contractsGuideClose"));
    connect(m_guideClose, &IconButton::clicked, this, &ContractsScreen::dismissInfoCard);
    guideTitle->addWidget(m_guideClose);
    guide->addLayout(guideTitle);
    QLabel* guideText = AppTypography::bodySmall().withColor(AppColors::textPrimary).label(
        QStringLiteral("• Yeni müşteri için \"Yeni Müşteri Sözleşmesi\", kayıtlı müşterinin yeni binası için "
                       "\"Yeni Bina Sözleşmesi\" ile başlayın.\n"
                       "• Sözleşmeler müşteri ve teknisyen imzasıyla tamamlanır.\n"
                       "• Her işlemin yanındaki bilgi simgesi ne yaptığını anlatır."));
    guideText->setWordWrap(true);
    guide->addWidget(guideText);
    column->addWidget(m_guide);

    for (const ContractsHubEntry& e : kContractsHubEntries) {
        const QString title = QString::fromUtf8(e.title);
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        ClickableFrame* card = menuEntryCard({.icon = QString::fromUtf8(e.icon),
                                              .title = title,
                                              .description = QString::fromUtf8(e.description)});
        card->setObjectName(QStringLiteral("contractsHubEntry"));
        connect(card, &ClickableFrame::clicked, this, [this, title] { openEntry(title); });
        row->addWidget(card, 1);
        auto* info = new IconButton(QStringLiteral("info_outline"), AppColors::primary, QStringLiteral("Bilgi"), 22);
        info->setObjectName(QStringLiteral("contractsHubInfo"));
        connect(info, &IconButton::clicked, this, [this, title] { showEntryInfo(title); });
        row->addWidget(info);
        column->addLayout(row);
        m_entries.append({title, card});
    }
    column->addStretch(1);

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("contractsHubPage"));
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(QStringLiteral("#contractsHubPage { background: %1; }").arg(AppColors::css(AppColors::background)));
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->addWidget(verticalScrollArea(content, page));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(appBar, page));
}

void ContractsScreen::onFirstFrame() { loadInfoCardState(); }

void ContractsScreen::loadInfoCardState()
{
    Preferences& prefs = m_deps.preferences ? *m_deps.preferences : Preferences::instance();
    m_infoDismissed = prefs.getBool(kInfoDismissedKey).value_or(false);
    m_guide->setVisible(!m_infoDismissed);
}

void ContractsScreen::dismissInfoCard()
{
    Preferences& prefs = m_deps.preferences ? *m_deps.preferences : Preferences::instance();
    prefs.setBool(kInfoDismissedKey, true);
    m_infoDismissed = true;
    m_guide->hide();
}

ClickableFrame* ContractsScreen::entry(const QString& title) const
{
    for (const auto& [name, card] : m_entries)
        if (name == title)
            return card;
    return nullptr;
}

void ContractsScreen::push(const QString& screen, const QVariantMap& args)
{
    PageNavigator* navigator = pages();
    if (!navigator || !m_deps.page)
        return;
    navigator->push(m_deps.page(screen, args), [](const QVariant&) {});
}

void ContractsScreen::openEntry(const QString& title)
{
    if (title == QStringLiteral("Sözleşme Listesi")) {
        push(QStringLiteral("ContractsListScreen"), {{QStringLiteral("isDesktop"), false}});
        return;
    }
    if (m_technicianId.isEmpty()) {
        Logger::error(QStringLiteral("ContractsScreen: Technician ID passed is empty!"));
        SnackBar::show(this, QStringLiteral("Teknisyen bilgisi alınamadı!"), SnackKind::info, 4000);
        return;
    }
    if (title == QStringLiteral("Müşteri Ekle"))
        push(QStringLiteral("TechnicianAddCustomerScreen"), {{QStringLiteral("technicianId"), m_technicianId}});
    else if (title == QStringLiteral("Yeni Müşteri Sözleşmesi") || title == QStringLiteral("Yeni Bina Sözleşmesi"))
        push(QStringLiteral("ContractStepperScreen"),
             {{QStringLiteral("existingCustomerId"), QVariant()},
              {QStringLiteral("isExistingCustomer"), title == QStringLiteral("Yeni Bina Sözleşmesi")},
              {QStringLiteral("technicianId"), m_technicianId},
              {QStringLiteral("withContractFormProvider"), true}});
}

AppDialog* ContractsScreen::showEntryInfo(const QString& title)
{
    QString text;
    for (const ContractsHubEntry& e : kContractsHubEntries)
        if (QString::fromUtf8(e.title) == title)
            text = QString::fromUtf8(e.info);
    auto* dialog = new AppDialog({.title = title, .icon = QStringLiteral("info_outline"), .iconColor = AppColors::primary,
                                  .width = 380},
                                 this);
    dialog->setObjectName(QStringLiteral("contractsHubInfoDialog"));
    QLabel* body = AppTypography::bodyMedium().label(text);
    body->setWordWrap(true);
    dialog->setContent(body);
    dialog->addAction(QStringLiteral("Tamam"), AppDialog::ActionStyle::text, [dialog] { dialog->accept(); });
    dialog->openAndForget();
    return dialog;
}
