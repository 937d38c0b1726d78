#pragma once

#include "components/detail_card.h"
#include "layouts/icon_widgets.h"
#include "models/notification_detail.h"

#include <QColor>
#include <QJsonObject>
#include <QString>

#include <functional>

class QVBoxLayout;

// The records a card of the notification detail can open.
enum class NotificationTarget { elevator, customer, building, contract, technician };

// What every card of the notification detail reads: the detail, whether the
// signed-in user may open records from it, and the screen's navigation.
struct NotificationCardContext {
    const NotificationDetail& detail;
    bool manager = false;
    std::function<void(NotificationTarget, QString)> open;

    QJsonObject related() const { return detail.relatedData.value_or(QJsonObject()); }
    QJsonObject map(const char* key) const { return related().value(QLatin1String(key)).toObject(); }
    bool isMap(const char* key) const { return related().value(QLatin1String(key)).isObject(); }
};

// One card of the notification detail: the detail card frame in an accent
// colour; a manager's tap opens the record it names.
class NotificationCard : public DetailCard {
    Q_OBJECT
public:
    NotificationCard(const QString& title, const QString& icon, const QColor& accent, QWidget* parent = nullptr);

    // A bold label at the left, the value right-aligned.
    InfoRow* addInfoRow(const QString& label, const QString& value, bool valueBold = false,
                        const QColor& valueColor = QColor());
    // A bold heading with the whole text under it.
    void addTextBlock(const QString& heading, const QString& text, const QColor& color = QColor());
    // The card opens `target` for a manager: a chevron ends the header.
    void makeTappable(const NotificationCardContext& context, NotificationTarget target, const QString& id);
    bool isTappable() const { return static_cast<bool>(m_tap); }
    // What a click on the card does (tests press it as a user would).
    void tap();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_tap;
};

// One entry of a list card: a framed tile with a title of at most two lines
// and label / value lines; a manager's tap opens the entry's record.
class NotificationListTile : public ClickableFrame {
    Q_OBJECT
public:
    NotificationListTile(const QString& title, QWidget* parent = nullptr);
    void addLine(const QString& label, const QString& value, int valueLines = 1);
    // A line of its own: an icon and a text in one colour.
    void addMark(const QString& icon, const QString& text, const QColor& color);
    void makeTappable(const NotificationCardContext& context, NotificationTarget target, const QString& id);
    QString title() const { return m_title->text(); }
    bool hasChevron() const { return m_chevron; }

private:
    ElidedLabel* m_title;
    QVBoxLayout* m_lines;
    bool m_chevron = false;
};

// The text of a map member, empty when absent or null.
QString notificationText(const QJsonObject& map, const char* key);
bool notificationHasText(const QJsonObject& map, const char* key);
