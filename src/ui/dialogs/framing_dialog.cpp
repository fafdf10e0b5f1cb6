#include "ui/dialogs/framing_dialog.h"

#include "codec/hex.h"
#include "session/app_state.h"
#include "ui/controls/app_button.h"
#include "ui/controls/app_input.h"
#include "ui/controls/captioned.h"
#include "ui/controls/field_row.h"
#include "ui/controls/mini_dropdown.h"
#include "ui/controls/num_box.h"
#include "ui/controls/section_title.h"
#include "ui/controls/spread_row.h"
#include "ui/controls/tone_label.h"
#include "ui/dialogs/field_table.h"
#include "ui/theme/text_styles.h"

#include <QVBoxLayout>

namespace {

// One label column for the dialog and its definition part, wide enough for either language.
constexpr int labelWidth = 100;
constexpr int rowGap = 8;
constexpr int minGapMs = 1;
constexpr int maxGapMs = 1000;
constexpr int maxReplyTimeoutMs = 600000;

template <typename E> MiniDropdown *enumDropdown(int leastWidth)
{
    auto *dropdown = new MiniDropdown;
    for (std::size_t i = 0; i < enumCount<E>(); ++i)
        dropdown->addItem(label(static_cast<E>(i)), static_cast<int>(i));
    dropdown->setLeastWidth(leastWidth);
    return dropdown;
}

template <typename E> E valueOf(const MiniDropdown *dropdown)
{
    return static_cast<E>(dropdown->value().toInt());
}

AppInput *numberInput(int width)
{
    auto *input = new AppInput({});
    input->setMonospace(true);
    input->setFixedWidth(width);
    return input;
}

QWidget *withUnit(QWidget *box, const QString &unit)
{
    return spreadRow({box, new ToneLabel(unit, &Pal::textMuted, uiFont(11))}, {}, 6);
}

} // namespace

