#include "ui/dialogs/quick_send_dialog.h"

#include "session/app_state.h"
#include "ui/controls/app_button.h"
#include "ui/controls/app_input.h"
#include "ui/controls/chip_button.h"
#include "ui/controls/field_row.h"
#include "ui/controls/icon_action.h"
#include "ui/controls/inset_box.h"
#include "ui/controls/num_box.h"
#include "ui/controls/painting.h"
#include "ui/controls/spread_row.h"
#include "ui/controls/tone_label.h"
#include "ui/dialogs/edit_form.h"
#include "ui/theme/text_styles.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

constexpr int tileSendHeight = 26;
constexpr int dataLines = 2;
constexpr int defaultIntervalMs = 1000;

// A small accent label on a tinted box, for the facts of a command.
class Tag : public QLabel {
public:
    explicit Tag(const QString &text) : QLabel(text)
    {
        setFont(uiFont(10.5));
        setContentsMargins(4, 1, 4, 1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Pal pal = Pal::of(this);
        QPainter painter(this);
        paintBox(painter, rect(), withAlpha(pal.accent, 0.12), Qt::transparent, 3);
        painter.setFont(font());
        painter.setPen(pal.accent);
        painter.drawText(contentsRect(), Qt::AlignCenter, text());
    }
};

// Text cut to a number of lines, the last one ending in an ellipsis when more follows.
class ClampedText : public QWidget {
public:
    ClampedText(const QString &text, int lines, PalRole tone, const QFont &font)
        : text_(text), lines_(lines), tone_(tone)
    {
        setFont(font);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(lines * fontMetrics().lineSpacing());
    }
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(Pal::of(this).*tone_);
        const QFontMetrics metrics = fontMetrics();
        QTextLayout layout(text_, font());
        layout.beginLayout();
        int y = 0;
        for (int line = 0; line < lines_; ++line) {
            QTextLine row = layout.createLine();
            if (!row.isValid())
                break;
            row.setLineWidth(width());
            const bool last = line == lines_ - 1;
            QString shown = text_.mid(row.textStart(), last ? -1 : row.textLength());
            shown.replace(u'\n', u' ');
            shown = metrics.elidedText(shown, Qt::ElideRight, width());
            painter.drawText(QRect(0, y, width(), metrics.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, shown);
            y += metrics.lineSpacing();
        }
        layout.endLayout();
    }

private:
    QString text_;
    int lines_;
    PalRole tone_;
};

} // namespace

QuickSendDialog::QuickSendDialog(AppState &state, QWidget *parent)
    : ListDialog(state, maxWidth,
                 {Icon::bolt, tr("快捷指令"), tr("还没有快捷指令，点右上角「新增」。"),
                  tr("支持命名、HEX、循环发送")},
                 parent)
{
    rebuild();
}

int QuickSendDialog::count() const
{
    return static_cast<int>(state_.settings.quickCommands.size());
}

bool QuickSendDialog::stale() const
{
    // The snapshot is taken with the first tile, so an empty list shows as is.
    if (shown_ != state_.settings.quickCommands && !(state_.settings.quickCommands.isEmpty() && shownLoops_.isEmpty()))
        return true;
    for (int i = 0; i < shownLoops_.size(); ++i) {
        if (shownLoops_.at(i) != state_.isQuickLoopRunning(i))
            return true;
    }
    return false;
}

QWidget *QuickSendDialog::tile(int index)
{
    if (index == 0) {
        shown_ = state_.settings.quickCommands;
        shownLoops_.clear();
    }
    shownLoops_.append(state_.isQuickLoopRunning(index));
    return cmdTile(index);
}

