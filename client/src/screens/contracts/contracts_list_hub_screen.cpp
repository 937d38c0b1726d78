/*
 * Builds the hub as one scrolled column: a guide card, then one card for each row of a fixed
 * table, each with an information button. The title text ties the parts together: a click on a
 * card hands its title to openEntry, which picks the page to push, and a click on the button hands
 * it to showEntryInfo, which looks up the dialog's text. The guide card is built in the
 * constructor, but its saved dismissal is read in onFirstFrame, under the same key that
 * dismissInfoCard writes.
 */
#include "screens/contracts/contracts_list_hub_screen.h"

#include "components/app_dialog.h"
#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "components/menu_entry_card.h"
#include "layouts/snack_bar.h"
#include "screens/contracts/contract_card_list.h"
#include "theme/app_theme.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "platform/core/preferences.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/logger.h"
#include "components/app_bars.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The strings are UTF-8 literals, turned into QString where they are used. The title is more than
// a caption: openEntry, showEntryInfo and entry compare it whole, so a change of wording here has
// to be made in openEntry's comparisons too, or the card's click matches no branch.
struct ContractsHubEntry {
    const char* icon;
    const char* title;
    const char* description;
    const char* info;
};

// The hub's entries, each with the text of its information dialog.
const ContractsHubEntry kContractsHubEntries[] = {
    {"person_add", "Yeni Müşteri Sözleşmesi", "Sistemde kayıtlı olmayan yeni müşteriler için",
     "Sistemde kayıtlı olmayan müşterilerin ilk defa yapılacak sözleşme işlemleri için kullanılır. Eski müşteriler için "
     "kullanılmaz, sıfırdan müşteri bilgileri alınır!"},
    {"person_search", "Yeni Yapı Sözleşmesi", "Mevcut müşterilere yeni yapı eklemek için",
     "Sistemde kayıtlı olan müşteriler için yeni yapı sözleşmesi oluşturur. Daha önce başka yapısı kayıt edilmiş "
     "müşterilere farklı bir yapı sözleşmesi oluşturmak için kullanılır. Müşteri bilgileri tekrar alınmaz, kayıtlı "
     "müşteri seçilir!"},
    {"list", "Sözleşme Listesi", "Sözleşmeleri görüntüle ve yenileme yap",
     "Atandığınız tüm yapıların sözleşmeleri gösterilir, sözleşme yenileme işlemleri bu ekran üzerinden yapılır."},
    {"person_add_alt_1", "Müşteri Ekle", "Sisteme yeni müşteri kaydı oluştur",
     "Sistemde kayıtlı olmayan yeni bir müşteri eklemek için kullanılır. Eklenen müşteri daha sonra sözleşme "
     "işlemlerinde kullanılabilir."},
};

// Text for the guide card alone, the bullet sign included. It repeats titles and descriptions of
// the table above and nothing links the two, so a renamed or added entry has to be entered in
// both.
const std::pair<const char*, const char*> kContractsHubBullets[] = {
    {"• Yeni Müşteri Sözleşmesi", "Sistemde kayıtlı olmayan müşteriler için"},
    {"• Yeni Yapı Sözleşmesi", "Mevcut müşterilere yeni yapı eklemek için"},
    {"• Sözleşme Listesi", "Sözleşmeleri görüntüle ve yenileme yap"},
    {"• Müşteri Ekle", "Sisteme yeni müşteri kaydı oluştur"},
};

} // namespace

