#pragma once

#include "layouts/screen.h"
#include "models/customer.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class CardGridView;
class CustomerService;
class QLabel;
class QLineEdit;
class QStackedWidget;
template <typename Row>
class RowCardModel;

// The first screen of the paper-contract import (managers only): the
// firm's active customers with a search, and the start with a new customer.
// Either choice opens the import stepper: on the desktop through the route,
// on a small screen as a pushed page with a contract form of its own.
class CustomerSelectionImportScreen : public Screen {
    Q_OBJECT
public:
    using PageFactory = std::function<QWidget*(const QString& screen, const QVariantMap& args)>;

    CustomerSelectionImportScreen(QString managerId, const ScreenContext& context, PageFactory page = {},
                                  QWidget* parent = nullptr);
    ~CustomerSelectionImportScreen() override;

    // Name, phone, customer code or identity number contains the query
    // (name and code without regard to case, by the language-independent
    // mapping: a capital I is a dotted i).
    static QList<Customer> filterCustomers(const QList<Customer>& all, const QString& query);
    // "+2 yapı daha..." lines and counts of a customer's card.
    static int elevatorCount(const Customer& customer);

    OwnedTask<void> loadCustomers();
    void selectExistingCustomer(const Customer& customer);
    void createNewCustomer();
    void clearSearch();

    const QList<Customer>& shownCustomers() const { return m_shown; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString>& errorMessage() const { return m_error; }
    QLineEdit* searchField() const { return m_search; }
    CardGridView* customerList() const { return m_list; }
    QLabel* resultHeading() const { return m_heading; }

protected:
    void onFirstFrame() override;

private:
    void buildDesktop();
    void buildSmallScreen();
    QWidget* stateViews();
    void onSearchChanged(const QString& text);
    void redraw();

    QString m_managerId;
    PageFactory m_page;
    std::shared_ptr<CustomerService> m_service;
    QList<Customer> m_all;
    QList<Customer> m_shown;
    bool m_loading = true;
    std::optional<QString> m_error;
    bool m_allowed = true;

    QLineEdit* m_search = nullptr;
    QStackedWidget* m_states = nullptr;
    QLabel* m_errorText = nullptr;
    QLabel* m_heading = nullptr;
    QWidget* m_emptyAll = nullptr;
    QWidget* m_emptySearch = nullptr;
    CardGridView* m_list = nullptr;
    RowCardModel<Customer>* m_model = nullptr;
};
