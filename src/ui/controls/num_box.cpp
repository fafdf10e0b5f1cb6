#include "ui/controls/num_box.h"

#include "ui/controls/tone_label.h"
#include "ui/theme/text_styles.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QValidator>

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
    connect(editor(), &QLineEdit::textEdited, this, &NumBox::commit);
    connect(editor(), &QLineEdit::returnPressed, this, &NumBox::commit);
}

void NumBox::setValue(int value)
{
    if (value == value_)
        return;
    value_ = value;
    const QString text = QString::number(value);
    if (editor()->text() != text)
        replaceText(text);
}

void NumBox::setSuffix(const QString &suffix)
{
    if (!suffix_) {
        suffix_ = new ToneLabel(suffix, &Pal::textMuted, uiFont(11));
        row()->addWidget(suffix_);
    }
    suffix_->setText(suffix);
}

void NumBox::commit()
{
    bool parsed = false;
    const qlonglong number = editor()->text().trimmed().toLongLong(&parsed);
    if (!parsed)
        return;
    Q_EMIT changed(static_cast<int>(std::clamp<qlonglong>(number, minimum_, maximum_)));
}
