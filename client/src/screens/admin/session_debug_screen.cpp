/*
 * Shows the sign-in state in three cards and runs three test actions against it. The constructor
 * builds the widgets with empty or placeholder contents. The first frame then starts a timer whose
 * ticks call loadSessionInfo, which reads the session monitor and the preferences into members and
 * repaints two of the cards from them. The authentication card follows AuthProvider::changed
 * instead of the timer. Both cards with rows are rewritten through fillRows, which also keeps the
 * texts that rows() hands out. The actions are coroutines that wait on AuthProvider, so they check
 * that the screen still exists before touching it again.
 */
#include "screens/admin/session_debug_screen.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"

#include "layouts/icon_widgets.h"
#include "layouts/snack_bar.h"
#include "enums/enum_names.h"
#include "layouts/page_scaffold.h"
#include "platform/core/preferences.h"
#include "providers/auth_provider.h"
#include "services/session_manager_service.h"
#include "theme/app_colors.h"
#include "theme/app_spacing.h"
#include "theme/app_theme.h"
#include "theme/app_typography.h"
#include "utils/logger.h"
#include "components/app_bars.h"

#include <QGridLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The monitor's keys in the order it reports them; others follow.
const QStringList kStatusOrder{"isValid",   "hasRefreshToken",    "consecutiveFailures", "lastSuccessfulCheck",
                               "expiresAt", "minutesUntilExpiry", "isExpired",           "needsRefresh",
                               "error"};

// Turns one status value into the text of its row. A missing value reads "null" just like an
// explicit JSON null, so the two cannot be told apart on the card.
QString debugPlainText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // JSON numbers arrive as doubles; comparing with the truncated value picks out the whole
        // ones. 42.0 equals 42 and prints "42", while 2.75 differs from 2 and prints "2.75".
        // Fractions use QString::number's default of six significant digits.
        return number == qint64(number) ? QString::number(qint64(number)) : QString::number(number);
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("null");
    case QJsonValue::Array:
        // QJsonDocument takes only an array or an object at its root, which is why the scalars are
        // handled one by one above. The compact form keeps the value free of added line breaks.
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return QString();
}

QPushButton* debugActionButton(const QString& text, const QColor& color)
{
    auto* button = new QPushButton(text);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; }").arg(AppColors::css(color)));
    button->setMinimumHeight(44);
    return button;
}

} // namespace

// Only references to the three services are kept, so they must outlive the screen. The cards have
// to be built before the show methods run at the end, because buildCard is what sets m_authRows,
// m_statusRows and m_savedLabel.
SessionDebugScreen::SessionDebugScreen(AuthProvider& auth, SessionManagerService& sessions, Preferences& preferences,
                                       QWidget* parent)
    : Screen(ScreenContext::page(), parent), m_auth(auth), m_sessions(sessions), m_preferences(preferences)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("sessionDebugContent"));
    auto* column = Box::column(content, {16, 16, 16, 16}, 16);
    column->addWidget(buildCard(QStringLiteral("Authentication Status"), &m_authRows));
    column->addWidget(buildCard(QStringLiteral("Session Status"), &m_statusRows));
    column->addWidget(buildCard(QStringLiteral("Saved Session Info"), nullptr, &m_savedLabel));

    QPushButton* restore = debugActionButton(QStringLiteral("Test Session Restore"), AppColors::info);
    startsRequest(restore, [this] { return testSessionRestore(); });
    QPushButton* clear = debugActionButton(QStringLiteral("Clear All Sessions"), AppColors::error);
    startsRequest(clear, [this] { return clearAllSessions(); });
    QPushButton* keep = debugActionButton(QStringLiteral("Logout (Keep Saved Session)"), AppColors::warning);
    startsRequest(keep, [this] { return logoutKeepingSession(); });
    // The list is what actionButton searches, so a button left out of it could not be found by its
    // text.
    for (QPushButton* button : {restore, clear, keep}) {
        column->addWidget(button);
        m_actions.append(button);
    }

    auto* instructions = new QFrame;
    instructions->setObjectName(QStringLiteral("testInstructions"));
    instructions->setStyleSheet(QStringLiteral("#testInstructions { background: #E3F2FD; border-radius: %1px; }")
                                    .arg(AppSpacing::borderRadiusM));
    auto* lines = Box::column(instructions, {16, 16, 16, 16}, 6);
    lines->addWidget(AppTypography::titleMedium().withWeight(700).withColor(QColor(0xFF0D47A1))
                         .label(QStringLiteral("Test Instructions")));
    for (const QString& line : {QStringLiteral("1. Login with \"Remember Me\" checked"),
                                QStringLiteral("2. Check that encrypted session is saved"),
                                QStringLiteral("3. Close and reopen the app"),
                                QStringLiteral("4. Verify automatic login works"),
                                QStringLiteral("5. Check session monitoring in real-time")})
        lines->addWidget(AppTypography::bodySmall().withColor(AppColors::textPrimary).label(line));
    column->addWidget(instructions);
    column->addStretch(1);

    auto* scroll = verticalScrollArea(content, nullptr);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #sessionDebugContent { background: %1; }")
                              .arg(AppColors::css(AppColors::background)));
    auto* layout = Box::column(this, {0, 0, 0, 0});
    layout->addWidget(new PageScaffold(new StandardAppBar(QStringLiteral("Session Debug")), scroll));

    // The timer is only prepared here; onFirstFrame starts it. As a child of the screen it is
    // destroyed with it, so no tick can reach a deleted screen.
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(refreshIntervalMs);
    connect(m_refreshTimer, &QTimer::timeout, this, &SessionDebugScreen::loadSessionInfo);
    connect(&m_auth, &AuthProvider::changed, this, &SessionDebugScreen::showAuthentication);
    showAuthentication();
    // m_sessionStatus is still empty at this point, so the status card gets no rows, and the
    // saved-session label reads "Checking..." until the first loadSessionInfo.
    showSessionStatus();
    m_savedLabel->setText(m_savedSessionText);
}

