// The technician report's view: the settings panel (view type, period,
// technician, actions), the loaded reports' content and the export buttons,
// rebuilt after each change of the store.
#include "screens/reports/technician_report_screen.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "screens/reports/technician_report_content.h"
#include "documents/technician_report_rules.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_theme.h"
#include "theme/app_typography.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace ReportRules = TechnicianReportRules;

namespace {

// A titled section of the settings panel.
QWidget* reportSection(bool desktop, const QString& icon, const QString& title, QWidget* body)
{
    // The section and its parts are created without a parent; adding them to the column hands them
    // to the section, which deletes them with itself. The body passed in must therefore belong to
    // no other layout.
    auto* section = new QWidget;
    auto* column = Box::column(section, {0, 0, 0, 0}, 8);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(new IconView(icon, AppColors::primary, desktop ? 18 : 20));
    head->addWidget((desktop ? AppTypography::bodyMedium() : AppTypography::titleSmall())
                        .withWeight(600).withColor(AppColors::textPrimary).label(title), 1);
    column->addLayout(head);
    column->addWidget(body);
    return section;
}

// The colour is given once but used twice: QString::arg replaces every %1, so text and border
// cannot drift apart. The disabled rule is more specific than the plain one and wins whatever the
// colour.
QString reportOutlinedStyle(const QColor& color)
{
    return QStringLiteral("QPushButton { background: white; color: %1; border: 2px solid %1; border-radius: 6px;"
                          " padding: 0px 12px; font-weight: 600; }"
                          "QPushButton:disabled { color: #BDBDBD; border-color: #BDBDBD; }")
        .arg(AppColors::css(color));
}

// Only the background changes when disabled, so the text stays white on grey. buildActionButtons
// also applies this sheet directly to its generate button.
QString reportFilledStyle(const QColor& color)
{
    return QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                          " padding: 0px 12px; font-weight: 600; } QPushButton:disabled { background: #BDBDBD; }")
        .arg(AppColors::css(color));
}

QPushButton* reportButton(const QString& text, const QString& icon, bool filled, const QColor& color, int textSize)
{
    auto* button = new QPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    // The icon has to contrast with what lies behind it: white on a filled button, the accent
    // colour on the white outlined one.
    button->setIcon(AppIcons::icon(icon, filled ? AppColors::white : color, 18));
    // The font size comes as a second QPushButton rule that Qt merges with the first, so the two
    // style functions need no size argument. The arg call binds to the last literal alone and
    // leaves the colour sheet untouched.
    button->setStyleSheet((filled ? reportFilledStyle(color) : reportOutlinedStyle(color)) +
                          QStringLiteral("QPushButton { font-size: %1px; }").arg(textSize));
    return button;
}

} // namespace

// --------------------------------------------------------------------- view

void TechnicianReportScreen::refresh()
{
    // Nothing below may run once the screen has been left, as every further step touches its
    // widgets.
    if (hasLeft())
        return;
    // The position is read before the old body goes, because setWidget puts a new body at its top.
    const int offset = m_scroll->verticalScrollBar()->value();
    // takeWidget gives the ownership back, so the old body must be deleted here. deleteLater waits
    // for the event loop: if the rebuild was started by a button inside that body, its signal
    // handler can still finish.
    if (QWidget* old = m_scroll->takeWidget())
        old->deleteLater();
    // The body member is set only while the loading indicator is shown. Resetting it to null keeps
    // the next refresh from removing and deleting the same widget again.
    if (m_body) {
        m_page->removeWidget(m_body);
        m_body->deleteLater();
        m_body = nullptr;
    }
    // This is the first load, whose flag starts as true in the store, so the indicator comes
    // before any settings. Fetching reports later has its own flag and does not come through here;
    // it only marks the \"Getir\" button as busy.
    if (m_store->isLoading()) {
        m_scroll->hide();
        m_body = new QWidget;
        auto* centre = new QVBoxLayout(m_body);
        centre->addWidget(new LoadingIndicator(30), 0, Qt::AlignCenter);
        m_page->addWidget(m_body);
        return;
    }
    m_scroll->setWidget(buildBody());
    m_scroll->show();
    // The position is restored one turn of the event loop later, when the new body has been laid
    // out and the scroll bar knows its range. Set at once, it could be cut to an outdated range. A
    // body that has become shorter is no problem: 300 with a new maximum of 120 ends at 120.
    QTimer::singleShot(0, m_scroll, [scroll = QPointer<QScrollArea>(m_scroll), offset] {
        if (scroll)
            scroll->verticalScrollBar()->setValue(offset);
    });
}

