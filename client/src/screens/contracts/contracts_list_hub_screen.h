#pragma once

#include "layouts/screen.h"
#include "screens/contracts/contracts_list_deps.h"

class AppDialog;
class ClickableFrame;
class IconButton;
class QFrame;

// The technician's contracts hub: a guide card he may close for good on this
// device, and the entries to a new customer's contract, a further building's
// contract for a registered customer, the contracts list and adding a
// customer, each with an information button on what it does.
class ContractsScreen : public Screen {
    Q_OBJECT
public:
    static inline const QString kInfoDismissedKey = QStringLiteral("contracts_screen_info_dismissed");

    ContractsScreen(ContractsListDeps deps, QString technicianId, const ScreenContext& context, QWidget* parent = nullptr);

    bool isInfoCardDismissed() const { return m_infoDismissed; }
    void loadInfoCardState();
    void dismissInfoCard();
    void openEntry(const QString& title);
    AppDialog* showEntryInfo(const QString& title);

    // Views (tests).
    QFrame* guideCard() const { return m_guide; }
    IconButton* guideCloseButton() const { return m_guideClose; }
    ClickableFrame* entry(const QString& title) const;
    const QList<IconButton*>& infoButtons() const { return m_infoButtons; }

protected:
    void onFirstFrame() override;

private:
    void push(const QString& screen, const QVariantMap& args);
    static QWidget* buildInfoBullet(const QString& label, const QString& description);

    ContractsListDeps m_deps;
    QString m_technicianId;
    bool m_infoDismissed = false;
    QFrame* m_guide = nullptr;
    IconButton* m_guideClose = nullptr;
    QList<std::pair<QString, ClickableFrame*>> m_entries;
    QList<IconButton*> m_infoButtons;
};
