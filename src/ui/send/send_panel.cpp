#include "ui/send/send_panel.h"

#include "codec/crc.h"
#include "session/app_state.h"
#include "ui/controls/app_button.h"
#include "ui/controls/captioned.h"
#include "ui/controls/chip_button.h"
#include "ui/controls/flow_layout.h"
#include "ui/controls/icon_action.h"
#include "ui/controls/mini_dropdown.h"
#include "ui/controls/shortcut_text.h"
#include "ui/controls/num_box.h"
#include "ui/controls/tone_label.h"
#include "ui/controls/v_divider.h"
#include "ui/dialogs/auto_reply_dialog.h"
#include "ui/dialogs/crc_dialog.h"
#include "ui/dialogs/quick_send_dialog.h"
#include "ui/dialogs/sequence_dialog.h"
#include "ui/refresh_gate.h"
#include "ui/send/crc_preview.h"
#include "ui/send/file_progress_bar.h"
#include "ui/send/loop_strip.h"
#include "ui/send/send_preview.h"
#include "ui/send/sequence_strip.h"
#include "ui/store_setting.h"
#include "ui/theme/text_styles.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

constexpr int inset = 6;
constexpr int editorGap = 8;
constexpr int sendButtonHeight = 28;
constexpr int smallButtonHeight = 24;
constexpr int clearButtonWidth = 32;
constexpr int optionGap = 6;
constexpr int dividerHeight = 16;

// Ctrl with either Enter key; the tooltip names them as people do, Ctrl+Enter.
const QList<QKeySequence> sendKeys{QKeySequence(Qt::CTRL | Qt::Key_Enter), QKeySequence(Qt::CTRL | Qt::Key_Return)};

// The application's button looks at the panel's smaller sizes.
void compact(AppButton *button, int height, double fontSize)
{
    button->setStyleSheet(QStringLiteral("QPushButton { min-height: 0; font-size: %1px; }").arg(fontSize));
    button->setFixedHeight(height);
}

template <typename E> MiniDropdown *enumDropdown(int width, double fontSize, const std::function<QString(E)> &text)
{
    auto *dropdown = new MiniDropdown;
    dropdown->setLeastWidth(width);
    dropdown->setFont(uiFont(fontSize));
    for (std::size_t i = 0; i < enumCount<E>(); ++i)
        dropdown->addItem(text(static_cast<E>(i)), static_cast<int>(i));
    return dropdown;
}

} // namespace

SendPanel::SendPanel(AppState &state, QWidget *parent)
    : QWidget(parent), state_(state), editor_(new QPlainTextEdit(state.settings.send.sendText)),
      sendButton_(new AppButton(AppButton::Look::filled, {}, Icon::send)),
      fileButton_(new AppButton(AppButton::Look::outlined, tr("发送文件"))),
      fileProgress_(new FileProgressBar), cancelFile_(new IconAction(Icon::close, tr("取消发送"))),
      hexChip_(new ChipButton(tr("HEX 发送"))), timedChip_(new ChipButton(tr("定时发送"))),
      interval_(new NumBox(state.settings.send.intervalMs, 20, 60000)),
      lineEnding_(enumDropdown<LineEnding>(86, 11.5,
                                           [](LineEnding ending) {
                                               return ending == LineEnding::none ? tr("不加")
                                                                                 : label(ending);
                                           })),
      crcMode_(enumDropdown<CrcMode>(130, 11.5, [](CrcMode mode) { return label(mode); })),
      placement_(enumDropdown<CrcPlacement>(118, 11, [](CrcPlacement placement) { return label(placement); })),
      offset_(nullptr), offsetBox_(new NumBox(state.settings.send.crcOffset, 0, 65535)),
      swapChip_(new ChipButton(tr("高低互换"))), crcPreview_(new CrcPreview),
      byteCount_(new ToneLabel({}, &Pal::textMuted, monoSmall().font)), options_(optionsRow())
{
    // Named for finding them from outside, as tests and accessibility tools do.
    editor_->setObjectName(QStringLiteral("sendEditor"));
    sendButton_->setObjectName(QStringLiteral("sendButton"));
    fileButton_->setObjectName(QStringLiteral("sendFile"));
    fileProgress_->setObjectName(QStringLiteral("fileProgress"));
    cancelFile_->setObjectName(QStringLiteral("cancelFileSend"));
    interval_->setObjectName(QStringLiteral("interval"));
    lineEnding_->setObjectName(QStringLiteral("lineEnding"));
    crcMode_->setObjectName(QStringLiteral("crcMode"));
    placement_->setObjectName(QStringLiteral("crcPlacement"));
    offsetBox_->setObjectName(QStringLiteral("crcOffset"));
    crcPreview_->setObjectName(QStringLiteral("crcPreview"));
    byteCount_->setObjectName(QStringLiteral("byteCount"));

    editor_->setFont(monoLog().font);
    // With the style's own padding this insets the text 10 px left and right, 8 top and bottom.
    editor_->document()->setDocumentMargin(2);
    editor_->setTabChangesFocus(true);
    connect(editor_, &QPlainTextEdit::textChanged, this, &SendPanel::onEdited);
    // Enter is a line break in the editor; Ctrl+Enter sends from it.
    for (const QKeySequence &keys : sendKeys) {
        auto *shortcut = new QShortcut(keys, editor_);
        shortcut->setContext(Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, &SendPanel::send);
    }

    auto *editorArea = new QHBoxLayout;
    editorArea->setContentsMargins(0, 0, 0, 0);
    editorArea->setSpacing(editorGap);
    editorArea->addWidget(editor_, 1);
    editorArea->addWidget(buttonColumn());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(inset);
    column->addLayout(editorArea, 1);
    column->addWidget(options_);

    connect(&state_.fileSender, &FileSender::progressed, fileProgress_, &FileProgressBar::setProgress);
    new RefreshGate(state_, this, [this] { refresh(); });
    refresh();
}

