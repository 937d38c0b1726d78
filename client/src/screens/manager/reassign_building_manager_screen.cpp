/*
 * Moves a building from its present customer to another one chosen from a searchable list. The
 * constructor builds one of three layouts (technician page, desktop form, mobile body), which fill
 * a common set of pointers, so redraw() can paint whichever is there from the shared state.
 * Loading fills m_all, the search derives m_shown from it, a click sets or clears m_selected, and
 * these steps end in redraw(). reassignManager() then asks the service for the building's present
 * customer, passes copies to handOver() and leaves the page on success.
 */
#include "screens/manager/reassign_building_manager_screen.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"
#include "components/custom_button.h"
#include "components/detail_card.h"
#include "components/filter_widgets.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "components/simple_views.h"
#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "providers/auth_provider.h"
#include "providers/route_provider.h"
#include "services/customer_service.h"
#include "services/edge_function_service.h"
#include "services/supabase/edge_reply.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/app_exception.h"
#include "utils/logger.h"
#include "components/app_bars.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// fillList() hands each tile its phone, e-mail and chosen mark through these roles, and the name
// through DisplayRole. The delegate reads nothing else, so whatever a tile should show has to be
// put on the item.
constexpr int kReassignPhoneRole = Qt::UserRole + 1;
constexpr int kReassignEmailRole = Qt::UserRole + 2;
constexpr int kReassignChosenRole = Qt::UserRole + 3;

// A customer's tile: the radio mark, the name in bold (brand colour when
// chosen), the phone and the e-mail each on a line with its icon; the chosen
// tile tinted with a 2-wide brand border.
class ReassignCustomerDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The name always takes a line, phone and e-mail one each when present: 42 high for a name
    // alone, 86 for all three. The 22 per line must stay equal to the step in paint(). With three
    // lines the text there ends 77 below the top of the item, inside the box that ends at 83.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        int lines = 1;
        lines += index.data(kReassignPhoneRole).toString().isEmpty() ? 0 : 1;
        lines += index.data(kReassignEmailRole).toString().isEmpty() ? 0 : 1;
        return {option.rect.width(), 20 + lines * 22};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool chosen = index.data(kReassignChosenRole).toBool();
        // The inset of 3 above and below leaves a gap of 6 between neighbouring tiles, and it also
        // gives the 2-wide border room inside the item.
        const QRect box = option.rect.adjusted(4, 3, -4, -3);
        // The view goes on painting other tiles with the same painter, so pen, brush, font and
        // render hint are put back at the end.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QColor fill = chosen ? AppColors::primary : QColor(Qt::white);
        if (chosen)
            fill.setAlphaF(0.06);
        painter->setBrush(fill);
        painter->setPen(chosen ? QPen(AppColors::primary, 2) : QPen(QColor(0xE0, 0xE0, 0xE0), 1));
        painter->drawRoundedRect(box, 8, 8);
        // The radio mark is only a picture. The click is taken by the list's itemClicked, so the
        // whole tile reacts and not just the mark.
        const QPixmap radio =
            AppIcons::pixmap(chosen ? QStringLiteral("radio_button_checked") : QStringLiteral("radio_button_unchecked"),
                             chosen ? AppColors::primary : AppColors::textSecondary, 22);
        painter->drawPixmap(box.left() + 10, box.top() + 9, radio);
        const int textLeft = box.left() + 44;
        int y = box.top() + 8;
        QFont name = AppTypography::bodyMedium().withWeight(600).font();
        painter->setFont(name);
        painter->setPen(chosen ? AppColors::primary : AppColors::textPrimary);
        // A long name is shortened with an ellipsis to the width left of an 8 margin. The phone
        // and e-mail lines below keep the same right margin (22 for the icon plus 8 makes the 30)
        // but are not shortened.
        painter->drawText(QRect(textLeft, y, box.right() - textLeft - 8, 22), Qt::AlignVCenter | Qt::AlignLeft,
                          painter->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                            box.right() - textLeft - 8));
        painter->setFont(AppTypography::bodySmall().font());
        // Captures y by reference and moves it only for text that is there. A customer with an
        // e-mail but no phone thus has the e-mail directly under the name, which agrees with the
        // two lines counted in sizeHint().
        const auto line = [&](const QString& icon, const QString& text) {
            if (text.isEmpty())
                return;
            y += 22;
            painter->drawPixmap(textLeft, y + 3, AppIcons::pixmap(icon, AppColors::textSecondary, 16));
            painter->setPen(AppColors::textSecondary);
            painter->drawText(QRect(textLeft + 22, y, box.right() - textLeft - 30, 22), Qt::AlignVCenter | Qt::AlignLeft,
                              text);
        };
        line(QStringLiteral("phone"), index.data(kReassignPhoneRole).toString());
        line(QStringLiteral("email"), index.data(kReassignEmailRole).toString());
        painter->restore();
    }
};

