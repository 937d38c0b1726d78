/*
 * Lets a manager pick the customer for a contract import, or start one with a new customer, and
 * opens the import stepper for that choice. The constructor builds one of two layouts, desktop or
 * small screen, and both embed the same stack of state pages made by stateViews(). After the first
 * frame loadCustomers() fills m_all and m_shown, searching narrows m_shown in memory without a new
 * request, and redraw() alone decides which state page is visible. The two differ in navigation as
 * well: desktop goes through the route provider, while the small screen creates a page with the
 * factory and pushes it on the navigator.
 */
#include "screens/contracts/customer_selection_import_screen.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"

#include "components/card_grid.h"
#include "components/card_painting.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "services/contracts/contract_form_provider.h"
#include "providers/route_provider.h"
#include "screens/contracts/new_contract/contract_wizard_step.h"
#include "services/cache/data_cache_service.h"
#include "services/customer_service.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_customer_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "utils/app_exception.h"
#include "utils/display_utils.h"
#include "utils/logger.h"
#include "utils/role_utils.h"
#include "components/app_bars.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The painters place everything at fixed offsets, so a height change has to be checked against
// them. On desktop 168 less the 16 px insets leaves 136, and the detail rows end at 58 + 3 * 22 =
// 124.
constexpr int kDesktopCardHeight = 168;
constexpr int kSmallCardHeight = 240;

// The name serves as the style sheet's id selector, which limits the border and white background
// to this frame. Without the selector the labels and icons inside would inherit the border too.
QFrame* selectionCard(QWidget* parent, const QString& name)
{
    auto* card = new QFrame(parent);
    card->setObjectName(name);
    card->setStyleSheet(QStringLiteral("#%1 { background: white; border-radius: 12px; border: 1px solid %2; }")
                            .arg(name, AppColors::border.name()));
    return card;
}

// The explicit transparent background and missing border are needed because style sheets cascade:
// buildDesktop() sets a background without a selector on the content widget, and it would
// otherwise be painted behind each label.
QLabel* selectionLabel(const QString& text, int size, int weight, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3; border: none; background: transparent;")
                             .arg(color.name())
                             .arg(size)
                             .arg(weight));
    return label;
}

QPushButton* brandButton(const QString& icon, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(AppIcons::icon(icon, AppColors::white, 20), text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(48);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px; "
                                         "font-size: 15px; font-weight: 600; padding: 0 16px; }")
                              .arg(AppColors::primary.name()));
    return button;
}

// A message with an icon over one or two texts (the list area's states).
QWidget* selectionMessage(const QString& icon, const QColor& color, const QString& title, const QString& text,
                          QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(8);
    column->addWidget(new IconView(icon, color, 56, box), 0, Qt::AlignHCenter);
    auto* head = selectionLabel(title, 16, 600, AppColors::textPrimary, box);
    head->setAlignment(Qt::AlignCenter);
    column->addWidget(head);
    // An empty text adds no second label, so no blank line or extra spacing appears under the
    // title.
    if (!text.isEmpty()) {
        auto* body = selectionLabel(text, 13, 400, AppColors::textSecondary, box);
        body->setAlignment(Qt::AlignCenter);
        column->addWidget(body);
    }
    return box;
}

// The value starts 4 px after the label column and gets the rest of the row. With the default
// label width of 80, a row 300 px wide leaves 216 px for the value.
void paintDetailRow(QPainter* p, const QRect& row, const QString& label, const QString& value, int labelWidth = 80)
{
    CardPaint::text(p, QRect(row.left(), row.top(), labelWidth, row.height()), label, AppColors::textSecondary, 12, true);
    CardPaint::text(p, QRect(row.left() + labelWidth + 4, row.top(), row.width() - labelWidth - 4, row.height()), value,
                    AppColors::textPrimary, 12);
}

