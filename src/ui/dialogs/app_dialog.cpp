#include "ui/dialogs/app_dialog.h"

#include "ui/controls/icon_action.h"
#include "ui/controls/icon_label.h"
#include "ui/controls/painting.h"
#include "ui/controls/shortcut_text.h"
#include "ui/controls/tone_label.h"
#include "ui/theme/pal.h"
#include "ui/theme/text_styles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr double veilAlpha = 0.54;

// The dimmed veil over the window a dialog belongs to.
class Veil : public QWidget {
public:
    Veil(QWidget *window, QDialog *dialog) : QWidget(window), dialog_(dialog)
    {
        window->installEventFilter(this);
        setGeometry(window->rect());
        show();
        raise();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }
    void mousePressEvent(QMouseEvent *) override { dialog_->reject(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), QColor(0, 0, 0, qRound(255 * veilAlpha)));
    }

private:
    QDialog *dialog_;
};

class BodyScroll : public QScrollArea {
public:
    QSize sizeHint() const override { return widget()->sizeHint().grownBy(contentsMargins()); }
};

} // namespace

AppDialog::AppDialog(QWidget *parent, QSize maximum, QMargins insets)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), maximum_(maximum), column_(new QVBoxLayout(this))
{
    // Without a caption the window is the rounded box itself.
    setAttribute(Qt::WA_TranslucentBackground);
    // The outline is drawn inside the box, so the content starts past it.
    column_->setContentsMargins(insets + QMargins(1, 1, 1, 1));
    column_->setSpacing(0);
}

AppDialog::~AppDialog()
{
    delete veil_;
}

QSize AppDialog::limits() const
{
    if (!parentWidget())
        return maximum_;
    const QSize room = parentWidget()->window()->size() - QSize(2 * windowMargin, 2 * windowMargin);
    return maximum_.boundedTo(room.expandedTo(QSize(0, 0)));
}

void AppDialog::present()
{
    setAttribute(Qt::WA_DeleteOnClose);
    const QSize most = limits();
    // As wide as allowed (the rows have flexible gaps), as high as the content asks.
    const int width = most.width();
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
    resize(width, std::min(height, most.height()));
    show();
}

QWidget *AppDialog::header(Icon icon, const QString &title)
{
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new IconLabel(icon, 16, &Pal::accent, QSize(16, 16)));
    auto *titleLabel = new ToneLabel(title, &Pal::text, uiFont(13));
    titleLabel->setElided(true);
    row->addWidget(titleLabel, 1);
    // Escape closes every dialog, as QDialog does.
    auto *close = new IconAction(Icon::close, withShortcut(tr("关闭"), QKeySequence::Cancel));
    connect(close, &QAbstractButton::clicked, this, &QDialog::reject);
    row->addWidget(close);
    return bar;
}

QWidget *AppDialog::inset(QWidget *content, QMargins margins)
{
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(margins);
    layout->addWidget(content);
    return holder;
}

QScrollArea *AppDialog::scrollingBody(QWidget *content)
{
    auto *scroll = new BodyScroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    return scroll;
}

void AppDialog::showEvent(QShowEvent *event)
{
    if (parentWidget() && !veil_)
        veil_ = new Veil(parentWidget()->window(), this);
    QDialog::showEvent(event);
}

void AppDialog::hideEvent(QHideEvent *event)
{
    // Later: the press that dismissed the dialog may still be going to the veil.
    if (veil_)
        veil_->deleteLater();
    QDialog::hideEvent(event);
}

void AppDialog::paintEvent(QPaintEvent *)
{
    const Pal pal = Pal::of(this);
    QPainter painter(this);
    paintBox(painter, rect(), pal.popup, pal.border, cornerRadius);
}