// Returns the card and hands its body layout back through rows. With trailing given, an empty
// label is also put in the header and returned for the caller to fill later.
QFrame* reassignCard(const QString& title, const QString& icon, QVBoxLayout*& rows, QLabel** trailing = nullptr)
{
    auto* card = new DetailCard(title, icon);
    rows = card->rows();
    if (trailing) {
        *trailing = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QString());
        card->addHeaderWidget(*trailing);
    }
    return card;
}

} // namespace

// The layout must be built before the signals are connected and redraw() runs, as the build
// methods create the widgets that both use.
ReassignBuildingManagerScreen::ReassignBuildingManagerScreen(Building building, ReassignDeps deps,
                                                             const ScreenContext& context, ReassignBy by, QWidget* parent)
    : Screen(context, parent)
    , m_by(by)
    , m_building(std::move(building))
    , m_deps(std::move(deps))
{
    setObjectName(m_by == ReassignBy::technician ? QStringLiteral("technicianReassignBuildingManagerScreen")
                                                 : QStringLiteral("reassignBuildingManagerScreen"));
    // The service needs all three dependencies. Without one of them m_service stays empty:
    // loadCustomers() then reports an error, and reassignManager() returns before it touches
    // anything.
    if (m_deps.customers && m_deps.functions && m_deps.cache)
        m_service = keptByItsTasks<CustomerService>(*m_deps.customers, *m_deps.functions, *m_deps.cache);

    auto* layout = Box::column(this, {0, 0, 0, 0});
    // This branch has to return early. The technician's page creates no m_searchField, m_listView
    // or m_newButton, so the connections below would have nothing to attach to. Its search bar,
    // cards and button carry their own callbacks, and its customers are loaded in onFirstFrame().
    if (m_by == ReassignBy::technician) {
        layout->addWidget(buildFieldPage());
        redraw();
        return;
    }
    if (isDesktop()) {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("reassignBody"));
        page->setStyleSheet(QStringLiteral("#reassignBody { background: #F5F5F5; }"));
        // The order of the two pages matters: redraw() picks them by index, 0 for the form and 1
        // for the progress page.
        m_pageStack = new QStackedLayout(page);
        m_pageStack->addWidget(verticalScrollArea(buildDesktopForm(), page));
        auto* progress = new QWidget;
        (new QVBoxLayout(progress))->addWidget(new LoadingIndicator(36), 0, Qt::AlignCenter);
        m_pageStack->addWidget(progress);
        layout->addWidget(page);
    } else {
        // The mobile layout reports loading through this overlay, the desktop through its page
        // stack. redraw() serves whichever of the two pointers is set.
        m_overlay = new LoaderOverlay(buildMobileBody(), true);
        layout->addWidget(new PageScaffold(new CustomAppBar({.title = QStringLiteral("Bina Yöneticisi Değiştir")}),
                                           m_overlay));
    }
    // textChanged also fires when the text is set from code, so a search put back by
    // restoreStateFromNavigation() passes through the same filter as typing.
    connect(m_searchField, &QLineEdit::textChanged, this, &ReassignBuildingManagerScreen::filterCustomers);
    // A row number can be used as an index into m_shown because fillList() adds the items in that
    // order. Sorting the widget itself would break this link.
    connect(m_listView, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int row = m_listView->row(item);
        if (row >= 0 && row < m_shown.size())
            chooseCustomer(m_shown[row]);
    });
    startsRequest(m_button, [this] { return reassignManager(); });
    connect(m_newButton, &QPushButton::clicked, this, &ReassignBuildingManagerScreen::createNewManager);
    redraw();
    QCoro::connect(loadCustomers(), this, [] {});
}

ReassignBuildingManagerScreen::~ReassignBuildingManagerScreen() = default;

