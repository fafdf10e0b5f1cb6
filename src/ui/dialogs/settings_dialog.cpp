#include "ui/dialogs/settings_dialog.h"

#include "session/app_state.h"
#include "ui/controls/app_button.h"
#include "ui/controls/app_input.h"
#include "ui/controls/chip_button.h"
#include "ui/controls/field_row.h"
#include "ui/controls/hint.h"
#include "ui/controls/inset_box.h"
#include "ui/controls/mini_dropdown.h"
#include "ui/controls/mini_switch.h"
#include "ui/controls/section_title.h"
#include "ui/controls/snack_bar.h"
#include "ui/controls/spread_row.h"
#include "ui/controls/surface.h"
#include "ui/controls/tone_label.h"
#include "ui/language.h"
#include "ui/controls/wheel_guard.h"
#include "ui/dialogs/edit_form.h"
#include "ui/refresh_gate.h"
#include "ui/theme/text_styles.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int languageWidth = 130;
constexpr int logDirLabelWidth = 64;
constexpr int pickButtonHeight = 30;
constexpr int saveButtonHeight = 32;
constexpr int confirmWidth = 320;

// A title above its hint on the left, the control on the right.
QWidget *settingRow(const QString &title, const QString &hint, QWidget *control)
{
    auto *texts = new QWidget;
    auto *lines = new QVBoxLayout(texts);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    lines->addWidget(new ToneLabel(title, &Pal::text, uiFont(12)));
    auto *hintLabel = new ToneLabel(hint, &Pal::textMuted, uiFont(11));
    hintLabel->setWordWrap(true);
    lines->addWidget(hintLabel);

    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(12);
    layout->addWidget(texts, 1);
    layout->addWidget(control, 0, Qt::AlignVCenter);
    return row;
}

ChipButton *smallChip(const QString &label, std::optional<Icon> icon = std::nullopt)
{
    auto *chip = new ChipButton(label);
    chip->setSmall(true);
    chip->setGlyph(icon);
    return chip;
}

} // namespace

SettingsDialog::SettingsDialog(AppState &state, QWidget *parent)
    : AppDialog(parent, QSize(maxWidth, maxHeight), {}), state_(state),
      darkChip_(smallChip(tr("深色 Dark Modern"))),
      lightChip_(smallChip(tr("浅色 Light Modern"))), autoSave_(new MiniSwitch),
      sourcePrefix_(new MiniSwitch), language_(new MiniDropdown),
      maxLines_(new ToneLabel({}, &Pal::accent, monoSmall().font)), slider_(new QSlider(Qt::Horizontal)),
      logToFile_(new MiniSwitch), logDir_(new AppInput({})),
      configPath_(new ToneLabel({}, &Pal::textDim, monoSmall().font)),
      saveStatus_(new ToneLabel({}, &Pal::textMuted, uiFont(11)))
{
    // Named for finding them from outside, as tests and accessibility tools do.
    autoSave_->setObjectName(QStringLiteral("autoSave"));
    sourcePrefix_->setObjectName(QStringLiteral("showSourcePrefix"));
    logToFile_->setObjectName(QStringLiteral("logToFile"));
    maxLines_->setObjectName(QStringLiteral("maxLines"));
    saveStatus_->setObjectName(QStringLiteral("saveStatus"));

    QVBoxLayout *column = this->column();
    column->addWidget(inset(header(Icon::tune, tr("设置")), QMargins(18, 14, 10, 6)));
    column->addWidget(horizontalDivider());
    column->addWidget(scrollingBody(body()), 1);
    column->addWidget(horizontalDivider());
    column->addWidget(footer());

    new RefreshGate(state_, this, [this] { refresh(); });
    refresh();
}

