#pragma once

// The small screen's header pieces of the lists whose header is the brand
// colour: a tool button of the header's look, the red count badge on a
// filter button, and the row of removable chips that say which filters hold.

#include <QHash>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>

class QFrame;
class QHBoxLayout;
class QMargins;
class QLabel;
class QToolButton;

// A 44 px tool of a white icon on a translucent square.
QToolButton* headerToolButton(const QString& name, const QString& icon, const QString& tip);
// A tool of the panel tools' size (ListScreenView::panelToolButton) in a white icon.
QToolButton* headerPanelTool(const QString& name, const QString& icon, const QString& tip);
// The red badge on `button`, hidden until a count is bound to it (ListPresenter::bindFilterBadge).
QLabel* headerFilterBadge(QWidget* button, QPoint at = {28, 0}, const QString& name = QStringLiteral("filterBadge"));
// The header's "Filtreleme Seçenekleri" (filterButton) opening `open`, and
// its badge in `badge`.
QToolButton* headerFilterButton(std::function<void()> open, QLabel** badge);

// The header itself: a frame of the brand colour named `name`, its bottom
// corners rounded, and the row within it (`margins` around, spacing 8).
struct BrandHeader {
    QFrame* frame = nullptr;
    QHBoxLayout* row = nullptr;
};
BrandHeader brandHeader(const QString& name, const QMargins& margins);

// Chips of a filter each: an icon, the filter's text and a close button that
// clears it. Each chip is hidden until `show` gives it a text.
class HeaderChips : public QWidget {
public:
    explicit HeaderChips(QWidget* parent = nullptr);
    // A chip named `name` (its object name) after the ones there.
    QFrame* add(const QString& name, const QString& icon, std::function<void()> onClose);
    // The chip's text while `shown`; hidden otherwise.
    void setChip(const QString& name, bool shown, const QString& text = {});
    QFrame* chip(const QString& name) const { return m_chips.value(name); }

private:
    QHBoxLayout* m_row = nullptr;
    QHash<QString, QFrame*> m_chips;
    QHash<QString, QLabel*> m_texts;
};
