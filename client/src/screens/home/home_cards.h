#pragma once

#include "models/manager_activity_item.h"

#include <QObject>
#include <QVariant>
#include <QWidget>

#include <QCoroTask>

#include <functional>

class ClickableFrame;
class PageNavigator;
class QVBoxLayout;

// Pieces the small-screen homes share.
namespace HomeCards {

// A white rounded card with a heading and an optional text button at its right.
struct Section {
    QWidget* card;
    QVBoxLayout* body;
};
Section section(const QString& title, const QString& buttonText = {}, std::function<void()> onButton = {});

// The tile of the quick actions and the module grids: icon in a tinted
// circle, title and subtitle below; the whole tile can be tapped.
ClickableFrame* actionTile(const QString& icon, const QString& title, const QString& subtitle, std::function<void()> onTap);

// One activity: its type's icon on a tinted circle, title and message on a
// line each, the age at the right.
ClickableFrame* activityRow(const ManagerActivityItem& item, std::function<void()> onTap);

// A thin divider between entries.
QWidget* divider();

// A centred grey text for an empty card.
QWidget* emptyText(const QString& text);

} // namespace HomeCards

// The result of a pushed page, for a coroutine that waits for it.
class HomePageResult : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void done(const QVariant& result);
};

// Pushes the page and completes with its result (invalid when it was closed
// without one). Never completes when the navigator is gone first.
QCoro::Task<QVariant> pushAndWait(PageNavigator* navigator, QWidget* page);
