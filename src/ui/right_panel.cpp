#include "ui/right_panel.h"

#include "ui/controls/surface.h"

#include <QEvent>
#include <QVBoxLayout>

namespace {

void fill(Surface *area, QWidget *panel)
{
    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
}

} // namespace

RightPanel::RightPanel(QWidget *parent)
    : QWidget(parent), receive_(new Surface(&Pal::bg, {}, this)), divider_(new Surface(&Pal::divider, {}, this)),
      send_(new Surface(&Pal::bar, {}, this))
{
}

int RightPanel::sendHeight(int height)
{
    return std::clamp(height / 6, minSendHeight, maxSendHeight);
}

void RightPanel::setReceivePanel(QWidget *panel)
{
    fill(receive_, panel);
}

void RightPanel::setSendPanel(QWidget *panel)
{
    sendPanel_ = panel;
    fill(send_, panel);
}

QWidget *RightPanel::receiveArea() const
{
    return receive_;
}

QWidget *RightPanel::sendArea() const
{
    return send_;
}

bool RightPanel::event(QEvent *event)
{
    // The send panel's needs changed (an option shown or hidden).
    if (event->type() == QEvent::LayoutRequest)
        place();
    return QWidget::event(event);
}

void RightPanel::resizeEvent(QResizeEvent *)
{
    place();
}

void RightPanel::place()
{
    const int needed = sendPanel_ && sendPanel_->hasHeightForWidth() ? sendPanel_->heightForWidth(width()) : 0;
    const int send = std::min(std::max(sendHeight(height()), needed), height());
    const int receive = std::max(0, height() - send - 1);
    receive_->setGeometry(0, 0, width(), receive);
    divider_->setGeometry(0, receive, width(), 1);
    send_->setGeometry(0, receive + 1, width(), send);
}
