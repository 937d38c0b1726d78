#pragma once

#include <QColor>
#include <QFrame>
#include <QList>
#include <QMargins>
#include <QString>

class QHBoxLayout;
class QPushButton;
class QLabel;
class QVBoxLayout;
struct InfoRowSpec;

// A card of a detail screen: white, rounded, slightly raised; a header with
// an icon on a tinted square, the title in the brand colour (and an optional
// subtitle), room for buttons at its end; a thin divider; then the rows.
class DetailCard : public QFrame {
    Q_OBJECT
public:
    DetailCard(const QString& title, const QString& icon, QWidget* parent = nullptr);

    void setTitleColor(const QColor& color);
    void setIconTint(const QColor& color);
    // Another icon in the same tint (a card whose contents change kind).
    void setIcon(const QString& icon);
    // Title, icon and divider in one colour.
    void setAccent(const QColor& color);
    void setSubtitle(const QString& text, const QColor& color);
    // A button (or badge) at the end of the header.
    void addHeaderWidget(QWidget* widget);
    // A line between the header and the divider.
    void addAboveDivider(QWidget* widget);
    QVBoxLayout* rows() const { return m_rows; }
    // InfoRows from a table of rows, in its order.
    void addRows(const QList<InfoRowSpec>& rows);
    // The header's buttons; on a small screen they wrap in a row of their own
    // above the rows, so that a narrow card never grows wider.
    void addActions(const QList<QWidget*>& actions, bool desktop);
    // A caption over a paragraph ("Bakım Notları:" and the notes).
    void addParagraph(const QString& caption, const QString& text);
    // A centred grey note: what the card shows when there is nothing to list.
    struct Note {
        QString name; // the label's object name
        bool italic = false;
        QColor color; // invalid: the secondary text grey
        int margin = 8; // above and below
        QString icon; // a large icon over the note; empty: none
        int iconSize = 48;
        QColor iconColor; // invalid: a light grey
    };
    QLabel* addNote(const QString& text, const Note& note);
    // A ring in the middle of the card while its rows load.
    QWidget* addSpinner(int size, const QString& name = {}, int margin = -1); // -1: the style's margins
    // A thin line between groups of rows.
    void addDivider();
    QString title() const;
    void setTitle(const QString& title);

protected:
    // A card placed inside another card (or anything else drawn through a
    // graphics effect) drops its own shadow: effects inside effects leave
    // the inner card blank where it was scrolled into view.
    bool event(QEvent* event) override;

private:
    QLabel* m_title;
    QLabel* m_subtitle;
    QFrame* m_iconBox;
    QString m_icon;
    QColor m_tint;
    QVBoxLayout* m_outer;
    QHBoxLayout* m_header;
    QVBoxLayout* m_rows;
    QFrame* m_divider;
};

// One label and value row of a detail card: a brand-coloured icon, the label
// in grey, the value right-aligned in the remaining width.
class InfoRow : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QColor valueColor; // invalid: dark grey
        bool valueBold = false;
        // No icon; the label in bold in the dark text colour.
        bool boldLabel = false;
        // No icon; the label in grey (summary rows).
        bool noIcon = false;
        // The weight of a bold value.
        QFont::Weight boldWeight = QFont::DemiBold;
        // The value can be selected (and so takes the mouse: off in rows of tappable cards).
        bool selectable = true;
        int spacing = 8; // -1: the style's
        int labelWeight = 400;
        int valueWeight = 0; // 0: medium, or boldWeight for a bold value
        // The label takes the room between them and the value only its own.
        bool labelTakesRoom = false;
        int margin = 2; // above and below
    };
    InfoRow(const QString& icon, const QString& label, const QString& value, Options options, QWidget* parent = nullptr);
    InfoRow(const QString& icon, const QString& label, const QString& value, QWidget* parent = nullptr)
        : InfoRow(icon, label, value, Options{}, parent)
    {
    }

    QString label() const;
    QString value() const;
    QLabel* valueLabel() const { return m_value; }
    // The value side's own widget in place of the plain text.
    void setValueWidget(QWidget* widget);
    // A widget after the value (a navigation icon).
    void addTrailingWidget(QWidget* widget);

private:
    QLabel* m_label;
    QLabel* m_value;
    QHBoxLayout* m_layout;
};

// How a plain card looks and spaces its column.
struct PlainCardStyle {
    QColor tint;  // invalid: white
    QColor frame; // invalid: the border grey
    int radius = 12;
    QMargins margins{16, 14, 16, 14};
    int spacing = 8;
    bool shadow = false;
};

// A plain card: rounded, white unless tinted, framed in the border grey
// unless given a frame colour, with a soft shadow where asked; its pieces go
// in its column. Screens name their cards (objectName) for lookups, so the
// look goes by a property, not by the name.
class PlainCard : public QFrame {
    Q_OBJECT
public:
    using Style = PlainCardStyle;
    explicit PlainCard(Style style = {}, QWidget* parent = nullptr);
    QVBoxLayout* column() const { return m_column; }
    // A header line: icon and bold title in the colour.
    QLabel* addHeader(const QString& icon, const QString& title, const QColor& color);
    QLabel* addText(const QString& text, const QColor& color = QColor(), bool italic = false, bool bold = false);
    // Label at the left in grey, the value right-aligned (bold in its own
    // colour when given); the value's label, named "row:" and the label.
    QLabel* addRow(const QString& label, const QString& value, const QColor& valueColor = QColor());
    void addDivider();

private:
    QVBoxLayout* m_column;
};

// One label and value row as data, so a card lists its rows as a table.
struct InfoRowSpec {
    QString icon;
    QString label;
    QString value;
    InfoRow::Options options = {};
};
// An outlined button for a detail card's header ("Düzenle", "Değiştir") in
// the given colour, half-tone while disabled.
QPushButton* detailHeaderButton(const QString& text, const QString& icon, const QColor& color);
