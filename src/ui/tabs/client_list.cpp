#include "ui/tabs/client_list.h"

#include "ui/theme/icons.h"
#include "ui/theme/pal.h"
#include "ui/theme/text_styles.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr int rowPadding = 4;
constexpr int lineGap = 1;
constexpr int dotSize = 6;
constexpr int dotGap = 8;
constexpr int closeIconSize = 13;
constexpr int dividerHeight = 1;
constexpr double dividerAlpha = 0.6;
constexpr double hoverAlpha = 0.06;
constexpr double pressedAlpha = 0.12;

QString detailLine(const ClientInfo &client)
{
    return QCoreApplication::translate("TcpServerTab", "%1 连接 · RX %2 / TX %3")
        .arg(client.since.toString(QStringLiteral("HH:mm:ss")))
        .arg(client.rxBytes)
        .arg(client.txBytes);
}

} // namespace

ClientList::ClientList(QWidget *parent)
    : QWidget(parent), peerFont_(monoSmall().font), detailFont_(monoSmall().sized(10.5).font)
{
    const int texts = QFontMetrics(peerFont_).height() + lineGap + QFontMetrics(detailFont_).height();
    rowHeight_ = std::max(texts, closeBoxSize) + 2 * rowPadding;
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QList<ClientList::Row> ClientList::rowsOf(const QList<ClientInfo> &clients, bool departed)
{
    QList<Row> rows;
    rows.reserve(clients.size());
    for (const ClientInfo &client : clients)
        rows.append({client.peer, detailLine(client), departed});
    return rows;
}

void ClientList::setClients(const QList<ClientInfo> &clients, const QList<ClientInfo> &departed)
{
    if (departed != departedShown_) {
        departedShown_ = departed;
        departedRows_ = rowsOf(departed, true);
    }
    QList<Row> next = rowsOf(clients, false);
    next.append(departedRows_);
    if (next == rows_)
        return;
    const bool resized = next.size() != rows_.size();
    rows_ = std::move(next);
    if (hovered_ >= rows_.size())
        hovered_ = -1;
    pressed_ = -1;
    if (resized)
        updateGeometry();
    // Only the part in view is painted, however long the list.
    update();
}

QList<QStringList> ClientList::rows() const
{
    QList<QStringList> shown;
    for (const Row &row : rows_)
        shown << QStringList{row.peer, row.detail};
    return shown;
}

QRect ClientList::closeRectOf(const QString &peer) const
{
    const auto found = std::find_if(rows_.begin(), rows_.end(),
                                    [&peer](const Row &row) { return !row.departed && row.peer == peer; });
    return found == rows_.end() ? QRect() : closeRect(found - rows_.begin());
}

QSize ClientList::sizeHint() const
{
    const auto count = static_cast<int>(rows_.size());
    return {0, count == 0 ? 0 : count * rowHeight_ + (count - 1) * dividerHeight};
}

QSize ClientList::minimumSizeHint() const
{
    return sizeHint();
}

int ClientList::rowTop(qsizetype row) const
{
    return static_cast<int>(row) * (rowHeight_ + dividerHeight);
}

QRect ClientList::closeRect(qsizetype row) const
{
    return {width() - closeBoxSize, rowTop(row) + (rowHeight_ - closeBoxSize) / 2, closeBoxSize, closeBoxSize};
}

int ClientList::closeAt(const QPoint &point) const
{
    const int row = point.y() / (rowHeight_ + dividerHeight);
    if (point.y() < 0 || row >= rows_.size() || rows_.at(row).departed || !closeRect(row).contains(point))
        return -1;
    return row;
}

void ClientList::paintEvent(QPaintEvent *event)
{
    if (rows_.isEmpty())
        return;
    const Pal pal = Pal::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics peerMetrics(peerFont_);
    const QFontMetrics detailMetrics(detailFont_);
    const int textLeft = dotSize + dotGap;
    const int textWidth = std::max(0, width() - textLeft - closeBoxSize - dotGap);
    const int textsHeight = peerMetrics.height() + lineGap + detailMetrics.height();

    const int pitch = rowHeight_ + dividerHeight;
    const auto first = static_cast<qsizetype>(std::max(0, event->rect().top() / pitch));
    const auto last = std::min(rows_.size() - 1, static_cast<qsizetype>(event->rect().bottom() / pitch));
    QColor divider = pal.divider;
    divider.setAlphaF(divider.alphaF() * dividerAlpha);
    for (qsizetype i = first; i <= last; ++i) {
        const Row &row = rows_.at(i);
        const int top = rowTop(i);
        if (i > 0)
            painter.fillRect(0, top - dividerHeight, width(), dividerHeight, divider);

        painter.setPen(Qt::NoPen);
        painter.setBrush(row.departed ? pal.textMuted : pal.ok);
        painter.drawEllipse(QRectF(0, top + (rowHeight_ - dotSize) / 2.0, dotSize, dotSize));

        const int textTop = top + (rowHeight_ - textsHeight) / 2;
        painter.setFont(peerFont_);
        painter.setPen(row.departed ? pal.textMuted : pal.text);
        painter.drawText(QRect(textLeft, textTop, textWidth, peerMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         peerMetrics.elidedText(row.peer, Qt::ElideRight, textWidth));
        painter.setFont(detailFont_);
        painter.setPen(pal.textMuted);
        painter.drawText(QRect(textLeft, textTop + peerMetrics.height() + lineGap, textWidth, detailMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         detailMetrics.elidedText(row.detail, Qt::ElideRight, textWidth));

        if (row.departed)
            continue;
        const QRect close = closeRect(i);
        const double ink = i == pressed_ ? pressedAlpha : i == hovered_ ? hoverAlpha : 0.0;
        if (ink > 0.0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(pal.text, ink));
            painter.drawRoundedRect(close, 3, 3);
        }
        paintIcon(painter, close, Icon::close, closeIconSize, pal.textDim);
    }
}

bool ClientList::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int row = help->pos().y() / (rowHeight_ + dividerHeight);
        if (closeAt(help->pos()) >= 0)
            QToolTip::showText(help->globalPos(), tr("断开该客户端"), this, closeRect(row));
        else if (row < rows_.size())
            QToolTip::showText(help->globalPos(),
                               rows_.at(row).peer + (rows_.at(row).departed ? tr("（已断开）") : QString()) + u'\n'
                                   + rows_.at(row).detail,
                               this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void ClientList::setHovered(int row)
{
    if (row == hovered_)
        return;
    hovered_ = row;
    setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void ClientList::mouseMoveEvent(QMouseEvent *event)
{
    setHovered(closeAt(event->position().toPoint()));
}

void ClientList::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    pressed_ = closeAt(event->position().toPoint());
    update();
}

void ClientList::mouseReleaseEvent(QMouseEvent *event)
{
    const int pressed = std::exchange(pressed_, -1);
    update();
    // The press and the release on the same row's button, as a button clicks.
    if (event->button() == Qt::LeftButton && pressed >= 0 && pressed == closeAt(event->position().toPoint()))
        Q_EMIT closeRequested(rows_.at(pressed).peer);
}

void ClientList::leaveEvent(QEvent *event)
{
    setHovered(-1);
    QWidget::leaveEvent(event);
}