QWidget *SettingsDialog::body()
{
    connect(darkChip_, &QAbstractButton::clicked, this, [this] { state_.setDark(true); });
    connect(lightChip_, &QAbstractButton::clicked, this, [this] { state_.setDark(false); });
    auto *themes = spreadRow({darkChip_, lightChip_}, {}, 4);
    themes->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    const auto storeSwitch = [this](MiniSwitch *control, bool *field) {
        connect(control, &MiniSwitch::changed, this, [this, field](bool on) {
            *field = on;
            state_.touch();
        });
    };
    storeSwitch(autoSave_, &state_.settings.app.autoSave);
    storeSwitch(sourcePrefix_, &state_.settings.app.showSourcePrefix);
    storeSwitch(logToFile_, &state_.settings.app.logToFile);

    language_->setLeastWidth(languageWidth);
    language_->addItem(QStringLiteral("简体中文"), QStringLiteral("zh"));
    language_->addItem(QStringLiteral("English"), QStringLiteral("en"));
    connect(language_, &MiniDropdown::changed, this, [this](const QVariant &value) {
        const QString chosen = value.toString();
        state_.settings.app.language = chosen.isEmpty() ? QStringLiteral("zh") : chosen;
        state_.touch();
        // Said in the language chosen, which is the one its reader expects.
        if (state_.settings.app.language != Language::current())
            showSnackBar(this, state_.settings.app.language == Language::english
                                   ? QStringLiteral("Quorvix will show English after it starts again.")
                                   : QStringLiteral("Quorvix 重新启动后将显示简体中文。"));
    });

    slider_->setRange(maxLinesMin, maxLinesMax);
    slider_->setSingleStep(maxLinesStep);
    slider_->setPageStep(maxLinesStep);
    guardWheel(slider_);
    connect(slider_, &QSlider::valueChanged, this, [this](int position) {
        const int lines = maxLinesAt(position);
        if (lines == state_.settings.app.maxLines)
            return;
        state_.settings.app.maxLines = lines;
        state_.touch();
        if (slider_->isSliderDown())
            showSliderValue();
    });
    connect(slider_, &QSlider::sliderPressed, this, &SettingsDialog::showSliderValue);
    connect(slider_, &QSlider::sliderReleased, this, [] { QToolTip::hideText(); });

    logDir_->setEnabled(false);
    auto *pick = new AppButton(AppButton::Look::outlined, tr("选择"));
    pick->setFixedHeight(pickButtonHeight);
    connect(pick, &QAbstractButton::clicked, this, &SettingsDialog::pickLogDir);

    configPath_->setWordWrap(true);
    configPath_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto *copyPath = smallChip(tr("复制路径"), Icon::contentCopy);
    auto *saveNow = smallChip(tr("立即保存"), Icon::save);
    auto *restore = smallChip(tr("恢复默认"), Icon::restartAlt);
    connect(copyPath, &QAbstractButton::clicked, this, [this] {
        QApplication::clipboard()->setText(state_.configPath);
        showSnackBar(this, tr("配置路径已复制"));
    });
    connect(saveNow, &QAbstractButton::clicked, this, [this] { state_.saveConfig(); });
    connect(restore, &QAbstractButton::clicked, this, &SettingsDialog::confirmRestore);
    auto *configBox = new InsetBox(QMargins(8, 8, 8, 8));
    configBox->column()->setSpacing(6);
    configBox->column()->addWidget(configPath_);
    configBox->column()->addWidget(spreadRow({copyPath, saveNow, restore}, {}, 6));

    auto *lengthNote = new ToneLabel(tr("超出上限丢弃最旧行，环形缓冲保证内存稳定。"), &Pal::textMuted, uiFont(11));
    lengthNote->setWordWrap(true);

    auto *content = new QWidget;
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(18, 8, 18, 8);
    rows->setSpacing(0);
    const auto section = [rows](const QString &title) { rows->addWidget(new SectionTitle(title, nullptr, true)); };
    section(tr("外观"));
    rows->addWidget(settingRow(tr("主题"),
                               tr("两套配色均源自 VS Code，仅此两种"), themes));
    section(tr("通用"));
    rows->addWidget(settingRow(tr("自动保存配置"), tr("改动后 0.9s 写入 config.xml"), autoSave_));
    rows->addWidget(settingRow(tr("RX 显示来源前缀"), tr("TCP/UDP/BLE 显示对端标识"), sourcePrefix_));
    rows->addWidget(settingRow(tr("界面语言"), tr("重新启动后生效"), language_));
    section(tr("终端"));
    rows->addSpacing(4);
    rows->addWidget(spreadRow({new ToneLabel(tr("最大行数"), &Pal::textDim, uiFont(12))}, {maxLines_}));
    rows->addWidget(slider_);
    rows->addWidget(lengthNote);
    section(tr("日志"));
    rows->addWidget(settingRow(tr("接收即写文件"), tr("默认关闭，开启后按会话写日志"), logToFile_));
    rows->addSpacing(4);
    auto *logDirField = new QWidget;
    auto *logDirRow = new QHBoxLayout(logDirField);
    logDirRow->setContentsMargins(0, 0, 0, 0);
    logDirRow->setSpacing(6);
    logDirRow->addWidget(logDir_, 1);
    logDirRow->addWidget(pick);
    rows->addWidget(new FieldRow(tr("日志目录"), logDirField, logDirLabelWidth));
    section(tr("配置文件"));
    rows->addSpacing(2);
    rows->addWidget(configBox);
    rows->addSpacing(8);
    rows->addWidget(new Hint(tr("便携模式：config.xml 与 exe 同目录；单文件 exe 会通过 QUORVIX_HOME 指回原目录。")));
    rows->addStretch(1);
    return content;
}

