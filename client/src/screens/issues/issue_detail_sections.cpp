/*
 * Builds the cards of an issue's detail page, each from what the store holds at the moment its
 * method is called. The new widgets have no parent yet, so the caller takes them over and places
 * them in a layout. No card follows the store afterwards: new data shows only once the card is
 * built again. Where there is nothing to show, some methods return null, which the caller has to
 * check, and others return a card holding a note. Wording, colours and visibility mostly come from
 * IssueDetailRules, while the buttons run the actions the screen passed in.
 */
#include "screens/issues/issue_detail_sections.h"

#include "components/busy_button.h"
#include "components/checklist_view.h"
#include "components/detail_card.h"
#include "components/detail_media.h"
#include "components/detail_sections.h"
#include "components/media_viewer.h"
#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "layouts/screen.h"
#include "screens/issues/issue_detail_rules.h"
#include "services/details/issue_detail_store.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace IDR = IssueDetailRules;

namespace {

const QColor kIdGrey(0x75, 0x75, 0x75);
const QColor kIdLightGrey(0x9E, 0x9E, 0x9E);
const QColor kIdText(0x33, 0x33, 0x33);
const QColor kIdRed(0xF4, 0x43, 0x36);
const QColor kIdApproved(0x38, 0x8E, 0x3C);

// One label and value line: small screen bold only when asked, desktop always bold.
DetailRow idRow(const QString& label, const QString& value, bool desktop, const QColor& valueColor = {},
                bool bold = false)
{
    // The condition reads as (desktop || bold) ? 700 : 400, since || binds tighter than the
    // conditional. A small-screen row therefore has weights 400 and 400, or 400 and 700 when bold
    // is asked for, and a desktop row has 500 and 700 whatever the flag says.
    return {QString(), label, value,
            {.valueColor = valueColor, .noIcon = true, .spacing = 12, .labelWeight = desktop ? 500 : 400,
             .valueWeight = desktop || bold ? 700 : 400, .margin = 3}};
}

QLabel* idBody(const QString& text, const QColor& color = kIdText)
{
    QLabel* l = AppTypography::bodyMedium().withColor(color).label(text);
    // Wrapping lets a long text grow downwards instead of forcing the card wider.
    l->setWordWrap(true);
    return l;
}

QLabel* idItalic(const QString& text, const QColor& color = kIdGrey)
{
    QLabel* l = idBody(text, color);
    // font() gives read access only, so the font is copied, changed and set back; the size and
    // weight from idBody are kept.
    QFont f = l->font();
    f.setItalic(true);
    l->setFont(f);
    return l;
}

// Kept apart from idEmpty because the photo cards pass the text and the look to addNote
// separately, while the section cards take both as one DetailNote.
DetailCard::Note idEmptyLook() { return {.name = QStringLiteral("idEmptyText")}; }
DetailNote idEmpty(const QString& text) { return {text, idEmptyLook()}; }

QPushButton* idTextButton(const QString& text, const QString& icon, const QString& name)
{
    auto* b = new QPushButton(AppIcons::icon(icon, AppColors::primary, 18), text);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setFlat(true);
    // The disabled state needs its own rule: the colour of the plain QPushButton rule would
    // otherwise hold for a disabled button too, and it would look as if it could be pressed.
    b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; font-weight: 600; border: none; "
                                    "padding: 4px 8px; min-height: 0; }"
                                    "QPushButton:hover { background: rgba(151, 0, 31, 0.06); border-radius: 6px; }"
                                    "QPushButton:disabled { background: transparent; color: %2; }")
                         .arg(AppColors::css(AppColors::primary), AppColors::css(kIdLightGrey)));
    return b;
}

// Sets only a white icon, no fill. Both users, errorView and repairBar, add a style sheet with the
// primary background and white text, and a new user has to do the same for the icon to show on a
// light page.
QPushButton* idFilledButton(const QString& text, const QString& icon, int iconSize, const QString& name)
{
    auto* b = new QPushButton(AppIcons::icon(icon, AppColors::white, iconSize), text);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// A media card titled by what it holds.
DetailCard* idMediaCard(const IDR::MediaHeader& header)
{
    // One video is enough for the mixed media icon; without any, the card carries the photo icon.
    auto* c = new DetailCard(header.title, header.hasVideo ? QStringLiteral("perm_media") : QStringLiteral("photo_library"));
    if (!header.subtitle.isEmpty())
        c->setSubtitle(header.subtitle, kIdGrey);
    return c;
}

} // namespace

