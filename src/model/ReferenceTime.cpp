#include "model/ReferenceTime.h"

#include <QTimeZone>
#include <chrono>
#include <cmath>

namespace ReferenceTime {

QDateTime referenceDate()
{
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
}

double fromDateTime(const QDateTime& dateTime)
{
    return double(dateTime.toMSecsSinceEpoch() - referenceDate().toMSecsSinceEpoch()) / 1000.0;
}

QDateTime toDateTime(double secondsSinceReference)
{
    const double milliseconds = std::floor(secondsSinceReference * 1000.0);
    // A stored time is only a number: beyond 64-bit milliseconds (some 292 million years, less a margin
    // for the reference date) there is no date, and converting it would overflow.
    constexpr double limit = 9.2e18;
    if (!(std::fabs(milliseconds) < limit))
        return {};
    return referenceDate().addMSecs(qint64(milliseconds));
}

double now()
{
    const auto microseconds = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return double(microseconds.count()) / 1e6 - double(referenceDate().toSecsSinceEpoch());
}

} // namespace ReferenceTime
