#pragma once

// Reports of a technician and month built from report_data as the backend stores it.

#include "documents/document_assets.h"
#include "models/technician_monthly_report.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace reports_test {

// The documents read their fonts and images from the source tree while it lives.
struct SourceAssets {
    SourceAssets() { DocumentAssets::setRoot(qEnvironmentVariable("QORIN_SOURCE_DIR") + "/client"); }
    ~SourceAssets() { DocumentAssets::setRoot(QString()); }
    SourceAssets(const SourceAssets&) = delete;
    SourceAssets& operator=(const SourceAssets&) = delete;
};

inline TechnicianMonthlyReport report(const QString& technicianId, const QString& name, int year, int month,
                                      QJsonObject data)
{
    return TechnicianMonthlyReport::fromJson(QJsonObject{{"id", technicianId + QString::number(year * 100 + month)},
                                                         {"technician_id", technicianId},
                                                         {"technician_name", name},
                                                         {"report_year", year},
                                                         {"report_month", month},
                                                         {"report_data", data},
                                                         {"created_at", "2026-12-01T00:00:00Z"},
                                                         {"updated_at", "2026-12-01T00:00:00Z"}});
}

inline QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

} // namespace reports_test