// The options are copied, so a change such as updatingCosts turning true needs a new object and
// newly built cards. The store and the actions are held by reference: both have to outlive this
// object, and neither may be a temporary.
IssueDetailSections::IssueDetailSections(const IssueDetailStore& store, Screen* screen,
                                         const IssueDetailActions& actions, Options options)
    : m_store(store), m_screen(screen), m_actions(actions), m_options(options)
{
}

// Tries the sources in a fixed order: the name on the issue, then the unassigned text when there
// is no id either, then the name looked up by id. A missing name and an empty one count the same,
// as do a missing and an empty id.
QString IssueDetailSections::technicianText(const IssueDetailStore& store)
{
    const Issue& issue = store.issue();
    const QString name = issue.technicianName.value_or(QString());
    if (!name.isEmpty())
        return name;
    const QString id = issue.technicianId.value_or(QString());
    if (id.isEmpty())
        return IDR::unassignedText();
    // The lookup has three outcomes. For an id "t7", no value gives the loading text below, an
    // empty string gives lookupFailedText("t7"), and "Ali" is shown as it is. Testing only for
    // emptiness would mix up a lookup still waiting with one that failed.
    if (const std::optional<QString> looked = store.lookedUpName(id))
        return looked->isEmpty() ? IDR::lookupFailedText(id) : *looked;
    return QStringLiteral("Yükleniyor...");
}

DetailCard* IssueDetailSections::summaryCard() const
{
    const Issue& issue = m_store.issue();
    const bool desktop = m_options.desktop;
    auto* c = new DetailCard(QStringLiteral("Arıza Özeti"), QStringLiteral("info"));
    if (!issue.description.isEmpty()) {
        c->addParagraph(QStringLiteral("Arıza Açıklaması:"), issue.description);
        c->rows()->addSpacing(8);
    }
    // Text and colour come from one rule as a pair. The row also asks for bold, so the status
    // stands out on the small screen, where the other values have normal weight.
    const IDR::Coloured status = IDR::statusOf(issue.status);
    QList<DetailRow> rows{idRow(QStringLiteral("Durum"), status.text, desktop, status.color, true),
                          idRow(QStringLiteral("Bildirim Zamanı"), IDR::dateTime(issue.reportTime), desktop)};
    if (issue.startTime)
        rows.append(idRow(QStringLiteral("Başlangıç"), IDR::dateTime(*issue.startTime), desktop));
    // The start time has no such condition: a building manager still sees when the work began, but
    // not when it ended.
    if (issue.endTime && !m_options.openedByBuildingManager)
        rows.append(idRow(QStringLiteral("Bitiş"), IDR::dateTime(*issue.endTime), desktop));
    const QString technician = technicianText(m_store);
    rows.append(idRow(QStringLiteral("Teknisyen"), technician, desktop,
                      IDR::isGreyTechnicianText(technician) ? kIdLightGrey : AppColors::primary));
    rows.append(idRow(QStringLiteral("Kategori"), issue.shownCategory(), desktop));
    if (issue.isUrgent)
        rows.append(idRow(QStringLiteral("Aciliyet"), QStringLiteral("ACİL"), desktop, kIdRed, true));
    addDetailRows(c, rows);
    return c;
}

DetailCard* IssueDetailSections::elevatorCard() const
{
    // The loop below dereferences the elevator, so this check has to come first. Callers get null,
    // not an empty card.
    if (!m_store.elevator())
        return nullptr;
    QList<DetailRow> rows;
    for (const auto& [label, value] : IDR::elevatorLines(*m_store.elevator()))
        rows.append(idRow(label, value, m_options.desktop));
    return detailSection({.title = QStringLiteral("Asansör Bilgileri"), .icon = QStringLiteral("elevator"), .rows = rows},
                         m_options.desktop);
}

