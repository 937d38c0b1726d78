#pragma once

#include "layouts/screen.h"
#include "models/technician_note.h"
#include "utils/owned_task.h"

#include <QCoroTask>

#include <functional>

class EdgeFunctionService;
class QStackedWidget;
class QVBoxLayout;

// One note in full: header, agenda, related data, photos and metadata cards;
// its menu edits (personal notes), marks completed or not, or deletes. Closes
// with true after a change. A small-screen page; it never reloads the note.
class NoteDetailScreen : public Screen {
    Q_OBJECT
public:
    using PageMaker = std::function<QWidget*(const QString& screen, const QVariantMap& args)>;
    NoteDetailScreen(TechnicianNote note, QString technicianId, EdgeFunctionService& functions, PageMaker page,
                     const ScreenContext& context, QWidget* parent = nullptr);

    static QString barTitle(const QString& title);
    static QString recurrenceText(const std::optional<QJsonObject>& pattern);
    static QString elevatorTypeText(const QString& type);
    static bool warrantyActive(const QString& end, const QDateTime& now);
    // The menu's keys in order ("edit", "complete", "delete").
    QStringList menuKeys() const;
    QString menuLabel(const QString& key) const;
    bool isBusy() const { return m_busy; }
    QWidget* content() const { return m_content; }

    OwnedTask<void> toggleCompletion();
    OwnedTask<void> confirmDelete();
    OwnedTask<void> deleteNote();
    void edit();
    void choose(const QString& key);

private:
    void setBusy(bool busy);
    QWidget* buildContent();
    QWidget* headerCard();
    QWidget* agendaCard();
    QWidget* relatedCard();
    QWidget* photosCard();
    QWidget* metadataCard();
    void showPhoto(const QString& url);

    TechnicianNote m_note;
    QString m_technicianId;
    EdgeFunctionService& m_functions;
    PageMaker m_page;
    bool m_busy = false;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_content = nullptr;
};
