#include "ui/brand_group.h"

#include "ui/app_info.h"
#include "ui/controls/painting.h"
#include "ui/controls/status_dot.h"
#include "ui/controls/tone_label.h"
#include "ui/theme/icons.h"
#include "ui/theme/text_styles.h"

#include <QHBoxLayout>
#include <QPainter>

// The accent square with the terminal glyph.
class BrandMark : public QWidget {
public:
    explicit BrandMark(QWidget *parent = nullptr) : QWidget(parent) { setFixedSize(22, 22); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Pal pal = Pal::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(pal.accent);
        painter.drawRoundedRect(rect(), 4, 4);
        paintIcon(painter, rect(), Icon::terminal, 13, pal.onAccent);
    }
};

// The version number on a faint warning-coloured tag.
class VersionBadge : public QWidget {
public:
    explicit VersionBadge(QWidget *parent = nullptr)
        : QWidget(parent), text_(appVersion()), font_(uiFont(10.5))
    {
        const QFontMetrics metrics(font_);
        setFixedSize(metrics.horizontalAdvance(text_) + 2 * padding.width(),
                     metrics.height() + 2 * padding.height());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Pal pal = Pal::of(this);
        QPainter painter(this);
        paintBox(painter, rect(), withAlpha(pal.warn, 0.14), withAlpha(pal.warn, 0.4), 2);
        painter.setFont(font_);
        painter.setPen(pal.warn);
        painter.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    static constexpr QSize padding{5, 1};
    QString text_;
    QFont font_;
};

BrandGroup::BrandGroup(QWidget *parent)
    : QWidget(parent),
      name_(new ToneLabel(QStringLiteral("Quorvix"), &Pal::text, uiFont(12.5, QFont::Normal, 0.3))),
      version_(new VersionBadge), dot_(new StatusDot(&Pal::textMuted, 5))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new BrandMark);
    row->addWidget(name_);
    row->addWidget(version_);
    row->addWidget(dot_);
}

void BrandGroup::setConnected(bool connected)
{
    dot_->setTone(connected ? &Pal::ok : &Pal::textMuted);
    dot_->setGlow(connected);
}

void BrandGroup::fitWindowWidth(int width)
{
    name_->setVisible(width >= nameMinWindowWidth);
    version_->setVisible(width >= versionMinWindowWidth);
}

bool BrandGroup::showsName() const
{
    return !name_->isHidden();
}

bool BrandGroup::showsVersion() const
{
    return !version_->isHidden();
}
