#include "codec/plot_line_parser.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <charconv>
#include <cmath>

namespace PlotLine {

namespace {

// A unit glued to a number is short and made of letters and a few signs.
constexpr qsizetype maxUnitLength = 8;

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isHardSeparator(QChar c)
{
    return c == u',' || c == u';' || c == u'\t';
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\r' || c == u'\n';
}

// Advances `at` over a run of digits; true when there was at least one.
bool digits(QStringView text, qsizetype &at)
{
    const qsizetype start = at;
    while (at < text.size() && isDigit(text[at]))
        ++at;
    return at > start;
}

// The length of the number at the start of `text`, 0 when none starts it.
qsizetype numberLength(QStringView text)
{
    qsizetype at = 0;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-'))
        ++at;
    bool mantissa = digits(text, at);
    if (at < text.size() && text[at] == u'.') {
        ++at;
        mantissa = digits(text, at) || mantissa;
    }
    if (!mantissa)
        return 0;
    if (at < text.size() && (text[at] == u'e' || text[at] == u'E')) {
        qsizetype exponent = at + 1;
        if (exponent < text.size() && (text[exponent] == u'+' || text[exponent] == u'-'))
            ++exponent;
        if (digits(text, exponent))
            at = exponent;
    }
    return at;
}

bool isUnit(QStringView number, QStringView unit)
{
    if (unit.isEmpty() || unit.size() > maxUnitLength)
        return false;
    // "1e" is a broken exponent, "0x1F" and "0b101" other bases.
    const QChar first = unit.front().toLower();
    if (first == u'e' || (number == u"0" && (first == u'x' || first == u'b')))
        return false;
    return std::all_of(unit.begin(), unit.end(), [](QChar c) {
        return c.isLetter() || c == u'%' || c == u'°' || c == u'/' || c == u'²' || c == u'³';
    });
}

// What firmware prints where a reading failed: a gap, not a word.
bool isMissing(QStringView text)
{
    for (const QStringView word : {u"nan", u"-nan", u"inf", u"-inf", u"ovf"}) {
        if (text.compare(word, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

struct Reading {
    enum Kind { value, gap, word } kind = word;
    double number = 0.0;
    QString unit;
};

// A number with an optional unit glued on, a missing reading, or a word.
Reading reading(QStringView text)
{
    if (isMissing(text))
        return {Reading::gap};
    const qsizetype length = numberLength(text);
    if (length == 0 || (length < text.size() && !isUnit(text.first(length), text.sliced(length))))
        return {};
    const std::optional<double> parsed = number(text.first(length));
    if (!parsed)
        return {Reading::gap}; // beyond double's range
    return {Reading::value, *parsed, text.sliced(length).toString()};
}

QString withoutAnsiCodes(QStringView line)
{
    QString out;
    out.reserve(line.size());
    for (qsizetype at = 0; at < line.size(); ++at) {
        if (line[at] != u'\x1b') {
            out += line[at];
            continue;
        }
        // ESC '[' parameters and a final letter, or ESC and one character.
        if (at + 1 < line.size() && line[at + 1] == u'[') {
            at += 2;
            while (at < line.size() && !(line[at] >= u'@' && line[at] <= u'~'))
                ++at;
        } else {
            ++at;
        }
    }
    return out;
}

// "I (1234) app: " of ESP-IDF, or "[INFO][12345] " runs of bracketed tags.
QStringView withoutLogPrefix(QStringView line)
{
    static const QRegularExpression prefix(
        QStringLiteral(R"(^(?:[EWIDV] \(\d+\) [^:\s]+:\s+|(?:\[[^\]]*\]\s*)+))"));
    const QRegularExpressionMatch match = prefix.match(line);
    return match.hasMatch() ? line.sliced(match.capturedLength()) : line;
}

struct Token {
    QStringView text;
    int column;
};

// Fields split at commas, semicolons and tabs, and words within them at
// blanks; an empty field between two separators keeps its column.
QList<Token> tokens(QStringView line)
{
    QList<Token> out;
    int column = 0;
    bool fieldHasWord = false;
    qsizetype at = 0;
    while (at < line.size()) {
        if (isBlank(line[at])) {
            ++at;
        } else if (isHardSeparator(line[at])) {
            if (!fieldHasWord)
                ++column;
            fieldHasWord = false;
            ++at;
        } else {
            const qsizetype start = at;
            while (at < line.size() && !isBlank(line[at]) && !isHardSeparator(line[at]))
                ++at;
            out.append({line.sliced(start, at - start), ++column});
            fieldHasWord = true;
        }
    }
    return out;
}

bool isName(QStringView field)
{
    if (field.isEmpty() || !(field.front().isLetter() || field.front() == u'_'))
        return false;
    return std::none_of(field.begin(), field.end(),
                        [](QChar c) { return isBlank(c) || c == u':' || c == u'=' || c == u'"'; });
}

// "time,temp,hum": two or more names, each a field of its own.
QStringList csvHeader(QStringView line)
{
    if (std::none_of(line.begin(), line.end(), isHardSeparator))
        return {};
    QStringList names;
    qsizetype start = 0;
    for (qsizetype at = 0; at <= line.size(); ++at) {
        if (at < line.size() && !isHardSeparator(line[at]))
            continue;
        const QStringView field = line.sliced(start, at - start).trimmed();
        if (!field.isEmpty() && !isName(field))
            return {};
        names.append(field.toString());
        start = at + 1;
    }
    const auto named = std::count_if(names.begin(), names.end(), [](const QString &n) { return !n.isEmpty(); });
    return named >= 2 ? names : QStringList();
}

Line arduino(QStringView line)
{
    Line out;
    QStringList labelsOnly;
    bool anyReading = false;
    std::optional<QStringView> waiting; // a label whose number is the next word
    const auto endWaiting = [&] {
        if (waiting)
            labelsOnly.append(waiting->toString());
        waiting.reset();
    };
    for (const Token &token : tokens(line)) {
        qsizetype mark = 0;
        while (mark < token.text.size() && token.text[mark] != u':' && token.text[mark] != u'=')
            ++mark;
        QStringView label;
        QStringView rest = token.text;
        if (mark < token.text.size()) {
            label = token.text.first(mark);
            rest = token.text.sliced(mark + 1);
            if (label.isEmpty())
                return {};
            if (rest.isEmpty()) {
                endWaiting();
                waiting = label;
                continue;
            }
        } else if (waiting) {
            label = *std::exchange(waiting, std::nullopt);
        }
        endWaiting();
        const Reading read = reading(rest);
        if (read.kind == Reading::word)
            return {};
        anyReading = true;
        if (read.kind == Reading::value)
            out.values.append({label.toString(), read.number, read.unit, label.isEmpty() ? token.column : 0, {}});
    }
    endWaiting();
    if (!anyReading)
        out.header = labelsOnly;
    return out;
}

// ">name:value", ">name:time:value", points joined by ';', then "§unit" and "|flags".
Line teleplot(QStringView line)
{
    Line out;
    out.teleplot = true;
    QStringView body = line.sliced(1);
    QStringList flags;
    if (const qsizetype bar = body.lastIndexOf(u'|'); bar >= 0) {
        flags = body.sliced(bar + 1).toString().split(u',');
        body = body.first(bar);
    }
    QString unit;
    if (const qsizetype mark = body.indexOf(u'§'); mark >= 0) {
        unit = body.sliced(mark + 1).trimmed().toString();
        body = body.first(mark);
    }
    const qsizetype colon = body.indexOf(u':');
    const QStringView name = colon > 0 ? body.first(colon).trimmed() : QStringView();
    // Text ("t") and hidden ("np") telemetry is not plotted.
    if (name.isEmpty() || flags.contains(u"t"_qs) || flags.contains(u"np"_qs))
        return out;
    const bool xy = flags.contains(u"xy"_qs);
    for (const QStringView point : body.sliced(colon + 1).split(u';')) {
        const QList<QStringView> parts = point.trimmed().split(u':');
        if (parts.size() > 2)
            continue;
        const std::optional<double> value = number(parts.back().trimmed());
        const std::optional<double> first = parts.size() == 2 ? number(parts.front().trimmed()) : std::nullopt;
        if (!value || (parts.size() == 2 && !first))
            continue;
        if (xy) {
            if (first) {
                out.values.append({name.toString() + QStringLiteral(".x"), *first, unit, 0, {}});
                out.values.append({name.toString() + QStringLiteral(".y"), *value, unit, 0, {}});
            }
            continue;
        }
        std::optional<qint64> time;
        if (first)
            time = std::llround(*first);
        out.values.append({name.toString(), *value, unit, 0, time});
    }
    return out;
}

// {"temp":23.5,"hum":41}: the numbers of a flat object, by key.
Line json(QStringView line)
{
    Line out;
    const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8());
    const QJsonObject object = document.object();
    for (auto member = object.begin(); member != object.end(); ++member) {
        if (member.value().isDouble())
            out.values.append({member.key(), member.value().toDouble(), {}, 0, {}});
    }
    return out;
}

} // namespace

std::optional<double> number(QStringView text)
{
    if (text.isEmpty() || numberLength(text) != text.size())
        return std::nullopt;
    const QByteArray latin = text.toLatin1();
    const char *begin = latin.constData() + (latin.front() == '+' ? 1 : 0);
    double value = 0.0;
    const auto [end, error] = std::from_chars(begin, latin.constData() + latin.size(), value);
    if (error != std::errc() || end != latin.constData() + latin.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

Line parse(QStringView raw)
{
    const QString cleaned = raw.contains(u'\x1b') ? withoutAnsiCodes(raw) : QString();
    QStringView line = (cleaned.isNull() ? raw : QStringView(cleaned)).trimmed();
    if (line.startsWith(u'>'))
        return teleplot(line);
    if (line.startsWith(u'{') && line.endsWith(u'}'))
        return json(line);
    line = withoutLogPrefix(line);
    Line out = arduino(line);
    if (out.values.isEmpty() && out.header.isEmpty())
        out.header = csvHeader(line);
    return out;
}

} // namespace PlotLine