// Serves both manager layouts. List, empty note and spinner share one stack, and redraw() brings
// the right one to the front by pointer, so the order in which they are added does not affect it.
QWidget* ReassignBuildingManagerScreen::buildList()
{
    auto* host = new QWidget;
    m_listStack = new QStackedLayout(host);
    m_listView = new QListWidget;
    m_listView->setObjectName(QStringLiteral("customerList"));
    m_listView->setItemDelegate(new ReassignCustomerDelegate(m_listView));
    m_listView->setFrameShape(QFrame::NoFrame);
    // The choice lives in m_selected and reaches the tile as a role. Qt's own selection is
    // switched off so that there is no second, separate highlight.
    m_listView->setSelectionMode(QAbstractItemView::NoSelection);
    // Makes the scroll bar count in pixels rather than rows, which is also the unit of the
    // position kept by fillList() and saved by viewState().
    m_listView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_listView->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
    auto* empty = new QWidget;
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    // redraw() casts this member to IconView without a check, so it must always hold one. The
    // technician's page has no such icon, hence the test for null there.
    m_emptyIcon = new IconView(QStringLiteral("people"), QColor(0xBD, 0xBD, 0xBD), 48);
    emptyColumn->addWidget(m_emptyIcon, 0, Qt::AlignCenter);
    m_empty = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(QString());
    m_empty->setObjectName(QStringLiteral("customerEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(m_empty);
    emptyColumn->addStretch(1);
    auto* loading = new QWidget;
    (new QVBoxLayout(loading))->addWidget(new LoadingIndicator(30), 0, Qt::AlignCenter);
    m_listPane = m_listView;
    m_emptyPane = empty;
    m_loadingPane = loading;
    for (QWidget* pane : {m_listPane, m_emptyPane, m_loadingPane})
        m_listStack->addWidget(pane);
    return host;
}

// The manager's search over the customers, the magnifier before the text.
QLineEdit* ReassignBuildingManagerScreen::buildSearchField(const QString& hint)
{
    m_searchField = new QLineEdit;
    m_searchField->setObjectName(QStringLiteral("customerSearch"));
    m_searchField->setPlaceholderText(hint);
    m_searchField->addAction(AppIcons::icon(QStringLiteral("search"), AppColors::textSecondary, 18),
                             QLineEdit::LeadingPosition);
    return m_searchField;
}

// Fills the pointers that the constructor connects afterwards: search field, list, new-customer
// button and reassign button. The count label in the list card's header exists in this layout
// only.
QWidget* ReassignBuildingManagerScreen::buildDesktopForm()
{
    auto* form = new QWidget;
    auto* column = Box::column(form, {24, 24, 24, 24}, 20);

    QVBoxLayout* rows = nullptr;
    QFrame* info = reassignCard(QStringLiteral("Bina Bilgileri"), QStringLiteral("business"), rows);
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(16);
    // The frames share one object name because their style sheet selects by it, while the value
    // label gets a name of its own through the last parameter.
    const auto tile = [](const QString& icon, const QString& label, const QString& value, const QString& object) {
        auto* frame = new QFrame;
        frame->setObjectName(QStringLiteral("reassignInfoItem"));
        frame->setStyleSheet(QStringLiteral("#reassignInfoItem { background: #FAFAFA; border-radius: 8px; }"));
        auto* line = Box::row(frame, {12, 10, 12, 10});
        line->addWidget(new IconView(icon, AppColors::primary, 22));
        auto* text = new QVBoxLayout;
        text->setSpacing(2);
        text->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(label));
        QLabel* valueLabel = AppTypography::titleSmall().withColor(AppColors::textPrimary).label(value);
        valueLabel->setObjectName(object);
        text->addWidget(valueLabel);
        line->addLayout(text, 1);
        return frame;
    };
    tiles->addWidget(tile(QStringLiteral("apartment"), QStringLiteral("Bina Adı"), m_building.name,
                          QStringLiteral("buildingNameValue")),
                     1);
    // Shows the manager stored in the building that was handed in. This is for display; the
    // reassignment itself looks the present customer up again through the service.
    tiles->addWidget(tile(QStringLiteral("person"), QStringLiteral("Mevcut Yönetici"),
                          m_building.manager ? m_building.manager->fullName : QStringLiteral("Yönetici Atanmamış"),
                          QStringLiteral("currentManagerValue")),
                     1);
    rows->addLayout(tiles);
    column->addWidget(info);

    // The rows variable is used again here and now points to the new card's body, so a card has to
    // be filled before the next one is made.
    QFrame* search = reassignCard(QStringLiteral("Yönetici Seçimi"), QStringLiteral("manage_search"), rows);
    rows->addWidget(buildSearchField(QStringLiteral("Müşteri ara (ad, telefon, email)...")));
    // Clearing the field sends an empty text to filterCustomers(), which brings the full list
    // back.
    m_searchField->setClearButtonEnabled(true);
    auto* create = new QHBoxLayout;
    create->addWidget(AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(
                          QStringLiteral("Listede aradığınız müşteriyi bulamıyor musunuz?")),
                      1);
    m_newButton = detailHeaderButton(QStringLiteral("Yeni Müşteri Oluştur"), QStringLiteral("person_add"),
                                     AppColors::primary);
    m_newButton->setObjectName(QStringLiteral("newManagerButton"));
    create->addWidget(m_newButton);
    rows->addLayout(create);
    column->addWidget(search);

    QFrame* list = reassignCard(QStringLiteral("Müşteri Listesi"), QStringLiteral("people"), rows, &m_count);
    QWidget* listHost = buildList();
    // The form already sits in a scroll area. Bounding the list between 240 and 400 makes a long
    // one scroll inside its card instead of pushing the reassign button far down the page.
    listHost->setMaximumHeight(400);
    listHost->setMinimumHeight(240);
    rows->addWidget(listHost);
    column->addWidget(list);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    // A plain QPushButton, unlike the CustomButton of the other layouts. redraw() therefore
    // switches it with setEnabled(), which is what makes the grey of the :disabled rule appear.
    m_button = new QPushButton(AppIcons::icon(QStringLiteral("swap_horiz"), Qt::white, 18), QStringLiteral("Yöneticiyi Değiştir"));
    m_button->setObjectName(QStringLiteral("reassignButton"));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setMinimumHeight(44);
    m_button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; padding: 8px 20px; "
                                           "font-weight: 600; } QPushButton:disabled { background: #BDBDBD; }")
                                .arg(AppColors::css(AppColors::primary)));
    actions->addWidget(m_button);
    column->addLayout(actions);
    column->addStretch(1);
    return form;
}

