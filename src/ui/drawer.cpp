#include "ui/drawer.h"

#include "ui/controls/surface.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

constexpr double scrimAlpha = 0.54;

} // namespace

Drawer::Drawer(QWidget *page) : QWidget(page), panel_(new Surface(&Pal::bar, Qt::RightEdge, this))
{
    auto *layout = new QVBoxLayout(panel_);
    layout->setContentsMargins(0, 0, 1, 0);
    slide_.setDuration(slideMs);
    slide_.setEasingCurve(QEasingCurve::OutCubic);
    slide_.setStartValue(0.0);
    slide_.setEndValue(0.0);
    connect(&slide_, &QVariantAnimation::valueChanged, this, &Drawer::place);
    connect(&slide_, &QVariantAnimation::finished, this, [this] { setVisible(open_); });
    page->installEventFilter(this);
    // Only while the drawer shows (a hidden widget's shortcuts are off).
    auto *escape = new QShortcut(QKeySequence::Cancel, this);
    connect(escape, &QShortcut::activated, this, &Drawer::close);
    hide();
}

void Drawer::setContent(QWidget *content)
{
    panel_->layout()->addWidget(content);
}

QWidget *Drawer::panel() const
{
    return panel_;
}

void Drawer::open()
{
    open_ = true;
    show();
    raise();
    slideTo(1.0);
}

void Drawer::close()
{
    open_ = false;
    slideTo(0.0);
}

void Drawer::slideTo(double end)
{
    const QVariant from = slide_.currentValue();
    slide_.stop();
    slide_.setStartValue(from);
    slide_.setEndValue(end);
    slide_.start();
    place();
}

void Drawer::place()
{
    setGeometry(parentWidget()->rect());
    const double shown = slide_.currentValue().toDouble();
    panel_->setGeometry(qRound(-drawerWidth * (1.0 - shown)), 0, drawerWidth, height());
    update();
}

bool Drawer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return false;
}

void Drawer::mousePressEvent(QMouseEvent *event)
{
    if (!panel_->geometry().contains(event->position().toPoint()))
        close();
}

void Drawer::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, qRound(255 * scrimAlpha * slide_.currentValue().toDouble())));
}
