#include "config/config_schema.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

bool isDigitIn(QChar c, int base)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return true;
    return base == 16 && ((u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F'));
}

// An optional sign, then decimal digits or 0x and hexadecimal digits;
// blanks around it are allowed.
std::optional<int> parseInt(QStringView text)
{
    text = text.trimmed();
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        text = text.sliced(1);
    int base = 10;
    if (text.startsWith(u"0x", Qt::CaseInsensitive)) {
        base = 16;
        text = text.sliced(2);
    }
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), [base](QChar c) { return isDigitIn(c, base); }))
        return std::nullopt;
    bool ok = false;
    const qulonglong magnitude = text.toULongLong(&ok, base);
    constexpr qulonglong maxMagnitude = qulonglong(std::numeric_limits<int>::max()) + 1;
    if (!ok || magnitude > maxMagnitude || (!negative && magnitude == maxMagnitude))
        return std::nullopt;
    return negative ? int(-qlonglong(magnitude)) : int(magnitude);
}

} // namespace

bool ConfigStore::readBool(const QXmlStreamAttributes &element, QLatin1StringView name, bool current)
{
    if (!element.hasAttribute(name))
        return current;
    const QStringView value = element.value(name);
    return value == u"1" || value.compare(u"true", Qt::CaseInsensitive) == 0;
}

int ConfigStore::readInt(const QXmlStreamAttributes &element, QLatin1StringView name, int current)
{
    if (!element.hasAttribute(name))
        return current;
    return parseInt(element.value(name)).value_or(current);
}

double ConfigStore::readDouble(const QXmlStreamAttributes &element, QLatin1StringView name, double current)
{
    if (!element.hasAttribute(name))
        return current;
    bool ok = false;
    const double value = element.value(name).toDouble(&ok);
    // Infinities and NaN are spelled out, not numbers a setting can hold.
    return ok && std::isfinite(value) ? value : current;
}

QString ConfigStore::readText(const QXmlStreamAttributes &element, QLatin1StringView name, const QString &current)
{
    return element.hasAttribute(name) ? element.value(name).toString() : current;
}

QByteArray ConfigStore::readHex(const QXmlStreamAttributes &element, QLatin1StringView name, const QByteArray &current)
{
    if (!element.hasAttribute(name))
        return current;
    QString digits = element.value(name).toString();
    digits.remove(QRegularExpression(QStringLiteral("\\s")));
    static const QRegularExpression hexPairs(QStringLiteral("^([0-9A-Fa-f]{2})*$"));
    if (!hexPairs.match(digits).hasMatch())
        return current;
    return QByteArray::fromHex(digits.toLatin1());
}

SerialParams ConfigStore::readSerial(const QXmlStreamAttributes &element, SerialParams current)
{
    ConfigSchema::readAttributes(element, current, ConfigSchema::serialParams);
    return current;
}

QString ConfigSchema::formatBool(bool value)
{
    return value ? u"1"_s : u"0"_s;
}

QString ConfigSchema::formatReal(double value)
{
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (std::isfinite(value) && !text.contains(u'.'))
        text += u".0"_s;
    return text;
}
