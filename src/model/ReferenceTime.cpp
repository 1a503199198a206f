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
    if (!std::isfinite(secondsSinceReference))
        return {};
    return referenceDate().addMSecs(qint64(std::floor(secondsSinceReference * 1000.0)));
}

double now()
{
    const auto microseconds = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return double(microseconds.count()) / 1e6 - double(referenceDate().toSecsSinceEpoch());
}

} // namespace ReferenceTime
