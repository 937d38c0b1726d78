/*
 * Turns a notification into Qt widgets: the main card, the user card, the status data, the related
 * entity, the general information card and a customer activation's contracts and buildings. A
 * builder reads the shared context, creates a card without a parent, fills it from the top down
 * and returns it; the caller takes ownership by adding it to a layout. Builders that can have
 * nothing to show test this before they create a widget, so that path has nothing to free. Labels,
 * key order and value texts come from NotificationDetailRules, the list entries from the shared
 * tile builders.
 */
#include "screens/notifications/notification_cards.h"

#include "layouts/box_layouts.h"
#include "layouts/snack_bar.h"
#include "constants/notification_types.h"
#include "screens/notifications/notification_detail_rules.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace NotificationCards {

namespace {

namespace DetailRules = NotificationDetailRules;

// A white raised card with the usual inner margin, for the cards without a
// header line of their own.
QFrame* detailPlainCard(const char* name)
{
    auto* card = new QFrame;
    card->setObjectName(QString::fromLatin1(name));
    // The object name doubles as the selector, so the white background and round corners apply to
    // this frame and are not inherited by the labels inside it.
    card->setStyleSheet(QStringLiteral("#%1 { background: white; border-radius: 12px; }").arg(QString::fromLatin1(name)));
    return card;
}

QLabel* detailHeading(const QString& text)
{
    return AppTypography::titleMedium().withColor(AppColors::primary).withWeight(QFont::DemiBold).label(text);
}

} // namespace

// Returns a card for any notification. The outer column has no top or side margin, so the coloured
// band reaches the card's edges; the body under it sets its own 16 px margins.
QWidget* mainCard(const NotificationCardContext& c, const QString& notificationId, const QString& dateFormat)
{
    const NotificationDetail& d = c.detail;
    const QColor kind = QColor::fromRgba(NotificationTypes::getColorForType(d.notificationType));
    QFrame* card = detailPlainCard("notificationMainCard");
    auto* column = Box::column(card, {0, 0, 0, 16}, 0);

    auto* band = new QFrame;
    band->setObjectName(QStringLiteral("notificationMainBand"));
    // The band repeats the card's 12 px radius at the top because a child frame is not clipped to
    // its parent's rounded border and would show square corners.
    band->setStyleSheet(QStringLiteral("#notificationMainBand { background: %1; border-top-left-radius: 12px; "
                                       "border-top-right-radius: 12px; }")
                            .arg(AppColors::css(AppColors::withOpacity(kind, 10))));
    auto* row = Box::row(band, {16, 14, 16, 14}, 12);
    auto* icon = new IconBox(d.getIcon(), kind, AppColors::withOpacity(kind, 20), 44, 24, 22);
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // A type without a label of its own is shown by its raw code.
    QLabel* label = AppTypography::titleMedium().withColor(kind).withWeight(QFont::Bold)
                        .label(NotificationTypes::labelFor(d.notificationType).value_or(d.notificationType));
    label->setObjectName(QStringLiteral("notificationKind"));
    texts->addWidget(label);
    QLabel* when = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(d.createdAt.toString(dateFormat));
    when->setObjectName(QStringLiteral("notificationTime"));
    texts->addWidget(when);
    row->addLayout(texts, 1);

    auto* chip = new ClickableFrame;
    chip->setObjectName(QStringLiteral("notificationIdChip"));
    chip->setStyleSheet(QStringLiteral("#notificationIdChip { background: white; border: 1px solid %1; border-radius: 12px; }")
                            .arg(AppColors::css(AppColors::border)));
    chip->setToolTip(QStringLiteral("Kopyala"));
    auto* chipRow = Box::row(chip, {8, 3, 8, 3}, 4);
    QLabel* idText = AppTypography::labelSmall().withColor(AppColors::textSecondary)
                         .label(QStringLiteral("ID: ") + notificationId);
    idText->setObjectName(QStringLiteral("notificationIdText"));
    // a narrow screen cuts the long id rather than the cards beside it
    idText->setMinimumWidth(1);
    // The label may shrink to 1 px, so the chip keeps a floor of 90 px that leaves room for the
    // copy icon and the start of the id.
    chip->setMinimumWidth(90);
    chipRow->addWidget(idText);
    chipRow->addWidget(new IconView(QStringLiteral("content_copy"), AppColors::textSecondary, 14));
    // The chip is sender and context object at once, so the connection ends with it. The id is
    // captured by value, since the parameter is a reference that may be gone when the click comes.
    QObject::connect(chip, &ClickableFrame::clicked, chip, [chip, notificationId] {
        QGuiApplication::clipboard()->setText(notificationId);
        SnackBar::show(chip, QStringLiteral("Bildirim ID kopyalandı"), SnackKind::info, 2000);
    });
    row->addWidget(chip, 0, Qt::AlignTop | Qt::AlignRight);
    column->addWidget(band);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 16, 16, 0);
    body->setSpacing(8);
    QLabel* title = AppTypography::headlineSmall().withColor(AppColors::textPrimary).withWeight(QFont::Bold).label(d.title);
    title->setObjectName(QStringLiteral("notificationTitle"));
    title->setWordWrap(true);
    body->addWidget(title);
    QLabel* message = AppTypography::bodyLarge().withColor(AppColors::textPrimary).label(d.message);
    message->setObjectName(QStringLiteral("notificationMessage"));
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->addWidget(message);
    column->addLayout(body);
    return card;
}

