#include "ui/controls/num_box.h"

#include "ui/controls/tone_label.h"
#include "ui/theme/text_styles.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QValidator>

#include <algorithm>
#include <limits>

namespace {

// Drops every character that is not a decimal digit, keeping the cursor in place
// relative to what remains.
class DigitsOnly : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override
    {
        QString digits;
        int newPos = pos;
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            if (c >= u'0' && c <= u'9')
                digits.append(c);
            else if (i < pos)
                --newPos;
        }
        input = digits;
        pos = newPos;
        return Acceptable;
    }
};

} // namespace

NumBox::NumBox(int value, int minimum, int maximum, QWidget *parent)
    : FieldBox(parent), value_(value), minimum_(minimum), maximum_(maximum)
{
    editor()->setValidator(new DigitsOnly(this));
    editor()->setInputMethodHints(Qt::ImhDigitsOnly);
    editor()->setText(QString::number(value));
    pause_.setSingleShot(true);
    pause_.setInterval(pauseMs);
    connect(&pause_, &QTimer::timeout, this, [this] { commit(Commit::inRangeOnly); });
    connect(editor(), &QLineEdit::textEdited, &pause_, qOverload<>(&QTimer::start));
    connect(editor(), &QLineEdit::returnPressed, this, [this] { commit(Commit::clamped); });
    editor()->installEventFilter(this);
}

bool NumBox::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the field by the user's hand finishes the edit. Focus taken away
    // otherwise (a popup opening, the window going away, the box being
    // destroyed) is not a decision about the number.
    if (watched == editor() && event->type() == QEvent::FocusOut) {
        switch (static_cast<QFocusEvent *>(event)->reason()) {
        case Qt::MouseFocusReason:
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            commit(Commit::clamped);
            break;
        default:
            break;
        }
    }
    return FieldBox::eventFilter(watched, event);
}

void NumBox::setValue(int value)
{
    if (value == value_)
        return;
    value_ = value;
    if (editor()->text() != QString::number(value))
        showValue();
}

void NumBox::setSuffix(const QString &suffix)
{
    if (!suffix_) {
        suffix_ = new ToneLabel(suffix, &Pal::textMuted, uiFont(11));
        row()->addWidget(suffix_);
    }
    suffix_->setText(suffix);
}

void NumBox::commit(Commit how)
{
    pause_.stop();
    const QString text = editor()->text().trimmed();
    if (text.isEmpty()) {
        // An emptied field that is left goes back to the value it holds.
        if (how == Commit::clamped)
            showValue();
        return;
    }
    bool parsed = false;
    qlonglong number = text.toLongLong(&parsed);
    // Only digits get in, so a number that does not parse is too long for any range.
    if (!parsed)
        number = std::numeric_limits<qlonglong>::max();
    const int clamped = static_cast<int>(std::clamp<qlonglong>(number, minimum_, maximum_));
    if (how == Commit::inRangeOnly && clamped != number)
        return;
    const bool changes = clamped != value_;
    value_ = clamped;
    if (editor()->text() != QString::number(clamped))
        showValue();
    if (changes)
        Q_EMIT changed(clamped);
}

void NumBox::showValue()
{
    replaceText(QString::number(value_));
}