DetailCard* IssueDetailSections::checklistCard() const
{
    // An issue without a list and one with an empty list are treated alike: neither gets a card.
    const QList<ChecklistItem> items = m_store.issue().checklistItems.value_or(QList<ChecklistItem>());
    if (items.isEmpty())
        return nullptr;
    const bool desktop = m_options.desktop;
    auto* c = new DetailCard(QStringLiteral("Kontrol Listesi (%1)").arg(items.size()), QStringLiteral("checklist"));
    // countChips can return null, and then the spacing is left out along with the chips.
    if (QWidget* chips =
            ChecklistView::countChips(items, {.chipName = QStringLiteral("idChip"), .forSuitableAlone = desktop})) {
        // the small screen shows the counts with the header, the desktop under the divider
        if (desktop) {
            c->rows()->addWidget(chips);
            c->rows()->addSpacing(8);
        } else {
            c->addAboveDivider(chips);
        }
    }
    // The click handler captures the screen pointer by value. Capturing this instead would leave a
    // tile with a dead pointer once the sections object is gone, which is also why
    // showChecklistItemDetails is static and takes the screen as a parameter.
    c->rows()->addLayout(ChecklistView::tileGrid(
        items, {.looks = IDR::checklistLooks(),
                .titleColor = kIdText,
                .infoColor = AppColors::withOpacity(AppColors::primary, 70),
                .verticalSpacing = desktop ? 2 : 8,
                .open = [screen = m_screen](const ChecklistItem& item) { showChecklistItemDetails(screen, item); }}));
    return c;
}

void IssueDetailSections::showChecklistItemDetails(Screen* screen, const ChecklistItem& item)
{
    ChecklistView::showDetails(screen, item,
                               {.name = QStringLiteral("issueChecklistItemDialog"),
                                .looks = IDR::checklistLooks(),
                                .textColor = kIdText,
                                .captionColor = kIdGrey});
}

DetailCard* IssueDetailSections::notesCard() const
{
    const QString resolution = m_store.issue().resolution.value_or(QString());
    const QString remarks = m_store.issue().managerRemarks.value_or(QString());
    // The note appears only when both texts are missing or empty; with just one of them, the card
    // shows that paragraph alone.
    if (resolution.isEmpty() && remarks.isEmpty())
        return detailSection({.title = QStringLiteral("Notlar"),
                              .icon = QStringLiteral("note"),
                              .note = idEmpty(QStringLiteral("Bu arıza için not eklenmemiştir."))},
                             m_options.desktop);
    auto* c = new DetailCard(QStringLiteral("Notlar"), QStringLiteral("note"));
    if (!resolution.isEmpty())
        c->addParagraph(QStringLiteral("Arıza Çözüm Açıklaması:"), resolution);
    if (!remarks.isEmpty()) {
        // The gap belongs between the two paragraphs, so remarks standing alone start directly at
        // the top.
        if (!resolution.isEmpty())
            c->rows()->addSpacing(10);
        c->addParagraph(QStringLiteral("Yönetici Notları:"), remarks);
    }
    return c;
}

