/*
 * Builds a pager of one welcome page and three feature pages above a bar with a skip button, a
 * page indicator and a next button. The pager's signals drive the rest: a change of page updates
 * the last-page flag and the next button's text, and its position moves the indicator. The next
 * button either turns the page or, on the last one, finishes; the skip button finishes from
 * wherever the user is. Finishing writes two preferences and leaves for the login page only when
 * both writes succeed. Widths are set again at each resize.
 */
#include "screens/auth/onboarding_screen.h"

#include "layouts/box_layouts.h"
#include "components/brand_logo.h"
#include "components/entrance.h"
#include "layouts/icon_widgets.h"
#include "components/slide_pager.h"
#include "layouts/snack_bar.h"
#include "layouts/page_routes.h"
#include "platform/core/preferences.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"
#include "utils/logger.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Gives both bar buttons one look, so that they differ only in the strength of the white text and
// in weight: 80 and 500 for skip, 100 and 700 for next.
QString onboardingTextButtonCss(int alphaPercent, int weight)
{
    return QStringLiteral("QPushButton { background: transparent; border: none; color: %1; font-weight: %2; "
                          "min-width: 64px; padding: 0px 12px; letter-spacing: 1px; }"
                          "QPushButton:hover { background: rgba(255, 255, 255, 30); }")
        .arg(AppColors::css(AppColors::withOpacity(AppColors::white, alphaPercent)))
        .arg(weight);
}

} // namespace

// The preferences are held by reference and must outlive the screen. The pager is filled before
// its signals are connected, and the starting values (flag false, next text for a further page)
// already fit the first page.
OnboardingScreen::OnboardingScreen(Preferences& preferences, QWidget* parent)
    : Screen(ScreenContext::page(), parent), m_preferences(preferences)
{
    setObjectName(QStringLiteral("onboardingScreen"));
    // The selector names this object, so the brand colour does not spread to the child widgets.
    setStyleSheet(QStringLiteral("#onboardingScreen { background: %1; }").arg(AppColors::css(AppColors::primary)));

    auto* column = Box::column(this, {0, 0, 0, 0}, 0);

    // the empty bar in the brand colour
    auto* bar = new QWidget;
    bar->setFixedHeight(56);
    column->addWidget(bar);

    // The number of pages added here must equal pageCount: one welcome page and three feature
    // pages make 4. The indicator takes its size from pageCount, and pageChanged finds the last
    // page with it.
    m_pager = new SlidePager;
    m_pager->addPage(buildWelcomePage());
    m_pager->addPage(buildFeaturePage(QStringLiteral("Kolay Bakım Takibi"),
                                      QStringLiteral("QR kod ile hızlı bakım başlatma ve raporlama"),
                                      QStringLiteral("qr_code_scanner")));
    m_pager->addPage(buildFeaturePage(QStringLiteral("Anlık Bildirimler"),
                                      QStringLiteral("Bakım ve arıza durumlarında anında haberdar olun"),
                                      QStringLiteral("notifications_active")));
    m_pager->addPage(buildFeaturePage(QStringLiteral("Detaylı Raporlama"),
                                      QStringLiteral("Bakım ve arıza geçmişini kolayca takip edin"),
                                      QStringLiteral("analytics")));
    column->addWidget(m_pager, 1);

    m_bottomBar = new QWidget;
    m_bottomBar->setObjectName(QStringLiteral("onboardingBottomBar"));
    // A plain QWidget paints a style sheet background and border only with this attribute set.
    m_bottomBar->setAttribute(Qt::WA_StyledBackground);
    m_bottomBar->setStyleSheet(QStringLiteral("#onboardingBottomBar { background: %1; border-top: 1px solid %2; }")
                                   .arg(AppColors::css(AppColors::primary),
                                        AppColors::css(AppColors::withOpacity(AppColors::white, 20))));
    auto* row = Box::row(m_bottomBar, {16, 12, 16, 12});
    m_skip = new QPushButton(QStringLiteral("ATLA"));
    m_skip->setStyleSheet(onboardingTextButtonCss(80, 500));
    m_skip->setCursor(Qt::PointingHandCursor);
    connect(m_skip, &QPushButton::clicked, this, &OnboardingScreen::completeOnboarding);
    m_indicator = new PageIndicator(pageCount, AppColors::white, AppColors::withOpacity(AppColors::white, 30));
    m_next = new QPushButton(QStringLiteral("İLERİ"));
    m_next->setStyleSheet(onboardingTextButtonCss(100, 700));
    m_next->setCursor(Qt::PointingHandCursor);
    // The flag is read at the click, not at the connection, so this one handler serves all pages.
    // On page index 1 it moves to 2; on index 3 it finishes.
    connect(m_next, &QPushButton::clicked, this, [this] {
        if (m_isLastPage)
            completeOnboarding();
        else
            m_pager->animateTo(m_pager->currentIndex() + 1, 500);
    });
    row->addWidget(m_skip);
    row->addStretch(1);
    row->addWidget(m_indicator);
    row->addStretch(1);
    row->addWidget(m_next);
    column->addWidget(m_bottomBar);
    Entrance::fadeIn(m_indicator, 0, 800);

    connect(m_pager, &SlidePager::currentChanged, this, &OnboardingScreen::pageChanged);
    // The indicator follows the pager's position signal, separate from currentChanged, which sets
    // the button's text.
    connect(m_pager, &SlidePager::positionChanged, m_indicator, &PageIndicator::setPosition);
}