// Paints straight onto the grid's painter with no child widgets, so a card has no clickable parts
// of its own: the "Seç" pill is only drawn, and the click is handled for the whole card in
// stateViews().
void paintDesktopCustomer(QPainter* p, const QRect& card, const Customer& c)
{
    const QRect inner = card.adjusted(20, 16, -20, -16);
    const QRect iconBox(inner.left(), inner.top(), 44, 44);
    p->setPen(Qt::NoPen);
    p->setBrush(AppColors::withOpacity(AppColors::primary, 10));
    p->drawRoundedRect(iconBox, 10, 10);
    // Insetting the 44 px box by 10 on each side gives 24 px, the size the pixmap is requested in,
    // so the icon is not rescaled by the target rectangle.
    p->drawPixmap(iconBox.adjusted(10, 10, -10, -10),
                  AppIcons::pixmap(c.isCompany ? QStringLiteral("business") : QStringLiteral("person"), AppColors::primary, 24));
    // QRect::right() is left + width - 1, so the text begins 57 px into the inner area. With its
    // width cut by 160 it ends 103 px before the inner edge, which keeps a long name clear of the
    // pill that starts 91 px before it.
    const int textLeft = iconBox.right() + 14;
    CardPaint::text(p, QRect(textLeft, inner.top(), inner.width() - 160, 24), c.fullName, AppColors::textPrimary, 17, true);
    CardPaint::text(p, QRect(textLeft, inner.top() + 24, inner.width() - 160, 20),
                    c.isCompany ? QStringLiteral("Kurumsal Müşteri") : QStringLiteral("Bireysel Müşteri"),
                    AppColors::textSecondary, 12);
    CardPaint::pill(p, QRect(inner.right() - 90, inner.top() + 8, 90, 26), QStringLiteral("→ Seç"), AppColors::primary);
    const int top = inner.top() + 58;
    const int half = inner.width() / 2;
    int y = top;
    // Both column lambdas capture y by reference and advance it as they paint. A missing value
    // takes no space here: without an e-mail the identity number moves up to the second row, at
    // top + 22.
    const auto left = [&](const QString& label, const QString& value) {
        if (value.isEmpty())
            return;
        paintDetailRow(p, QRect(inner.left(), y, half - 12, 20), label, value);
        y += 22;
    };
    left(QStringLiteral("Telefon"), c.phone);
    left(QStringLiteral("E-posta"), c.email);
    left(QStringLiteral("TC/Vergi No"), c.identityNumber);
    // The right column begins level with the left one again, however many rows the left one
    // painted.
    y = top;
    // No test for empty values is needed, since the three values passed below are built from
    // counts or fixed words. The labels are longer than on the left, hence the label width of 110.
    const auto right = [&](const QString& label, const QString& value) {
        paintDetailRow(p, QRect(inner.left() + half, y, half, 20), label, value, 110);
        y += 22;
    };
    right(QStringLiteral("Yapı Sayısı"), QStringLiteral("%1 yapı").arg(c.buildings.size()));
    right(QStringLiteral("Toplam Asansör"),
          QStringLiteral("%1 asansör").arg(CustomerSelectionImportScreen::elevatorCount(c)));
    // Any status other than exactly "active", an empty one included, is shown as "Pasif".
    right(QStringLiteral("Durum"), c.status == QLatin1String("active") ? QStringLiteral("Aktif") : QStringLiteral("Pasif"));
}

