#pragma once

#include "components/card_grid.h"

#include <QObject>

#include <functional>

// A card grid over a RowCardModel whose cards are painted from their rows and
// open their rows when tapped, so a list does not look each row up by its
// index (nor paint or open an index that has gone meanwhile).
//
//   RowCards::paint<Note>(grid, model, [this](QPainter* p, const QRect& card, const Note& n) { paintCard(p, card, n); });
//   RowCards::open<Note>(grid, model, this, [this](const Note& n) { openNote(n); });
namespace RowCards {

template <typename Row>
void paint(CardGridView* grid, const RowCardModel<Row>* model,
           std::function<void(QPainter* painter, const QRect& card, const Row& row)> painter)
{
    grid->setCardPainter([model, painter = std::move(painter)](QPainter* p, const QRect& card, int index, bool) {
        if (const Row* row = model->rowAt(index))
            painter(p, card, *row);
    });
}

// A tap on a card runs `opened` with its row while `context` lives.
template <typename Row>
void open(CardGridView* grid, const RowCardModel<Row>* model, QObject* context, std::function<void(const Row& row)> opened)
{
    QObject::connect(grid, &CardGridView::cardClicked, context, [model, opened = std::move(opened)](int index) {
        if (const Row* row = model->rowAt(index))
            opened(*row);
    });
}

} // namespace RowCards