QWidget* TechnicianReportScreen::buildBody()
{
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("technicianReportInner"));
    // The selector names the object, so the background is not inherited by the cards and labels
    // inside.
    inner->setStyleSheet(QStringLiteral("#technicianReportInner { background: %1; }").arg(AppColors::background.name()));
    // The input is filled afresh from the store on each rebuild. It carries both the flat list and
    // the yearly groups, with the yearly flag telling the content which view is wanted.
    TechnicianReportContent::Input input;
    input.desktop = isDesktop();
    input.yearly = m_store->isYearlyView();
    input.selected = m_store->selectedDate();
    input.reports = m_store->reports();
    input.yearlyGroups = m_store->yearlyReportsByTechnician();
    QWidget* content = TechnicianReportContent::build(input);
    if (isDesktop()) {
        auto* row = Box::row(inner, {24, 24, 24, 24}, 24);
        // The content and the side column share the width 3 to 1: of 928 free pixels they get 696
        // and 232, as long as their minimum widths allow it. AlignTop keeps short content from
        // being centred beside a tall side column.
        row->addWidget(content, 3, Qt::AlignTop);
        auto* side = new QVBoxLayout;
        side->setSpacing(24);
        side->addWidget(buildControls(true));
        // The flat report list alone decides about the export card, in the yearly view as well;
        // with no reports there is no card.
        if (!m_store->reports().isEmpty())
            side->addWidget(buildExportButtons(true));
        side->addStretch(1);
        row->addLayout(side, 1);
        return inner;
    }
    // In a single column the settings come first, so that the user reaches them without scrolling
    // past the reports, and the exports follow the content they belong to.
    auto* column = Box::column(inner, {16, 16, 16, 16}, 16);
    column->addWidget(buildControls(false));
    column->addWidget(content);
    if (!m_store->reports().isEmpty())
        column->addWidget(buildExportButtons(false));
    column->addStretch(1);
    return inner;
}

QWidget* TechnicianReportScreen::buildControls(bool desktop)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("reportControls"));
    // With opacity 0 the desktop border keeps its one pixel but cannot be seen, so one sheet
    // serves both sizes and the shadow alone outlines the desktop card.
    card->setStyleSheet(QStringLiteral("QFrame#reportControls { background: white; border-radius: 12px; border: 1px solid %1; }")
                            .arg(AppColors::css(AppColors::withOpacity(AppColors::primary, desktop ? 0 : 15))));
    AppTheme::applyShadow(card, desktop ? 2 : 1);
    auto* column = Box::column(card, {16, 16, 16, 16}, 16);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new IconBox(QStringLiteral("settings"), AppColors::primary, AppColors::withOpacity(AppColors::primary, 10),
                                  desktop ? 32 : 36, desktop ? 18 : 20, 8));
    header->addWidget(AppTypography::titleMedium().withWeight(600).withColor(AppColors::textPrimary)
                          .label(QStringLiteral("Rapor Ayarları")), 1);
    column->addLayout(header);
    if (!desktop) {
        auto* line = new QFrame;
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::border)));
        column->addWidget(line);
    }
    // The two-column arrangement applies off the desktop only, where the panel has the full width.
    // It returns early, because going on would build a second set of the same sections.
    if (!desktop && m_wideControls) {
        auto* columns = new QHBoxLayout;
        columns->setSpacing(24);
        auto* left = new QVBoxLayout;
        left->setSpacing(16);
        left->addWidget(buildViewTypeSection(false));
        left->addWidget(buildTechnicianSection(false));
        // The stretch at the end of each column takes up the height difference, so the shorter
        // side keeps its sections at the top.
        left->addStretch(1);
        auto* right = new QVBoxLayout;
        right->setSpacing(16);
        right->addWidget(buildPeriodSection(false));
        right->addWidget(buildActionButtons(false));
        right->addStretch(1);
        columns->addLayout(left, 1);
        columns->addLayout(right, 1);
        column->addLayout(columns);
        return card;
    }
    column->addWidget(buildViewTypeSection(desktop));
    column->addWidget(buildPeriodSection(desktop));
    column->addWidget(buildTechnicianSection(desktop));
    column->addWidget(buildActionButtons(desktop));
    return card;
}