// The narrow variant stacks its rows in one column and adds a box listing up to three buildings.
// The box position follows from y, so it moves up when contact rows are left out.
void paintSmallCustomer(QPainter* p, const QRect& card, const Customer& c)
{
    const QRect inner = card.adjusted(14, 12, -14, -12);
    p->drawPixmap(QRect(inner.left(), inner.top() + 4, 28, 28),
                  AppIcons::pixmap(c.isCompany ? QStringLiteral("business") : QStringLiteral("person"), AppColors::primary, 28));
    CardPaint::text(p, QRect(inner.left() + 38, inner.top(), inner.width() - 66, 20), c.fullName, AppColors::textPrimary, 15, true);
    CardPaint::text(p, QRect(inner.left() + 38, inner.top() + 20, inner.width() - 66, 18),
                    QStringLiteral("Müşteri Kodu: ") + c.customerCode, AppColors::textSecondary, 12);
    p->drawPixmap(QRect(inner.right() - 22, inner.top() + 8, 22, 22),
                  AppIcons::pixmap(QStringLiteral("chevron_right"), AppColors::textSecondary, 22));
    int y = inner.top() + 46;
    const auto row = [&](const QString& label, const QString& value) {
        if (value.isEmpty())
            return;
        paintDetailRow(p, QRect(inner.left(), y, inner.width(), 18), label, value);
        y += 20;
    };
    row(QStringLiteral("Telefon:"), c.phone);
    row(QStringLiteral("E-posta:"), c.email);
    // Emptiness is tested on the raw value, so a missing number reaches row() as an empty string
    // and its line is skipped, whatever the display helper would make of it.
    row(QStringLiteral("TC Kimlik:"), c.identityNumber.isEmpty() ? QString() : DisplayUtils::getDisplayValue(c.identityNumber));
    if (c.isCompany)
        row(QStringLiteral("Şirket:"), c.companyName.isEmpty() ? QString() : DisplayUtils::getDisplayValue(c.companyName));
    if (c.buildings.isEmpty())
        return;
    // One line per building up to three, plus one for the "more" text when there are others. Five
    // buildings give 3 + 1 = 4 lines and a box of 30 + 4 * 18 = 102 px; two buildings give 2 lines
    // and 66 px. The line count must stay in step with the loop and the closing text below.
    const int lines = std::min<int>(3, int(c.buildings.size())) + (c.buildings.size() > 3 ? 1 : 0);
    const QRect box(inner.left(), y + 4, inner.width(), 30 + lines * 18);
    p->setPen(Qt::NoPen);
    p->setBrush(AppColors::withOpacity(AppColors::primary, 6));
    p->drawRoundedRect(box, 8, 8);
    CardPaint::iconText(p, QRect(box.left() + 8, box.top() + 6, box.width() - 100, 18), QStringLiteral("business"),
                        AppColors::primary, QStringLiteral("Yapılar (%1)").arg(c.buildings.size()), AppColors::textPrimary,
                        12, true);
    CardPaint::pill(p, QRect(box.right() - 96, box.top() + 4, 90, 20),
                    QStringLiteral("%1 Asansör").arg(CustomerSelectionImportScreen::elevatorCount(c)), AppColors::primary);
    // The first 28 px of the box belong to the heading and the elevator pill; the building lines
    // follow at steps of 18 px, the same step the box height is computed with.
    int ly = box.top() + 28;
    for (int i = 0; i < c.buildings.size() && i < 3; ++i) {
        const Building& b = c.buildings[i];
        CardPaint::text(p, QRect(box.left() + 10, ly, box.width() - 100, 16), QStringLiteral("• ") + b.name,
                        AppColors::textPrimary, 12);
        CardPaint::text(p, QRect(box.right() - 86, ly, 80, 16), QStringLiteral("%1 asansör").arg(b.elevatorIds.size()),
                        AppColors::textSecondary, 12);
        ly += 18;
    }
    // Only the buildings left out by the loop are counted, so five buildings end with "+2 yapı
    // daha...". This is the last thing painted here, so the font and pen changed on the shared
    // painter do not affect other text of this card.
    if (c.buildings.size() > 3) {
        QFont italic = p->font();
        italic.setItalic(true);
        italic.setPixelSize(12);
        p->setFont(italic);
        p->setPen(AppColors::textSecondary);
        p->drawText(QRect(box.left() + 10, ly, box.width() - 20, 16), Qt::AlignLeft | Qt::AlignVCenter,
                    QStringLiteral("+%1 yapı daha...").arg(c.buildings.size() - 3));
    }
}

// A failure's own message, without the text form's "Exception: ".
QString importFailureMessage(const std::exception_ptr& failure)
{
    // Rethrowing is how the type behind an exception_ptr is recovered. The pointer must not be
    // null, which the caller ensures by testing it first. Handlers are tried from top to bottom,
    // so the specific AppException stays ahead of std::exception; a thrown value of another type
    // yields an empty text.
    try {
        std::rethrow_exception(failure);
    } catch (const AppException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QString();
    }
}

} // namespace

