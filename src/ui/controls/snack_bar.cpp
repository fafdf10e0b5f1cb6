#include "ui/controls/snack_bar.h"

#include "ui/controls/painting.h"
#include "ui/controls/tone_label.h"
#include "ui/theme/text_styles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>

namespace {

// Without a notice area: kept to the right and clear of the status line (24
// high), so the connect button at the bottom left and the status stay in sight.
constexpr QMargins windowMargins{15, 5, 15, 32};
constexpr QMargins areaMargins{8, 8, 8, 8};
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
    if (QWidget *area = noticeArea())
        area->installEventFilter(this);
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
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
        place();
    return false;
}

QWidget *SnackBar::noticeArea() const
{
    auto *area = parentWidget()->findChild<QWidget *>(noticeAreaName.toString());
    return area && area->isVisible() ? area : nullptr;
}

void SnackBar::place()
{
    QWidget *notices = noticeArea();
    const QRect area = notices ? QRect(notices->mapTo(parentWidget(), QPoint()), notices->size()).marginsRemoved(areaMargins)
                               : parentWidget()->rect().marginsRemoved(windowMargins);
    // As wide as the text on one line, up to a limit; longer text wraps.
    const int textWidth = label_->fontMetrics().horizontalAdvance(label_->text()) + 1;
    const int width = std::max(0, std::min({textWidth + padding.left() + padding.right(), mostWidth, area.width()}));
    const int height = layout()->hasHeightForWidth() ? layout()->heightForWidth(width) : sizeHint().height();
    if (notices)
        setGeometry(area.left(), area.top(), width, height);
    else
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