DetailCard* IssueDetailSections::costCard() const
{
    const Issue& issue = m_store.issue();
    // This rule comes before the permission: mayEditCosts has no effect on an issue that shows no
    // cost section.
    if (!IDR::showsCostSection(issue))
        return nullptr;
    const bool desktop = m_options.desktop;
    const bool updating = m_options.updatingCosts;
    auto* c = new DetailCard(QStringLiteral("Maliyet Bilgileri"), QStringLiteral("receipt"));
    if (m_options.mayEditCosts) {
        QPushButton* edit = idTextButton(updating ? QStringLiteral("Güncelleniyor...") : QStringLiteral("Ücreti Güncelle"),
                                         QStringLiteral("edit"), QStringLiteral("updateCostsButton"));
        // While an update runs, the button is disabled and also left unconnected, as only the idle
        // branch below hands it the action. It works again when the card is rebuilt with
        // updatingCosts false.
        edit->setEnabled(!updating);
        if (updating) {
            // The spinner placed beside the button takes the place of the edit icon.
            edit->setIcon(QIcon());
            auto* busy = new QWidget;
            auto* busyLine = Box::row(busy, {0, 0, 0, 0}, 4);
            busyLine->addWidget(new CircularProgress(14, kIdLightGrey));
            busyLine->addWidget(edit);
            c->addHeaderWidget(busy);
        } else {
            startsRequest(edit, m_actions.updateCosts);
            c->addHeaderWidget(edit);
        }
    }
    QVBoxLayout* rows = c->rows();
    // A missing labour cost is shown as an amount of zero, so the row is there for every issue
    // that has this card.
    addDetailRows(c, {idRow(QStringLiteral("İşçilik Ücreti"), IDR::money(issue.laborCost.value_or(0)), desktop),
                      idRow(QStringLiteral("Malzeme Bedeli"), IDR::money(IDR::shownPartsCost(issue)), desktop)});
    const QList<QJsonObject> lines = IDR::partLines(issue);
    // At most eight parts are listed and the rest are counted. With 11 lines, 8 labels appear,
    // followed by "+ 3 malzeme daha"; with exactly 8, the closing line is left out. The limit
    // stands in three places here, which have to change together.
    for (int i = 0; i < lines.size() && i < 8; ++i) {
        QLabel* l = idBody(IDR::partLineText(lines[i]), kIdGrey);
        l->setObjectName(QStringLiteral("costPartLine"));
        rows->addWidget(l);
    }
    if (lines.size() > 8) {
        QLabel* more = idItalic(QStringLiteral("+ %1 malzeme daha").arg(lines.size() - 8));
        more->setObjectName(QStringLiteral("costMoreParts"));
        rows->addWidget(more);
    }
    // The total is made as an InfoRow by hand, not through addDetailRows, because it has to follow
    // the part lines and its labels get another font below.
    const DetailRow totalRow = idRow(QStringLiteral("Toplam"), IDR::money(issue.totalCost()), desktop, {}, true);
    auto* total = new InfoRow(totalRow.icon, totalRow.label, totalRow.value, totalRow.options);
    // findChildren searches the whole subtree, so the larger font reaches both the label and the
    // amount, however deep the row nests them.
    if (desktop)
        for (QLabel* l : total->findChildren<QLabel*>())
            l->setFont(AppTypography::titleMedium().withWeight(700).font());
    rows->addWidget(total);
    rows->addWidget(idItalic(QStringLiteral("* KDV dahil değildir")));
    QLabel* payment = idItalic(QStringLiteral("Ödeme Durumu: ") + IDR::paymentStatusText(issue), kIdText);
    payment->setObjectName(QStringLiteral("costPaymentText"));
    rows->addWidget(payment);
    // An approval that is missing counts as not given. The date inside the box is optional by
    // itself, so an approved issue without one shows only the heading.
    if (issue.isManagerApproved.value_or(false)) {
        auto* box = new QFrame;
        box->setObjectName(QStringLiteral("costApprovalBox"));
        // The rule is tied to the object name set above. Without that selector, the border and
        // background would pass on to the labels inside, so the name and the selector have to
        // change together.
        box->setStyleSheet(QStringLiteral("#costApprovalBox { background: %1; border: 1px solid %2; border-radius: 8px; }")
                               .arg(AppColors::css(AppColors::withOpacity(kIdApproved, 10)),
                                    AppColors::css(AppColors::withOpacity(kIdApproved, 40))));
        auto* column = Box::column(box, {desktop ? 14 : 10, desktop ? 12 : 8, desktop ? 14 : 10, desktop ? 12 : 8}, 4);
        auto* head = new QHBoxLayout;
        head->addWidget(new IconView(QStringLiteral("verified"), kIdApproved, desktop ? 24 : 18));
        // The stretch of 1 gives the text all the width the icon leaves free.
        head->addWidget(AppTypography::bodyMedium().withColor(kIdApproved).withWeight(600).label(
                            QStringLiteral("Yönetici Onayı Alındı")),
                        1);
        column->addLayout(head);
        if (issue.managerApprovalDate) {
            QLabel* date = AppTypography::bodySmall().withColor(kIdApproved).label(
                QStringLiteral("Onay Tarihi: ") + IDR::dateTime(*issue.managerApprovalDate));
            date->setObjectName(QStringLiteral("costApprovalDate"));
            column->addWidget(date);
        }
        rows->addSpacing(6);
        rows->addWidget(box);
    }
    return c;
}

