#include "screens/contracts/contract_card_list.h"

#include "layouts/box_layouts.h"
#include "screens/contracts/contract_card.h"
#include "screens/contracts/contracts_list_rules.h"

#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"
#include "utils/firm_time.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

ContractCardList::ContractCardList(Opener onView, QWidget* parent) : ContractCardList(std::move(onView), {}, parent) {}

ContractCardList::ContractCardList(Opener onView, CardMaker makeCard, QWidget* parent)
    : QScrollArea(parent), m_onView(std::move(onView)), m_makeCard(std::move(makeCard))
{
    setObjectName(QStringLiteral("contractCardList"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Opaque: a see-through scrolled view leaves stale pixels behind.
    QPalette ground = viewport()->palette();
    ground.setColor(QPalette::Window, AppColors::background);
    viewport()->setPalette(ground);
    viewport()->setAutoFillBackground(true);
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("contractCardListContent"));
    m_content->setPalette(ground);
    m_content->setAutoFillBackground(true);
    m_column = Box::column(m_content, {16, 8, 16, 88}, 8);
    m_column->addStretch(1);
    setWidget(m_content);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (builtCount() < m_contracts.size() && value >= verticalScrollBar()->maximum() - 400)
            buildMore(kBatch);
    });
}

void ContractCardList::setContracts(const QList<Contract>& contracts)
{
    // The same contracts again (a reload): the place in the list stays.
    bool same = contracts.size() == m_contracts.size();
    for (int i = 0; same && i < contracts.size(); ++i)
        same = contracts[i].id == m_contracts[i].id;
    const int built = builtCount();
    const int position = verticalScrollBar()->value();
    for (ExpandableContractCard* card : std::as_const(m_cards)) {
        if (card->isExpanded())
            m_expanded.insert(card->contract().id);
        else
            m_expanded.remove(card->contract().id);
        m_column->removeWidget(card);
        card->hide();
        card->deleteLater();
    }
    m_cards.clear();
    for (QWidget* card : std::as_const(m_made)) {
        m_column->removeWidget(card);
        card->hide();
        card->deleteLater();
    }
    m_made.clear();
    m_contracts = contracts;
    buildMore(same ? std::max(built, kBatch) : kBatch);
    if (same) {
        m_content->adjustSize();
        verticalScrollBar()->setValue(position);
    } else {
        verticalScrollBar()->setValue(0);
    }
}

void ContractCardList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_End)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    else if (event->key() == Qt::Key_Home)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    else
        QScrollArea::keyPressEvent(event);
}

void ContractCardList::buildAll()
{
    buildMore(static_cast<int>(m_contracts.size()));
}

void ContractCardList::buildMore(int count)
{
    const QDateTime now = FirmTime::now();
    const int end = std::min(static_cast<int>(m_contracts.size()), builtCount() + count);
    for (int i = builtCount(); i < end; ++i) {
        const Contract contract = m_contracts[i];
        if (m_makeCard) {
            QWidget* made = m_makeCard(contract, now);
            m_made.append(made);
            m_column->insertWidget(m_column->count() - 1, made);
            continue;
        }
        const Opener open = m_onView;
        auto* card = new ExpandableContractCard(contract, ContractsListRules::warrantyInfo(contract, now),
                                                [open, contract] {
                                                    if (open)
                                                        open(contract);
                                                },
                                                now);
        if (m_expanded.contains(contract.id))
            card->toggleExpansion();
        m_cards.append(card);
        m_column->insertWidget(m_column->count() - 1, card);
    }
}

ContractListBody::ContractListBody(Options options, QWidget* parent) : QWidget(parent)
{
    const QColor red = QColor::fromRgba(0xFFD32F2F);
    m_stack = new QStackedLayout(this);
    m_loading = new QWidget;
    m_loading->setObjectName(QStringLiteral("contractsLoading"));
    auto* loading = new QVBoxLayout(m_loading);
    loading->addStretch(1);
    if (options.elevatorIndicator)
        loading->addWidget(new ElevatorLoadingIndicator(32, AppColors::primary), 0, Qt::AlignHCenter);
    else
        loading->addWidget(new CircularProgress(36, AppColors::primary), 0, Qt::AlignHCenter);
    loading->addStretch(1);

    m_error = new QWidget;
    m_error->setObjectName(QStringLiteral("contractsError"));
    auto* errorColumn = Box::column(m_error, {24, 24, 24, 24}, 12);
    errorColumn->addStretch(1);
    errorColumn->addWidget(new IconView(QStringLiteral("error_outline"), red, 56), 0, Qt::AlignHCenter);
    m_errorText = AppTypography::bodyMedium().withColor(red).label(QString());
    m_errorText->setObjectName(QStringLiteral("contractsErrorText"));
    m_errorText->setWordWrap(true);
    m_errorText->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(m_errorText);
    auto* retry = new QPushButton(QStringLiteral("Tekrar Dene"));
    retry->setObjectName(QStringLiteral("contractsRetry"));
    retry->setCursor(Qt::PointingHandCursor);
    const auto onRetry = options.onRetry;
    connect(retry, &QPushButton::clicked, this, [onRetry] {
        if (onRetry)
            onRetry();
    });
    errorColumn->addWidget(retry, 0, Qt::AlignHCenter);
    errorColumn->addStretch(2);

    m_empty = new QWidget;
    m_empty->setObjectName(QStringLiteral("contractsEmpty"));
    auto* emptyColumn = Box::column(m_empty, {24, 100, 24, 24}, 8);
    emptyColumn->addWidget(new IconView(QStringLiteral("description"), QColor::fromRgba(0xFF9E9E9E), 64), 0,
                           Qt::AlignHCenter);
    QLabel* title = AppTypography::titleMedium().withWeight(600).withColor(AppColors::textPrimary).label(options.emptyTitle);
    title->setObjectName(QStringLiteral("contractsEmptyTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    emptyColumn->addWidget(title);
    if (!options.emptyHint.isEmpty()) {
        QLabel* hint = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(options.emptyHint);
        hint->setAlignment(Qt::AlignCenter);
        hint->setWordWrap(true);
        emptyColumn->addWidget(hint);
    }
    emptyColumn->addStretch(1);

    m_cards = new ContractCardList(options.onView, options.makeCard);
    for (QWidget* w : {m_loading, m_error, m_empty, static_cast<QWidget*>(m_cards)})
        m_stack->addWidget(w);
}

void ContractListBody::showLoading() { m_stack->setCurrentWidget(m_loading); }

void ContractListBody::showError(const QString& message)
{
    m_errorText->setText(QStringLiteral("Hata: ") + message);
    m_stack->setCurrentWidget(m_error);
}

void ContractListBody::showContracts(const QList<Contract>& contracts)
{
    if (contracts.isEmpty()) {
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    m_cards->setContracts(contracts);
    m_stack->setCurrentWidget(m_cards);
}

QWidget* ContractListBody::shown() const { return m_stack->currentWidget(); }

void ContractsPageGround::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), AppColors::background);
    if (m_band > 0)
        p.fillRect(QRect(0, 0, width(), m_band), AppColors::primary);
}
