/*
 * Draws a horizontal bar inside a shaded panel, with a filled length of position over maximum;
 * each setter stores its value and schedules a repaint. The fill up to the overload value uses one
 * gradient. Any fill past the overload value uses a second gradient, which runs to the right edge.
 */
#include "twophaseprogressbar.h"

#include <QLinearGradient>
#include <QPainter>
#include <QStyleOptionFrame>
#include <qdrawutil.h>

TwoPhaseProgressBar::TwoPhaseProgressBar(QWidget *parent)
    : QWidget(parent)
{
    setMinimumHeight(18);
}

void TwoPhaseProgressBar::setMaximum(double value)
{
    FMaximum = value;
    update();
}

void TwoPhaseProgressBar::setOverloadValue(double value)
{
    FOverload = value;
    update();
}

void TwoPhaseProgressBar::setPosition(double value)
{
    FPosition = value;
    update();
}

void TwoPhaseProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    qDrawShadePanel(&painter, rect(), palette(), false /* raised */, 2);
    // The fill area lies 3 pixels inside the panel's edges, clear of its 2-pixel shading.
    const QRectF inner = QRectF(rect()).adjusted(3, 3, -3, -3);
    painter.fillRect(inner, palette().base());
    if (FMaximum <= 0 && FPosition < FMaximum)
        return;
    const auto x = [&](double value) {
        // Example: maximum 200 and value 150 give 0.75 of the width; values below 0 or above the
        // maximum are clamped to the edges.
        const double fraction = FMaximum > 0 ? std::clamp(value / FMaximum, 0.0, 1.0) : 1.0;
        return inner.left() + fraction * inner.width();
    };
    const double overloadX = x(FOverload);
    const double positionX = x(FPosition);

    QLinearGradient normal(inner.left(), 0, overloadX, 0);
    normal.setColorAt(0, QColor(0xFF, 0xFF, 0x80));
    normal.setColorAt(1, QColor(0xFF, 0x80, 0x40));
    painter.fillRect(QRectF(QPointF(inner.left(), inner.top()),
                            QPointF(std::min(positionX, overloadX), inner.bottom())),
                     normal);
    // The second gradient shows only once the position has passed the overload value.
    if (positionX > overloadX) {
        QLinearGradient overload(overloadX, 0, inner.right(), 0);
        overload.setColorAt(0, QColor(0xFF, 0x80, 0x00));
        overload.setColorAt(1, QColor(0xFF, 0x00, 0x00));
        painter.fillRect(
            QRectF(QPointF(overloadX, inner.top()), QPointF(positionX, inner.bottom())), overload);
    }
}