// The order of the steps matters: the model must exist before the layout is built, because
// stateViews() hands it to the card grid, and the state pages must exist before the closing
// redraw() can choose one.
CustomerSelectionImportScreen::CustomerSelectionImportScreen(QString managerId, const ScreenContext& context,
                                                             PageFactory page, QWidget* parent)
    : Screen(context, parent), m_managerId(std::move(managerId)), m_page(std::move(page))
{
    m_service = keptByItsTasks<CustomerService>(context.service<ICustomerService>(),
                                                  context.service<EdgeFunctionService>(),
                                                  context.service<DataCacheService>());
    // Rows are identified by customer id rather than by their position, which changes whenever a
    // search narrows the list.
    m_model = new RowCardModel<Customer>([](const Customer& c) { return c.id; }, this);
    if (isDesktop())
        buildDesktop();
    else
        buildSmallScreen();
    // The role is checked once, after the widgets are built, and the result is kept for
    // onFirstFrame(). A user without the manager role gets a complete but empty screen that never
    // starts the request on its own and leaves again shortly after.
    m_allowed = RoleUtils::hasRole(QStringLiteral("manager"));
    if (!m_allowed) {
        Logger::error(QStringLiteral("Unauthorized access to contract import - not a manager"));
        m_loading = false;
        // Leaving waits for the next turn of the event loop, because the constructor is still
        // running and its caller has yet to receive the screen. With this as the timer's context
        // object, nothing runs if the screen is destroyed before then.
        QTimer::singleShot(0, this, [this] {
            if (isDesktop()) {
                if (RouteProvider* r = routes())
                    r->navigateBack();
            } else if (PageNavigator* navigator = pages()) {
                navigator->pop();
            }
        });
    }
    redraw();
}

CustomerSelectionImportScreen::~CustomerSelectionImportScreen() = default;

// The request starts here rather than in the constructor, so the loading page is already in place
// while the customers are fetched. A user who was refused in the constructor causes no request.
void CustomerSelectionImportScreen::onFirstFrame()
{
    if (m_allowed)
        QCoro::connect(loadCustomers(), this, [] {});
}

// Adds up the ids held by each building, without looking for duplicates: buildings with 2, 0 and 3
// elevators give 5, and a customer without buildings gives 0. Both card painters use it.
int CustomerSelectionImportScreen::elevatorCount(const Customer& customer)
{
    int count = 0;
    for (const Building& b : customer.buildings)
        count += int(b.elevatorIds.size());
    return count;
}

// Keeps the order of the input and returns a new list, leaving the full one untouched so that a
// shorter query can bring customers back. An empty query returns everyone.
QList<Customer> CustomerSelectionImportScreen::filterCustomers(const QList<Customer>& all, const QString& query)
{
    if (query.isEmpty())
        return all;
    const QString q = query.toLower();
    QList<Customer> shown;
    // A hit in one of the four fields is enough, at any position and not just at the start. Name
    // and customer code are lowered like the query, so case is ignored there; phone and identity
    // number are compared as stored, since lowering changes no digits.
    for (const Customer& c : all)
        if (c.fullName.toLower().contains(q) || c.phone.contains(q) || c.customerCode.toLower().contains(q) ||
            c.identityNumber.contains(q))
            shown.append(c);
    return shown;
}

