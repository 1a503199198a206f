#pragma once

#include <QDateTime>

// Points in time are held as seconds, with fraction, since 2001-01-01 00:00:00 UTC: the form in which
// offers are stored, so that a stored offer reads back equal to the one that was written.
namespace ReferenceTime {

[[nodiscard]] QDateTime referenceDate();
[[nodiscard]] double fromDateTime(const QDateTime& dateTime);
[[nodiscard]] QDateTime toDateTime(double secondsSinceReference);
[[nodiscard]] double now();

} // namespace ReferenceTime
