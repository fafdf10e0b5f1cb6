#include "ui/controls/snack_bar.h"

#include "ui/controls/painting.h"
#include "ui/controls/tone_label.h"
#include "ui/theme/text_styles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

namespace {

constexpr QMargins windowMargins{15, 5, 15, 10};
constexpr int padding = 14;

QWidget *outermostWindow(QWidget *widget)
{
    QWidget *window = widget->window();
    while (window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}

} // namespace

SnackBar::SnackBar(QWidget *window, const QString &text)
    : QWidget(window), label_(new ToneLabel(text, &Pal::text, uiFont(12)))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(padding, padding, padding, padding);
    label_->setWordWrap(true);
    label_->setTextFormat(Qt::PlainText);
    row->addWidget(label_);
    expiry_.setSingleShot(true);
    expiry_.setInterval(showMs);
    connect(&expiry_, &QTimer::timeout, this, &QObject::deleteLater);
    window->installEventFilter(this);
    place();
    show();
    raise();
    expiry_.start();
}

QString SnackBar::text() const
{
    return label_->text();
}

bool SnackBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return false;
}

void SnackBar::place()
{
    const QRect area = parentWidget()->rect().marginsRemoved(windowMargins);
    const int height = layout()->hasHeightForWidth() ? layout()->heightForWidth(area.width()) : sizeHint().height();
    setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
}

void SnackBar::paintEvent(QPaintEvent *)
{
    const Pal pal = Pal::of(this);
    QPainter painter(this);
    paintBox(painter, rect(), pal.popup, pal.border, 3);
}

void showSnackBar(QWidget *from, const QString &text)
{
    QWidget *window = outermostWindow(from);
    for (SnackBar *previous : window->findChildren<SnackBar *>(Qt::FindDirectChildrenOnly))
        delete previous;
    new SnackBar(window, text);
}
