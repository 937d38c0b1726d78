/*
 * Turns typing in one field into a list of managers to pick from. A text change restarts m_pause,
 * whose timeout runs runSearch; that fills m_filtered, and m_buildings from a remote answer, and
 * redrawList builds the entries from both. A click on an entry goes through choose, which only
 * announces the manager; take stores him as the choice. Focus opens the list and m_hide closes it,
 * while m_listShown tells the other methods whether to redraw now or leave it to the next focus.
 */
#include "components/manager_search_field.h"

#include "layouts/box_layouts.h"
#include "components/form_fields.h"
#include "layouts/icon_widgets.h"
#include "services/core/backend_client.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <QAction>
#include <QEvent>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A reply value that must be a text.
QString managerSearchText(const QJsonObject& row, const char* key)
{
    const QJsonValue v = row.value(QLatin1String(key));
    // A missing key reads as undefined, so it throws here too; the catch in runSearch then falls
    // back to the local filter.
    if (!v.isString())
        throw AppException(QStringLiteral("search_managers_with_buildings: %1 is not a text").arg(QLatin1String(key)));
    return v.toString();
}

} // namespace

ManagerSearchField::ManagerSearchField(BackendClient* client, QWidget* parent) : QWidget(parent), m_client(client)
{
    setObjectName(QStringLiteral("managerSearchField"));
    auto* column = Box::column(this, {0, 0, 0, 0}, 4);
    m_field = new TextInput(QStringLiteral("managerSearch"), QStringLiteral("Bina Yöneticisi veya Yapı Ara"),
                            {.hint = QStringLiteral("Yönetici adı, email veya yapı adı yazın...")});
    QLineEdit* line = m_field->lineEdit();
    line->addAction(AppIcons::icon(QStringLiteral("search"), AppColors::textSecondary, 18), QLineEdit::LeadingPosition);
    m_clear = line->addAction(AppIcons::icon(QStringLiteral("clear"), AppColors::textSecondary, 18), QLineEdit::TrailingPosition);
    m_clear->setObjectName(QStringLiteral("clearManager"));
    m_clear->setVisible(false);
    // The signal goes out last, so a listener finds the choice, the text and the list already
    // reset.
    connect(m_clear, &QAction::triggered, this, [this] {
        m_field->lineEdit()->clearFocus();
        setListShown(false);
        drop();
        emit managerDropped();
    });
    // textEdited fires for the user's edits only, not for a text set by code, which is why setText
    // restarts the pause itself. The choice outlives edits that leave some text and goes only when
    // the field is empty.
    connect(line, &QLineEdit::textEdited, this, [this](const QString& text) {
        restartPause();
        if (text.isEmpty() && m_chosenId) {
            m_chosenId.reset();
            setChosen(false);
            emit managerDropped();
        }
    });
    line->installEventFilter(this);
    column->addWidget(m_field);

    m_list = new QFrame;
    m_list->setObjectName(QStringLiteral("managerList"));
    m_list->setAttribute(Qt::WA_StyledBackground);
    m_list->setStyleSheet(QStringLiteral("#managerList { background: white; border: 1px solid #E0E0E0; border-radius: 8px; }"));
    auto* content = new QWidget;
    m_listColumn = Box::column(content, {4, 4, 4, 4}, 2);
    auto* listLayout = Box::column(m_list, {0, 0, 0, 0});
    listLayout->addWidget(verticalScrollArea(content, m_list));
    m_list->setMaximumHeight(300);
    m_list->hide();
    column->addWidget(m_list);

    m_pause = new QTimer(this);
    // Single shot, and start() on a running timer begins the wait anew: three keys typed 100 ms
    // apart lead to one search, 300 ms after the third.
    m_pause->setSingleShot(true);
    m_pause->setInterval(300);
    connect(m_pause, &QTimer::timeout, this, [this] { QCoro::connect(runSearch(), this, [] {}); });
    m_hide = new QTimer(this);
    // The delay keeps the entries alive for a moment after the field lost the focus, so a click on
    // one can still reach choose. The timeout looks at the focus again before it closes the list.
    m_hide->setSingleShot(true);
    m_hide->setInterval(200);
    connect(m_hide, &QTimer::timeout, this, [this] {
        if (!m_field->lineEdit()->hasFocus())
            setListShown(false);
    });
}

// Offers the whole new list whatever text stands in the field; the filter applies again only with
// the next search.
void ManagerSearchField::setManagers(QList<User> managers)
{
    m_managers = std::move(managers);
    m_filtered = m_managers;
    if (m_listShown)
        redrawList();
}