// Builds a white card with a title and, through the two out parameters, a grid for rows, a text
// label or both; a null pointer leaves that part out. The title is stored on the grid as its
// "card" property, which fillRows uses as the key into m_shownRows. Two cards with rows must
// therefore not share a title, or one would overwrite the other's entry.
QWidget* SessionDebugScreen::buildCard(const QString& title, QGridLayout** rows, QLabel** text)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("debugCard"));
    card->setStyleSheet(QStringLiteral("#debugCard { background: white; border-radius: %1px; }")
                            .arg(AppSpacing::borderRadiusM));
    AppTheme::applyShadow(card);
    auto* column = Box::column(card, {16, 16, 16, 16}, 10);
    column->addWidget(AppTypography::titleMedium().withWeight(700).withColor(AppColors::textPrimary).label(title));
    if (rows) {
        *rows = new QGridLayout;
        (*rows)->setHorizontalSpacing(8);
        (*rows)->setVerticalSpacing(6);
        (*rows)->setColumnMinimumWidth(0, 120);
        (*rows)->setColumnStretch(1, 1);
        (*rows)->setProperty("card", title);
        column->addLayout(*rows);
    }
    if (text) {
        *text = AppTypography::bodySmall().withColor(AppColors::textPrimary).label(QString());
        (*text)->setWordWrap(true);
        column->addWidget(*text);
    }
    return card;
}

// Replaces all rows of a card instead of updating them, so the number and order of rows may change
// from one call to the next.
void SessionDebugScreen::fillRows(QGridLayout* grid, const QList<std::pair<QString, QString>>& rows)
{
    // takeAt(0) removes the first item and moves the rest up, so the loop ends with nullptr once
    // the grid is empty.
    while (QLayoutItem* item = grid->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        // takeAt hands the layout item to the caller, and deleting it does not delete the label it
        // wraps. That is why the label gets its own deleteLater above.
        delete item;
    }
    for (int i = 0; i < rows.size(); ++i) {
        QLabel* label = AppTypography::bodySmall().withWeight(500).withColor(AppColors::textPrimary)
                            .label(rows[i].first + QLatin1Char(':'));
        // The same 120 as the minimum width of column 0 in buildCard, so the values start at the
        // same x in each card with rows.
        label->setFixedWidth(120);
        QLabel* value = AppTypography::bodySmall().withColor(AppColors::textPrimary).label(rows[i].second);
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // long tokens and addresses must not widen the page
        value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        grid->addWidget(label, i, 0, Qt::AlignTop);
        grid->addWidget(value, i, 1);
    }
    // insert replaces the earlier entry for this title, so rows() reports what the last fill
    // showed.
    m_shownRows.insert(grid->property("card").toString(), rows);
}

// A title without rows gives an empty list. This includes "Saved Session Info", whose text is
// available through savedSessionText instead.
QList<std::pair<QString, QString>> SessionDebugScreen::rows(const QString& card) const
{
    return m_shownRows.value(card);
}

// The match is exact, including case and the bracketed part of a caption; with no match the result
// is nullptr.
QPushButton* SessionDebugScreen::actionButton(const QString& text) const
{
    for (QPushButton* button : m_actions)
        if (button->text() == text)
            return button;
    return nullptr;
}

// Runs once from the constructor and then on each AuthProvider::changed. The error row does not
// depend on a user being signed in, so a failed sign-in can show its message beside "No".
void SessionDebugScreen::showAuthentication()
{
    const std::optional<User> user = m_auth.currentUser();
    const QString none = QStringLiteral("None");
    fillRows(m_authRows,
             {{QStringLiteral("Authenticated"), user ? QStringLiteral("✅ Yes") : QStringLiteral("❌ No")},
              {QStringLiteral("User ID"), user ? user->id : none},
              {QStringLiteral("User Email"), user ? user->email : none},
              {QStringLiteral("User Role"), user ? enumTextForm(user->role) : none},
              {QStringLiteral("Error"), m_auth.errorMessage().value_or(none)}});
}

