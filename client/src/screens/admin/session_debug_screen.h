#pragma once

#include "layouts/screen.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QJsonObject>

class AuthProvider;
class Preferences;
class QGridLayout;
class QLabel;
class QPushButton;
class QTimer;
class SessionManagerService;

// Diagnostics of the sign-in machinery (English, reached only by its route
// name): who is signed in, the backend session as the session monitor sees
// it, what remembered-session data lies on the device, and three test actions.
class SessionDebugScreen : public Screen {
    Q_OBJECT
public:
    static constexpr int refreshIntervalMs = 2000;

    SessionDebugScreen(AuthProvider& auth, SessionManagerService& sessions, Preferences& preferences,
                       QWidget* parent = nullptr);

    // The rows of a card as label and value, in the order shown.
    QList<std::pair<QString, QString>> rows(const QString& card) const;
    QString savedSessionText() const { return m_savedSessionText; }
    QPushButton* actionButton(const QString& text) const;
    QTimer* refreshTimer() const { return m_refreshTimer; }

    void loadSessionInfo();
    OwnedTask<void> clearAllSessions();
    OwnedTask<void> testSessionRestore();
    OwnedTask<void> logoutKeepingSession();

protected:
    void onFirstFrame() override;

private:
    QWidget* buildCard(const QString& title, QGridLayout** rows, QLabel** text = nullptr);
    void fillRows(QGridLayout* grid, const QList<std::pair<QString, QString>>& rows);
    void showAuthentication();
    void showSessionStatus();

    AuthProvider& m_auth;
    SessionManagerService& m_sessions;
    Preferences& m_preferences;
    QTimer* m_refreshTimer = nullptr;
    QJsonObject m_sessionStatus;
    QString m_savedSessionText = QStringLiteral("Checking...");
    QGridLayout* m_authRows = nullptr;
    QGridLayout* m_statusRows = nullptr;
    QLabel* m_savedLabel = nullptr;
    QHash<QString, QList<std::pair<QString, QString>>> m_shownRows;
    QList<QPushButton*> m_actions;
};
