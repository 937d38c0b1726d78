#pragma once

#include <QAbstractButton>

class QVariantAnimation;

// An on/off switch in the theme's form: a track with a round thumb, the
// track in `primary` when on. Checkable; toggled(bool) reports a change.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {46, 26}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    QVariantAnimation* m_slide;
    qreal m_position = 0; // 0 off .. 1 on
};