void SessionDebugScreen::showSessionStatus()
{
    // Two passes set the order: first the known keys that are present, then the rest in the order
    // keys() gives them. A status holding "error", "extra" and "isValid" is shown as isValid,
    // error, extra. Known keys that are absent get no row.
    QStringList keys;
    for (const QString& key : kStatusOrder)
        if (m_sessionStatus.contains(key))
            keys.append(key);
    for (const QString& key : m_sessionStatus.keys())
        if (!keys.contains(key))
            keys.append(key);
    QList<std::pair<QString, QString>> rows;
    for (const QString& key : keys) {
        const QJsonValue value = m_sessionStatus.value(key);
        if (key == QLatin1String("minutesUntilExpiry")) {
            // A value that is not a number counts as 0 and so reads "Expired", as does anything
            // below one minute: 0.5 gives "Expired", 12 gives "12 minutes".
            const double minutes = value.isDouble() ? value.toDouble() : 0;
            rows.append({key, minutes < 1 ? QStringLiteral("Expired")
                                          : debugPlainText(value) + QStringLiteral(" minutes")});
        } else {
            rows.append({key, debugPlainText(value)});
        }
    }
    fillRows(m_statusRows, rows);
}

void SessionDebugScreen::onFirstFrame()
{
    m_refreshTimer->start();
    // Loads at once, since the timer's first tick comes only after a full interval of 2000 ms.
    loadSessionInfo();
}

void SessionDebugScreen::loadSessionInfo()
{
    try {
        // If this throws, m_sessionStatus keeps its previous content and the preferences are not
        // read. The status card then repeats the last known rows while the saved-session label
        // shows the error.
        m_sessionStatus = m_sessions.getSessionStatus();
        // Only the presence of the two session keys is tested; their contents are not read. For
        // the old key absence is the good case, so its marks are the other way round from those of
        // the encrypted one.
        const bool encrypted = m_preferences.contains(QStringLiteral("auth_session_data_encrypted"));
        const bool legacy = m_preferences.contains(QStringLiteral("auth_session_data"));
        const bool onboarding = m_preferences.getBool(QStringLiteral("has_seen_onboarding")).value_or(false);
        m_savedSessionText =
            QStringLiteral("Encrypted Session: ") +
            (encrypted ? QStringLiteral("✅ Found") : QStringLiteral("❌ Not found")) + QStringLiteral("\nOld Session: ") +
            (legacy ? QStringLiteral("⚠️ Found (needs migration)") : QStringLiteral("✅ Clean")) +
            QStringLiteral("\nOnboarding: ") +
            (onboarding ? QStringLiteral("✅ Completed") : QStringLiteral("❌ Not completed")) +
            QStringLiteral("\n      ");
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("SessionDebugScreen - Error loading session info"), e);
        m_savedSessionText = QStringLiteral("Error: ") + Logger::errorText(e);
    }
    // Placed after the catch so that the cards are repainted on failure too.
    showSessionStatus();
    m_savedLabel->setText(m_savedSessionText);
}

OwnedTask<void> SessionDebugScreen::clearAllSessions()
{
    // The pointer lives in the coroutine frame and turns null when the screen is destroyed, so it
    // can be tested after the await without touching this.
    QPointer<SessionDebugScreen> self(this);
    try {
        // Both keys are removed before the sign-out is awaited, so the stored data is already gone
        // when logout throws.
        m_preferences.remove(QStringLiteral("auth_session_data_encrypted"));
        m_preferences.remove(QStringLiteral("auth_session_data"));
        co_await m_auth.logout();
        if (!self)
            co_return;
        SnackBar::success(this, QStringLiteral("All sessions cleared"), 4000);
        // Shows the removed keys at once instead of at the next tick.
        loadSessionInfo();
    } catch (const std::exception& e) {
        if (self)
            SnackBar::error(this, QStringLiteral("Error clearing sessions: ") + Logger::errorText(e));
    }
}

OwnedTask<void> SessionDebugScreen::testSessionRestore()
{
    QPointer<SessionDebugScreen> self(this);
    try {
        // The outcome has three forms: true means restored, false means there was nothing to
        // restore, and an exception is shown as an error. No reload is needed here, because the
        // timer and AuthProvider::changed bring the cards up to date.
        const bool restored = co_await m_auth.checkSavedSession();
        if (!self)
            co_return;
        if (restored)
            SnackBar::success(this, QStringLiteral("Session restored successfully"));
        else
            SnackBar::warning(this, QStringLiteral("No session to restore"));
    } catch (const std::exception& e) {
        if (self)
            SnackBar::error(this, QStringLiteral("Error testing session restore: ") + Logger::errorText(e));
    }
}

// Unlike the other two actions this one shows no message: a failure is only logged. The reload
// follows in both cases, so the saved-session card shows what is left on the device.
OwnedTask<void> SessionDebugScreen::logoutKeepingSession()
{
    QPointer<SessionDebugScreen> self(this);
    try {
        co_await m_auth.performLogout(true);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("SessionDebugScreen - Sign-out failed"), e);
    }
    if (self)
        loadSessionInfo();
}
