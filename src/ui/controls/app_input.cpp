#include "ui/controls/app_input.h"

#include "ui/theme/pal.h"
#include "ui/theme/text_styles.h"

#include <QLineEdit>
#include <QPainter>

namespace {

// The editor's own space before its first character.
constexpr int editorTextMargin = 2;

} // namespace

AppInput::AppInput(const QString &value, QWidget *parent) : FieldBox(parent), value_(value)
{
    editor()->setText(value);
    connect(editor(), &QLineEdit::textEdited, this, &AppInput::changed);
    // The hint is painted behind the editor and goes away with the first character.
    connect(editor(), &QLineEdit::textChanged, this, qOverload<>(&QWidget::update));
}

void AppInput::setValue(const QString &value)
{
    const QString previous = std::exchange(value_, value);
    if (value == editor()->text() || value == previous)
        return;
    replaceText(value);
}

void AppInput::showRecord(const QString &value)
{
    value_ = value;
    if (value != editor()->text())
        replaceText(value);
}

void AppInput::setHint(const QString &hint)
{
    hint_ = hint;
    update();
}

void AppInput::setMonospace(bool monospace)
{
    QFont font = uiFont(12);
    if (monospace) {
        const QFont mono = monoLog().font;
        font.setFamily(mono.family());
        font.setLetterSpacing(QFont::AbsoluteSpacing, mono.letterSpacing());
    }
    editor()->setFont(font);
}

QString AppInput::text() const
{
    return editor()->text();
}

void AppInput::paintEvent(QPaintEvent *event)
{
    FieldBox::paintEvent(event);
    if (hint_.isEmpty() || !editor()->text().isEmpty())
        return;
    QPainter painter(this);
    painter.setFont(uiFont(11.5));
    painter.setPen(Pal::of(this).textMuted);
    const QRect box = editor()->geometry().adjusted(editorTextMargin, 0, 0, 0);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(hint_, Qt::ElideRight, box.width()));
}