int OnboardingScreen::currentPage() const { return m_pager->currentIndex(); }

QWidget* OnboardingScreen::buildWelcomePage()
{
    return buildPage(new BrandLogo(140, false), QStringLiteral("Q&ORIN Asansör"),
                     AppTypography::displaySmall().pixelSize(), QStringLiteral("Asansör Bakım ve Arıza Takip Sistemi"));
}

// The same layout as the welcome page, with an icon in a faint white circle in place of the logo
// and the smaller headline size.
QWidget* OnboardingScreen::buildFeaturePage(const QString& title, const QString& description, const QString& icon)
{
    auto* circle = new IconBox(icon, AppColors::white, AppColors::withOpacity(AppColors::white, 20), 140, 72, 70);
    return buildPage(circle, title, AppTypography::headlineMedium().pixelSize(), description);
}

// The stretches above and below keep the content in the middle of the page. The heading and the
// text share one block, so that a single fixed width governs how both wrap.
QWidget* OnboardingScreen::buildPage(QWidget* picture, const QString& title, int titleSize, const QString& text)
{
    auto* page = new QWidget;
    auto* column = Box::column(page, {16, 16, 16, 16}, 0);
    column->addStretch(1);
    column->addWidget(picture, 0, Qt::AlignHCenter);
    column->addSpacing(40);

    auto* block = new QWidget;
    auto* texts = Box::column(block, {0, 0, 0, 0}, 16);
    QLabel* heading = AppTypography::headlineMedium().withSize(titleSize).withWeight(700).withColor(AppColors::white)
                          .label(title);
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    // Plain text keeps QLabel from looking for markup in the title.
    heading->setTextFormat(Qt::PlainText);
    QLabel* body = AppTypography::bodyLarge().withSize(18).withColor(AppColors::withOpacity(AppColors::white, 80))
                       .label(text);
    body->setAlignment(Qt::AlignCenter);
    body->setWordWrap(true);
    texts->addWidget(heading);
    texts->addWidget(body);
    column->addWidget(block, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // Remembered for applyWidths, which sets the width of each page's block, including pages not
    // in view.
    m_textBlocks.append(block);

    // The entrances are set up as the page is built, with rising start values: the picture first,
    // then the heading, then the text.
    Entrance::fadeIn(picture, 0, 800);
    Entrance::scaleIn(picture, 300, 800);
    Entrance::riseIn(heading, 500, 600, 0.3);
    Entrance::riseIn(body, 700, 600, 0.3);
    return page;
}

// Reached through the pager's signal, so a page reached in another way than by the next button
// also updates the flag and the text.
void OnboardingScreen::pageChanged(int index)
{
    m_isLastPage = index == pageCount - 1;
    m_next->setText(m_isLastPage ? QStringLiteral("BAŞLA") : QStringLiteral("İLERİ"));
}

void OnboardingScreen::resizeEvent(QResizeEvent* event)
{
    Screen::resizeEvent(event);
    applyWidths();
}

// Up to 1200 wide the text takes 80 percent of the width and the bar keeps margins of 16: at 1000
// the text is 800 wide. Above that the text stays at 720 and the bar's content at 1200: at 1600
// each side margin is 200.
void OnboardingScreen::applyWidths()
{
    const bool wide = width() > 1200;
    const int textWidth = wide ? 720 : qRound(width() * 0.8);
    for (QWidget* block : std::as_const(m_textBlocks))
        block->setFixedWidth(textWidth);
    const int side = wide ? (width() - 1200) / 2 : 16;
    m_bottomBar->layout()->setContentsMargins(side, 12, side, 12);
}

void OnboardingScreen::completeOnboarding()
{
    // both marks, in this order: the second allows remembered sessions from now on
    const bool stored = m_preferences.setBool(QStringLiteral("has_seen_onboarding"), true) &&
                        m_preferences.setBool(QStringLiteral("is_app_installed"), false);
    // The writes are joined by &&, so the second is not tried when the first fails. In either case
    // the page stays open, and another click on skip or on the last page's button tries both
    // again.
    if (!stored) {
        Logger::error(QStringLiteral("OnboardingScreen - Error completing onboarding"),
                      QStringLiteral("the preferences could not be written"));
        SnackBar::show(this, QStringLiteral("Bir hata oluştu, lütfen tekrar deneyin."), SnackKind::info, 3000);
        return;
    }
    // The last step, as the screen hands itself over to be replaced; no member is used after it.
    PageRoutes::shared().replaceWith(this, QString::fromLatin1(PageRoutes::login));
}