QWidget *QuickSendDialog::cmdTile(int index)
{
    const QuickCommand &command = state_.settings.quickCommands.at(index);
    auto *box = new InsetBox(QMargins(10, 6, 6, 6));
    box->column()->setSpacing(4);

    QList<QWidget *> titles{new ToneLabel(command.name, &Pal::text, uiFont(12))};
    if (command.hex)
        titles << new Tag(QStringLiteral("HEX"));
    if (command.loop)
        titles << new Tag(tr("循环 %1ms").arg(command.intervalMs));
    QList<QWidget *> actions;
    if (command.loop) {
        const bool running = state_.isQuickLoopRunning(index);
        auto *loop = new IconAction(running ? Icon::stop : Icon::playArrow,
                                    running ? tr("停止循环") : tr("开始循环"),
                                    running ? &Pal::accent : &Pal::textDim);
        loop->setObjectName(QStringLiteral("loopToggle"));
        connect(loop, &QAbstractButton::clicked, this, [this, index] { state_.toggleQuickLoop(index); });
        actions << loop;
    }
    IconAction *editAction = new IconAction(Icon::edit, tr("编辑"));
    connect(editAction, &QAbstractButton::clicked, this, [this, index] { edit(index); });
    IconAction *remove = new IconAction(Icon::deleteOutline, tr("删除"));
    connect(remove, &QAbstractButton::clicked, this, [this, index] { state_.removeQuickCommand(index); });
    actions << editAction << remove;
    box->column()->addWidget(spreadRow(titles, actions, 6));

    auto *data = new ClampedText(command.data, dataLines, &Pal::textDim, monoSmall().font);
    auto *send = new AppButton(AppButton::Look::outlined, tr("发送"));
    send->setStyleSheet(QStringLiteral("QPushButton { min-height: 0; }"));
    send->setFixedHeight(tileSendHeight);
    connect(send, &QAbstractButton::clicked, this, [this, index] { state_.sendQuickCommand(index); });
    auto *second = new QWidget;
    auto *row = new QHBoxLayout(second);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(data, 1);
    row->addWidget(send);
    box->column()->addWidget(second);
    return box;
}

void QuickSendDialog::edit(std::optional<int> index)
{
    const QuickCommand start = index ? state_.settings.quickCommands.at(*index) : QuickCommand{};
    auto *form = new EditForm(index ? tr("编辑快捷指令") : tr("新增快捷指令"), formWidth, this);

    auto *name = new AppInput(start.name);
    name->setObjectName(QStringLiteral("name"));
    name->setHint(tr("如 查询版本"));
    auto *data = new AppInput(start.data);
    data->setObjectName(QStringLiteral("data"));
    data->setHint(tr("支持 \\r \\n 转义；HEX 模式填十六进制"));
    data->setMonospace(true);

    // The form's own state until "确定".
    struct Draft {
        bool hex;
        bool loop;
        QString interval;
    };
    auto draft = std::make_shared<Draft>(Draft{start.hex, start.loop, QString::number(start.intervalMs)});

    bool ok = false;
    const int shownInterval = draft->interval.toInt(&ok);
    auto *interval = new NumBox(ok ? shownInterval : defaultIntervalMs, 20, 60000);
    interval->setObjectName(QStringLiteral("interval"));
    interval->setFixedWidth(74);
    connect(interval, &NumBox::changed, form, [draft](int ms) { draft->interval = QString::number(ms); });
    auto *intervalRow = spreadRow({interval, new ToneLabel(QStringLiteral("ms"), &Pal::textMuted, uiFont(11))}, {}, 4);
    intervalRow->setVisible(draft->loop);

    auto *flags = new QWidget;
    auto *flagRow = new QHBoxLayout(flags);
    flagRow->setContentsMargins(0, 0, 0, 0);
    flagRow->setSpacing(6);
    flagRow->addWidget(form->flagChip(QStringLiteral("HEX"), &draft->hex));
    flagRow->addWidget(form->flagChip(tr("循环发送"), &draft->loop,
                                      [draft, intervalRow] { intervalRow->setVisible(draft->loop); }));
    flagRow->addSpacing(2);
    flagRow->addWidget(intervalRow);
    flagRow->addStretch(1);

    form->fields()->addWidget(new FieldRow(tr("名称"), name));
    form->fields()->addWidget(new FieldRow(tr("内容"), data));
    form->fields()->addWidget(flags);

    form->onConfirm([this, index, name, data, draft] {
        QuickCommand stored;
        stored.name = name->text().trimmed().isEmpty() ? tr("未命名") : name->text();
        stored.data = data->text();
        stored.hex = draft->hex;
        stored.loop = draft->loop;
        bool parsed = false;
        const int ms = draft->interval.toInt(&parsed);
        stored.intervalMs = parsed ? ms : defaultIntervalMs;
        if (index)
            state_.replaceQuickCommand(*index, stored);
        else
            state_.addQuickCommand(stored);
    });
    form->present();
}

void showQuickSendDialog(QWidget *parent, AppState &state)
{
    (new QuickSendDialog(state, parent))->present();
}