QWidget* ReassignBuildingManagerScreen::buildMobileBody()
{
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("reassignBody"));
    body->setStyleSheet(QStringLiteral("#reassignBody { background: #F5F5F5; }"));
    auto* column = Box::column(body, {16, 16, 16, 16}, 10);
    QLabel* building = AppTypography::titleSmall().withColor(AppColors::textPrimary).label(QStringLiteral("Bina: ") + m_building.name);
    building->setWordWrap(true);
    column->addWidget(building);
    QLabel* current = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(
        QStringLiteral("Mevcut Yönetici: ") +
        (m_building.manager ? m_building.manager->fullName : QStringLiteral("Yönetici Atanmamış")));
    current->setObjectName(QStringLiteral("currentManagerValue"));
    current->setWordWrap(true);
    column->addWidget(current);
    column->addWidget(buildSearchField(QStringLiteral("Müşteri ara...")));
    auto* create = new QHBoxLayout;
    QLabel* hint = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(
        QStringLiteral("Veya yeni bir yönetici oluşturun"));
    hint->setWordWrap(true);
    create->addWidget(hint, 1);
    // (the kit button keeps its own object name: its style sheet selects by it)
    m_newButton = new CustomButton({.text = QStringLiteral("Yeni Yönetici"), .style = CustomButtonStyle::outline, .width = 150});
    create->addWidget(m_newButton);
    column->addLayout(create);
    // Only the list stretches, so it takes the height left over and scrolls by itself while the
    // button stays in view at the bottom.
    column->addWidget(buildList(), 1);
    m_button = new CustomButton({.text = QStringLiteral("Yöneticiyi Değiştir"), .style = CustomButtonStyle::primary, .width = 0});
    column->addWidget(m_button);
    return body;
}