// Builds the stack that redraw() switches. The page order is a contract between the two: loading
// is index 0, error is index 1, and the list is added last. It also sets the members redraw()
// writes to, so each layout calls it exactly once.
QWidget* CustomerSelectionImportScreen::stateViews()
{
    m_states = new QStackedWidget(this);
    auto* loading = new QWidget(m_states);
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->setAlignment(Qt::AlignCenter);
    loadingColumn->addWidget(new LoadingIndicator(30, loading), 0, Qt::AlignHCenter);
    if (!isDesktop())
        loadingColumn->addWidget(selectionLabel(QStringLiteral("Müşteriler yükleniyor..."), 14, 400,
                                                AppColors::textSecondary, loading),
                                 0, Qt::AlignHCenter);
    m_states->addWidget(loading);

    auto* error = new QFrame(m_states);
    error->setObjectName(QStringLiteral("importSelectionError"));
    auto* errorColumn = new QVBoxLayout(error);
    errorColumn->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(new IconView(QStringLiteral("error_outline"), AppColors::error, 48, error), 0, Qt::AlignHCenter);
    m_errorText = selectionLabel(QString(), 14, 500, AppColors::error, error);
    m_errorText->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(m_errorText);
    if (isDesktop()) {
        error->setStyleSheet(QStringLiteral("#importSelectionError { background: %1; border-radius: 12px; }")
                                 .arg(AppColors::withOpacity(AppColors::error, 8).name(QColor::HexArgb)));
    } else {
        auto* retry = brandButton(QStringLiteral("refresh"), QStringLiteral("Tekrar Dene"), error);
        // The task is returned rather than started and dropped, so the helper receives the request
        // that belongs to this button. loadCustomers() clears the old error itself, which makes it
        // usable for a retry as it is.
        startsRequest(retry, [this] { return loadCustomers(); });
        errorColumn->addWidget(retry, 0, Qt::AlignHCenter);
    }
    m_states->addWidget(error);

    if (isDesktop()) {
        m_emptyAll = selectionMessage(QStringLiteral("people_outline"), AppColors::textSecondary,
                                      QStringLiteral("Müşteri bulunamadı"),
                                      QStringLiteral("Arama kriterlerinize uygun müşteri bulunamadı.\n"
                                                     "Yeni müşteri oluşturabilirsiniz."),
                                      m_states);
        // Desktop uses one page for both empty cases, so the two pointers share a widget and it is
        // added to the stack only once. The small screen has separate pages, which makes its stack
        // one longer: five pages instead of four.
        m_emptySearch = m_emptyAll;
        m_states->addWidget(m_emptyAll);
    } else {
        m_emptyAll = selectionMessage(QStringLiteral("people_outline"), AppColors::textSecondary,
                                      QStringLiteral("Henüz aktif müşteri bulunmuyor"),
                                      QStringLiteral("Yeni müşteri oluşturarak devam edebilirsiniz."), m_states);
        m_states->addWidget(m_emptyAll);
        m_emptySearch = selectionMessage(QStringLiteral("search_off"), AppColors::textSecondary,
                                         QStringLiteral("Aradığınız kriterlere uygun müşteri bulunamadı"),
                                         QStringLiteral("Farklı arama terimleri ile deneyiniz."), m_states);
        auto* clear = new QPushButton(QStringLiteral("Aramayı Temizle"), m_emptySearch);
        clear->setFlat(true);
        clear->setCursor(Qt::PointingHandCursor);
        clear->setStyleSheet(QStringLiteral("color: %1; font-weight: 600; border: none;").arg(AppColors::primary.name()));
        connect(clear, &QPushButton::clicked, this, [this] { clearSearch(); });
        // The cast relies on selectionMessage() giving its box a QVBoxLayout; changing the layout
        // type there would break this line.
        static_cast<QVBoxLayout*>(m_emptySearch->layout())->addWidget(clear, 0, Qt::AlignHCenter);
        m_states->addWidget(m_emptySearch);
    }

    auto* listPage = new QWidget(m_states);
    auto* listColumn = Box::column(listPage, {0, 0, 0, 0});
    m_heading = selectionLabel(QString(), 15, 600, AppColors::textPrimary, listPage);
    // The small screen keeps the heading hidden instead of leaving it out, so redraw() can set its
    // text without asking for the layout.
    m_heading->setVisible(isDesktop());
    listColumn->addWidget(m_heading);
    const int height = isDesktop() ? kDesktopCardHeight : kSmallCardHeight;
    m_list = new CardGridView({.cardHeight = height, .columns = 1, .wideColumns = 1, .gap = isDesktop() ? 16 : 12,
                               .listMargin = isDesktop() ? 0 : 16},
                              m_model, listPage);
    const bool desktop = isDesktop();
    // The row is looked up in the model at paint time, so the painter holds no customer data of
    // its own. A row the model no longer has comes back as null and is left unpainted.
    m_list->setCardPainter([this, desktop](QPainter* p, const QRect& card, int row, bool) {
        if (const Customer* c = m_model->rowAt(row))
            desktop ? paintDesktopCustomer(p, card, *c) : paintSmallCustomer(p, card, *c);
    });
    connect(m_list, &CardGridView::cardClicked, this, [this](int row) {
        if (const Customer* c = m_model->rowAt(row))
            selectExistingCustomer(*c);
    });
    listColumn->addWidget(m_list, 1);
    m_states->addWidget(listPage);
    return m_states;
}

