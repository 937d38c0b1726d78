#pragma once

#include <QString>
#include <QStringList>

// What became of an export, so that a caller reports a file only when one
// was written and never mistakes a cancelled dialog for a saved file.
struct ExportOutcome {
    enum class Kind {
        Saved,           // written where the user chose
        SavedToFallback, // the dialog gave no place (cancelled or failed): written into the fallback folder
        SavedToFolder,   // written without a dialog into the export folder
        Cancelled,       // the user cancelled; nothing was written
        Failed,          // nothing (or not everything) was written; error says why
    };

    Kind kind = Kind::Cancelled;
    QString path;      // the written file (the first of several)
    QStringList paths; // every written file (one but for a batch)
    QString error;     // the user's message of a failure

    bool written() const { return kind == Kind::Saved || kind == Kind::SavedToFallback || kind == Kind::SavedToFolder; }
    bool cancelled() const { return kind == Kind::Cancelled; }
    bool failed() const { return kind == Kind::Failed; }

    static ExportOutcome saved(Kind kind, const QString& path) { return {kind, path, {path}, {}}; }
    static ExportOutcome cancel() { return {Kind::Cancelled, {}, {}, {}}; }
    static ExportOutcome failure(const QString& error, QStringList written = {})
    {
        return {Kind::Failed, written.value(0), written, error};
    }
};
