#include "ui/session_tab.h"

#include "session/app_state.h"
#include "ui/connection.h"
#include "ui/controls/painting.h"
#include "ui/refresh_gate.h"
#include "ui/status_bar.h"
#include "ui/theme/icons.h"
#include "ui/theme/text_styles.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr double radius = 3;
constexpr double dotSize = 7;
constexpr double padding = 9;
constexpr double gap = 6;
constexpr double closeSize = 14;

QFont nameFont()
{
    return uiFont(11);
}

QFont rateFont()
{
    return monoSmall().sized(10).font;
}

} // namespace

SessionTab::SessionTab(AppState &state, std::function<QString()> nameOf, QWidget *parent)
    : InkButton(parent), state_(state), nameOf_(std::move(nameOf))
{
    setFixedHeight(tabHeight);
    setFocusPolicy(Qt::NoFocus);
    // The name, the dot and the rate follow the session on their own.
    new RefreshGate(state, this, [this] { refresh(); });
    refresh();
}

void SessionTab::refresh()
{
    name_ = nameOf_();
    setToolTip(name_);
    fitWidth();
    update();
}

void SessionTab::setCurrent(bool current)
{
    if (current == current_)
        return;
    current_ = current;
    update();
}

void SessionTab::setClosable(bool closable)
{
    if (closable == closable_)
        return;
    closable_ = closable;
    fitWidth();
    update();
}

QString SessionTab::rateShown() const
{
    return isConnected(state_) ? StatusBar::rateText(state_.rxRate) : QString();
}

void SessionTab::fitWidth()
{
    const double nameWidth = QFontMetricsF(nameFont()).horizontalAdvance(name_);
    const QString rate = rateShown();
    const double rateWidth = rate.isEmpty() ? 0 : gap + QFontMetricsF(rateFont()).horizontalAdvance(rate);
    const double want = padding + dotSize + gap + nameWidth + rateWidth + (closable_ ? gap + closeSize : 0) + padding;
    setFixedWidth(std::clamp(static_cast<int>(std::ceil(want)), minWidth, maxWidth));
}

QRectF SessionTab::closeBox() const
{
    return {width() - padding - closeSize + 3, (height() - closeSize) / 2.0, closeSize, closeSize};
}

void SessionTab::paintEvent(QPaintEvent *)
{
    const Pal pal = Pal::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintBox(painter, rect(), current_ ? pal.input : Qt::transparent, current_ ? pal.accent : pal.border, radius);
    paintInk(painter, rect(), radius);

    double x = padding;
    painter.setPen(Qt::NoPen);
    painter.setBrush(pal.*connectionTone(state_, &Pal::textDim));
    painter.drawEllipse(QRectF(x, (height() - dotSize) / 2, dotSize, dotSize));
    x += dotSize + gap;

    double right = width() - padding;
    if (closable_) {
        paintIcon(painter, closeBox(), Icon::close, 12, pal.textDim);
        right = closeBox().left() - gap + 3;
    }
    const QString rate = rateShown();
    if (!rate.isEmpty()) {
        painter.setFont(rateFont());
        const double rateWidth = painter.fontMetrics().horizontalAdvance(rate);
        right -= rateWidth;
        painter.setPen(pal.ok);
        painter.drawText(QRectF(right, 0, rateWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, rate);
        right -= gap;
    }
    painter.setFont(nameFont());
    painter.setPen(current_ ? pal.text : pal.textDim);
    const QString shown = painter.fontMetrics().elidedText(name_, Qt::ElideMiddle, static_cast<int>(right - x));
    painter.drawText(QRectF(x, 0, right - x, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     shown);
}

void SessionTab::mouseReleaseEvent(QMouseEvent *event)
{
    // A release on the close mark closes rather than chooses.
    if (closable_ && event->button() == Qt::LeftButton && isDown() && closeBox().contains(event->position())) {
        setDown(false);
        Q_EMIT closeRequested();
        return;
    }
    InkButton::mouseReleaseEvent(event);
}

void SessionTab::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && !(closable_ && closeBox().contains(event->position())))
        Q_EMIT renameRequested();
}