QWidget* TechnicianReportScreen::buildViewTypeSection(bool desktop)
{
    auto* body = new QWidget;
    auto* column = Box::column(body, {0, 0, 0, 0}, 8);
    const int textSize = desktop ? 14 : 15;
    // The filled look marks the current choice. The two buttons take the yearly flag and its
    // opposite, so exactly one is filled. A click does not restyle them; it changes the choice,
    // and the buttons made by the next rebuild show it.
    auto* monthly = reportButton(QStringLiteral("Aylık Rapor"), QStringLiteral("calendar_view_month"), !m_store->isYearlyView(),
                                   AppColors::primary, textSize);
    monthly->setObjectName(QStringLiteral("reportMonthlyButton"));
    auto* yearly = reportButton(QStringLiteral("Yıllık Rapor"), QStringLiteral("calendar_today"), m_store->isYearlyView(),
                                  AppColors::primary, textSize);
    yearly->setObjectName(QStringLiteral("reportYearlyButton"));
    connect(monthly, &QPushButton::clicked, this, [this] { chooseView(false); });
    connect(yearly, &QPushButton::clicked, this, [this] { chooseView(true); });
    column->addWidget(monthly);
    column->addWidget(yearly);
    return reportSection(desktop, QStringLiteral("assessment"), QStringLiteral("Rapor Türü"), body);
}

QWidget* TechnicianReportScreen::buildPeriodSection(bool desktop)
{
    auto* body = new QWidget;
    auto* column = Box::column(body, {0, 0, 0, 0}, 8);
    // One date serves both views: for a day in March 2024 the yearly view shows \"2024 Yılı\",
    // while the monthly one leaves the month's title to the report rules.
    const QString text = m_store->isYearlyView() ? QString::number(m_store->selectedDate().date().year()) + QStringLiteral(" Yılı")
                                        : ReportRules::monthTitle(m_store->selectedDate());
    auto* picker = reportButton(text, QStringLiteral("calendar_month"), true, AppColors::primary, desktop ? 14 : 15);
    picker->setObjectName(QStringLiteral("reportPeriodButton"));
    connect(picker, &QPushButton::clicked, this, [this] { openPeriodPicker(); });
    column->addWidget(picker);
    auto* info = new QFrame;
    info->setObjectName(QStringLiteral("reportPeriodInfo"));
    info->setStyleSheet(QStringLiteral("QFrame#reportPeriodInfo { background: %1; border-radius: 6px; }")
                            .arg(desktop ? QStringLiteral("#F5F5F5") : QStringLiteral("transparent")));
    auto* row = Box::row(info, {8, 6, 8, 6}, 6);
    row->addWidget(new IconView(QStringLiteral("info_outline"), AppColors::textSecondary, 16));
    QLabel* period = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(periodText());
    period->setObjectName(QStringLiteral("reportPeriodText"));
    row->addWidget(period, 1);
    column->addWidget(info);
    return reportSection(desktop, QStringLiteral("date_range"), QStringLiteral("Dönem Seçimi"), body);
}