FramingDialog::FramingDialog(AppState &state, QWidget *parent)
    : AppDialog(parent, QSize(maxWidth, QWIDGETSIZE_MAX), QMargins(18, 14, 18, 12)), state_(state),
      framing_(enumDropdown<Framing>(120)), gap_(new NumBox(state.settings.receive.idleGapMs, minGapMs, maxGapMs)),
      replyTimeout_(new NumBox(state.settings.receive.replyTimeoutMs, 0, maxReplyTimeoutMs)),
      definitionBox_(new QWidget), header_(new AppInput({})), length_(enumDropdown<FrameLength>(100)),
      fixedSize_(new NumBox(8, 1, FrameDefinition::maxFrameBytes)), lengthOffset_(numberInput(48)),
      lengthSize_(new MiniDropdown), lengthOrder_(enumDropdown<ByteOrder>(58)),
      lengthCounts_(enumDropdown<LengthCounts>(110)), lengthAdjust_(numberInput(48)), endMarker_(new AppInput({})),
      checksum_(enumDropdown<CrcMode>(110)), checksumFrom_(numberInput(48)), checksumTo_(numberInput(48)),
      checksumAt_(numberInput(48)), checksumOrder_(enumDropdown<ByteOrder>(58)), fields_(new FieldTable),
      problem_(new ToneLabel({}, &Pal::error, uiFont(11)))
{
    // Named for finding them from outside, as tests and accessibility tools do.
    const QList<std::pair<QWidget *, const char *>> named{
        {framing_, "framing"},           {gap_, "gap"},
        {replyTimeout_, "replyTimeout"}, {header_, "header"},
        {length_, "length"},             {fixedSize_, "fixedSize"},
        {lengthOffset_, "lengthOffset"}, {lengthSize_, "lengthSize"},
        {endMarker_, "endMarker"},       {checksum_, "checksum"},
        {checksumFrom_, "checksumFrom"}, {checksumTo_, "checksumTo"},
        {checksumAt_, "checksumAt"},     {problem_, "problem"}};
    for (const auto &[widget, name] : named)
        widget->setObjectName(QString::fromLatin1(name));
    problem_->setWordWrap(true);
    for (AppInput *hex : {header_, endMarker_})
        hex->setMonospace(true);
    header_->setHint(tr("十六进制，如 AA 55；可留空"));
    endMarker_->setHint(QStringLiteral("0D 0A"));
    for (int size : {1, 2, 4})
        lengthSize_->addItem(tr("%1 字节").arg(size), size);
    gap_->setFixedWidth(82);
    replyTimeout_->setFixedWidth(82);
    fixedSize_->setFixedWidth(82);

    const QList<std::pair<QString, QWidget *>> lengthParts{{tr("位置"), lengthOffset_},
                                                          {{}, lengthSize_},
                                                          {{}, lengthOrder_},
                                                          {tr("计"), lengthCounts_},
                                                          {tr("修正"), lengthAdjust_}};
    QList<QWidget *> lengthRow;
    for (const auto &[caption, control] : lengthParts)
        lengthRow << (caption.isEmpty() ? control : captioned(caption, control, 4));
    QList<QWidget *> checksumRow{checksum_};
    for (const auto &[caption, control] : QList<std::pair<QString, QWidget *>>{
             {tr("从"), checksumFrom_}, {tr("到"), checksumTo_}, {tr("位于"), checksumAt_}})
        checksumRow << captioned(caption, control, 4);
    checksumRow << checksumOrder_;
    checksumFrom_->setToolTip(tr("校验覆盖的第一个和最后一个字节，负数从帧尾数起（-1 为最后一个字节）"));
    checksumTo_->setToolTip(checksumFrom_->toolTip());
    checksumAt_->setToolTip(tr("校验值所在位置，负数从帧尾数起"));

    fixedRow_ = new FieldRow(tr("字节数"), fixedSize_, labelWidth);
    lengthFieldRow_ = new FieldRow(tr("长度字段"), spreadRow(lengthRow, {}, 8), labelWidth);
    endMarkerRow_ = new FieldRow(tr("结束标记"), endMarker_, labelWidth);
    auto *definitionColumn = new QVBoxLayout(definitionBox_);
    definitionColumn->setContentsMargins(0, 0, 0, 0);
    definitionColumn->setSpacing(rowGap);
    definitionColumn->addWidget(new SectionTitle(tr("帧定义"), nullptr, true));
    definitionColumn->addWidget(new FieldRow(tr("帧头"), header_, labelWidth));
    definitionColumn->addWidget(new FieldRow(tr("帧长"), spreadRow({length_}), labelWidth));
    definitionColumn->addWidget(fixedRow_);
    definitionColumn->addWidget(lengthFieldRow_);
    definitionColumn->addWidget(endMarkerRow_);
    definitionColumn->addWidget(new FieldRow(tr("校验"), spreadRow(checksumRow, {}, 8), labelWidth));
    definitionColumn->addWidget(new SectionTitle(tr("字段"), nullptr, true));
    definitionColumn->addWidget(fields_);

    auto *cancel = new AppButton(AppButton::Look::text, tr("取消"));
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    auto *store = new AppButton(AppButton::Look::filled, tr("保存"));
    store->setObjectName(QStringLiteral("save"));
    connect(store, &QAbstractButton::clicked, this, &FramingDialog::save);

    QVBoxLayout *column = this->column();
    column->setSpacing(rowGap);
    column->addWidget(header(Icon::dataObject, tr("接收分帧")));
    column->addWidget(new FieldRow(tr("分帧"), spreadRow({framing_}), labelWidth));
    column->addWidget(new FieldRow(tr("空闲间隔"), withUnit(gap_, QStringLiteral("ms")), labelWidth));
    column->addWidget(new FieldRow(tr("应答超时"), withUnit(replyTimeout_, tr("ms（0 为不计时）")), labelWidth));
    column->addWidget(definitionBox_);
    column->addWidget(problem_);
    column->addWidget(spreadRow({}, {cancel, store}, 6));

    framing_->setValue(static_cast<int>(state.settings.receive.framing));
    showDefinition(state.settings.receive.frameDefinition);
    connect(framing_, &MiniDropdown::changed, this, [this] {
        definitionBox_->setVisible(valueOf<Framing>(framing_) == Framing::definition);
        recheck();
        adjustSize();
    });
    connect(length_, &MiniDropdown::changed, this, [this] {
        showLengthKind();
        recheck();
    });
    for (AppInput *input : {header_, lengthOffset_, lengthAdjust_, endMarker_, checksumFrom_, checksumTo_, checksumAt_})
        connect(input, &AppInput::changed, this, &FramingDialog::recheck);
    for (MiniDropdown *dropdown : {lengthSize_, lengthOrder_, lengthCounts_, checksum_, checksumOrder_})
        connect(dropdown, &MiniDropdown::changed, this, &FramingDialog::recheck);
    connect(fixedSize_, &NumBox::changed, this, &FramingDialog::recheck);
    connect(fields_, &FieldTable::edited, this, &FramingDialog::recheck);
    definitionBox_->setVisible(state.settings.receive.framing == Framing::definition);
    recheck();
}

