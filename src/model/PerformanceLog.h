#pragma once

#include <QString>

// The timing record every search leaves in
// <generic data location>/Logs/Korvala/Korvala-PERFORMANCE.log. Nothing reads it back; it exists
// for whoever investigates a slow search on a device.
namespace PerformanceLog {

// Where the file lives now (the data location is looked up at every write).
[[nodiscard]] QString filePath();

// Appends "[HH:mm:ss.zzz] message". Never fails towards the caller: a line that cannot be written is lost.
void append(const QString& message);

} // namespace PerformanceLog