QWidget* TechnicianReportScreen::buildTechnicianSection(bool desktop)
{
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("reportTechnicianBox"));
    box->setStyleSheet(QStringLiteral("QFrame#reportTechnicianBox { background: white; border: 1px solid %1;"
                                      " border-radius: 8px; }")
                           .arg(AppColors::css(AppColors::border)));
    auto* row = Box::row(box, {8, 6, 8, 6});
    // Without technicians there is no list and no selection handler, only this notice; the rest of
    // the panel stays usable.
    if (m_store->technicians().isEmpty()) {
        row->addWidget(new IconView(QStringLiteral("warning_amber"), AppColors::warning, 18));
        QLabel* none = AppTypography::bodyMedium().withItalic().withColor(AppColors::textSecondary)
                           .label(QStringLiteral("Teknisyen bulunamadı"));
        none->setObjectName(QStringLiteral("reportNoTechnicians"));
        row->addWidget(none, 1);
    } else {
        auto* technicians = new QComboBox;
        technicians->setObjectName(QStringLiteral("reportTechnicianList"));
        // The width follows ten characters instead of the longest name, so one long entry cannot
        // widen the whole panel. The stretch given below lets the list use the space that is
        // really there.
        technicians->setMinimumContentsLength(10);
        technicians->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        technicians->setStyleSheet(QStringLiteral("QComboBox { border: none; }"));
        // The entry for everyone carries an invalid QVariant, which the handler turns into \"no
        // technician\". It must stay first, because index 0 is selected when the store has no
        // choice.
        technicians->addItem(AppIcons::icon(QStringLiteral("group"), AppColors::primary, 18),
                                 QStringLiteral("Tüm Teknisyenler"), QVariant());
        for (const User& user : m_store->technicians()) {
            const QString text = user.isActive ? user.name : user.name + QStringLiteral("  (Pasif)");
            technicians->addItem(AppIcons::icon(user.isActive ? QStringLiteral("person") : QStringLiteral("person_off"),
                                                    user.isActive ? AppColors::primary : AppColors::textSecondary, 18),
                                     text, user.id);
            // The entry was just appended, so its index is the last one. It is not the
            // technician's position in the store's list, as the entry for everyone shifts it by
            // one: the first technician sits at index 1.
            const int index = technicians->count() - 1;
            technicians->setItemData(index, user.isActive ? AppColors::primary : AppColors::textSecondary,
                                         Qt::ForegroundRole);
            // addItem keeps the id in Qt::UserRole, so the active flag needs the next role;
            // writing it to the same one would overwrite the id.
            technicians->setItemData(index, user.isActive, Qt::UserRole + 1);
        }
        // The stored choice has to be selected again because the list is new after every rebuild.
        // If its id is not among the technicians, findData gives -1 and the list shows no
        // selection.
        technicians->setCurrentIndex(m_store->selectedTechnician() ? technicians->findData(m_store->selectedTechnician()->id) : 0);
        if (m_store->selectedTechnician() && !m_store->selectedTechnician()->isActive) {
            // the tag of an inactive technician beside the chosen name
            QLabel* tag = AppTypography::bodySmall().withSize(desktop ? 9 : 10).withWeight(700)
                              .withColor(QColor(0xE6, 0x51, 0x00)).label(QStringLiteral("Pasif"));
            tag->setObjectName(QStringLiteral("reportInactiveTag"));
            // setStyleSheet replaces the whole sheet, so the tag's look is appended to what the
            // label already has.
            tag->setStyleSheet(tag->styleSheet() + QStringLiteral("background: #FFE0B2; border-radius: 4px; padding: 1px 6px;"));
            row->addWidget(technicians, 1);
            row->addWidget(tag);
        } else {
            row->addWidget(technicians, 1);
        }
        // activated is sent for a user's choice only, not for setCurrentIndex, so rebuilding the
        // list cannot trigger another choice and another rebuild.
        connect(technicians, &QComboBox::activated, this, [this, technicians](int index) {
            const QVariant id = technicians->itemData(index);
            // The choice may replace this very list through a rebuild, so it waits until the list
            // has finished its own event. The id is read beforehand and copied, which leaves the
            // delayed call independent of the list; with the screen as context it is dropped if
            // the screen goes first.
            QTimer::singleShot(0, this, [this, id] {
                chooseTechnician(id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt);
            });
        });
    }
    return reportSection(desktop, QStringLiteral("engineering"), QStringLiteral("Teknisyen Seçimi"), box);
}