// Without user info there is no card. An empty email drops its line, while the name line is added
// even when the name is empty.
QWidget* userInfoCard(const NotificationCardContext& c)
{
    if (!c.detail.userInfo)
        return nullptr;
    const UserInfo& user = *c.detail.userInfo;
    QFrame* card = detailPlainCard("notificationUserCard");
    auto* column = Box::column(card, {16, 16, 16, 16}, 12);
    column->addWidget(detailHeading(QStringLiteral("İşlemi Yapan Kullanıcı")));
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new IconBox(QStringLiteral("person"), AppColors::primary, AppColors::withOpacity(AppColors::primary, 10),
                               40, 22, 20));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* name = AppTypography::bodyLarge().withColor(AppColors::textPrimary).withWeight(QFont::Bold).label(user.name);
    name->setObjectName(QStringLiteral("notificationUserName"));
    texts->addWidget(name);
    if (!user.email.isEmpty()) {
        QLabel* email = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(user.email);
        email->setObjectName(QStringLiteral("notificationUserEmail"));
        texts->addWidget(email);
    }
    row->addLayout(texts, 1);
    column->addLayout(row);
    // Takes the spare height when the card stands beside a taller column, which keeps the heading
    // and the name at the top.
    column->addStretch(1);
    return card;
}

// Shows the five status keys below and leaves other related data out. The rows follow
// backendOrder, not the order of the list: new_status (10 bytes) comes before new_is_active (13).
// With new_status "active" and some notes, one row results: "Yeni Durum" with "Aktif".
QWidget* relatedDataCard(const NotificationCardContext& c)
{
    static const QStringList kStatusKeys{QStringLiteral("previous_status"), QStringLiteral("new_status"),
                                         QStringLiteral("previous_is_active"), QStringLiteral("new_is_active"),
                                         QStringLiteral("changed_fields")};
    const QJsonObject rd = c.related();
    QStringList kept;
    for (const QString& key : DetailRules::backendOrder(rd))
        if (kStatusKeys.contains(key))
            kept.append(key);
    // Tested on the kept keys, not on the related data, which may be full of other records. A key
    // that holds null is kept and reads "Yok".
    if (kept.isEmpty())
        return nullptr;
    auto* card = new NotificationCard(QStringLiteral("Ek Bilgiler"), QStringLiteral("info"), AppColors::primary);
    for (const QString& key : kept) {
        auto* line = new QWidget;
        line->setObjectName(QStringLiteral("relatedDataRow"));
        auto* row = Box::row(line, {0, 2, 0, 2}, 8);
        QLabel* label = AppTypography::bodyMedium().withColor(AppColors::textPrimary).withWeight(QFont::Bold)
                            .label(DetailRules::formatRelatedDataKey(key));
        label->setObjectName(QStringLiteral("relatedDataLabel"));
        label->setWordWrap(true);
        QLabel* value = AppTypography::bodyMedium().withColor(AppColors::textPrimary)
                            .label(DetailRules::formatRelatedDataValue(rd.value(key)));
        value->setObjectName(QStringLiteral("relatedDataValue"));
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Stretch 2 to 3 gives the label about 200 px and the value about 300 px of a 500 px row.
        // Top alignment keeps a short label level with the first line of a long value.
        row->addWidget(label, 2, Qt::AlignTop);
        row->addWidget(value, 3, Qt::AlignTop);
        card->rows()->addWidget(line);
    }
    return card;
}