void FramingDialog::showDefinition(const FrameDefinition &definition)
{
    header_->setValue(Hex::format(definition.header));
    length_->setValue(static_cast<int>(definition.length));
    fixedSize_->setValue(definition.fixedSize);
    lengthOffset_->setValue(QString::number(definition.lengthOffset));
    lengthSize_->setValue(definition.lengthSize);
    lengthOrder_->setValue(static_cast<int>(definition.lengthOrder));
    lengthCounts_->setValue(static_cast<int>(definition.lengthCounts));
    lengthAdjust_->setValue(QString::number(definition.lengthAdjust));
    endMarker_->setValue(Hex::format(definition.endMarker));
    checksum_->setValue(static_cast<int>(definition.checksum));
    checksumFrom_->setValue(QString::number(definition.checksumFrom));
    checksumTo_->setValue(QString::number(definition.checksumTo));
    checksumAt_->setValue(QString::number(definition.checksumAt));
    checksumOrder_->setValue(static_cast<int>(definition.checksumOrder));
    fields_->setFields(definition.fields);
    showLengthKind();
}

void FramingDialog::showLengthKind()
{
    const auto kind = valueOf<FrameLength>(length_);
    fixedRow_->setVisible(kind == FrameLength::fixed);
    lengthFieldRow_->setVisible(kind == FrameLength::lengthField);
    endMarkerRow_->setVisible(kind == FrameLength::endMarker);
}

std::variant<FrameDefinition, QString> FramingDialog::definition() const
{
    FrameDefinition definition;
    const auto hexOf = [](const AppInput *input) { return Hex::parseStrict(input->text()); };
    const auto header = hexOf(header_);
    if (!header)
        return tr("帧头不是十六进制字节");
    definition.header = *header;
    definition.length = valueOf<FrameLength>(length_);
    fixedSize_->finishEdit();
    definition.fixedSize = fixedSize_->value();
    const std::pair<AppInput *, int *> numbers[] = {{lengthOffset_, &definition.lengthOffset},
                                                   {lengthAdjust_, &definition.lengthAdjust},
                                                   {checksumFrom_, &definition.checksumFrom},
                                                   {checksumTo_, &definition.checksumTo},
                                                   {checksumAt_, &definition.checksumAt}};
    for (const auto &[input, field] : numbers) {
        bool ok = false;
        *field = input->text().trimmed().toInt(&ok);
        if (!ok)
            return tr("「%1」不是整数").arg(input->text().trimmed());
    }
    definition.lengthSize = lengthSize_->value().toInt();
    definition.lengthOrder = valueOf<ByteOrder>(lengthOrder_);
    definition.lengthCounts = valueOf<LengthCounts>(lengthCounts_);
    const auto marker = hexOf(endMarker_);
    if (!marker)
        return tr("结束标记不是十六进制字节");
    definition.endMarker = *marker;
    definition.checksum = valueOf<CrcMode>(checksum_);
    definition.checksumOrder = valueOf<ByteOrder>(checksumOrder_);
    auto fields = fields_->fields();
    if (const auto *problem = std::get_if<QString>(&fields))
        return *problem;
    definition.fields = std::get<QList<FieldDefinition>>(fields);
    if (const auto problem = definition.validate())
        return *problem;
    return definition;
}

void FramingDialog::recheck()
{
    const auto read = definition();
    const auto *problem = std::get_if<QString>(&read);
    problem_->setText(problem ? *problem : QString());
    problem_->setVisible(problem);
}

QString FramingDialog::problem() const
{
    return problem_->text();
}

bool FramingDialog::save()
{
    gap_->finishEdit();
    replyTimeout_->finishEdit();
    const auto framing = valueOf<Framing>(framing_);
    const auto read = definition();
    // A definition that cannot cut frames never reaches the settings, so the
    // stored one always works.
    if (std::holds_alternative<QString>(read)) {
        recheck();
        definitionBox_->show();
        adjustSize();
        return false;
    }
    Settings::Receive &receive = state_.settings.receive;
    receive.frameDefinition = std::get<FrameDefinition>(read);
    receive.framing = framing;
    receive.idleGapMs = gap_->value();
    receive.replyTimeoutMs = replyTimeout_->value();
    state_.touch();
    accept();
    return true;
}

void showFramingDialog(QWidget *parent, AppState &state)
{
    (new FramingDialog(state, parent))->present();
}
