#pragma once

#include <QLabel>
#include <QString>

// A one-line label that shows as much of its text as its width allows, cut
// with an ellipsis: a long text never widens its row (a phone's card). A
// QLabel (its font, style sheet and alignment), where ElidedLabel of
// icon_widgets.h paints lines of its own.
class ElidedLineLabel : public QLabel {
    Q_OBJECT
public:
    ElidedLineLabel(QString text, int minimumWidth, QWidget* parent = nullptr);
    const QString& fullText() const { return m_full; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_full;
};
