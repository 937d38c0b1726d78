#include "components/common_header.h"
#include "components/connectivity_banner.h"
#include "components/custom_button.h"
#include "components/dashboard_card.h"
#include "components/data_table.h"
#include "components/filter_widgets.h"
#include "layouts/global_error_dialog.h"
#include "layouts/loading_indicators.h"
#include "components/multi_select_dropdown.h"
#include "components/simple_views.h"
#include "layouts/snack_bar.h"
#include "layouts/desktop_sidebar.h"
#include "components/media_viewer.h"
#include "layouts/master_desktop_layout.h"
#include "layouts/page_scaffold.h"
#include "providers/route_provider.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/app_typography.h"
#include "components/app_bars.h"
#include "widgets/app_navigation_drawer.h"

#include "support/picture_checks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QGridLayout>
#include <QPainter>
#include <QTemporaryDir>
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
    // The picture is saved once it shows something and the texts a user must see.
    static void check(QWidget& widget, const QString& name, const QStringList& mustShow)
    {
        const QImage picture = widget.grab().toImage();
        EXPECT_TRUE(picture::notBlank(picture)) << name.toStdString();
        EXPECT_TRUE(picture::shows(&widget, mustShow)) << name.toStdString();
        ASSERT_TRUE(picture.save(shotPath(name)));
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
    check(frame, "desktop_frame_dashboard.png", {"Genel Bakış", "Ayşe Yılmaz", "Bakımlar"});

    routes.navigateToBuildingDetail(ShotBuilding{"b1"});
    settle(frame);
    check(frame, "desktop_frame_detail.png", {"Ayşe Yılmaz"});
    EXPECT_NE(frame.body(), nullptr);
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
    check(page, "small_screen_home.png", {"Teknisyen Paneli", "Hoş geldiniz"});
    page.openDrawer();
    settle(page);
    check(page, "small_screen_drawer.png", {"Mehmet Çelik", "Bakım İşlemleri", "Arıza İşlemleri", "QR Tarayıcı"});
}

struct GalleryRow {
    QString name;
    QString district;
    QString status;
    QColor fill;
    QString fee;
};

QWidget* section(const QString& title, QWidget* content)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(AppTypography::titleSmall().withColor(AppColors::textSecondary).label(title));
    column->addWidget(content);
    return box;
}

QWidget* row(const QList<QWidget*>& widgets, int spacing = 12)
{
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* w : widgets)
        layout->addWidget(w);
    layout->addStretch(1);
    return box;
}

