#pragma once

#include <QDialog>
#include <QSize>
#include <QString>

class IconButton;
class QLabel;
class QVBoxLayout;

// A modal dialog headed by a band on the brand colour: an icon, the title in
// bold white with a line under it, and a close icon at the right end; the
// body fills the rest, an optional footer sits at the bottom. The report
// dialogs (replaced parts, a technician's year by month) stand on it.
class BrandDialog : public QDialog {
    Q_OBJECT
public:
    struct Options {
        QString icon;
        QString title;
        QString subtitle;
        QSize size;            // fixed size; an empty height: fitted, up to maxHeight
        int maxHeight = 0;     // 0: no limit
        int iconSize = 32;
        int titleSize = 20;    // pixels
        int subtitleSize = 13; // pixels
    };
    explicit BrandDialog(Options options, QWidget* parent = nullptr);

    // The band under the header that takes the remaining height.
    void setBody(QWidget* body);
    // Replaces the footer (none: no footer).
    void setFooter(QWidget* footer);
    QWidget* body() const { return m_bodyWidget; }
    QWidget* footer() const { return m_footerWidget; }
    IconButton* closeButton() const { return m_close; }
    QString title() const;
    QString subtitle() const;

private:
    QVBoxLayout* m_column;
    QLabel* m_title;
    QLabel* m_subtitle;
    IconButton* m_close;
    QWidget* m_bodyWidget = nullptr;
    QWidget* m_footerWidget = nullptr;
};