ContractsScreen::ContractsScreen(ContractsListDeps deps, QString technicianId, const ScreenContext& context, QWidget* parent)
    : Screen(context, parent)
    , m_deps(std::move(deps))
    , m_technicianId(std::move(technicianId))
{
    setObjectName(QStringLiteral("contractsHubScreen"));
    auto* appBar = new CustomAppBar({.title = QStringLiteral("Sözleşmeler")});
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("contractsHubContent"));
    content->setMaximumWidth(1200);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = Box::column(content, {16, 16, 16, 24}, 12);

    // Built whatever the saved choice is; loadInfoCardState shows or hides it later and uses the
    // pointer without a null check, so it has to exist by the first frame.
    m_guide = new QFrame;
    m_guide->setObjectName(QStringLiteral("contractsGuideCard"));
    m_guide->setProperty("card", true);
    AppTheme::applyShadow(m_guide, 1);
    auto* guide = Box::column(m_guide, {16, 12, 8, 14}, 6);
    auto* guideTitle = new QHBoxLayout;
    guideTitle->setSpacing(8);
    guideTitle->addWidget(new IconView(QStringLiteral("info"), AppColors::primary, 22));
    // Stretch 1 gives the title the spare width of the row, which pushes the close button, added
    // with 0, to the right edge.
    guideTitle->addWidget(AppTypography::titleSmall().withWeight(700).withColor(AppColors::textPrimary).label(
                              QStringLiteral("Sözleşme İşlemleri Rehberi")),
                          1);
    m_guideClose = new IconButton(QStringLiteral("close"), AppColors::textSecondary, QStringLiteral("Kapat"), 20);
    m_guideClose->setObjectName(QStringLiteral("contractsGuideClose"));
    connect(m_guideClose, &IconButton::clicked, this, &ContractsScreen::dismissInfoCard);
    guideTitle->addWidget(m_guideClose, 0, Qt::AlignTop);
    guide->addLayout(guideTitle);
    for (const auto& [label, description] : kContractsHubBullets)
        guide->addWidget(buildInfoBullet(QString::fromUtf8(label), QString::fromUtf8(description)));
    auto* tip = new QFrame;
    tip->setObjectName(QStringLiteral("contractsGuideTip"));
    // The selector names the frame, so the background and radius stay off the icon and the label
    // inside it; a bare rule would pass down to them.
    tip->setStyleSheet(QStringLiteral("#contractsGuideTip { background: %1; border-radius: 8px; }")
                           .arg(AppColors::css(AppColors::withOpacity(AppColors::primary, 6))));
    auto* tipRow = Box::row(tip, {10, 8, 10, 8}, 8);
    tipRow->addWidget(new IconView(QStringLiteral("lightbulb"), AppColors::warning, 18));
    QLabel* tipText = AppTypography::bodySmall().withColor(AppColors::textPrimary).label(
        QStringLiteral("Detaylı bilgi için başlıklardaki ℹ️ simgesine tıklayın"));
    tipText->setWordWrap(true);
    tipRow->addWidget(tipText, 1);
    guide->addSpacing(4);
    guide->addWidget(tip);
    column->addWidget(m_guide);

    // m_entries and m_infoButtons grow together in table order, so index 2 of infoButtons()
    // belongs to the third entry, the contracts list.
    for (const ContractsHubEntry& e : kContractsHubEntries) {
        const QString title = QString::fromUtf8(e.title);
        auto* info = new IconButton(QStringLiteral("info_outline"), AppColors::primary, QStringLiteral("Bilgi"), 22);
        info->setObjectName(QStringLiteral("contractsHubInfo"));
        // The title is captured by value: the local ends with this turn of the loop, while the
        // click comes later.
        connect(info, &IconButton::clicked, this, [this, title] { showEntryInfo(title); });
        ClickableFrame* card = menuEntryCard({.icon = QString::fromUtf8(e.icon),
                                              .title = title,
                                              .description = QString::fromUtf8(e.description),
                                              .beforeChevron = info});
        card->setObjectName(QStringLiteral("contractsHubEntry"));
        connect(card, &ClickableFrame::clicked, this, [this, title] { openEntry(title); });
        column->addWidget(card);
        m_entries.append({title, card});
        m_infoButtons.append(info);
    }
    // Takes up the height left over, so the cards keep to the top in a tall window.
    column->addStretch(1);

    // The brand band behind the top, the panel centred over it; the ground
    // scrolls with the panel and paints itself whole.
    auto* centred = new ContractsPageGround(96);
    centred->setObjectName(QStringLiteral("contractsHubGround"));
    auto* centredRow = Box::row(centred, {0, 0, 0, 0});
    centredRow->addWidget(content, 1, Qt::AlignHCenter);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("contractsHubPage"));
    auto* pageColumn = Box::column(page, {0, 0, 0, 0});
    pageColumn->addWidget(verticalScrollArea(centred, page));
    auto* layout = Box::column(this, {0, 0, 0, 0});
    layout->addWidget(new PageScaffold(appBar, page));
}

// Two spans in one label let the title and the description wrap as one paragraph. The four values
// go into a single arg call, which fills the markers in one pass, so a percent sign followed by a
// digit in a text is not taken for a marker. The escaping keeps < and & in a text from being read
// as markup.
QWidget* ContractsScreen::buildInfoBullet(const QString& label, const QString& description)
{
    QLabel* line = AppTypography::bodySmall().label(
        QStringLiteral("<span style=\"color:%1; font-weight:600;\">%2</span><span style=\"color:%3;\">: %4</span>")
            .arg(AppColors::css(AppColors::textPrimary), label.toHtmlEscaped(), AppColors::css(AppColors::textSecondary),
                 description.toHtmlEscaped()));
    line->setObjectName(QStringLiteral("contractsGuideBullet"));
    // Set outright rather than left to Qt's guess from the text; as plain text the tags and
    // entities would be shown as written.
    line->setTextFormat(Qt::RichText);
    line->setWordWrap(true);
    return line;
}