// Touches the button only; m_chosenId is set apart from it, by take, drop and setChosenId.
void ManagerSearchField::setChosen(bool chosen) { m_clear->setVisible(chosen); }

void ManagerSearchField::setText(const QString& text)
{
    // An unchanged text starts no search. When take follows choose for the same manager, its
    // setText therefore ends here.
    if (m_field->text() == text)
        return;
    m_field->setText(text);
    restartPause();
}

QString ManagerSearchField::text() const { return m_field->text(); }

void ManagerSearchField::restartPause() { m_pause->start(); }

void ManagerSearchField::clearFiltered()
{
    m_filtered.clear();
    if (m_listShown)
        redrawList();
}

// Opens and closes the list with the field's focus. The events are only watched: they go on to the
// base class, so the line edit still handles them.
bool ManagerSearchField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field->lineEdit()) {
        if (event->type() == QEvent::FocusIn) {
            m_hide->stop();
            // Redrawn before it is shown, because changes made to m_filtered while the list was
            // hidden have not been drawn.
            redrawList();
            setListShown(true);
        } else if (event->type() == QEvent::FocusOut) {
            m_hide->start();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Leaves m_buildings as it is, so a manager found here still shows the buildings of an earlier
// answer.
void ManagerSearchField::applyLocalFilter(const QString& text)
{
    const QString q = text.toLower();
    m_filtered.clear();
    for (const User& m : m_managers)
        if (m.name.toLower().contains(q) || m.email.toLower().contains(q))
            m_filtered.append(m);
}

OwnedTask<void> ManagerSearchField::runSearch()
{
    // The widget may be destroyed while the call is awaited; after the await, no member may be
    // touched before this pointer is checked.
    QPointer<ManagerSearchField> self(this);
    const QString text = m_field->text();
    if (text.isEmpty()) {
        m_filtered = m_managers;
        m_buildings.clear();
    } else if (text.size() == 1) {
        applyLocalFilter(text);
    } else {
        try {
            // Thrown inside the try on purpose of the flow: without a client the search ends in
            // the local filter and is not counted in m_remoteSearches.
            if (!m_client)
                throw AppException(QStringLiteral("no backend client"));
            ++m_remoteSearches;
            QJsonObject params;
            params.insert(QStringLiteral("search_query"), text);
            const QJsonValue answer = co_await m_client->rpc(QStringLiteral("search_managers_with_buildings"), params);
            if (!self)
                co_return;
            if (!answer.isArray())
                throw AppException(QStringLiteral("search_managers_with_buildings: the answer is not a list"));
            m_buildings.clear();
            // Rows are gathered aside, so m_filtered takes the answer only when every row had the
            // right shape.
            QList<User> found;
            const QDateTime now = FirmTime::now();
            for (const QJsonValue& v : answer.toArray()) {
                if (!v.isObject())
                    throw AppException(QStringLiteral("search_managers_with_buildings: a row is not an object"));
                const QJsonObject row = v.toObject();
                const QString id = managerSearchText(row, "manager_id");
                const QString name = managerSearchText(row, "manager_name");
                const QString email = managerSearchText(row, "manager_email");
                const QJsonValue buildings = row.value(QLatin1String("buildings"));
                if (!buildings.isArray())
                    throw AppException(QStringLiteral("search_managers_with_buildings: buildings is not a list"));
                QList<Building> named;
                for (const QJsonValue& b : buildings.toArray()) {
                    if (!b.isObject())
                        throw AppException(QStringLiteral("search_managers_with_buildings: a building is not an object"));
                    Building building;
                    building.id = managerSearchText(b.toObject(), "id");
                    building.name = managerSearchText(b.toObject(), "name");
                    // Only id and name are read from the answer; both times are the moment of the
                    // search, not dates of the building's record.
                    building.createdAt = now;
                    building.updatedAt = now;
                    named.append(building);
                }
                // The record already held in m_managers is preferred, as it may carry more than
                // the answer does. An id not found there gets a new active building manager with
                // just the id, name and e-mail of the row.
                std::optional<User> known;
                for (const User& m : m_managers)
                    if (!known && m.id == id)
                        known = m;
                if (!known) {
                    User u;
                    u.id = id;
                    u.name = name;
                    u.email = email;
                    u.role = UserRole::buildingManager;
                    u.isActive = true;
                    known = u;
                }
                m_buildings.insert(id, named);
                found.append(*known);
            }
            m_filtered = found;
            Logger::info(QStringLiteral("Search complete: %1 managers found").arg(m_filtered.size()));
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("Error searching managers with buildings"), e);
            // The call can also fail after the widget is gone, so the check is repeated before the
            // filter touches members.
            if (!self)
                co_return;
            applyLocalFilter(text);
        }
    }
    // With no focus and a closed list the result just waits in m_filtered. This keeps the list
    // closed when the search was started by the name that choose or take put into the field.
    if (m_field->lineEdit()->hasFocus() || m_listShown) {
        redrawList();
        setListShown(true);
    }
}

// Does not set m_chosenId: a listener of managerChosen decides and calls take to keep the manager.
void ManagerSearchField::choose(const User& manager)
{
    setText(manager.name);
    setListShown(false);
    m_field->lineEdit()->clearFocus();
    emit managerChosen(manager);
}

void ManagerSearchField::hideList() { setListShown(false); }

void ManagerSearchField::take(const User& manager)
{
    m_chosenId = manager.id;
    setText(manager.name);
    // Empties the offered managers at once; a search that setText started fills them again after
    // the pause.
    clearFiltered();
    setChosen(true);
    hideList();
}

void ManagerSearchField::drop()
{
    m_chosenId.reset();
    setText(QString());
    // Refills the offer now rather than after the pause. The parameter is a copy, so passing the
    // member that setManagers overwrites does no harm.
    setManagers(m_managers);
    setChosen(false);
    m_field->lineEdit()->clearFocus();
    hideList();
}

// Goes by the stored id, not the text: a full name typed without picking an entry still fails,
// with the second message. With a choice the message passed on is empty.
bool ManagerSearchField::checkChosen()
{
    QString message;
    if (!m_chosenId)
        message = text().isEmpty() ? QStringLiteral("Lütfen bir bina yöneticisi arayın veya seçin")
                                   : QStringLiteral("Lütfen listeden bir yönetici seçin.");
    m_field->setErrorText(message);
    return m_chosenId.has_value();
}

void ManagerSearchField::setListShown(bool shown)
{
    // Kept apart from the widget's isVisible(), which is also false while a parent is hidden.
    m_listShown = shown;
    m_list->setVisible(shown);
}

void ManagerSearchField::redrawList()
{
    // takeAt hands over the item, and deleting it does not delete its widget. deleteLater lets a
    // widget finish a signal it is just emitting; the stretch at the end has no widget.
    while (QLayoutItem* item = m_listColumn->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    // The labels are about to be deleted, so their pointers must go with them.
    m_lines.clear();
    if (m_filtered.isEmpty()) {
        QLabel* none = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(QStringLiteral("Sonuç bulunamadı"));
        none->setAlignment(Qt::AlignCenter);
        none->setMinimumHeight(48);
        m_listColumn->addWidget(none);
        m_lines.append(none);
        return;
    }
    for (const User& manager : m_filtered) {
        auto* entry = new ClickableFrame;
        entry->setObjectName(QStringLiteral("managerEntry"));
        auto* lines = Box::column(entry, {10, 6, 10, 6}, 1);
        QLabel* name = AppTypography::bodyMedium().withWeight(QFont::DemiBold).label(manager.name);
        lines->addWidget(name);
        lines->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(manager.email));
        QString text = manager.name + QStringLiteral(" | ") + manager.email;
        const QList<Building> named = m_buildings.value(manager.id);
        if (!named.isEmpty()) {
            QStringList names;
            // Five buildings give the first three names and " (+2)"; exactly three give no suffix.
            for (qsizetype i = 0; i < std::min<qsizetype>(3, named.size()); ++i)
                names.append(named.at(i).name);
            QString where = QStringLiteral("📍 ") + names.join(QStringLiteral(", "));
            if (named.size() > 3)
                where += QStringLiteral(" (+%1)").arg(named.size() - 3);
            auto* buildings = new ElidedLabel(where, 2);
            QPalette palette = buildings->palette();
            palette.setColor(QPalette::WindowText, AppColors::primary);
            buildings->setPalette(palette);
            buildings->setFont(AppTypography::bodySmall().font());
            lines->addWidget(buildings);
            text += QStringLiteral(" | ") + where;
        }
        // The label shows the name alone; the property carries the whole line for listLines.
        name->setProperty("line", text);
        m_lines.append(name);
        // A copy, because `manager` refers into m_filtered, which can be replaced while the entry
        // still stands.
        const User chosen = manager;
        connect(entry, &ClickableFrame::clicked, this, [this, chosen] { choose(chosen); });
        m_listColumn->addWidget(entry);
    }
    m_listColumn->addStretch(1);
}

QStringList ManagerSearchField::listLines() const
{
    QStringList lines;
    // The "Sonuç bulunamadı" label has no such property, so its own text is taken.
    for (QLabel* label : m_lines)
        lines.append(label->property("line").isValid() ? label->property("line").toString() : label->text());
    return lines;
}
