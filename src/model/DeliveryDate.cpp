/*
 * Converts between a point's wall-clock text and an instant, using only fixed offsets from UTC.
 * Text that cannot be read gives nullopt. instant subtracts the point's offset and description
 * adds it back, so both need the same shift from Moscow to show the same clock time.
 */
#include "model/DeliveryDate.h"

#include "model/ReferenceTime.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

namespace DeliveryDate {

namespace {

// For a shift of 2 this is 10800 + 7200 = 18000 seconds, so 09:00 at the point is 04:00 UTC.
int utcOffsetSeconds(int hoursFromMoscow)
{
    return moscowOffsetSeconds + hoursFromMoscow * 3600;
}

std::optional<QDateTime> localDateTime(QStringView text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})[ T](\\d{2}):(\\d{2})(?::(\\d{2}))?$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.capturedView(1).toInt(), match.capturedView(2).toInt(), match.capturedView(3).toInt());
    const QTime time(match.capturedView(4).toInt(), match.capturedView(5).toInt(),
                     match.capturedLength(6) > 0 ? match.capturedView(6).toInt() : 0);
    // The pattern checks only the number of digits, so 2026-02-30 or 25:00 gets this far and is
    // turned away here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // UTC has no clock changes, so the computer's own time zone cannot alter the reading.
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

std::optional<int> hoursFromMoscow(QStringView text)
{
    bool ok = false;
    const int hours = text.trimmed().toInt(&ok);
    if (!ok || hours < -24 || hours > 24)
        return std::nullopt;
    return hours;
}

std::optional<double> instant(QStringView localDateTime, int hoursFromMoscow)
{
    const std::optional<QDateTime> local = DeliveryDate::localDateTime(localDateTime);
    if (!local)
        return std::nullopt;
    // The wall-clock reading taken as UTC, then moved back by the point's offset.
    return ReferenceTime::fromDateTime(local->addSecs(-utcOffsetSeconds(hoursFromMoscow)));
}

QString description(double instant, int hoursFromMoscow)
{
    const QDateTime atPoint =
        ReferenceTime::toDateTime(instant).toTimeZone(QTimeZone(utcOffsetSeconds(hoursFromMoscow)));
    return QLocale(QLocale::Russian).toString(atPoint, QStringLiteral("d MMM, HH:mm"));
}

} // namespace DeliveryDate
