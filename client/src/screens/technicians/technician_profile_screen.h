#pragma once

#include "layouts/screen.h"
#include "screens/technicians/technician_screen_deps.h"
#include "utils/owned_task.h"

#include <QCoroTask>

#include <functional>

class FormTextField;
class QStackedLayout;
class QVBoxLayout;

// The signed-in technician's own profile: the view, the edit form (phone,
// e-mail and certificate number) and the password change, on one page.
class TechnicianProfileScreen : public Screen {
    Q_OBJECT
public:
    enum class Face { view, edit, password };

    explicit TechnicianProfileScreen(TechnicianScreenDeps deps, QWidget* parent = nullptr);
    ~TechnicianProfileScreen() override;

    static QString validateEmail(const QString& value);
    static QString validatePhone(const QString& value);
    static QString validatePassword(const QString& value);
    static QString validateConfirmPassword(const QString& value, const QString& newPassword);

    OwnedTask<void> loadTechnicians();
    OwnedTask<void> saveProfile();
    OwnedTask<void> changePassword();
    void setFace(Face face);

    Face face() const { return m_face; }
    bool isBusy() const { return m_busy; }
    // The texts the profile view shows now, by the rows' object names.
    QString shownText(const QString& objectName) const;

protected:
    void onFirstFrame() override;

private:
    struct WriteTexts {
        QString done;    // the success snack
        QString logLine;
        QString failure; // before the failure's own text
    };
    // A face's write: its fields checked first (all messages at once), the
    // page busy meanwhile, then the success and the view, or the failure.
    OwnedTask<void> writeFace(QList<FormTextField*> fields, std::function<OwnedTask<void>()> write, WriteTexts texts);
    OwnedTask<void> writeProfile();
    OwnedTask<void> writePassword();
    void initControllers();
    void redraw();
    QWidget* buildProfileView();
    QWidget* buildProfileEditForm();
    QWidget* buildPasswordChangeForm();

    TechnicianScreenDeps m_deps;
    Face m_face = Face::view;
    bool m_busy = false;
    FormTextField* m_name = nullptr;
    FormTextField* m_phone = nullptr;
    FormTextField* m_email = nullptr;
    FormTextField* m_certificate = nullptr;
    FormTextField* m_identity = nullptr;
    FormTextField* m_current = nullptr;
    FormTextField* m_new = nullptr;
    FormTextField* m_repeat = nullptr;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_progress = nullptr;
    QVBoxLayout* m_viewColumn = nullptr;
    QWidget* m_view = nullptr;
};

// The two module pages that announce a feature of a later update.
class TechnicianAnnouncementScreen : public Screen {
    Q_OBJECT
public:
    TechnicianAnnouncementScreen(const QString& title, const QString& icon, QWidget* parent = nullptr);
};
