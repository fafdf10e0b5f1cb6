#include "ui/controls/snack_bar.h"

#include "ui/controls/painting.h"
#include "ui/controls/tone_label.h"
#include "ui/theme/text_styles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>

namespace {

// Kept to the right and clear of the status line (24 high), so the connect
// button at the bottom left and the status stay in sight.
constexpr QMargins windowMargins{15, 5, 15, 32};
constexpr int mostWidth = 480;
constexpr QMargins padding{12, 8, 12, 8};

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
    row->setContentsMargins(padding);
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
    // As wide as the text on one line, up to a limit; longer text wraps.
    const int textWidth = label_->fontMetrics().horizontalAdvance(label_->text()) + 1;
    const int width = std::min({textWidth + padding.left() + padding.right(), mostWidth, area.width()});
    const int height = layout()->hasHeightForWidth() ? layout()->heightForWidth(width) : sizeHint().height();
    setGeometry(area.right() + 1 - width, area.bottom() + 1 - height, width, height);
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