void ContractsScreen::onFirstFrame() { loadInfoCardState(); }

// Sets the flag and the card's visibility together and in both directions, so a further call also
// brings the card back if the key reads false by then.
void ContractsScreen::loadInfoCardState()
{
    // dismissInfoCard picks its store in the same way; the two have to agree, or a stored
    // dismissal would not be found again.
    Preferences& prefs = m_deps.preferences ? *m_deps.preferences : Preferences::instance();
    // A key without a value counts as not dismissed, so the card is shown until it has been closed
    // once.
    m_infoDismissed = prefs.getBool(kInfoDismissedKey).value_or(false);
    m_guide->setVisible(!m_infoDismissed);
}

// The write comes first, and the flag and the card change only after it has succeeded, so the
// screen does not claim a choice that was not stored.
void ContractsScreen::dismissInfoCard()
{
    Preferences& prefs = m_deps.preferences ? *m_deps.preferences : Preferences::instance();
    // a failed write leaves the card where it is
    if (!prefs.setBool(kInfoDismissedKey, true))
        return;
    m_infoDismissed = true;
    m_guide->hide();
}

// Matches the whole title, case included, and gives null for a title the table does not have.
ClickableFrame* ContractsScreen::entry(const QString& title) const
{
    for (const auto& [name, card] : m_entries)
        if (name == title)
            return card;
    return nullptr;
}

// The factory in the deps makes the page from its name and a map of arguments. Without a navigator
// or a factory the click does nothing. The page's result is dropped, as the hub shows only fixed
// texts that no page can change.
void ContractsScreen::push(const QString& screen, const QVariantMap& args)
{
    PageNavigator* navigator = pages();
    if (!navigator || !m_deps.page)
        return;
    navigator->push(m_deps.page(screen, args), [](const QVariant&) {});
}

void ContractsScreen::openEntry(const QString& title)
{
    // Comes before the id check because the list is given no technician id, so this entry works
    // with an empty one too.
    if (title == QStringLiteral("Sözleşme Listesi")) {
        push(QStringLiteral("ContractsListScreen"), {{QStringLiteral("isDesktop"), false}});
        return;
    }
    // The remaining pages get the id as an argument, so an empty one ends here with a log line and
    // a message instead of an opened form.
    if (m_technicianId.isEmpty()) {
        Logger::error(QStringLiteral("ContractsScreen: Technician ID passed is empty!"));
        SnackBar::show(this, QStringLiteral("Teknisyen bilgisi alınamadı!"), SnackKind::info, 4000);
        return;
    }
    // A title that matches none of the three branches opens nothing. The last branch passes the
    // same four arguments as ContractsListScreen::createNewContract, with an invalid QVariant for
    // the existing customer, so a change to them concerns both places.
    if (title == QStringLiteral("Müşteri Ekle"))
        push(QStringLiteral("TechnicianAddCustomerScreen"), {{QStringLiteral("technicianId"), m_technicianId}});
    else if (title == QStringLiteral("Yeni Yapı Sözleşmesi"))
        push(QStringLiteral("CustomerSelectionForContractScreen"), {{QStringLiteral("technicianId"), m_technicianId}});
    else if (title == QStringLiteral("Yeni Müşteri Sözleşmesi"))
        push(QStringLiteral("ContractStepperScreen"),
             {{QStringLiteral("existingCustomerId"), QVariant()},
              {QStringLiteral("isExistingCustomer"), false},
              {QStringLiteral("technicianId"), m_technicianId},
              {QStringLiteral("withContractFormProvider"), true}});
}

AppDialog* ContractsScreen::showEntryInfo(const QString& title)
{
    // Stays empty for a title that is not in the table; the dialog is opened all the same, with an
    // empty body.
    QString text;
    for (const ContractsHubEntry& e : kContractsHubEntries)
        if (QString::fromUtf8(e.title) == title)
            text = QString::fromUtf8(e.info);
    auto* dialog = new AppDialog({.title = title, .icon = QStringLiteral("info"), .iconColor = AppColors::primary,
                                  .width = 380},
                                 this);
    dialog->setObjectName(QStringLiteral("contractsHubInfoDialog"));
    QLabel* body = AppTypography::bodyMedium().label(text);
    body->setWordWrap(true);
    dialog->setContent(body);
    dialog->addAction(QStringLiteral("Anladım"), AppDialog::ActionStyle::text, [dialog] { dialog->accept(); });
    dialog->openAndForget();
    return dialog;
}