QWidget *SettingsDialog::footer()
{
    auto *close = new AppButton(AppButton::Look::text, tr("关闭"));
    connect(close, &QAbstractButton::clicked, this, &QDialog::reject);
    auto *save = new AppButton(AppButton::Look::filled, tr("保存"));
    save->setFixedHeight(saveButtonHeight);
    connect(save, &QAbstractButton::clicked, this, [this] {
        state_.saveConfig();
        accept();
    });
    return inset(spreadRow({saveStatus_}, {close, save}, 6), QMargins(18, 8, 18, 10));
}

int SettingsDialog::maxLinesAt(int sliderPosition)
{
    return static_cast<int>(std::lround(static_cast<double>(sliderPosition) / maxLinesStep)) * maxLinesStep;
}

void SettingsDialog::refresh()
{
    darkChip_->setSelected(state_.settings.app.dark);
    lightChip_->setSelected(!state_.settings.app.dark);
    autoSave_->setChecked(state_.settings.app.autoSave);
    sourcePrefix_->setChecked(state_.settings.app.showSourcePrefix);
    logToFile_->setChecked(state_.settings.app.logToFile);
    language_->setValue(state_.settings.app.language);
    // A stored length outside the slider's range is shown as it is; the slider
    // waits at the nearest end until it is moved.
    maxLines_->setText(QString::number(state_.settings.app.maxLines));
    {
        const QSignalBlocker quiet(slider_);
        slider_->setValue(std::clamp(state_.settings.app.maxLines, maxLinesMin, maxLinesMax));
    }
    logDir_->setValue(state_.settings.app.logDir.isEmpty() ? tr("（未设置）") : state_.settings.app.logDir);
    configPath_->setText(state_.configPath);
    saveStatus_->setText(state_.lastSaved ? tr("上次保存 ") + *state_.lastSaved
                                          : tr("尚未保存"));
}

void SettingsDialog::showSliderValue()
{
    QStyleOptionSlider option;
    option.initFrom(slider_);
    option.orientation = slider_->orientation();
    option.minimum = slider_->minimum();
    option.maximum = slider_->maximum();
    option.sliderPosition = slider_->sliderPosition();
    option.sliderValue = slider_->value();
    const QRect handle = slider_->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider_);
    QToolTip::showText(slider_->mapToGlobal(handle.center() - QPoint(0, handle.height())),
                       QString::number(state_.settings.app.maxLines), slider_);
}

void SettingsDialog::confirmRestore()
{
    // Everything kept in config.xml is replaced: ask first.
    auto *form = new EditForm(tr("恢复默认配置"), confirmWidth, this);
    form->setObjectName(QStringLiteral("confirmRestore"));
    auto *note = new ToneLabel(tr("所有设置、快捷指令与应答规则都回到默认值，接收区也会清空。此操作无法撤销。"),
                               &Pal::textDim, uiFont(12));
    note->setWordWrap(true);
    form->fields()->addWidget(note);
    form->onConfirm([this] { state_.resetConfig(); });
    form->present();
}

void SettingsDialog::pickLogDir()
{
    const QString chosen = QFileDialog::getExistingDirectory(this, tr("选择日志目录"), state_.settings.app.logDir);
    if (chosen.isEmpty())
        return;
    state_.settings.app.logDir = chosen;
    state_.touch();
}

void showSettingsDialog(QWidget *parent, AppState &state)
{
    (new SettingsDialog(state, parent))->present();
}
