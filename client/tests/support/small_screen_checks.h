#pragma once

// Checks for pages, dialogs and steps on the phone's width: nothing scrolls
// sideways or reaches past the window's edge, no text is cut, and a button
// draws its text in a colour that stands out from its fill.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDebug>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <map>

namespace smallscreen {

// The phone's width, as the small-screen form is laid out for it.
constexpr int kWidth = 412;

inline QString describe(const QWidget* w)
{
    QString text;
    if (auto* label = qobject_cast<const QLabel*>(w))
        text = label->text().left(40);
    else if (auto* button = qobject_cast<const QAbstractButton*>(w))
        text = button->text().left(40);
    return QStringLiteral("%1 \"%2\" \"%3\"").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text);
}

// The posted layouts and redraws done, and the rows a redraw replaced gone.
inline void settle()
{
    for (int i = 0; i < 4; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Every shown widget under root stays within root's width, and no scroll
// area under it scrolls sideways.
inline ::testing::AssertionResult fitsItsWidth(QWidget* root)
{
    settle();
    QStringList faults;
    const int width = std::min(root->width(), kWidth);
    // a window its pages widen past the phone (its minimum wins over resize)
    if (root->width() > kWidth)
        faults.append(QStringLiteral("%1 is %2 px wide").arg(describe(root)).arg(root->width()));
    for (QAbstractScrollArea* area : root->findChildren<QAbstractScrollArea*>()) {
        // a row made to scroll sideways (filters, chips, a carousel) has no vertical scroll
        if (!area->isVisible() || area->horizontalScrollBar()->maximum() <= 0 ||
            area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
            continue;
        faults.append(QStringLiteral("%1 scrolls sideways by %2 px").arg(describe(area)).arg(area->horizontalScrollBar()->maximum()));
        // the innermost pieces that ask for more than the area shows
        QWidget* viewport = area->viewport();
        int named = 0;
        for (QWidget* w : viewport->findChildren<QWidget*>()) {
            if (!w->isVisible() || w->minimumSizeHint().width() <= 0)
                continue;
            const int right = w->mapTo(viewport, QPoint(0, 0)).x() + w->minimumSizeHint().width();
            bool innermost = true;
            for (QWidget* c : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                innermost = innermost && !(c->isVisible() && c->mapTo(viewport, QPoint(0, 0)).x() + c->minimumSizeHint().width() > viewport->width());
            if (qEnvironmentVariableIsSet("QORIN_WIDTH_DEBUG") && right > viewport->width() - 40)
                qInfo().noquote() << "width" << describe(w) << w->minimumSizeHint().width() << w->mapTo(viewport, QPoint(0, 0)).x();
            if (right > viewport->width() && innermost && named++ < 4)
                faults.append(QStringLiteral("  %1 needs %2 px from x %3").arg(describe(w)).arg(w->minimumSizeHint().width())
                                  .arg(w->mapTo(viewport, QPoint(0, 0)).x()));
        }
    }
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // what its parent clips away whole (a carousel's other pages) is not shown
        if (!w->isVisible() || w->isWindow() || w->visibleRegion().isEmpty())
            continue;
        // what a scroll area holds is measured by the area itself
        bool scrolled = false;
        for (QWidget* p = w->parentWidget(); p && p != root; p = p->parentWidget())
            if (qobject_cast<QAbstractScrollArea*>(p) && p->isVisible()) {
                const QRect shown(p->mapTo(root, QPoint(0, 0)), p->size());
                scrolled = shown.left() >= 0 && shown.right() <= width;
                break;
            }
        if (scrolled)
            continue;
        const QPoint left = w->mapTo(root, QPoint(0, 0));
        if (left.x() < -1 || left.x() + w->width() > width + 1)
            faults.append(QStringLiteral("%1 spans %2..%3 of %4").arg(describe(w)).arg(left.x()).arg(left.x() + w->width()).arg(width));
    }
    if (faults.isEmpty())
        return ::testing::AssertionSuccess();
    faults.removeDuplicates();
    return ::testing::AssertionFailure() << faults.mid(0, 12).join("\n").toStdString();
}

// No shown label or button under root is narrower than its text: a label
// that does not wrap shows all of it, a wrapping one has no word wider than
// itself.
inline ::testing::AssertionResult textsWhole(QWidget* root)
{
    settle();
    QStringList faults;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        // the kit's row values break a word too long for the row themselves
        if (!label->isVisible() || label->text().isEmpty() || !label->pixmap().isNull() ||
            Qt::mightBeRichText(label->text()) || label->property("breaksWords").toBool())
            continue;
        const int room = label->contentsRect().width();
        if (!label->wordWrap()) {
            if (label->fontMetrics().horizontalAdvance(label->text().split('\n').first()) > room + 1)
                faults.append(describe(label) + QStringLiteral(" cut at %1 px").arg(room));
            continue;
        }
        for (const QString& word : label->text().split(QRegularExpression(QStringLiteral("\\s")), Qt::SkipEmptyParts))
            if (label->fontMetrics().horizontalAdvance(word) > room + 1) {
                faults.append(describe(label) + QStringLiteral(" cuts \"%1\" at %2 px").arg(word).arg(room));
                break;
            }
    }
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
        if (button->isVisible() && !button->text().isEmpty() && button->width() + 1 < button->minimumSizeHint().width())
            faults.append(describe(button) + QStringLiteral(" %1 px of %2").arg(button->width()).arg(button->minimumSizeHint().width()));
    if (faults.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << faults.mid(0, 12).join("\n").toStdString();
}

// The button's text is drawn: its picture holds enough pixels far in
// brightness from its most common colour (its fill), which a border or a
// shadow alone does not give.
inline ::testing::AssertionResult drawsItsText(QAbstractButton* button)
{
    settle();
    if (!button || !button->isVisible())
        return ::testing::AssertionFailure() << "no shown button";
    if (button->text().trimmed().isEmpty())
        return ::testing::AssertionFailure() << describe(button).toStdString() << " has no text";
    const QImage image = button->grab().toImage();
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    QRgb fill = 0;
    int most = 0;
    for (const auto& [colour, n] : counts)
        if (n > most) {
            most = n;
            fill = colour;
        }
    const int fillGrey = qGray(fill);
    int strokes = 0;
    for (const auto& [colour, n] : counts)
        if (std::abs(qGray(colour) - fillGrey) > 90)
            strokes += n;
    if (strokes >= 20)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << describe(button).toStdString() << " draws no text over its fill (" << strokes << " px)";
}

} // namespace smallscreen