QWidget *SendPanel::buttonColumn()
{
    compact(sendButton_, sendButtonHeight, 12);
    sendButton_->setToolTip(withShortcut(tr("发送"), sendKeys.first()));
    connect(sendButton_, &QAbstractButton::clicked, this, &SendPanel::send);

    compact(fileButton_, smallButtonHeight, 11.5);
    connect(fileButton_, &QAbstractButton::clicked, this, &SendPanel::pickFile);
    fileProgress_->setFixedHeight(smallButtonHeight);
    cancelFile_->setFixedSize(smallButtonHeight, smallButtonHeight);
    connect(cancelFile_, &QAbstractButton::clicked, this, [this] { state_.cancelFileSend(); });

    auto *clear = new AppButton(AppButton::Look::outlined, {}, Icon::backspace);
    clear->setObjectName(QStringLiteral("clearEditor"));
    clear->setIconSize(QSize(13, 13));
    clear->setStyleSheet(QStringLiteral("QPushButton { min-height: 0; padding: 0; }"));
    clear->setFixedSize(clearButtonWidth, smallButtonHeight);
    connect(clear, &QAbstractButton::clicked, this, &SendPanel::clearEditor);

    auto *fileRow = new QHBoxLayout;
    fileRow->setContentsMargins(0, 0, 0, 0);
    fileRow->setSpacing(4);
    fileRow->addWidget(fileButton_, 1);
    fileRow->addWidget(fileProgress_, 1);
    fileRow->addWidget(cancelFile_);
    fileRow->addWidget(clear);

    auto *holder = new QWidget;
    holder->setFixedWidth(buttonColumnWidth);
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(inset);
    // The options row is full at the narrowest widths: the sequences open
    // from a button beside the send button.
    auto *sequences = new AppButton(AppButton::Look::outlined, {}, Icon::playArrow);
    sequences->setObjectName(QStringLiteral("sequences"));
    sequences->setToolTip(tr("序列"));
    sequences->setAccessibleName(tr("序列"));
    sequences->setStyleSheet(QStringLiteral("QPushButton { min-height: 0; padding: 0; }"));
    sequences->setFixedSize(sendButtonHeight, sendButtonHeight);
    connect(sequences, &QAbstractButton::clicked, this, [this] { showSequenceDialog(this, state_); });
    auto *sendRow = new QHBoxLayout;
    sendRow->setContentsMargins(0, 0, 0, 0);
    sendRow->setSpacing(4);
    sendRow->addWidget(sendButton_, 1);
    sendRow->addWidget(sequences);
    layout->addLayout(sendRow);
    layout->addLayout(fileRow);
    // Running quick command loops stay in sight after their dialog closes.
    auto *loops = new LoopStrip(state_);
    loops->setObjectName(QStringLiteral("loopStrip"));
    layout->addWidget(loops);
    auto *sequence = new SequenceStrip(state_);
    sequence->setObjectName(QStringLiteral("sequenceStrip"));
    layout->addWidget(sequence);
    layout->addStretch(1);
    return holder;
}