namespace {

// Clicking the trailing icon only calls onClear; emptying the field is up to the callback, which
// both layouts point at clearSearch(). The icon is hidden at first and then follows the text, so
// it is visible only while there is something to clear.
QLineEdit* importSearchField(QWidget* parent, const std::function<void()>& onClear)
{
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(QStringLiteral("Müşteri ara (isim, telefon, kimlik no)"));
    field->addAction(AppIcons::icon(QStringLiteral("search"), AppColors::textSecondary, 20), QLineEdit::LeadingPosition);
    QAction* clear = field->addAction(AppIcons::icon(QStringLiteral("clear"), AppColors::textSecondary, 20),
                                      QLineEdit::TrailingPosition);
    clear->setVisible(false);
    QObject::connect(clear, &QAction::triggered, field, onClear);
    QObject::connect(field, &QLineEdit::textChanged, clear, [clear](const QString& t) { clear->setVisible(!t.isEmpty()); });
    field->setMinimumHeight(44);
    field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 10px; padding: 0 8px; "
                                        "background: white; font-size: 14px; }")
                             .arg(AppColors::border.name()));
    return field;
}

} // namespace

// The content widget and the state stack fill one column, with the stack taking all spare height.
// Widgets created without a parent here get one when they are added to the layout.
void CustomerSelectionImportScreen::buildDesktop()
{
    auto* content = new QWidget;
    content->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::background.name()));
    auto* column = Box::column(content, {24, 24, 24, 24}, 16);

    auto* header = selectionCard(content, QStringLiteral("importSelectionHeader"));
    auto* headerRow = Box::row(header, {20, 20, 20, 20}, 16);
    headerRow->addWidget(new IconBox(QStringLiteral("camera_alt"), AppColors::primary,
                                     AppColors::withOpacity(AppColors::primary, 10), 56, 30, 12, header));
    auto* texts = new QVBoxLayout;
    texts->addWidget(selectionLabel(QStringLiteral("Sisteme Sözleşme Aktar"), 22, 700, AppColors::primary, header));
    texts->addWidget(selectionLabel(QStringLiteral("Fiziksel sözleşmeleri fotoğraf çekerek sisteme aktarın. Mevcut bir "
                                                   "müşteri seçin veya yeni müşteri oluşturun."),
                                    14, 400, AppColors::textSecondary, header));
    headerRow->addLayout(texts, 1);
    column->addWidget(header);

    auto* create = brandButton(QStringLiteral("person_add"), QStringLiteral("Yeni Müşteri Oluştur ve Devam Et"), content);
    create->setObjectName(QStringLiteral("importNewCustomer"));
    connect(create, &QPushButton::clicked, this, [this] { createNewCustomer(); });
    column->addWidget(create);

    auto* search = selectionCard(content, QStringLiteral("importSelectionSearch"));
    auto* searchColumn = Box::column(search, {20, 16, 20, 16});
    auto* searchHead = new QHBoxLayout;
    searchHead->addWidget(new IconView(QStringLiteral("search"), AppColors::primary, 22, search));
    searchHead->addWidget(selectionLabel(QStringLiteral("Mevcut Müşteri Ara"), 16, 600, AppColors::textPrimary, search), 1);
    searchColumn->addLayout(searchHead);
    m_search = importSearchField(search, [this] { clearSearch(); });
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& t) { onSearchChanged(t); });
    searchColumn->addWidget(m_search);
    column->addWidget(search);

    column->addWidget(stateViews(), 1);
    auto* layout = Box::column(this, {0, 0, 0, 0});
    layout->addWidget(content);
}