DetailCard* IssueDetailSections::mobilePhotosCard() const
{
    // A running load shows the spinner even if an earlier answer is still in the store, and so
    // does a store that has no answer yet. Past this check, media() holds a value and can be
    // dereferenced.
    if (m_store.isLoadingMedia() || !m_store.media()) {
        auto* c = new DetailCard(QStringLiteral("Medya Dosyaları"), QStringLiteral("photo_library"));
        c->addSpinner(28, QStringLiteral("idProgress"), 12);
        return c;
    }
    const QList<MaintenanceMedia> media = IDR::distinctMedia(*m_store.media());
    const QStringList images = m_store.issue().images.value_or(QStringList());
    // The addresses kept on the issue itself are used only when the media list came back empty.
    // With no media and 3 images, the card reads "3 fotoğraf" and shows them in the grid.
    if (media.isEmpty() && !images.isEmpty()) {
        auto* c = new DetailCard(QStringLiteral("Fotoğraflar"), QStringLiteral("photo_library"));
        c->setSubtitle(QStringLiteral("%1 fotoğraf").arg(images.size()), kIdGrey);
        c->rows()->addWidget(legacyPhotoGrid(images, {}));
        return c;
    }
    // From here on there is either media to show or neither media nor images, since the case of
    // images alone has already returned.
    DetailCard* c = idMediaCard(IDR::mediaHeader(IDR::photoCount(media), IDR::videoCount(media)));
    if (media.isEmpty())
        c->addNote(QStringLiteral("Bu arıza için fotoğraf veya video eklenmemiştir."), idEmptyLook());
    else
        c->rows()->addWidget(new MediaViewerWidget(mediaItemsOf(media), 3, {}, true));
    return c;
}

DetailCard* IssueDetailSections::desktopPhotosCard() const
{
    // no waiting view: the previous answer (or none) stays until the next arrives
    const QList<MaintenanceMedia> media = IDR::distinctMedia(m_store.media().value_or(QList<MaintenanceMedia>()));
    // Repeated addresses are dropped before counting, so with no media the photo count in the
    // header equals the number of tiles in the grid.
    const QStringList legacy = IDR::distinctAddresses(m_store.issue().images.value_or(QStringList()));
    DetailCard* c = idMediaCard(IDR::mediaHeader(IDR::photoCount(media) + int(legacy.size()), IDR::videoCount(media)));
    if (media.isEmpty() && legacy.isEmpty())
        c->addNote(QStringLiteral("Fotoğraf veya video eklenmemiş."), idEmptyLook());
    else if (!media.isEmpty())
        c->rows()->addWidget(new MediaViewerWidget(mediaItemsOf(media), 2, {}, false));
    else
        c->rows()->addWidget(legacyPhotoGrid(legacy, {.columns = 2, .spacing = 12, .tileHeight = 120}));
    return c;
}

