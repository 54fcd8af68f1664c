#pragma once

// A progress bar with a floating-point position and an overload value: the part up to the
// overload value is drawn in the normal colours (light yellow to orange), the part beyond it in
// the overload colours (orange to red), inside a raised bevel.

#include <QWidget>

class TwoPhaseProgressBar : public QWidget
{
    Q_OBJECT

public:
    explicit TwoPhaseProgressBar(QWidget *parent = nullptr);

    double maximum() const { return FMaximum; }
    double overloadValue() const { return FOverload; }
    double position() const { return FPosition; }
    void setMaximum(double value);
    void setOverloadValue(double value);
    void setPosition(double value);

    QSize sizeHint() const override { return {300, 22}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double FMaximum = 10000;
    double FOverload = 5000;
    double FPosition = 0;
};
