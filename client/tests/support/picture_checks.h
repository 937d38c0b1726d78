#pragma once

// Checks for the tests that also save a picture of a screen: the texts a user
// must see are shown (a visible label, button or field in the widget tree
// holds them) and the picture is not blank.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QColor>
#include <QDeadlineTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QStringList>
#include <QTest>
#include <QTextDocument>
#include <QWidget>

namespace picture {

// The texts visible widgets under `root` show (labels as plain text).
inline QStringList shownTexts(const QWidget* root)
{
    QStringList texts;
    const auto visible = [root](const QWidget* w) { return w->isVisibleTo(root->window()) && w->isVisible(); };
    for (const QLabel* label : root->findChildren<QLabel*>())
        if (visible(label)) {
            QTextDocument doc;
            doc.setHtml(label->text());
            texts.append(Qt::mightBeRichText(label->text()) ? doc.toPlainText() : label->text());
        }
    for (const QAbstractButton* button : root->findChildren<QAbstractButton*>())
        if (visible(button))
            texts.append(button->text());
    for (const QLineEdit* field : root->findChildren<QLineEdit*>())
        if (visible(field))
            texts.append(field->text().isEmpty() ? field->placeholderText() : field->text());
    if (auto* label = qobject_cast<const QLabel*>(root))
        texts.append(label->text());
    return texts;
}

inline ::testing::AssertionResult shows(const QWidget* root, const QStringList& expected)
{
    const QStringList texts = shownTexts(root);
    QStringList missing;
    for (const QString& want : expected) {
        bool found = false;
        for (const QString& text : texts)
            found = found || text.contains(want);
        if (!found)
            missing.append(want);
    }
    if (missing.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not shown: \"" << missing.join("\", \"").toStdString() << "\"";
}

// More than a few colours over the picture: something is drawn.
inline ::testing::AssertionResult notBlank(const QImage& image)
{
    if (image.isNull() || image.width() < 10 || image.height() < 10)
        return ::testing::AssertionFailure() << "no picture";
    QSet<QRgb> colours;
    const int stepX = std::max(1, image.width() / 120);
    const int stepY = std::max(1, image.height() / 120);
    for (int y = 0; y < image.height(); y += stepY)
        for (int x = 0; x < image.width(); x += stepX)
            colours.insert(image.pixel(x, y));
    if (colours.size() >= 8)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "a blank picture (" << colours.size() << " colours)";
}

// The widget's picture once it has drawn itself: a redraw the screen has
// posted may still be on its way on a busy machine. Gives the last picture
// after the test's patience, for notBlank to report.
inline QImage drawn(QWidget& widget, int timeoutMs = 30000)
{
    QDeadlineTimer deadline(timeoutMs);
    QImage image = widget.grab().toImage();
    while (!notBlank(image) && !deadline.hasExpired()) {
        QTest::qWait(50);
        image = widget.grab().toImage();
    }
    return image;
}

} // namespace picture
