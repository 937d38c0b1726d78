#pragma once

#include <QWidget>

// The still placeholder of the small-screen technician detail while it
// loads: a profile card, a statistics card and a list card of grey shapes.
class TechnicianDetailSkeleton : public QWidget {
    Q_OBJECT
public:
    explicit TechnicianDetailSkeleton(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {360, 800}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};
