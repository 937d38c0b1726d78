#include "layouts/desktop_sidebar.h"
#include "layouts/master_desktop_layout.h"
#include "layouts/page_scaffold.h"
#include "providers/route_provider.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/app_typography.h"
#include "widgets/app_bars.h"
#include "widgets/app_navigation_drawer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Installs the program's theme for the test and puts the application back after.
class ThemedScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_sheet = qApp->styleSheet();
        m_palette = QApplication::palette();
        m_font = QApplication::font();
        AppTheme::install(*qApp, QString::fromLocal8Bit(qgetenv("QORIN_SOURCE_DIR")) + "/client/assets/fonts");
    }
    void TearDown() override
    {
        qApp->setStyleSheet(m_sheet);
        QApplication::setPalette(m_palette);
        QApplication::setFont(m_font);
    }
    static QString shotPath(const QString& name)
    {
        const QString dir = QString::fromLocal8Bit(qgetenv("QORIN_BUILD_DIR")) + "/screenshots";
        QDir().mkpath(dir);
        return dir + "/" + name;
    }
    static void settle(QWidget& widget)
    {
        widget.show();
        for (int i = 0; i < 5; ++i)
            QTest::qWait(20);
    }

private:
    QString m_sheet;
    QPalette m_palette;
    QFont m_font;
};

struct ShotBuilding {
    QString id;
};

TEST_F(ThemedScreens, DesktopFrameWithSidebar)
{
    NavigationStackManager stack;
    ScreenStateRegistry registry;
    registry.initializeDefaultFactories();
    RouteProvider routes(stack, registry);
    auto* dashboard = new QWidget;
    auto* column = new QVBoxLayout(dashboard);
    column->setContentsMargins(32, 28, 32, 28);
    column->addWidget(AppTypography::headlineSmall().withColor(AppColors::textPrimary).label("Genel Bakış"));
    column->addWidget(AppTypography::bodyMedium().withColor(AppColors::textSecondary)
                          .label("Güncel durum: 128 aktif asansör, 4 bekleyen bakım, ₺1.250,50 tahsilat"));
    column->addStretch(1);
    MasterDesktopLayout::Options options;
    options.userName = QString("Ayşe Yılmaz");
    options.userEmail = QString("ayse.yilmaz@qorin.example");
    ScreenBuilders none;
    options.builders = &none;
    MasterDesktopLayout frame(&routes, dashboard, options);
    frame.resize(1600, 900);
    frame.layout()->activate();
    frame.sidebar()->toggleGroup("Bakımlar");
    settle(frame);
    ASSERT_TRUE(frame.grab().save(shotPath("desktop_frame_dashboard.png")));

    routes.navigateToBuildingDetail(ShotBuilding{"b1"});
    settle(frame);
    ASSERT_TRUE(frame.grab().save(shotPath("desktop_frame_detail.png")));
}

TEST_F(ThemedScreens, SmallScreenDrawer)
{
    auto* bar = new AppBarWithActions({.title = "Teknisyen Paneli",
                                       .menuItems = AppBarHelper::buildCommonMenuItems({.showRefresh = true, .showLogout = true}),
                                       .onMenuItemSelected = [](const QString&) {},
                                       .showDrawerButton = true});
    auto* drawer = new AppNavigationDrawer(
        {.appName = "Q&orin",
         .version = "1.0.0",
         .items = {{.title = "Dashboard", .icon = "dashboard", .isSelected = true},
                   {.title = "Bakım İşlemleri", .icon = "build", .badge = QString("3"), .showDividerBefore = true,
                    .sectionTitle = QString("İŞLEMLER")},
                   {.title = "Arıza İşlemleri", .icon = "warning", .badge = QString("12")},
                   {.title = "Notlarım", .icon = "note_alt", .showDividerBefore = true, .sectionTitle = QString("KİŞİSEL")},
                   {.title = "Ajanda", .icon = "event"},
                   {.title = "Sözleşmeler", .icon = "description", .showDividerBefore = true,
                    .sectionTitle = QString("SÖZLEŞME İŞLEMLERİ")},
                   {.title = "Mesajlaşma", .icon = "chat", .badge = QString("2"), .showDividerBefore = true,
                    .sectionTitle = QString("İLETİŞİM")},
                   {.title = "QR Tarayıcı", .icon = "qr_code_scanner", .showDividerBefore = true,
                    .sectionTitle = QString("ARAÇLAR")}},
         .userName = QString("Mehmet Çelik"),
         .userSubtitle = QString("mehmet.celik@qorin.example")});
    auto* body = new QLabel("Hoş geldiniz");
    body->setAlignment(Qt::AlignCenter);
    PageScaffold page(bar, body, drawer);
    page.resize(412, 880);
    settle(page);
    ASSERT_TRUE(page.grab().save(shotPath("small_screen_home.png")));
    page.openDrawer();
    settle(page);
    ASSERT_TRUE(page.grab().save(shotPath("small_screen_drawer.png")));
}

} // namespace
