#pragma once

#include "models/contract.h"

#include <QScrollArea>
#include <QSet>

#include <functional>

class ExpandableContractCard;
class QVBoxLayout;

// The small-screen column of expandable contract cards. Cards are built as
// the list is scrolled towards them (a page at a time), so a long list opens
// at once; a card that was open stays open when the list is given again.
class ContractCardList : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kBatch = 25;
    using Opener = std::function<void(const Contract&)>;
    // A card of another kind for one contract; none: the expandable card.
    using CardMaker = std::function<QWidget*(const Contract&, const QDateTime& now)>;

    explicit ContractCardList(Opener onView, QWidget* parent = nullptr);
    ContractCardList(Opener onView, CardMaker makeCard, QWidget* parent = nullptr);

    void setContracts(const QList<Contract>& contracts);
    int contractCount() const { return static_cast<int>(m_contracts.size()); }
    const QList<ExpandableContractCard*>& cards() const { return m_cards; }
    // The cards made by the card maker, in order.
    const QList<QWidget*>& madeCards() const { return m_made; }
    // Builds every remaining card (tests, screenshots).
    void buildAll();

protected:
    // End and Home go to the last and the first card (the scroll area takes only the page keys).
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildMore(int count);

    int builtCount() const { return static_cast<int>(m_cards.size() + m_made.size()); }

    Opener m_onView;
    CardMaker m_makeCard;
    QList<Contract> m_contracts;
    QList<ExpandableContractCard*> m_cards;
    QList<QWidget*> m_made;
    QSet<QString> m_expanded;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_column = nullptr;
};

class QLabel;
class QStackedLayout;

// The ground of the small-screen contract pages: light grey, with a band of
// the brand colour `band` pixels tall behind the top (0: none).
class ContractsPageGround : public QWidget {
public:
    explicit ContractsPageGround(int band, QWidget* parent = nullptr) : QWidget(parent), m_band(band) {}

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_band;
};

// The small-screen body of a contract list: a progress ring while loading,
// the error ("Hata: ..." with "Tekrar Dene"), the empty message, or the cards.
class ContractListBody : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString emptyTitle;
        QString emptyHint; // empty: none
        std::function<void()> onRetry;
        ContractCardList::Opener onView;
        ContractCardList::CardMaker makeCard; // none: expandable cards
        bool elevatorIndicator = false;       // the app's elevator indicator while loading
    };
    explicit ContractListBody(Options options, QWidget* parent = nullptr);

    void showLoading();
    void showError(const QString& message);
    // The empty message when there is none.
    void showContracts(const QList<Contract>& contracts);

    ContractCardList* cards() const { return m_cards; }
    QLabel* errorText() const { return m_errorText; }
    QWidget* emptyView() const { return m_empty; }
    QWidget* errorView() const { return m_error; }
    QWidget* loadingView() const { return m_loading; }
    QWidget* shown() const;

private:
    QStackedLayout* m_stack = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_error = nullptr;
    QLabel* m_errorText = nullptr;
    QWidget* m_empty = nullptr;
    ContractCardList* m_cards = nullptr;
};
