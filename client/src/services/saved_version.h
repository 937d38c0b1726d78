#pragma once

#include <QString>

#include <optional>

// A save carries the version its copy of the record was read at; the backend
// refuses one whose record has changed since with a sentence that starts
// with `changedLead`, and the screen offers the newer values.
namespace SavedVersion {

inline const QString changedLead = QStringLiteral("Bu kayıt siz düzenlerken değişti…");

// The backend's sentence when a failure's text holds that refusal.
inline std::optional<QString> conflictSentence(const QString& failureText)
{
    const qsizetype at = failureText.indexOf(changedLead);
    if (at < 0)
        return std::nullopt;
    return failureText.mid(at);
}

// A running maintenance is held by the one copy of the program that runs it;
// another copy's save of it is refused with a sentence that starts so.
inline const QString heldElsewhereLead = QStringLiteral("Bu bakım başka bir cihazda sürdürülüyor");
inline const QString heldElsewhere =
    heldElsewhereLead + QStringLiteral("; bu cihazdaki kopyası kaydedilmedi. Devam etmek için bakımı bu cihazda "
                                       "yeniden açın.");

} // namespace SavedVersion
