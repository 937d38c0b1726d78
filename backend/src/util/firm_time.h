#pragma once

#include <QString>

namespace backend {

// A time text without a zone is the firm's wall time (Europe/Istanbul), never
// UTC, whatever zone the database session runs in. This gives such a text its
// firm offset ("2026-12-17" -> "2026-12-17T00:00:00+03:00"); a text that names
// its zone, or is no date, comes back unchanged.
QString withFirmOffset(const QString& text);

} // namespace backend