void CustomerSelectionImportScreen::buildSmallScreen()
{
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("importSelectionBody"));
    // The id selector keeps the background on the body itself, so it does not cascade into the
    // cards and labels inside.
    body->setStyleSheet(QStringLiteral("#importSelectionBody { background: %1; }").arg(AppColors::background.name()));
    auto* column = Box::column(body, {0, 0, 0, 0}, 0);

    // the brand band behind the top card
    auto* band = new QFrame(body);
    band->setObjectName(QStringLiteral("importSelectionBand"));
    // Two stops almost at the same position make a hard edge instead of a fade: the upper 70
    // percent has the brand colour and the rest the page background. In a band 200 px high the
    // change falls at 140 px, so the card appears to hang over the edge.
    band->setStyleSheet(QStringLiteral("#importSelectionBand { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                       "stop:0 %1, stop:0.7 %1, stop:0.7001 %2, stop:1 %2); }")
                            .arg(AppColors::primary.name(), AppColors::background.name()));
    auto* bandColumn = Box::column(band, {16, 16, 16, 0});
    auto* card = selectionCard(band, QStringLiteral("importSelectionCard"));
    card->setMaximumWidth(1200);
    auto* cardColumn = Box::column(card, {16, 16, 16, 16}, 10);
    cardColumn->addWidget(new IconView(QStringLiteral("camera_alt"), AppColors::primary, 40, card), 0, Qt::AlignHCenter);
    auto* title = selectionLabel(QStringLiteral("Sisteme Sözleşme Aktar"), 18, 700, AppColors::textPrimary, card);
    title->setAlignment(Qt::AlignCenter);
    cardColumn->addWidget(title);
    auto* subtitle = selectionLabel(QStringLiteral("Mevcut bir müşteri seçin veya yeni müşteri oluşturun"), 13, 400,
                                    AppColors::textSecondary, card);
    subtitle->setAlignment(Qt::AlignCenter);
    cardColumn->addWidget(subtitle);
    auto* create = brandButton(QStringLiteral("person_add"), QStringLiteral("Yeni Müşteri Oluştur"), card);
    create->setObjectName(QStringLiteral("importNewCustomer"));
    connect(create, &QPushButton::clicked, this, [this] { createNewCustomer(); });
    cardColumn->addWidget(create);
    m_search = importSearchField(card, [this] { clearSearch(); });
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& t) { onSearchChanged(t); });
    cardColumn->addWidget(m_search);
    bandColumn->addWidget(card);
    column->addWidget(band);
    auto* list = stateViews();
    list->setContentsMargins(0, 12, 0, 0);
    column->addWidget(list, 1);

    CustomAppBar::Options bar;
    bar.title = QStringLiteral("Sisteme Sözleşme Aktar - Müşteri Seç");
    auto* layout = Box::column(this, {0, 0, 0, 0});
    layout->addWidget(new PageScaffold(new CustomAppBar(bar), body));
}

// Filters from m_all each time, not from the rows now shown, so deleting a character widens the
// result again.
void CustomerSelectionImportScreen::onSearchChanged(const QString& text)
{
    m_shown = filterCustomers(m_all, text);
    redraw();
}

void CustomerSelectionImportScreen::clearSearch()
{
    // Clearing a filled field emits textChanged, which already runs onSearchChanged(). The direct
    // call below covers a field that was empty before, for which Qt emits no signal.
    m_search->clear();
    onSearchChanged(QString());
}

// Runs for the first load and for each retry. The state is reset and drawn before the first
// suspension, so the loading page replaces an earlier error at once.
OwnedTask<void> CustomerSelectionImportScreen::loadCustomers()
{
    // The screen can be destroyed while the coroutine is suspended. The guarded pointer, the
    // failure and the loaded list are locals in the coroutine's own frame, so they remain usable
    // after the wait even if the members are gone.
    QPointer<CustomerSelectionImportScreen> self(this);
    m_loading = true;
    m_error.reset();
    redraw();
    std::exception_ptr failure;
    QList<Customer> loaded;
    try {
        loaded = co_await m_service->getActiveCustomers();
    } catch (...) {
        // The exception is only stored here, so that success and failure both pass through the
        // same check for a living screen before a member is touched.
        failure = std::current_exception();
    }
    // Logging uses no member and comes before the check below, so a failure is recorded even when
    // the user has already left the screen.
    if (failure)
        Logger::error(QStringLiteral("Error loading customers for import selection"), failure);
    if (!self)
        co_return;
    if (failure) {
        // A failure leaves m_all and m_shown as they were. The old rows do not show through,
        // because redraw() tests the error before it looks at the lists.
        m_error = QStringLiteral("Müşteriler yüklenirken hata oluştu: ") + importFailureMessage(failure);
    } else {
        m_all = loaded;
        m_shown = loaded;
    }
    m_loading = false;
    redraw();
}