TEST_F(ThemedScreens, ComponentGallery)
{
    QTemporaryDir dir;
    QImage photo(320, 240, QImage::Format_RGB32);
    {
        QPainter p(&photo);
        QLinearGradient g(0, 0, 320, 240);
        g.setColorAt(0, QColor("#90CAF9"));
        g.setColorAt(1, QColor("#1976D2"));
        p.fillRect(photo.rect(), g);
        p.fillRect(120, 60, 80, 150, QColor("#ECEFF1"));
    }
    photo.save(dir.filePath("asansor.png"));

    QWidget page;
    page.setObjectName("gallery");
    page.setAttribute(Qt::WA_StyledBackground);
    page.setStyleSheet("#gallery { background: #F5F5F5; }");
    page.resize(1440, 1320);
    auto* grid = new QGridLayout(&page);
    grid->setContentsMargins(24, 24, 24, 24);
    grid->setHorizontalSpacing(28);
    grid->setVerticalSpacing(20);

    // Left column: small-screen pieces.
    auto* left = new QWidget;
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(16);
    leftColumn->addWidget(section("App bars",
                                  [] {
                                      auto* w = new QWidget;
                                      auto* c = new QVBoxLayout(w);
                                      c->setContentsMargins(0, 0, 0, 0);
                                      c->setSpacing(6);
                                      c->addWidget(new CustomAppBar({.title = "Asansör Detayı",
                                                                     .menuItems = AppBarHelper::buildCommonMenuItems({.showRefresh = true}),
                                                                     .onMenuItemSelected = [](const QString&) {},
                                                                     .onRefresh = [] {}}));
                                      c->addWidget(new StandardAppBar("Arıza Geçmişi"));
                                      return w;
                                  }()));
    auto* scan = new QPushButton("QR Tara");
    scan->setStyleSheet("QPushButton { background: white; color: #97001F; min-height: 36px; }");
    auto* sessionRow = row({scan});
    leftColumn->addWidget(section("CommonHeader",
                                  new CommonHeader({.userName = QString("Mehmet Çelik"),
                                                    .email = QString("mehmet.celik@qorin.example"),
                                                    .icon = "engineering",
                                                    .roleTitle = "Teknisyen",
                                                    .bottomRow = sessionRow,
                                                    .onMessagesPressed = [] {},
                                                    .unreadMessageCount = 120})));
    const auto districts = CommonFilterDropdown::choices<QString>({{"bornova", "Bornova"}, {"karsiyaka", "Karşıyaka"}});
    leftColumn->addWidget(section("CommonFilterHeader",
                                  new CommonFilterHeader("Asansör Ara...", 130, [](const QString&) {},
                                                         {new CommonFilterDropdown({.hint = "İlçe", .items = districts}),
                                                          new CommonFilterDropdown({.value = QString("karsiyaka"), .hint = "İlçe", .items = districts}),
                                                          new CommonFilterDropdown({.hint = "Etiket Rengi"})})));
    leftColumn->addWidget(section("CustomSearchBar", new CustomSearchBar({.hintText = "Yapı ara..."})));
    leftColumn->addWidget(section("CustomButton",
                                  row({new CustomButton({.text = "Kaydet"}),
                                       new CustomButton({.text = "İptal", .style = CustomButtonStyle::outline}),
                                       new CustomButton({.text = "Detay", .style = CustomButtonStyle::text, .width = 100}),
                                       new CustomButton({.text = "Sil", .style = CustomButtonStyle::danger, .width = 100})})));
    leftColumn->addWidget(row({new CustomButton({.text = "Pasif Buton", .isDisabled = true}),
                               new CustomButton({.text = "Pasif", .style = CustomButtonStyle::danger, .isDisabled = true, .width = 100})}));
    auto* loaders = new QWidget;
    auto* loadersLayout = new QHBoxLayout(loaders);
    loadersLayout->setContentsMargins(0, 0, 0, 0);
    loadersLayout->addWidget(new LoadingIndicator(30));
    loadersLayout->addWidget(new ElevatorLoadingIndicator(32, AppColors::primary));
    loadersLayout->addWidget(new EmptyState("Henüz yapı bulunmuyor", "business"), 1);
    leftColumn->addWidget(section("Loaders and EmptyState", loaders));
    auto* infoLine = AppTypography::bodyMedium().withColor(AppColors::textPrimary).label("Telefon: 0532 000 00 00\nE-posta: musteri@qorin.example");
    leftColumn->addWidget(section("InfoCard", new InfoCard("Profil Bilgileri", {infoLine})));
    leftColumn->addStretch(1);
    left->setFixedWidth(440);
    grid->addWidget(left, 0, 0, 2, 1);

    // Right column: desktop pieces.
    auto* right = new QWidget;
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(16);
    auto* cards = row({new DesktopDashboardCard({.title = "Aktif Asansörler", .value = "128", .icon = "elevator"}),
                       new DesktopDashboardCard({.title = "Bekleyen Bakımlar", .value = "14", .icon = "build"}),
                       new DesktopDashboardCard({.title = "Aylık Tahsilat", .value = "₺48.250,00", .icon = "payments"}),
                       new DesktopDashboardCard({.icon = "apps_rounded", .iconOnly = true})});
    for (auto* card : cards->findChildren<DesktopDashboardCard*>())
        card->setFixedSize(200, 150);
    rightColumn->addWidget(section("DesktopDashboardCard", cards));

    auto* model = new RowTableModel<GalleryRow>(
        {{{"name", "Yapı", 3, 0, true}, [](const GalleryRow& r) { return TableCell::plain(r.name, QColor(), true); }},
         {{"district", "İlçe", 2}, [](const GalleryRow& r) { return TableCell::dot(r.district, AppColors::info); }},
         {{"status", "Durum", 2}, [](const GalleryRow& r) { return TableCell::status(r.status, r.fill); }},
         {{"fee", "Aylık Ücret", 2}, [](const GalleryRow& r) { return TableCell::withIcon("payments", r.fee, AppColors::success); }}},
        &page);
    model->setShowRowNumbers(true);
    model->setRows({{"Gül Apartmanı A Blok", "Bornova", "Arızalı", AppColors::statusPending, "₺1.250,50"},
                    {"Deniz Sitesi", "Karşıyaka", "Devam Ediyor", AppColors::statusInProgress, "₺980,00"},
                    {"Çınar İş Merkezi", "Konak", "Onay Bekliyor", AppColors::statusAssigned, "₺2.400,00"},
                    {"Şehir Plaza Yüksek Katlı Konut Projesi", "Buca", "Çözüldü", AppColors::statusCompleted, "₺3.100,75"},
                    {"Ilgaz Konutları", "Çiğli", "Çözüldü", AppColors::statusCompleted, "₺760,00"}});
    auto* table = new DataTableView(model);
    table->setFixedHeight(DataTableView::headerHeight + 5 * DataTableView::rowHeight + 2);
    auto* tableCard = new QFrame;
    tableCard->setProperty("card", true);
    auto* tableLayout = new QVBoxLayout(tableCard);
    tableLayout->setContentsMargins(12, 8, 12, 12);
    tableLayout->addWidget(table);
    rightColumn->addWidget(section("DataTableView (hover on row 2)", tableCard));

    const QString photoUrl = QUrl::fromLocalFile(dir.filePath("asansor.png")).toString();
    auto* media = new MediaViewerWidget(
        {{.url = photoUrl, .sizeText = "245.3 KB"},
         {.isVideo = true, .url = "file:///video.mp4", .durationText = "01:05", .sizeText = "12.4 MB"},
         {.url = QUrl::fromLocalFile(dir.filePath("yok.png")).toString(), .sizeText = "Bilinmeyen boyut"}},
        3, [](const MediaItem&) {}, true);
    media->setFixedSize(420, media->heightForWidth(420));
    auto* banner = new ConnectivityBanner(new EmptyState("Bakım ekranı", "build"), false);
    banner->setFixedSize(420, 150);
    rightColumn->addWidget(row({section("MediaViewerWidget", media), section("ConnectivityBanner", banner)}, 24));
    QList<QVariant> technicians{QString("Ali Yılmaz"), QString("Ayşe Demir"), QString("Can Öztürk"), QString("Şule Kaya")};
    auto* multi = new MultiSelectDropdown({.items = technicians,
                                           .selectedItems = {technicians[0], technicians[2]},
                                           .hint = "Teknisyen seçin..."});
    multi->setFixedWidth(420);
    rightColumn->addWidget(section("MultiSelectDropdown", multi));

    rightColumn->addStretch(1);
    grid->addWidget(right, 0, 1, 2, 1);

    page.show();
    page.layout()->activate();
    QTest::qWait(50);
    multi->toggleOpen();
    GlobalErrorDialog::setTiming(60000, 1);
    GlobalErrorDialog::showRealtimeError(&page, "Bağlantı problemi yaşanıyor. İnternet bağlantınızı kontrol edip tekrar deneyin.", [] {});
    SnackBar::error(&page, "Hata: Bina getirilirken bir hata oluştu");
    QTest::mouseMove(table->viewport(), table->visualRect(model->index(1, 1)).center());
    for (int i = 0; i < 30; ++i)
        QTest::qWait(20); // images load, animations end
    check(page, "component_gallery.png",
          {"Mehmet Çelik", "99+", "Kaydet", "Pasif Buton", "Henüz yapı bulunmuyor", "Profil Bilgileri", "Aktif Asansörler",
           "₺48.250,00", "Bağlantı problemi yaşanıyor", "Hata: Bina getirilirken bir hata oluştu"});
    EXPECT_EQ(table->hoverRow(), 1) << "the pointer tints the second row";
    GlobalErrorDialog::current()->removeNow();
    GlobalErrorDialog::resetTiming();
}

} // namespace
