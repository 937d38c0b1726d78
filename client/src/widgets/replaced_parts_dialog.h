#pragma once

#include "components/brand_dialog.h"
#include "models/technician_monthly_report.h"

#include <QList>

class IconButton;
class QLabel;
class QVBoxLayout;

// The parts one technician replaced in one month, issue by issue, ten issues
// a page, with the month's parts summary at the bottom. Everything comes from
// the report it is given; it reads and changes nothing else.
class ReplacedPartsDialog : public BrandDialog {
    Q_OBJECT
public:
    static constexpr int kPageSize = 10;

    // `wide`: the parts as a table (the desktop); else the compact list.
    ReplacedPartsDialog(TechnicianMonthlyReport report, bool wide, QWidget* parent = nullptr);
    // Wide unless the window that holds `context` is narrower than 700.
    static bool wideFor(const QWidget* context);

    // The issues that have parts, in stored order (read afresh each time).
    QList<ResolvedIssueWithParts> allIssues() const;
    int totalPages() const;
    int currentPage() const { return m_currentPage; }
    // The issues of the page shown.
    QList<ResolvedIssueWithParts> pageIssues() const;
    void nextPage();
    void previousPage();

    bool isWide() const { return m_wide; }
    QWidget* pagination() const { return m_pagination; }
    IconButton* previousButton() const { return m_previous; }
    IconButton* nextButton() const { return m_next; }
    QLabel* pageLabel() const { return m_pageLabel; }
    // The issue cards of the page shown.
    QList<QWidget*> issueCards() const { return m_cards; }

    // "Merkez - A-12", the one that counts, or "Bilinmiyor".
    static QString formatBuildingElevatorInfo(const std::optional<QString>& buildingName, const QString& serial);
    // 2 gives "2.0", 1.5 "1.5".
    static QString formatQuantity(double quantity);

private:
    void buildContent();
    QWidget* buildIssueCard(const ResolvedIssueWithParts& issue);
    QWidget* buildPartsTable(const QList<ReplacedPartDetail>& parts);
    QWidget* buildPartsList(const QList<ReplacedPartDetail>& parts);
    QWidget* buildEmptyState();
    QWidget* buildFooter();

    TechnicianMonthlyReport m_report;
    bool m_wide;
    int m_currentPage = 0;
    QVBoxLayout* m_contentColumn = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_pagination = nullptr;
    IconButton* m_previous = nullptr;
    IconButton* m_next = nullptr;
    QLabel* m_pageLabel = nullptr;
    QList<QWidget*> m_cards;
};