QWidget* TechnicianReportScreen::buildActionButtons(bool desktop)
{
    auto* body = new QWidget;
    const bool can = canGenerateReport();
    BusyButton* generate = filledBusyButton(m_store->isYearlyView() ? QStringLiteral("Yıllık Oluştur") : QStringLiteral("Aylık Oluştur"),
                                            can ? AppColors::primary : QColor(0x9E, 0x9E, 0x9E),
                                            QStringLiteral("auto_fix_high"));
    generate->setObjectName(QStringLiteral("reportGenerateButton"));
    generate->setStyleSheet(reportFilledStyle(can ? AppColors::primary : QColor(0x9E, 0x9E, 0x9E)));
    // The button is new after each rebuild and remembers nothing, so its busy state is taken from
    // the store again. It is enabled only when no generation runs and the period allows one.
    generate->setBusy(m_store->isGenerating());
    generate->setEnabled(!m_store->isGenerating() && can);
    // The tool tip depends on the period alone: when generating is not allowed, it tells the user
    // why the button is disabled and points to \"Getir\" instead.
    generate->setToolTip(can ? (m_store->isYearlyView() ? QStringLiteral("Yıllık rapor oluştur") : QStringLiteral("Aylık rapor oluştur"))
                             : QStringLiteral("Sadece güncel ay için rapor oluşturulabilir. Geçmiş aylar için mevcut "
                                              "raporları \"Getir\" butonu ile görüntüleyebilirsiniz."));
    // The result of generateReport() is returned to startsRequest instead of being dropped here;
    // the other request buttons follow the same pattern.
    startsRequest(generate, [this] { return generateReport(); });

    auto* fetch = new BusyButton(QStringLiteral("Getir"), BusyButton::Spinner::replacesIcon);
    fetch->setObjectName(QStringLiteral("reportFetchButton"));
    fetch->setCursor(Qt::PointingHandCursor);
    fetch->setButtonIcon(AppIcons::icon(QStringLiteral("search"), AppColors::primary, 18));
    fetch->setSpinnerColor(AppColors::primary);
    fetch->setStyleSheet(reportOutlinedStyle(AppColors::primary));
    // Fetching has its own flag, so a running generation neither spins nor disables this button,
    // and the other way round.
    fetch->setBusy(m_store->isLoadingReports());
    fetch->setEnabled(!m_store->isLoadingReports());
    startsRequest(fetch, [this] { return loadReports(); });

    if (desktop) {
        auto* column = Box::column(body, {0, 0, 0, 0}, 8);
        column->addWidget(generate);
        column->addWidget(fetch);
    } else {
        // Side by side, the generate button gets two thirds of the free width, as its text is the
        // longer one.
        auto* row = Box::row(body, {0, 0, 0, 0}, 12);
        row->addWidget(generate, 2);
        row->addWidget(fetch, 1);
    }
    return reportSection(desktop, QStringLiteral("play_arrow"), QStringLiteral("İşlemler"), body);
}

QWidget* TechnicianReportScreen::buildExportButtons(bool desktop)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("reportExports"));
    card->setStyleSheet(QStringLiteral("QFrame#reportExports { background: white; border-radius: 12px; }"));
    AppTheme::applyShadow(card, desktop ? 2 : 1);
    auto* column = Box::column(card, {16, 16, 16, 16}, 12);
    auto* head = new QHBoxLayout;
    head->addWidget(new IconView(QStringLiteral("download"), AppColors::primary, desktop ? 18 : 20));
    head->addWidget(AppTypography::titleSmall().withWeight(600).withColor(AppColors::textPrimary)
                        .label(QStringLiteral("Rapor İndirme")), 1);
    column->addLayout(head);
    auto* pdf = reportButton(QStringLiteral("PDF"), QStringLiteral("picture_as_pdf"), false, AppColors::primary, 14);
    pdf->setObjectName(QStringLiteral("reportPdfButton"));
    auto* excel = reportButton(QStringLiteral("Excel"), QStringLiteral("table_chart"), false, AppColors::success, 14);
    excel->setObjectName(QStringLiteral("reportExcelButton"));
    // The exports follow the first load and not the fetching of reports, so they stay enabled
    // during a fetch as long as the card is shown.
    pdf->setEnabled(!m_store->isLoading());
    excel->setEnabled(!m_store->isLoading());
    startsRequest(pdf, [this] { return exportToPdf(); });
    startsRequest(excel, [this] { return exportToExcel(); });
    // The conditional operator needs one common type for its two results, hence the casts to the
    // base class; spacing and equal stretch can then be set without asking for the size again.
    auto* buttons = desktop ? static_cast<QBoxLayout*>(new QVBoxLayout) : static_cast<QBoxLayout*>(new QHBoxLayout);
    buttons->setSpacing(desktop ? 12 : 8);
    buttons->addWidget(pdf, 1);
    buttons->addWidget(excel, 1);
    column->addLayout(buttons);
    return card;
}