DetailCard* IssueDetailSections::maintenanceCard() const
{
    const std::optional<IssueMaintenanceLink>& link = m_store.maintenanceLink();
    const std::optional<Maintenance>& maintenance = m_store.linkedMaintenance();
    // Both parts are needed: the link decides the wording and the icon, the maintenance supplies
    // the date.
    if (!link || !maintenance)
        return nullptr;
    // Any link type other than issueDetected reads as merely related to the maintenance.
    const bool detected = link->linkType == LinkType::issueDetected;
    QPushButton* view = idTextButton(QStringLiteral("Görüntüle"), QStringLiteral("visibility"),
                                     QStringLiteral("viewMaintenanceButton"));
    // The screen is the context object, so the connection ends with the screen. The function is
    // copied into the connection, which means it has to be set by now: calling an empty
    // std::function throws.
    QObject::connect(view, &QPushButton::clicked, m_screen, m_actions.openMaintenance);
    const bool desktop = m_options.desktop;
    return detailSection(
        {.title = QStringLiteral("Bakım Kaynağı"),
         .icon = detected ? QStringLiteral("build") : QStringLiteral("engineering"),
         .actions = {view},
         .actionsInHeader = true,
         .rows = {idRow(QStringLiteral("Tür"),
                        detected ? QStringLiteral("Bakım Sırasında Tespit Edildi") : QStringLiteral("Bakım İle İlişkili"),
                        desktop, AppColors::primary, true),
                  idRow(QStringLiteral("Bakım Tarihi"), maintenance->date.toString(QStringLiteral("dd.MM.yyyy")), desktop)}},
        desktop);
}

DetailCard* IssueDetailSections::customerCard() const
{
    const std::optional<Customer>& customer = m_store.customer();
    DetailSection section{.title = QStringLiteral("Yönetici Bilgileri"), .icon = QStringLiteral("person")};
    // A missing customer still gives a card, with a note in place of the rows, so this method does
    // not return null.
    if (!customer) {
        section.note = idEmpty(QStringLiteral("Bina yöneticisi atanmamış."));
        return detailSection(section, m_options.desktop);
    }
    const bool desktop = m_options.desktop;
    section.rows = {idRow(QStringLiteral("Ad Soyad"), customer->fullName, desktop),
                    idRow(QStringLiteral("Telefon"),
                          customer->phone.isEmpty() ? QStringLiteral("Belirtilmemiş") : customer->phone, desktop)};
    if (!customer->email.isEmpty())
        section.rows.append(idRow(QStringLiteral("E-posta"), customer->email, desktop));
    return detailSection(section, desktop);
}

QWidget* IssueDetailSections::errorView() const
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("issueDetailError"));
    auto* column = new QVBoxLayout(view);
    // This stretch and the equal one at the end share the spare height, which keeps the icon, text
    // and button in the vertical middle.
    column->addStretch(1);
    column->addWidget(new IconView(QStringLiteral("error_outline"), kIdRed, 56), 0, Qt::AlignCenter);
    // Without a message from the store, the fixed first part of the sentence stands alone.
    QLabel* text = idBody(QStringLiteral("Arıza yüklenirken hata oluştu: ") + m_store.errorMessage().value_or(QString()));
    text->setObjectName(QStringLiteral("issueDetailErrorText"));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    QPushButton* retry = idFilledButton(QStringLiteral("Tekrar Dene"), QStringLiteral("refresh"), 18,
                                        QStringLiteral("issueDetailRetry"));
    retry->setMinimumHeight(40);
    retry->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; padding: 0 18px; "
                                        "font-weight: 600; }")
                             .arg(AppColors::css(AppColors::primary)));
    startsRequest(retry, m_actions.retry);
    column->addSpacing(12);
    column->addWidget(retry, 0, Qt::AlignCenter);
    column->addStretch(1);
    return view;
}

// Does not check whether a repair may start; deciding when the bar appears is up to the caller.
QWidget* IssueDetailSections::repairBar() const
{
    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("issueRepairBar"));
    // The name in the selector keeps the top border on the bar itself, away from the widgets
    // inside it.
    bar->setStyleSheet(QStringLiteral("#issueRepairBar { background: white; border-top: 1px solid %1; }")
                           .arg(AppColors::css(AppColors::border)));
    auto* line = Box::row(bar, {16, 10, 16, 12});
    QPushButton* start = idFilledButton(QStringLiteral("Arıza Gidermeyi Başlat"), QStringLiteral("play_arrow"), 22,
                                        QStringLiteral("startRepairButton"));
    start->setMinimumHeight(48);
    start->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 10px; font-weight: 600; "
                                        "font-size: 15px; }")
                             .arg(AppColors::css(AppColors::primary)));
    startsRequest(start, m_actions.startRepair);
    line->addWidget(start);
    return bar;
}
