/*
 * Builds the shared parts of the wizards: the page around a stepper for desktop and small screens,
 * a step's column, the manager and building choice, and the rows of a summary. The functions keep
 * no state. Pages, cards and steps come back without a parent, so the caller has to put them in a
 * layout or delete them. Styles select by object name, so the name is set before the style sheet
 * is built from it.
 */
#include "components/wizard_frame.h"

#include "layouts/box_layouts.h"
#include "components/detail_card.h"
#include "layouts/icon_widgets.h"
#include "components/loading_dropdown.h"
#include "components/manager_search_field.h"
#include "models/building.h"
#include "models/user.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace WizardFrame {

QFrame* card(const QString& objectName)
{
    auto* card = new QFrame;
    card->setObjectName(objectName);
    card->setAttribute(Qt::WA_StyledBackground);
    // The #name selector keeps background and border on the card itself; a rule without a selector
    // would also reach the widgets inside it.
    card->setStyleSheet(
        QStringLiteral("#%1 { background: white; border-radius: 12px; border: 1px solid #E0E0E0; }").arg(objectName));
    return card;
}

void clear(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        // An item is a widget, an inner layout or a spacer. Deleting a layout does not delete the
        // widgets in it, so it is emptied first; a spacer needs only the delete below.
        if (QWidget* w = item->widget())
            w->deleteLater();
        else if (QLayout* inner = item->layout())
            clear(inner);
        delete item;
    }
}

QWidget* desktopPage(const DesktopPage& look, QWidget* stepper)
{
    auto* page = new QWidget;
    page->setObjectName(look.name + QStringLiteral("Desktop"));
    page->setStyleSheet(QStringLiteral("#%1 { background: %2; }").arg(page->objectName(), AppColors::background.name()));
    auto* column = Box::column(page, {24, 24, 24, 24}, 16);
    QFrame* header = card(look.name + QStringLiteral("Header"));
    auto* headerRow = Box::row(header, {16, 14, 16, 14});
    if (look.back)
        headerRow->addWidget(look.back);
    headerRow->addWidget(new IconView(QStringLiteral("add_circle_outline"), AppColors::primary, 28));
    auto* titles = new QVBoxLayout;
    titles->addWidget(AppTypography::titleLarge().withColor(look.titleColor).label(look.title));
    titles->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(look.subtitle));
    headerRow->addLayout(titles, 1);
    column->addWidget(header);
    QFrame* main = card(look.name + QStringLiteral("Main"));
    auto* mainColumn = Box::column(main, {16, 16, 16, 16});
    mainColumn->addWidget(stepper);
    // The stretch gives the stepper's card the height the header leaves.
    column->addWidget(main, 1);
    return page;
}

QWidget* mobileBody(const QString& name, QWidget* stepper, const QList<QWidget*>& above)
{
    auto* body = new QWidget;
    body->setObjectName(name + QStringLiteral("Body"));
    body->setStyleSheet(QStringLiteral("#%1 { background: %2; }").arg(body->objectName(), AppColors::background.name()));
    auto* column = Box::column(body, {12, 8, 12, 8});
    for (QWidget* widget : above)
        column->addWidget(widget);
    column->addWidget(stepper, 1);
    return body;
}

// `column` must not be null: it receives the page's layout, where the caller adds the rows, and
// the page owns that layout.
QWidget* step(QVBoxLayout** column)
{
    auto* page = new QWidget;
    *column = new QVBoxLayout(page);
    (*column)->setContentsMargins(0, 0, 0, 0);
    (*column)->setSpacing(12);
    return page;
}

ManagerChoice managerChoice(QVBoxLayout* column, BackendClient* client, QObject* receiver, ManagerChoiceHandlers on)
{
    // The two fields are not linked here: filling the building list for a chosen manager is up to
    // the caller. With `receiver` as their context the connections end with it, so the handlers
    // may use its members.
    ManagerChoice c;
    c.search = new ManagerSearchField(client);
    QObject::connect(c.search, &ManagerSearchField::managerChosen, receiver, on.chosen);
    QObject::connect(c.search, &ManagerSearchField::managerDropped, receiver, on.dropped);
    column->addWidget(c.search);
    c.building = new LoadingDropdown(QStringLiteral("building"), QStringLiteral("Yapı"), QStringLiteral("Yapı seçin"));
    QObject::connect(c.building, &LoadingDropdown::chosen, receiver, on.building);
    column->addWidget(c.building);
    return c;
}

QList<InfoRowSpec> buildingRows(const Building& b)
{
    // Each row is an icon name, a label and a value; the district Çankaya in the province Ankara
    // reads Çankaya/Ankara.
    return {{QStringLiteral("business"), QStringLiteral("Yapı Adı"), b.name},
            {QStringLiteral("location_on"), QStringLiteral("Adres"), b.address},
            {QStringLiteral("location_city"), QStringLiteral("İlçe/İl"), b.district + QLatin1Char('/') + b.province},
            {QStringLiteral("layers"), QStringLiteral("Kat Sayısı"), QString::number(b.numberOfFloors)},
            {QStringLiteral("apartment"), QStringLiteral("Blok Sayısı"), QString::number(b.numberOfBlocks)}};
}

QList<InfoRowSpec> technicianRows(const User& t)
{
    return {{QStringLiteral("person"), QStringLiteral("Teknisyen"), t.name},
            {QStringLiteral("email"), QStringLiteral("E-posta"), t.email}};
}

QLabel* ownTechnicianNote()
{
    QLabel* note = AppTypography::bodySmall()
                       .withColor(AppColors::textSecondary)
                       .label(QStringLiteral("Bu yapının sorumlu teknisyeni otomatik seçilmiştir. Aşağıdan farklı bir "
                                             "teknisyen atayabilirsiniz."));
    // The label's font is copied and only its slant changed, so its other font settings stay.
    QFont italic = note->font();
    italic.setItalic(true);
    note->setFont(italic);
    note->setWordWrap(true);
    return note;
}

} // namespace WizardFrame