// The technician's page: the field form's bar, search and cards.
QWidget* ReassignBuildingManagerScreen::buildFieldPage()
{
    auto* appBar = new StandardAppBar(QStringLiteral("Bina Yöneticisi Değiştir"));
    appBar->setObjectName(QStringLiteral("technicianReassignAppBar"));
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("technicianReassignPage"));
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(QStringLiteral("#technicianReassignPage { background: %1; }").arg(AppColors::css(AppColors::background)));
    auto* column = Box::column(page, {16, 16, 16, 16}, 10);
    column->addWidget(AppTypography::titleMedium().withWeight(700).withColor(AppColors::textPrimary).label(
        QStringLiteral("Bina: ") + m_building.name));
    column->addWidget(AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(
        QStringLiteral("Mevcut Yönetici: ") +
        (m_building.manager ? m_building.manager->fullName : QStringLiteral("Yönetici Atanmamış"))));
    // Typing goes straight to filterCustomers(). m_searchField is not set in this layout, so code
    // shared with the manager's layouts must not use it.
    auto* search = new CustomSearchBar({.onChanged = [this](const QString& text) { filterCustomers(text); },
                                        .hintText = QStringLiteral("Müşteri ara...")});
    column->addWidget(search);

    auto* listHost = new QWidget;
    m_listStack = new QStackedLayout(listHost);
    m_loadingPane = new QWidget;
    auto* loading = new QVBoxLayout(m_loadingPane);
    loading->addStretch(1);
    loading->addWidget(new CircularProgress(36, AppColors::primary), 0, Qt::AlignHCenter);
    loading->addStretch(1);
    auto* listContent = new QWidget;
    // Only this page sets m_cardColumn. Its presence makes redraw() build cards through
    // fillCards(), where the manager's layouts fill m_listView.
    m_cardColumn = Box::column(listContent, {0, 0, 0, 0}, 8);
    m_listPane = verticalScrollArea(listContent, this);
    m_emptyPane = new QWidget;
    auto* empty = new QVBoxLayout(m_emptyPane);
    m_empty = AppTypography::bodyLarge().withColor(AppColors::textSecondary).label(QString());
    m_empty->setObjectName(QStringLiteral("technicianReassignEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    empty->addWidget(m_empty);
    for (QWidget* w : {m_loadingPane, m_listPane, m_emptyPane})
        m_listStack->addWidget(w);
    column->addWidget(listHost, 1);

    // Starts disabled because nobody is chosen yet; redraw() turns it on once m_selected holds a
    // customer.
    auto* button = new CustomButton({.text = QStringLiteral("Yöneticiyi Değiştir"),
                                     .onPressed = [this] { QCoro::connect(reassignManager(), this, [] {}); },
                                     .isDisabled = true,
                                     .width = 0,
                                     .height = 48});
    button->setObjectName(QStringLiteral("technicianReassignButton"));
    m_button = button;
    column->addWidget(button);
    return new PageScaffold(appBar, page);
}

// The technician's customers are loaded only now. The manager's load was already started by the
// constructor, so what remains here is to put back the saved search and scroll position.
void ReassignBuildingManagerScreen::onFirstFrame()
{
    if (m_by == ReassignBy::technician)
        QCoro::connect(loadCustomers(), this, [] {});
    else
        restoreStateFromNavigation();
}

// On mobile the list is refreshed by the callback in createNewManager() instead.
void ReassignBuildingManagerScreen::onArgumentsChanged(const QVariantMap&)
{
    // Shown again by the desktop frame (after a new customer was added): a fresh list.
    if (isDesktop())
        QCoro::connect(loadCustomers(), this, [] {});
}

// Reads the customers anew and rebuilds both lists. A choice made earlier stays in m_selected, as
// nothing here clears it.
OwnedTask<void> ReassignBuildingManagerScreen::loadCustomers()
{
    m_loading = true;
    redraw();
    try {
        // Thrown inside the try so that a missing service ends like a failed request: logged,
        // shown to the user, and with the loading state taken back.
        if (!m_service)
            throw std::runtime_error("Müşteri servisi yok");
        const QList<Customer> loaded = co_await m_service->getCustomers();
        // The present manager is left out of the list, since handing the building to the same
        // customer would change nothing. With no manager the id is empty and every customer is
        // kept.
        const QString current = m_building.manager ? m_building.manager->id : QString();
        m_all.clear();
        for (const Customer& c : loaded)
            if (current.isEmpty() || c.id != current)
                m_all.append(c);
        // Must be cleared before filterCustomers(), because the redraw() in there would otherwise
        // still show the page as loading.
        m_loading = false;
        // The search text on screen keeps applying to the fresh list.
        filterCustomers(m_search);
    } catch (...) {
        // m_all is emptied only after the reply has arrived, so a failed refresh leaves the
        // earlier customers in place and redraw() shows them again.
        Logger::error(QStringLiteral("Error loading customers"), std::current_exception());
        SnackBar::error(this, QStringLiteral("Hata: Müşteriler yüklenirken bir sorun oluştu"), 4000);
        m_loading = false;
        redraw();
    }
}

// Derives m_shown from m_all and never changes m_all, so each search starts from the full list and
// keeps its order. The text is remembered for the next load and for viewState(). A chosen customer
// stays chosen even when the search hides the tile.
void ReassignBuildingManagerScreen::filterCustomers(const QString& text)
{
    m_search = text;
    if (text.isEmpty()) {
        m_shown = m_all;
    } else {
        // Both sides are lowered and compared as substrings, and one matching field is enough:
        // "55" keeps a customer whose phone contains 55 even if name and e-mail do not.
        const QString needle = text.toLower();
        m_shown.clear();
        for (const Customer& c : std::as_const(m_all))
            if (c.fullName.toLower().contains(needle) || c.phone.toLower().contains(needle) ||
                c.email.toLower().contains(needle))
                m_shown.append(c);
    }
    redraw();
}

// A second click on the chosen customer clears the choice; a click on another one replaces it.
// Customers are compared by id, so the choice is still recognised after a reload has brought new
// copies.
void ReassignBuildingManagerScreen::chooseCustomer(const Customer& customer)
{
    if (m_selected && m_selected->id == customer.id)
        m_selected.reset();
    else
        m_selected = customer;
    redraw();
}

// The one place where state becomes visible: count, list, pane, loading display and button. Code
// that changes m_shown, m_selected, m_loading or m_reassigning has to call it afterwards. Pointers
// that only some layouts set are tested first.
void ReassignBuildingManagerScreen::redraw()
{
    if (m_count)
        m_count->setText(m_shown.isEmpty() ? QString() : QStringLiteral("%1 müşteri").arg(m_shown.size()));
    if (m_listView)
        fillList();
    // On the desktop the page stack already hides the whole form while loading, so the list's own
    // spinner is used only in the other layouts.
    if (m_loading && !isDesktop()) {
        m_listStack->setCurrentWidget(m_loadingPane);
    } else if (m_shown.isEmpty()) {
        // An empty result reads differently by cause: with search text nothing matched, without it
        // there are no customers to offer.
        const bool searching = !m_search.isEmpty();
        m_empty->setText(searching ? QStringLiteral("Arama sonucu bulunamadı") : QStringLiteral("Hiç müşteri bulunamadı"));
        if (m_emptyIcon)
            static_cast<IconView*>(m_emptyIcon)
                ->setIcon(searching ? QStringLiteral("search_off") : QStringLiteral("people"), QColor(0xBD, 0xBD, 0xBD), 48);
        m_listStack->setCurrentWidget(m_emptyPane);
    } else {
        if (m_cardColumn)
            fillCards();
        m_listStack->setCurrentWidget(m_listPane);
    }
    if (m_pageStack)
        m_pageStack->setCurrentIndex(m_loading ? 1 : 0);
    if (m_overlay)
        m_overlay->setLoading(m_loading);
    // the technician's button is off while the steps run; the manager's is a request button
    const bool off = !m_selected || (m_by == ReassignBy::technician && m_reassigning);
    // Technician and mobile use a CustomButton, which takes its disabled state through its own
    // method; the desktop's plain button falls to the else branch.
    if (auto* custom = qobject_cast<CustomButton*>(m_button))
        custom->setDisabledState(off);
    else
        m_button->setEnabled(!off);
}

void ReassignBuildingManagerScreen::fillList()
{
    // Every choice rebuilds all the items, so the position is read before clear() and set again at
    // the end. Otherwise a click far down the list could send the user back to the top. The scroll
    // bar limits the value itself if the list has become shorter.
    const int scroll = m_listView->verticalScrollBar()->value();
    m_listView->clear();
    for (const Customer& c : std::as_const(m_shown)) {
        auto* item = new QListWidgetItem(c.fullName);
        item->setData(kReassignPhoneRole, c.phone);
        item->setData(kReassignEmailRole, c.email);
        // Compared by id for each item, so the mark is worked out afresh at every fill and no old
        // one is left behind.
        item->setData(kReassignChosenRole, m_selected && m_selected->id == c.id);
        m_listView->addItem(item);
    }
    m_listView->verticalScrollBar()->setValue(scroll);
}

// The technician's cards: a radio button beside the name, the phone and the e-mail.
void ReassignBuildingManagerScreen::fillCards()
{
    // takeAt() hands over the layout item, which must be deleted here. The closing stretch is such
    // an item too, but without a widget.
    while (QLayoutItem* item = m_cardColumn->takeAt(0)) {
        // The widget goes with deleteLater() because this often runs inside its own click: the
        // card calls chooseCustomer(), that calls redraw(), and redraw() ends up here. Deleting at
        // once would destroy the sender while its signal is still being handled.
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    for (const Customer& c : std::as_const(m_shown)) {
        const bool chosen = m_selected && m_selected->id == c.id;
        auto* card = new ClickableFrame;
        card->setObjectName(QStringLiteral("reassignCustomerCard"));
        card->setProperty("customerId", c.id);
        card->setAttribute(Qt::WA_StyledBackground);
        card->setStyleSheet(QStringLiteral("#reassignCustomerCard { background: white; border-radius: 10px; border: %1; }")
                                .arg(chosen ? QStringLiteral("2px solid %1").arg(AppColors::primary.name())
                                            : QStringLiteral("1px solid #E0E0E0")));
        auto* row = Box::row(card, {10, 8, 10, 8});
        // Each radio button has its own card as parent, so Qt does not treat them as one exclusive
        // group. That only one is checked comes from m_selected alone.
        auto* radio = new QRadioButton;
        radio->setChecked(chosen);
        row->addWidget(radio, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(AppTypography::bodyMedium().withWeight(600).withColor(AppColors::textPrimary).label(c.fullName));
        if (!c.phone.isEmpty())
            texts->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(c.phone));
        if (!c.email.isEmpty())
            texts->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(c.email));
        row->addLayout(texts, 1);
        // The customer is captured by value, as m_shown may have been rebuilt by the time of the
        // click.
        connect(card, &ClickableFrame::clicked, this, [this, c] { chooseCustomer(c); });
        // Unlike a click on the card, a click on the chosen radio button keeps the choice. The
        // click may have changed the button's own mark, so redraw() builds the cards again from
        // m_selected.
        connect(radio, &QRadioButton::clicked, this, [this, c] {
            if (!m_selected || m_selected->id != c.id)
                chooseCustomer(c);
            else
                redraw();
        });
        m_cardColumn->addWidget(card);
    }
    // Keeps few cards at the top at their natural height; the next fill removes it along with
    // them.
    m_cardColumn->addStretch(1);
}

// Writes the activity entry for a finished handover from its parameters alone. Without the
// function service it does nothing, and both an error reply and an exception end in the log, so a
// failed entry cannot make a completed transfer look failed.
QCoro::Task<void> ReassignBuildingManagerScreen::recordManagerReassignmentActivity(EdgeFunctionService* functions,
                                                                                   std::optional<User> user, ReassignBy by,
                                                                                   QString buildingId,
                                                                                   QString buildingName,
                                                                                   QString oldName, QString newName)
{
    if (!functions)
        co_return;
    try {
        // The role decides the key that holds the acting user, technician_info or manager_info.
        // Without a signed-in user the id is empty and the name is "Sistem".
        const QJsonObject metadata{
            {"from_customer", oldName},
            {"to_customer", newName},
            {"building_name", buildingName},
            {"operation_type", "manager_reassignment"},
            {by == ReassignBy::technician ? "technician_info" : "manager_info",
             QJsonObject{{"id", user ? user->id : QString()}, {"name", user ? user->name : QStringLiteral("Sistem")}}}};
        const QJsonObject data{
            {"entity_id", buildingId},
            {"entity_type", "building"},
            {"entity_name", buildingName},
            {"activity_type", "manager_reassignment"},
            {"title", QStringLiteral("Bina Yöneticisi Değiştirildi")},
            {"description", buildingName + QStringLiteral(" yapısının yöneticisi ") + oldName + QStringLiteral("'dan ") +
                                newName + QStringLiteral("'a değiştirildi")},
            {"priority", "normal"},
            {"related_id", buildingId},
            {"related_type", "building"},
            {"metadata", metadata}};
        const QJsonObject reply = co_await functions->callFunction(
            QStringLiteral("manager-operations"), EdgeReply::body(QStringLiteral("createActivity"), data));
        if (EdgeReply::hasError(reply))
            Logger::error(QStringLiteral("Activity kaydı oluşturulurken hata: ") + EdgeReply::errorText(reply));
        else
            Logger::info(QStringLiteral("Activity kaydı başarıyla oluşturuldu"));
    } catch (...) {
        Logger::error(QStringLiteral("Activity kaydı oluşturulurken hata oluştu"), std::current_exception());
    }
}

// Works on its own copies and reads no member of the screen; the shared pointer keeps the service
// alive during the wait. If the backend step throws, the exception goes on to reassignManager()
// and no activity is written.
QCoro::Task<void> ReassignBuildingManagerScreen::handOver(std::shared_ptr<CustomerService> service,
                                                          EdgeFunctionService* functions, std::optional<User> user,
                                                          ReassignBy by, Building building, Customer current,
                                                          Customer chosen)
{
    Logger::info(QStringLiteral("Yapı yöneticisi değiştiriliyor - Yapı: %1, Eski Müşteri: %2, Yeni Müşteri: %3")
                     .arg(building.name, current.fullName, chosen.fullName));
    // One backend step: the move, the contracts, their log and both
    // customers' activity commit together or not at all.
    const QJsonObject result = co_await service->reassignBuildingManager(building.id, current.id, chosen.id,
                                                                         QStringLiteral("Yapi yoneticisi degisikligi"));
    Logger::info(QStringLiteral("Yapı başarıyla transfer edildi: ") + building.name);
    Logger::info(QStringLiteral("Yapıya ait sözleşmeler transfer edildi: ") + building.name);
    // The two customer objects in the reply only choose the wording of the log. A missing object
    // or flag reads as false, and a missing remainingBuildings as 0.
    const QJsonObject fresh = result.value("newCustomer").toObject();
    if (fresh.value("activated").toBool())
        Logger::info(QStringLiteral("✅✅ Yeni müşteri başarıyla aktifleştirildi ve doğrulandı: ") + chosen.fullName);
    else
        Logger::info(QStringLiteral("ℹ️ Yeni müşteri zaten aktif veya başka binaları var, aktifleştirme gerekmiyor: ") +
                     chosen.fullName);
    const QJsonObject old = result.value("oldCustomer").toObject();
    if (old.value("deactivated").toBool())
        Logger::info(QStringLiteral("✅✅ Eski müşteri başarıyla pasifleştirildi ve doğrulandı: ") + current.fullName);
    else
        Logger::info(QStringLiteral("ℹ️ Eski müşterinin hala %1 binası var, aktif kalacak: %2")
                         .arg(old.value("remainingBuildings").toInt())
                         .arg(current.fullName));
    // Comes after the transfer has succeeded, so an entry is never written for a move that failed.
    co_await recordManagerReassignmentActivity(functions, user, by, building.id, building.name, current.fullName,
                                               chosen.fullName);
    Logger::info(QStringLiteral("Yönetici değişikliği activity log'a kaydedildi"));
}

// Checks the choice first, then runs lookup and handover with the page marked as loading. Both
// flags are set before the first wait, which is what turns a second press away while the first is
// still running.
OwnedTask<void> ReassignBuildingManagerScreen::reassignManager()
{
    if (!m_selected) {
        // (the technician's button is off without a choice)
        if (m_by == ReassignBy::manager)
            showWarning(QStringLiteral("Lütfen bir yönetici seçin"));
        co_return;
    }
    // one reassignment at a time
    if (!m_service || m_loading || m_reassigning)
        co_return;
    // Copies, because m_selected can change while the coroutine waits; the transfer and its
    // messages then still speak of the same customer and building.
    const Customer chosen = *m_selected;
    const Building building = m_building;
    m_loading = true;
    m_reassigning = true;
    redraw();
    try {
        // The handover needs the present customer's id. If the service finds none, nothing is
        // moved: the flags are taken back and the user is told that a manager has to be assigned
        // first.
        const std::optional<Customer> current = co_await m_service->getCustomerByBuildingId(building.id);
        if (!current) {
            m_loading = false;
            m_reassigning = false;
            redraw();
            SnackBar::warning(this,
                              QStringLiteral("Bu binaya henüz bir yönetici atanmamış. Önce bir yönetici ataması yapmanız "
                                             "gerekiyor."),
                              5000);
            co_return;
        }
        // Without an auth provider there is simply no user; the handover still runs and the
        // activity names "Sistem".
        const std::optional<User> user = m_deps.auth ? m_deps.auth->currentUser() : std::nullopt;
        co_await handOver(m_service, m_deps.functions, user, m_by, building, *current, chosen);
        m_loading = false;
        redraw();
        SnackBar::success(this,
                          QStringLiteral("%1 yapısı başarıyla %2 müşterisine transfer edildi").arg(building.name, chosen.fullName),
                          5000);
        // The desktop returns through its routes, the other layouts pop the page with true, which
        // tells whoever pushed it that something changed.
        if (isDesktop()) {
            if (routes())
                routes()->navigateBack();
        } else if (PageNavigator* navigator = pages()) {
            navigator->pop(true);
        }
    } catch (...) {
        // Both flags are cleared and m_selected is untouched, so the user can press the button
        // again without searching anew.
        const QString error = SnackBar::messageOf(Logger::errorText(std::current_exception()), QString());
        Logger::error(QStringLiteral("Error reassigning building manager"), error);
        m_loading = false;
        m_reassigning = false;
        redraw();
        SnackBar::error(this, QStringLiteral("Hata: Yönetici değiştirilirken bir sorun oluştu - ") + error, 5000);
    }
}

// The desktop switches to its add-customer route. Elsewhere the page is pushed, and nothing
// happens without a navigator or a page factory.
void ReassignBuildingManagerScreen::createNewManager()
{
    if (isDesktop()) {
        if (routes())
            routes()->navigateToAddCustomer(true);
        return;
    }
    PageNavigator* navigator = pages();
    if (!navigator || !m_deps.page)
        return;
    // The callback runs when the pushed page closes, possibly after this screen has been
    // destroyed, hence the guarded pointer. Only a true result, meaning a customer was added,
    // loads the list again.
    QPointer<ReassignBuildingManagerScreen> self(this);
    navigator->push(m_deps.page(QStringLiteral("AddCustomerScreen"),
                                {{QStringLiteral("returnAfterAdd"), true}, {QStringLiteral("isDesktop"), false}}),
                    [self](const QVariant& result) {
                        if (self && result.toBool())
                            QCoro::connect(self->loadCustomers(), self.data(), [] {});
                    });
}

// Saved for the desktop only. The two keys for search and scroll must match those read in
// restoreStateFromNavigation(); the chosen customer is not part of the state.
QVariantMap ReassignBuildingManagerScreen::viewState() const
{
    if (!isDesktop())
        return {};
    const QScrollBar* bar = m_listView->verticalScrollBar();
    return {{QStringLiteral("building_id"), m_building.id},
            {QStringLiteral("search_query"), m_search},
            {QStringLiteral("scroll_position"), bar ? double(bar->value()) : 0.0}};
}

// Counterpart of viewState(). No routes or no saved state leaves the screen as it was built, and a
// key that is missing is skipped on its own.
void ReassignBuildingManagerScreen::restoreStateFromNavigation()
{
    if (!isDesktop() || !routes())
        return;
    const std::optional<QVariantMap> state = routes()->getStateForRoute(ManagerRoute::reassignBuildingManager);
    if (!state)
        return;
    const QVariant query = state->value(QStringLiteral("search_query"));
    if (query.isValid() && !query.isNull()) {
        // Setting a changed text already filters through textChanged; the direct call covers a
        // text equal to the one in the field. If customers are still loading, m_search keeps the
        // text and loadCustomers() applies it to them.
        m_searchField->setText(query.toString());
        filterCustomers(query.toString());
    }
    // Comes after the search, since filtering rebuilds the list that this position refers to.
    const QVariant scroll = state->value(QStringLiteral("scroll_position"));
    if (scroll.isValid() && !scroll.isNull())
        m_listView->verticalScrollBar()->setValue(static_cast<int>(scroll.toDouble()));
}