QWidget *SendPanel::optionsRow()
{
    connect(hexChip_, &QAbstractButton::clicked, this,
            [this] { storeSetting(state_, &state_.settings.send.hexSend, !state_.settings.send.hexSend); });

    timedChip_->setGlyph(Icon::timer);
    connect(timedChip_, &QAbstractButton::clicked, this, [this] { state_.toggleTimedSend(); });
    interval_->setFixedWidth(72);
    connect(interval_, &NumBox::changed, this, [this](int ms) { state_.updateTimedInterval(ms); });

    const auto storeChoice = [this](MiniDropdown *dropdown, auto field) {
        connect(dropdown, &MiniDropdown::changed, this, [this, field](const QVariant &value) {
            if (value.isValid())
                storeSetting(state_, field,
                             static_cast<std::remove_reference_t<decltype(*field)>>(value.toInt()));
        });
    };
    storeChoice(lineEnding_, &state_.settings.send.lineEnding);
    storeChoice(crcMode_, &state_.settings.send.txCrc);
    storeChoice(placement_, &state_.settings.send.crcPlacement);

    offsetBox_->setFixedWidth(58);
    connect(offsetBox_, &NumBox::changed, this,
            [this](int offset) { storeSetting(state_, &state_.settings.send.crcOffset, offset); });
    offset_ = captioned(tr("偏移"), offsetBox_, 4);

    connect(swapChip_, &QAbstractButton::clicked, this,
            [this] { storeSetting(state_, &state_.settings.send.txCrcSwap, !state_.settings.send.txCrcSwap); });
    connect(crcPreview_, &QAbstractButton::clicked, this, [this] { showCrcDialog(this, editor_->toPlainText()); });

    auto *quick = new ChipButton(tr("快捷指令"));
    quick->setGlyph(Icon::bolt);
    connect(quick, &QAbstractButton::clicked, this, [this] { showQuickSendDialog(this, state_); });
    auto *autoReply = new ChipButton(tr("自动应答"));
    autoReply->setGlyph(Icon::reply);
    connect(autoReply, &QAbstractButton::clicked, this, [this] { showAutoReplyDialog(this, state_); });

    // Where the column is too narrow for one line the options wrap onto more,
    // so every one of them stays in sight.
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("sendOptions"));
    auto *layout = new FlowLayout(row, optionGap);
    const QList<QWidget *> items{
        hexChip_,
        new VDivider(dividerHeight),
        timedChip_,
        interval_,
        new ToneLabel(QStringLiteral("ms"), &Pal::textMuted, uiFont(11)),
        new VDivider(dividerHeight),
        captioned(tr("行尾"), lineEnding_, 4),
        new VDivider(dividerHeight),
        captioned(QStringLiteral("CRC"), crcMode_, 4),
        placement_,
        offset_,
        swapChip_,
        crcPreview_,
        new VDivider(dividerHeight),
        quick,
        autoReply,
        byteCount_,
    };
    for (QWidget *item : items)
        layout->addWidget(item);
    return row;
}

int SendPanel::heightForWidth(int width) const
{
    const int optionsWidth = width - 2 * inset;
    // The editor and the button column at their least: the editor's own
    // least height is more than the send button over the file row.
    const int editorArea = layout()->itemAt(0)->minimumSize().height();
    return inset + editorArea + inset + options_->heightForWidth(optionsWidth) + inset;
}

QByteArray SendPanel::previewBytes() const
{
    return previewPayload(editor_->toPlainText(), state_.settings.send.hexSend, state_.settings.send.lineEnding);
}

void SendPanel::onEdited()
{
    // Typing alone does not mark the configuration unsaved; the text goes
    // with the next save.
    state_.settings.send.sendText = editor_->toPlainText();
    refresh();
}

void SendPanel::send()
{
    const QString text = editor_->toPlainText();
    if (text.trimmed().isEmpty() && state_.settings.send.lineEnding == LineEnding::none)
        return;
    state_.sendNow(text);
}

void SendPanel::clearEditor()
{
    editor_->clear();
    storeSetting(state_, &state_.settings.send.sendText, QString());
}

void SendPanel::pickFile()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("发送文件"));
    if (!path.isEmpty())
        state_.sendFile(path);
}

void SendPanel::refresh()
{
    const bool hex = state_.settings.send.hexSend;
    const QString hint = hex ? tr("HEX 模式：输入 16 进制，如 AA 55 01 0D 0A") : tr("输入要发送的内容，支持 \\r \\n 转义");
    if (editor_->placeholderText() != hint) {
        editor_->setPlaceholderText(hint);
        // The editor repaints its hint only when the hint appears or goes, not
        // when its text changes while shown.
        editor_->viewport()->update();
    }
    sendButton_->setText(hex ? tr("发送 HEX") : tr("发送"));

    const bool sendingFile = state_.fileSender.isActive();
    fileButton_->setVisible(!sendingFile);
    fileProgress_->setVisible(sendingFile);
    cancelFile_->setVisible(sendingFile);
    if (sendingFile) {
        fileProgress_->setProgress(state_.fileSender.confirmed(), state_.fileSender.totalBytes());
        fileProgress_->setToolTip(state_.fileSender.fileName());
    }

    hexChip_->setSelected(hex);
    timedChip_->setSelected(state_.settings.send.timedSend);
    interval_->setValue(state_.settings.send.intervalMs);
    lineEnding_->setValue(static_cast<int>(state_.settings.send.lineEnding));
    crcMode_->setValue(static_cast<int>(state_.settings.send.txCrc));
    placement_->setValue(static_cast<int>(state_.settings.send.crcPlacement));
    offset_->setVisible(state_.settings.send.crcPlacement == CrcPlacement::insert);
    offsetBox_->setValue(state_.settings.send.crcOffset);
    swapChip_->setSelected(state_.settings.send.txCrcSwap);

    const QByteArray preview = previewBytes();
    crcPreview_->setVisible(state_.settings.send.txCrc != CrcMode::none);
    crcPreview_->setText(label(state_.settings.send.txCrc) + QStringLiteral(" = ")
                         + Crc::compute(state_.settings.send.txCrc, preview, state_.settings.send.txCrcSwap).hexText());
    crcPreview_->updateGeometry();
    byteCount_->setText(QString::number(preview.size()) + QStringLiteral(" B"));
}
