#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

#include <QCoroTask>

#include <functional>

class BusyButton;
class CustomAppBar;
class QLabel;
class QVBoxLayout;

// The pieces the on-site pages share: tinted cards, label/value rows and
// full-width action buttons, over a scrolling column at most 1200 wide.
namespace OnSiteKit {

// A white (or tinted) rounded card with an optional frame colour.
class Card : public QFrame {
public:
    explicit Card(const QColor& tint = QColor(), const QColor& frame = QColor(), QWidget* parent = nullptr);
    QVBoxLayout* column() const { return m_column; }
    // A header line: icon and bold title in the colour.
    QLabel* addHeader(const QString& icon, const QString& title, const QColor& color);
    QLabel* addText(const QString& text, const QColor& color = QColor(), bool italic = false, bool bold = false);
    // Label at the left in grey, the value right-aligned (bold in its own colour when given).
    QLabel* addRow(const QString& label, const QString& value, const QColor& valueColor = QColor());
    void addDivider();

private:
    QVBoxLayout* m_column;
};

// A full-width filled button with an icon; disabled ones are drawn grey.
BusyButton* actionButton(const QString& text, const QString& icon, const QColor& color);

// The page: app bar over a scrolling column (content centred, at most 1200
// wide). `content` receives the pieces; `refresh` adds the bar's refresh.
// With `load`, pulling the body down runs it, and the indicator turns until
// it has finished.
struct Page {
    QWidget* widget = nullptr;
    QVBoxLayout* content = nullptr;
    CustomAppBar* bar = nullptr;
};
Page makePage(QWidget* owner, const QString& title, std::function<void()> refresh,
              std::function<QCoro::Task<void>()> load = {});
// Removes and deletes every piece of a column.
void clear(QVBoxLayout* column);
// A centred progress indicator that fills the column.
QWidget* loadingView();

} // namespace OnSiteKit
