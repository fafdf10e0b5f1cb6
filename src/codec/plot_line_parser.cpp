#include "codec/plot_line_parser.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace PlotLine {

namespace {

bool isSeparator(char c)
{
    return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '\r' || c == '\n';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Advances `at` over a run of digits; true when there was at least one.
bool digits(QByteArrayView text, qsizetype &at)
{
    const qsizetype start = at;
    while (at < text.size() && isDigit(text[at]))
        ++at;
    return at > start;
}

// True when the whole of `text` follows the number grammar; from_chars alone
// would also take "inf", "nan" and hexadecimal forms.
bool wellFormed(QByteArrayView text)
{
    qsizetype at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        ++at;
    bool mantissa = digits(text, at);
    if (at < text.size() && text[at] == '.') {
        ++at;
        mantissa = digits(text, at) || mantissa;
    }
    if (!mantissa)
        return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            ++at;
        if (!digits(text, at))
            return false;
    }
    return at == text.size();
}

} // namespace

std::optional<double> number(QByteArrayView text)
{
    if (!wellFormed(text))
        return std::nullopt;
    if (text.front() == '+')
        text = text.sliced(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QList<Value> parse(QByteArrayView line)
{
    QList<Value> values;
    // A label whose field ended at ':' or '=' waits for its number in the next field.
    std::optional<QByteArrayView> waitingLabel;
    // Bare numbers are named by their field's place, words included, so that a
    // value keeps its name when a field before it is not a number this time.
    int field = 0;
    const auto add = [&](QByteArrayView label, double value) {
        values.append({label.isEmpty() ? QString::number(field) : QString::fromUtf8(label), value});
    };
    qsizetype at = 0;
    while (at < line.size()) {
        while (at < line.size() && isSeparator(line[at]))
            ++at;
        const qsizetype start = at;
        while (at < line.size() && !isSeparator(line[at]))
            ++at;
        if (at == start)
            break;
        ++field;
        const QByteArrayView text = line.sliced(start, at - start);
        const std::optional<QByteArrayView> label = std::exchange(waitingLabel, std::nullopt);
        qsizetype mark = 0;
        while (mark < text.size() && text[mark] != ':' && text[mark] != '=')
            ++mark;
        if (mark == text.size()) {
            if (const auto value = number(text))
                add(label.value_or(QByteArrayView()), *value);
        } else if (mark + 1 == text.size()) {
            waitingLabel = text.first(mark);
        } else if (const auto value = number(text.sliced(mark + 1))) {
            add(text.first(mark), *value);
        }
    }
    return values;
}

} // namespace PlotLine