// The order of the tests is the priority of the states: loading hides an error, an error hides the
// rows, and only then does an empty result count. Every change to m_loading, m_error or m_shown
// must be followed by a call here to become visible.
void CustomerSelectionImportScreen::redraw()
{
    if (!m_states)
        return;
    if (m_loading) {
        m_states->setCurrentIndex(0);
    } else if (m_error) {
        m_errorText->setText(*m_error);
        m_states->setCurrentIndex(1);
    } else if (m_shown.isEmpty()) {
        // An empty m_all means there are no customers at all, otherwise the search ruled them out.
        // On desktop both pointers lead to the same page.
        m_states->setCurrentWidget(m_all.isEmpty() ? m_emptyAll : m_emptySearch);
    } else {
        m_heading->setText(QStringLiteral("%1 müşteri bulundu").arg(m_shown.size()));
        m_model->setRows(m_shown);
        // The list page is found as the last one because its index depends on the layout: 3 on
        // desktop and 4 on the small screen. A page added after it in stateViews() would be shown
        // in its place.
        m_states->setCurrentIndex(m_states->count() - 1);
    }
}

// Desktop passes only the two ids through the route. The small screen fills a form from the
// customer first and hands it to the page among its arguments.
void CustomerSelectionImportScreen::selectExistingCustomer(const Customer& customer)
{
    if (isDesktop()) {
        if (RouteProvider* r = routes())
            r->navigateToContractImportStepper(customer.id, m_managerId);
        return;
    }
    // Created without a parent, so until a page takes it over this method owns the form and has to
    // account for it on every way out.
    auto* form = new ContractFormProvider;
    form->setCustomerInfo(customer.fullName, customer.identityNumber, customer.phone, customer.email,
                          !customer.companyName.isEmpty(), customer.smsNotification, customer.emailNotification);
    form->setExistingCustomerId(customer.id);
    QWidget* page = m_page ? m_page(QStringLiteral("ContractImportStepperScreen"),
                                    ContractWizardStep::argsFor(form, {{QStringLiteral("customerId"), customer.id},
                                                                       {QStringLiteral("fromExistingCustomer"), true},
                                                                       {QStringLiteral("managerId"), m_managerId},
                                                                       {QStringLiteral("isDesktop"), false}}))
                           : nullptr;
    // Reached when no factory was given or when it returned no page. Nothing has taken over the
    // form by then, so it is deleted here.
    if (!page) {
        delete form;
        return;
    }
    // the page holds the form for its lifetime
    form->setParent(page);
    if (PageNavigator* navigator = pages())
        navigator->push(page);
}

// Opens the same stepper without a customer. On the small screen no form is created here; the
// arguments ask for one through "withContractFormProvider", so there is nothing to delete when no
// page comes back.
void CustomerSelectionImportScreen::createNewCustomer()
{
    if (isDesktop()) {
        if (RouteProvider* r = routes())
            r->navigateToContractImportStepper(std::nullopt, m_managerId);
        return;
    }
    QWidget* page = m_page ? m_page(QStringLiteral("ContractImportStepperScreen"),
                                    {{QStringLiteral("withContractFormProvider"), true},
                                     {QStringLiteral("fromExistingCustomer"), false},
                                     {QStringLiteral("managerId"), m_managerId},
                                     {QStringLiteral("isDesktop"), false}})
                           : nullptr;
    if (page)
        if (PageNavigator* navigator = pages())
            navigator->push(page);
}
