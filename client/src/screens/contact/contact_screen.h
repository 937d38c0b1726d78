#pragma once

#include "layouts/screen.h"
#include "models/contact_info.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QList>

#include <optional>

class ContactService;
class QStackedLayout;
class QVBoxLayout;

// The firm's contact details for anyone who needs to reach it (pushed from
// the sign-in screen and the building managers' home): call, write, open the
// map, copy an IBAN.
class ContactScreen : public Screen {
    Q_OBJECT
public:
    // The map search the address row opens.
    static QUrl mapUrl();

    explicit ContactScreen(ContactService& contacts, QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    const std::optional<ContactInfo>& shownInfo() const { return m_info; }

    // Also the app bar's refresh.
    OwnedTask<void> loadContactInfo();

protected:
    void onFirstFrame() override;

private:
    struct Row {
        QString icon;
        QString title;
        QString value;
        std::function<void()> onTap;
    };
    void showInfo(const ContactInfo& info);
    QWidget* buildSection(const QString& title, const QList<Row>& rows);
    QWidget* buildContactTile(const Row& row);
    void makePhoneCall(const QString& phone);
    void sendEmail(const QString& address);
    void openMap();
    void copyToClipboard(const QString& text, const QString& label);

    ContactService& m_contacts;
    bool m_loading = true;
    std::optional<ContactInfo> m_info;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_sections = nullptr;
};
