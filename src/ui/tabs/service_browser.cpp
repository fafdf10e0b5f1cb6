#include "ui/tabs/service_browser.h"

#include "ui/controls/flow_layout.h"
#include "ui/controls/icon_label.h"
#include "ui/controls/ink_button.h"
#include "ui/controls/painting.h"
#include "ui/controls/spread_row.h"
#include "ui/controls/tone_label.h"
#include "ui/controls/tone_tag.h"
#include "ui/theme/icons.h"
#include "ui/theme/text_styles.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr double roleOutlineAlpha = 0.55;
constexpr double actionIconSize = 13;
constexpr int actionGap = 3;
constexpr int actionPadding = 6;
constexpr int mostTagTextWidth = 72;

// Property tags in the order the flags are defined, each in its colour.
constexpr std::array<std::pair<BleProp, PalRole>, 5> propertyTones{{
    {BleProp::read, &Pal::info},
    {BleProp::write, &Pal::tx},
    {BleProp::writeNoResponse, &Pal::warn},
    {BleProp::notify, &Pal::ok},
    {BleProp::indicate, &Pal::ok},
}};

// The name on one line with `trailing` at its right, and the UUID below it.
void addTitleLines(QVBoxLayout *column, const QString &name, double nameSize, const QList<QWidget *> &trailing,
                   const QString &uuid)
{
    auto *nameLabel = new ToneLabel(name, &Pal::text, uiFont(nameSize));
    nameLabel->setElided(true);
    column->addWidget(fillRow(QList<QWidget *>{nameLabel} + trailing, nameLabel, 6));
    auto *uuidLabel = new ToneLabel(uuid, &Pal::textMuted, monoSmall().sized(10.5).font);
    uuidLabel->setElided(true);
    column->addWidget(uuidLabel);
}

} // namespace

// A small action of a characteristic: an icon and a text in the action's
// colour, muted and inert while disabled.
class CharAction : public InkButton {
public:
    CharAction(const QString &text, Icon icon, PalRole tone) : icon_(icon), tone_(tone)
    {
        setText(text);
        setFont(uiFont(11));
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(22);
    }

    QSize sizeHint() const override
    {
        const double textWidth = QFontMetricsF(font()).horizontalAdvance(text());
        return {static_cast<int>(std::ceil(2 * actionPadding + actionIconSize + actionGap + textWidth)), 22};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Pal pal = Pal::of(this);
        const QColor colour = isEnabled() ? pal.*tone_ : pal.textMuted;
        QPainter painter(this);
        paintInk(painter, rect(), 3);
        const QRectF iconBox(actionPadding, 0, actionIconSize, height());
        paintIcon(painter, iconBox, icon_, actionIconSize, colour);
        painter.setPen(colour);
        painter.drawText(rect().adjusted(static_cast<int>(iconBox.right()) + actionGap, 0, 0, 0),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    }

private:
    Icon icon_;
    PalRole tone_;
};

// The service's title lines and the expand arrow; a press toggles the body.
class ExpandHeader : public InkButton {
public:
    ExpandHeader(const BleService &service) : arrow_(new IconLabel(Icon::expandMore, 16, &Pal::textDim, QSize(18, 18)))
    {
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(10, 7, 8, 7);
        column->setSpacing(2);
        // A 128-bit UUID is cut short here; the line below shows it whole.
        auto *tag = new ToneTag(service.shortUuid(), &Pal::accent);
        tag->setMostTextWidth(mostTagTextWidth);
        addTitleLines(column, service.name, 12.5, {tag, arrow_}, service.uuid);
    }

    void setExpanded(bool expanded) { arrow_->setIcon(expanded ? Icon::expandLess : Icon::expandMore); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintInk(painter, rect(), 3);
    }

private:
    IconLabel *arrow_;
};

CharTile::CharTile(const BleChar &characteristic, QWidget *parent)
    : QWidget(parent), char_(characteristic), badge_(new ToneTag({}, &Pal::tx)),
      lockTx_(new CharAction(tr("设为发送"), Icon::arrowUpward, &Pal::tx)),
      lockRx_(new CharAction(tr("设为接收"), Icon::arrowDownward, &Pal::ok))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 6, 8, 4);
    column->setSpacing(3);

    addTitleLines(column, characteristic.name, 12, {badge_}, characteristic.uuid);

    auto *tags = new QWidget;
    auto *flow = new FlowLayout(tags, 4);
    for (const auto &[prop, tone] : propertyTones) {
        if (characteristic.props.testFlag(prop))
            flow->addWidget(new ToneTag(tag(prop), tone));
    }
    column->addWidget(tags);

    column->addWidget(spreadRow({lockTx_, lockRx_}, {}, 4));
    connect(lockTx_, &QAbstractButton::clicked, this, [this] { Q_EMIT lockTxRequested(char_); });
    connect(lockRx_, &QAbstractButton::clicked, this, [this] { Q_EMIT lockRxRequested(char_); });
    setRoles(false, false);
}

QAbstractButton *CharTile::lockTxAction() const
{
    return lockTx_;
}

QAbstractButton *CharTile::lockRxAction() const
{
    return lockRx_;
}

void CharTile::setRoles(bool transmit, bool receive)
{
    transmit_ = transmit;
    receive_ = receive;
    badge_->setVisible(transmit || receive);
    badge_->setText(transmit ? QStringLiteral("TX") : QStringLiteral("RX"));
    badge_->setTone(transmit ? &Pal::tx : &Pal::ok);
    lockTx_->setEnabled(char_.canWrite() && !transmit);
    lockRx_->setEnabled(char_.canNotify() && !receive);
    update();
}

void CharTile::paintEvent(QPaintEvent *)
{
    const Pal pal = Pal::of(this);
    const QColor outline = transmit_ ? withAlpha(pal.tx, roleOutlineAlpha)
                           : receive_ ? withAlpha(pal.ok, roleOutlineAlpha)
                                      : pal.divider;
    QPainter painter(this);
    paintBox(painter, rect(), Qt::transparent, outline, 3);
}

ServiceBrowserTile::ServiceBrowserTile(const BleService &service, bool expanded, QWidget *parent)
    : Panel(0, parent), service_(service), chars_(new QWidget), header_(new ExpandHeader(service))
{
    column()->addWidget(header_);
    auto *list = new QVBoxLayout(chars_);
    list->setContentsMargins(8, 0, 8, 8);
    list->setSpacing(6);
    for (const BleChar &characteristic : service.chars) {
        auto *tile = new CharTile(characteristic);
        connect(tile, &CharTile::lockTxRequested, this, &ServiceBrowserTile::lockTxRequested);
        connect(tile, &CharTile::lockRxRequested, this, &ServiceBrowserTile::lockRxRequested);
        list->addWidget(tile);
        charTiles_ << tile;
    }
    column()->addWidget(chars_);
    connect(header_, &QAbstractButton::clicked, this, [this] { setExpanded(!isExpanded()); });
    setExpanded(expanded);
}

bool ServiceBrowserTile::isExpanded() const
{
    return !chars_->isHidden();
}

void ServiceBrowserTile::setExpanded(bool expanded)
{
    chars_->setHidden(!expanded);
    header_->setExpanded(expanded);
}

void ServiceBrowserTile::setChannels(const std::optional<BleChar> &tx, const std::optional<BleChar> &rx)
{
    for (CharTile *tile : std::as_const(charTiles_)) {
        const QString &uuid = tile->characteristic().uuid;
        tile->setRoles(tx && tx->uuid == uuid, rx && rx->uuid == uuid);
    }
}