// Builds a card whatever the detail holds; without an entity id the line would read just "ID: ".
// layoutGeneralRow therefore calls it only when the id is set.
QWidget* relatedEntityCard(const NotificationCardContext& c)
{
    const NotificationDetail& d = c.detail;
    auto* card = new NotificationCard(QStringLiteral("İlgili Bilgiler"), QStringLiteral("link"), AppColors::primary);
    auto* line = new QWidget;
    auto* row = Box::row(line, {0, 0, 0, 0}, 12);
    row->addWidget(new IconView(DetailRules::entityTypeIcon(d.entityType), AppColors::primary, 24), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* kind = AppTypography::bodyLarge().withColor(AppColors::textPrimary).withWeight(QFont::Bold)
                       .label(DetailRules::entityTypeDisplay(d.entityType));
    kind->setObjectName(QStringLiteral("relatedEntityKind"));
    texts->addWidget(kind);
    QLabel* id = AppTypography::bodySmall().withColor(AppColors::textSecondary)
                     .label(QStringLiteral("ID: ") + d.entityId.value_or(QString()));
    id->setObjectName(QStringLiteral("relatedEntityId"));
    id->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(id);
    if (!d.entityName.isEmpty()) {
        QLabel* name = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QStringLiteral("Ad: ") + d.entityName);
        name->setObjectName(QStringLiteral("relatedEntityName"));
        texts->addWidget(name);
    }
    row->addLayout(texts, 1);
    card->rows()->addWidget(line);
    return card;
}

// Returns a card even without related data, because the date row comes from the detail itself. The
// other rows are added when they have something to say.
QWidget* notificationInfoCard(const NotificationCardContext& c)
{
    const QJsonObject rd = c.related();
    auto* card = new NotificationCard(QStringLiteral("Bildirim Bilgileri"), QStringLiteral("notifications"), AppColors::primary);
    card->addInfoRow(QStringLiteral("İşlem Tarihi"), c.detail.createdAt.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    // A null counts as absent here, so formatRelatedDataValue is not asked for it and its "Yok"
    // stays out of the row. "pending" then "active" gives "Beklemede → Aktif"; new_status alone
    // gives "Aktif".
    const bool hasPrevious = DetailRules::hasValue(rd, QStringLiteral("previous_status"));
    const bool hasNext = DetailRules::hasValue(rd, QStringLiteral("new_status"));
    const QString previous = hasPrevious ? DetailRules::formatRelatedDataValue(rd.value(QStringLiteral("previous_status"))) : QString();
    const QString next = hasNext ? DetailRules::formatRelatedDataValue(rd.value(QStringLiteral("new_status"))) : QString();
    QString status;
    if (hasPrevious && hasNext)
        status = previous + QStringLiteral(" → ") + next;
    else if (hasNext)
        status = next;
    else if (hasPrevious)
        status = previous;
    if (!status.isEmpty())
        card->addInfoRow(QStringLiteral("Durum"), status);
    // plainText keeps the notes as written and gives an empty text for null.
    // formatRelatedDataValue would print "Yok" instead, and would replace a note that equals a
    // known code, such as "other", by its label.
    const QString notes = DetailRules::plainText(rd.value(QStringLiteral("notes")));
    if (!notes.isEmpty())
        card->addInfoRow(QStringLiteral("Sebep"), notes);
    if (c.detail.userInfo)
        card->addInfoRow(QStringLiteral("İşlemi Yapan Kullanıcı"), DetailRules::userLineValue(*c.detail.userInfo));
    return card;
}

// toArray turns an absent key or a value of another kind into an empty list, so the single test on
// both lists covers malformed data too.
QWidget* relatedContractsAndBuildingsCard(const NotificationCardContext& c)
{
    const QJsonArray contracts = c.related().value(QStringLiteral("contracts")).toArray();
    const QJsonArray buildings = c.related().value(QStringLiteral("buildings")).toArray();
    if (contracts.isEmpty() && buildings.isEmpty())
        return nullptr;
    auto* card = new NotificationCard(QStringLiteral("İlgili Sözleşmeler ve Yapılar"), QStringLiteral("account_tree"),
                                      AppColors::primary);
    const auto heading = [card](const QString& text) {
        QLabel* label = AppTypography::titleSmall().withColor(AppColors::textPrimary).withWeight(QFont::DemiBold).label(text);
        label->setObjectName(QStringLiteral("relatedListHeading"));
        card->rows()->addWidget(label);
    };
    if (!contracts.isEmpty()) {
        heading(QStringLiteral("Sözleşmeler (%1)").arg(contracts.size()));
        // An entry that is not an object reaches the tile builder as an empty object. Skipping it
        // instead would make the tiles disagree with the count in the heading.
        for (int i = 0; i < contracts.size(); ++i)
            card->rows()->addWidget(contractTile(c, contracts[i].toObject(), i));
    }
    // The gap separates two groups, so it is added only when both are there.
    if (!contracts.isEmpty() && !buildings.isEmpty())
        card->rows()->addSpacing(8);
    if (!buildings.isEmpty()) {
        heading(QStringLiteral("Yapılar (%1)").arg(buildings.size()));
        for (int i = 0; i < buildings.size(); ++i)
            card->rows()->addWidget(buildingTile(c, buildings[i].toObject(), i));
    }
    return card;
}

} // namespace NotificationCards
