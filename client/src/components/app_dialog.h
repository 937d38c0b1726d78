#pragma once

#include <QColor>
#include <QDialog>
#include <QFrame>
#include <QList>

#include <functional>

class IconButton;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// A modal dialog in the theme's form: an optional icon beside the title, the
// content, and the action buttons at the bottom right. It opens without
// blocking (open()); each action runs its handler, which closes the dialog
// itself when it should (accept(), reject() or done()). A dialog that is not
// dismissible ignores Escape and the window's close button, the desktop's
// counterpart of a tap outside.
//
//   auto* dialog = new AppDialog({.title = "Banka Hesabını Sil", .dismissible = true}, this);
//   dialog->setContent(AppTypography::bodyMedium().label("Bu banka hesabını ..."));
//   dialog->addAction("İptal", AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
//   dialog->addAction("Sil", AppDialog::ActionStyle::danger, [...] { ...; dialog->accept(); });
//   dialog->open();
//
// With `brandBand` the header is a band in the brand colour across the top:
// white icon, title and subtitle, and room for white icon buttons at its end
// (close, edit, delete of the dialogs that show one record).
class AppDialog : public QDialog {
    Q_OBJECT
public:
    enum class ActionStyle { text, filled, danger };

    struct Options {
        QString title;
        QString icon;              // Material icon name before the title; empty: none
        QColor iconColor;
        QColor titleColor;         // invalid: the text colour
        bool dismissible = true;
        int width = 0;             // 0: fitted to the content (at least 320)
        bool brandBand = false;    // the header as a brand-coloured band
        QString subtitle;          // a line under the title; empty: none
        int iconSize = 24;
        int titleSize = 0;         // pixels; 0: the theme's
        int subtitleSize = 0;      // pixels; 0: the theme's
        bool flushContent = false; // content and footer edge to edge, no margins
        bool closeButton = false;  // a close icon at the header's end
    };
    explicit AppDialog(Options options, QWidget* parent = nullptr);

    void setContent(QWidget* content);
    // The content as a column without margins that the dialog owns, for the
    // dialogs that stack their rows; spacing below zero: the style's.
    QVBoxLayout* contentColumn(int spacing = -1);
    // A widget under the content, above the actions (none: no footer).
    void setFooter(QWidget* footer);
    QPushButton* addAction(const QString& text, ActionStyle style, std::function<void()> handler);

    QString title() const;
    void setTitle(const QString& title);
    QString subtitle() const;
    void setSubtitle(const QString& subtitle);
    // A button at the end of the header; headerInk() is the colour its icon
    // should have there.
    void addHeaderWidget(QWidget* widget);
    QColor headerInk() const;
    bool hasBrandBand() const { return m_options.brandBand; }
    QWidget* header() const { return m_header; }
    QWidget* content() const { return m_content; }
    QWidget* footer() const { return m_footer; }
    // The header's close icon, when the options asked for one.
    IconButton* closeButton() const { return m_close; }
    QList<QPushButton*> actions() const { return m_actions; }
    // The action with that text, or none.
    QPushButton* action(const QString& text) const;
    bool isDismissible() const { return m_options.dismissible; }

    // Deleted once closed.
    void openAndForget();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Never wider than the window it opens over (a phone's 412 pixels) less
    // a margin at each side.
    void showEvent(QShowEvent* event) override;

private:
    Options m_options;
    QWidget* m_header = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QHBoxLayout* m_headerRow = nullptr;
    QVBoxLayout* m_column = nullptr;
    QVBoxLayout* m_body = nullptr;
    QHBoxLayout* m_actionRow = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_footer = nullptr;
    IconButton* m_close = nullptr;
    QList<QPushButton*> m_actions;
    bool m_closingByCode = false;
};

// A box tinted with a colour (10 % fill, 30 % border, corners 8) holding rows:
// the notices of the access-denied and reset dialogs, the reset screen's limit.
class TintedBox : public QFrame {
    Q_OBJECT
public:
    TintedBox(const QColor& color, QWidget* parent = nullptr);
    QVBoxLayout* rows() const { return m_rows; }

private:
    QVBoxLayout* m_rows;
};
