#pragma once

#include <QString>

#include <optional>
#include <utility>

// Where one staged write to the backend stands (a contract's creation, its
// renewal), as its progress dialog and its caller read it: the stage, its
// message and a failure's details, the share done, the session the data is
// staged under and whether the attempt runs. Stage is an enum class with an
// `idle` value; the stages compare in the order they come.
template <typename Stage>
class StagedAttempt {
public:
    Stage currentStage() const { return m_stage; }
    QString currentMessage() const { return m_message; }
    std::optional<QString> errorDetails() const { return m_errorDetails; }
    double progress() const { return m_progress; }
    std::optional<QString> sessionId() const { return m_sessionId; }
    bool isProcessing() const { return m_processing; }
    // The attempt failed for want of an answer to its commit and of its
    // check: what it made may stand, and the next attempt checks it.
    bool outcomeUnknown() const { return m_outcomeUnknown; }

protected:
    // A stage's fields change together: details of an earlier failure do not stay.
    void setStage(Stage stage, const QString& message, double progress, std::optional<QString> details)
    {
        m_stage = stage;
        m_message = message;
        m_progress = progress;
        m_errorDetails = std::move(details);
    }

    Stage m_stage = Stage::idle;
    QString m_message;
    std::optional<QString> m_errorDetails;
    double m_progress = 0;
    std::optional<QString> m_sessionId;
    bool m_processing = false;
    bool m_outcomeUnknown = false;
};
