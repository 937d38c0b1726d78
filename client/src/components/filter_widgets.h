#pragma once

#include <QColor>
#include <QComboBox>
#include <QFrame>
#include <QList>
#include <QPushButton>
#include <QVariant>

#include <functional>
#include <optional>

class QLineEdit;
class QTimer;

// A search field: leading search icon, corners 8, an outline that turns 2 wide
// while focused. Reports the whole text on every change (or, with a debounce,
// once typing has paused for that long).
class CustomSearchBar : public QFrame {
    Q_OBJECT
public:
    struct Options {
        std::function<void(const QString&)> onChanged;
        QString hintText;
        std::optional<QColor> backgroundColor; // white
        std::optional<QColor> textColor;       // textSecondary
        std::optional<QColor> borderColor;     // border; primary while focused
        std::optional<int> elevation;          // 1
        int debounceMs = 0;
        int height = 48;
    };
    explicit CustomSearchBar(Options options, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    QString text() const;
    // Sets the text without reporting it (restoring a saved search).
    void setText(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restyle(bool focused);

    Options m_options;
    QLineEdit* m_field;
    QTimer* m_debounce = nullptr;
};

// Fills a drop-down with (value, label) items without reporting a change and
// chooses the item holding `current` (the first when none does).
void setComboChoices(QComboBox* box, const QList<std::pair<QVariant, QString>>& items, const QVariant& current);

// A filter dialog's drop-down over an optional value: "Tümü" (none) and the
// (value, text) choices, showing `current` ("Tümü" when no choice holds it);
// each pick goes to `chosen` while `context` lives.
QComboBox* optionalChoiceBox(const QString& name, const QString& placeholder,
                             const QList<std::pair<QString, QString>>& choices, const std::optional<QString>& current,
                             QObject* context, std::function<void(std::optional<QString>)> chosen);

// A button of a desktop filter card that opens a dialog (a date range): it
// looks like the card's drop-downs (their height, frame, regular weight and
// an arrow at the end), not like an action button.
class FilterBoxButton : public QPushButton {
    Q_OBJECT
public:
    explicit FilterBoxButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

// A drop-down of a desktop filter card whose choice is a dialog (a date
// range): it looks like its neighbours and opens `open` in place of a list.
class DialogComboBox : public QComboBox {
public:
    explicit DialogComboBox(std::function<void()> open, QWidget* parent = nullptr)
        : QComboBox(parent), m_open(std::move(open)) {}
    void showPopup() override { m_open(); }

private:
    std::function<void()> m_open;
};

// One choice of a filter drop-down: a value and its label.
struct FilterChoice {
    QVariant value;
    QString label;
};

// A drop-down of the red filter header (150 x 40, 176 with an icon). It holds no selection of
// its own: it shows `value` and reports choices; the owner passes the new
// value back with setValue.
class CommonFilterDropdown : public QFrame {
    Q_OBJECT
public:
    struct Options {
        QVariant value; // invalid: the hint shows
        QString hint;
        QList<FilterChoice> items;
        std::function<void(const QVariant&)> onChanged;
        QString icon; // before the text, when given
    };
    explicit CommonFilterDropdown(Options options, QWidget* parent = nullptr);

    template <typename T>
    static QList<FilterChoice> choices(const QList<std::pair<T, QString>>& values)
    {
        QList<FilterChoice> list;
        for (const auto& [value, label] : values)
            list.append({QVariant::fromValue(value), label});
        return list;
    }

    void setValue(const QVariant& value);
    QVariant value() const { return m_value; }
    // New items (districts and technicians arrive after the list); the value stays.
    void setItems(const QList<FilterChoice>& items);
    QString shownText() const;
    // As if the user chose the item at `index`.
    void choose(int index);

private:
    Options m_options;
    QVariant m_value;
    QComboBox* m_combo;
    bool m_updating = false;
};

// The red header of the small-screen lists: a search field above a
// horizontally scrolling row of filters (12 apart).
class CommonFilterHeader : public QFrame {
    Q_OBJECT
public:
    CommonFilterHeader(const QString& searchHint, int height, std::function<void(const QString&)> onSearchChanged,
                       const QList<QWidget*>& filters, QWidget* parent = nullptr);
    CustomSearchBar* searchBar() const { return m_search; }

private:
    CustomSearchBar* m_search;
};
