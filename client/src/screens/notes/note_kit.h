#pragma once

#include "models/building.h"
#include "models/elevator.h"
#include "models/technician_note.h"
#include "layouts/screen.h"
#include "platform/core/media_picker.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDate>
#include <QDialog>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTime>
#include <QWidget>

#include <functional>
#include <optional>

class AgendaCalendar;
class EdgeFunctionService;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QFont;
class QPainter;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class ToggleSwitch;

// What the note screens share: the backend call with its failure texts,
// labels and icons, the agenda window and day rules, and the form pieces of
// the note editor and the managers' assignment (building dialog, agenda
// settings, photos).
namespace NoteKit {

inline const QString kFunction = QStringLiteral("technician-notes-operations");

// The agendas name the building category "Bina".
QString agendaCategoryLabel(TechnicianNoteCategory category);
QString categoryIcon(TechnicianNoteCategory category);

// The agenda's window: the local dates 30 days before and 90 days after now.
struct Window {
    QString startDate;
    QString endDate;
};
Window agendaWindow(const QDateTime& now);

// A reply's failure: its error, else the fallback (never an empty or "null"
// text). Raised as an AppException, it prints as "Exception: " and that.
QString failureOf(const QJsonObject& reply, const QString& fallback);
// The reply's error text, else the fallback.
QString errorOr(const QJsonObject& reply, const QString& fallback);
// The reply of an action that must succeed; else an AppException of failureOf.
QCoro::Task<QJsonObject> call(EdgeFunctionService& functions, QString action, QJsonObject data, QString fallback);
// One send of a whole request (EdgeReply::body); an answer that never came
// fails as such, so that a create can be checked by sending it again.
QCoro::Task<void> sendOnce(EdgeFunctionService* functions, QJsonObject request, QString failure);
// The notes under `notes`; a missing list or an unreadable row raises.
QList<TechnicianNote> notesOf(const QJsonObject& reply);

// Search as the lists do it: the title or the content holds the text (plain
// Unicode lower case, not trimmed).
bool matchesSearch(const TechnicianNote& note, const QString& query);
bool isOnDay(const TechnicianNote& note, const QDate& day);
QHash<QDate, int> dayCounts(const QList<TechnicianNote>& notes);
bool isOverdue(const TechnicianNote& note, const QDateTime& now);

// Paints a filled chip at `at` (its top left); returns its width.
int paintChip(QPainter* painter, const QPoint& at, const QString& text, const QColor& ink, const QColor& fill);

// The text broken into at most maxLines lines of `width`, the last one cut
// with an ellipsis when the text goes on.
QStringList wrappedLines(const QString& text, const QFont& font, int width, int maxLines);

// Makes the page of a screen by its name (the pages' table).
using PageMaker = std::function<QWidget*(const QString& screen, const QVariantMap& args)>;
// Pushes a note page ("NoteDetailScreen", "CreateNoteScreen") for the
// technician and, when given, the note; its result reaches onResult only
// while `from` is still there.
void pushNotePage(Screen& from, const PageMaker& page, const QString& screen, const QString& technicianId,
                  const TechnicianNote* note, std::function<void(const QVariant&)> onResult);

// A small rounded label.
QLabel* chip(const QString& text, const QColor& ink, const QColor& fill, const QColor& border = QColor());
// Centred icon, a line of text and, when given, a button (error and empty views).
QWidget* messageView(const QString& icon, const QColor& iconColor, const QString& text, const QColor& textColor,
                     const QString& button = {}, std::function<void()> onButton = {});
// A white rounded section with a heading and an optional line under it.
QWidget* section(const QString& title, const QString& subtitle, QVBoxLayout** rows, QWidget* headerEnd = nullptr);
// A note's priorities and categories as a drop-down's items, each by its
// label with its number as the item's data, after what the box already holds.
void addPriorities(QComboBox* box);
void addCategories(QComboBox* box);
// A note form's drop-downs of them: every priority with "Orta" chosen, every category.
QComboBox* priorityBox(const QString& objectName);
QComboBox* categoryBox(const QString& objectName);

// "Bina Seç": search by name or district; Temizle chooses none.
struct BuildingChoice {
    enum class Kind { cancelled, cleared, chosen } kind = Kind::cancelled;
    QString buildingId;
};
class BuildingDialog : public QDialog {
    Q_OBJECT
public:
    BuildingDialog(QList<Building> buildings, QString chosenId, QWidget* parent = nullptr);
    static QList<Building> filtered(const QList<Building>& buildings, const QString& query);
    void setQuery(const QString& query);
    QListWidget* list() const { return m_list; }
    const BuildingChoice& choice() const { return m_choice; }
    static QCoro::Task<BuildingChoice> choose(QWidget* parent, QList<Building> buildings, QString chosenId);

private:
    void fill();
    QList<Building> m_buildings;
    QList<Building> m_shown;
    QString m_chosen;
    QLineEdit* m_search = nullptr;
    QListWidget* m_list = nullptr;
    QLabel* m_none = nullptr;
    BuildingChoice m_choice;
};

// Hour and minute lists with "İptal" and "Tamam".
class TimeDialog : public QDialog {
    Q_OBJECT
public:
    TimeDialog(const QString& title, QTime initial, QWidget* parent = nullptr);
    QTime time() const;
    QComboBox* hours() const { return m_hours; }
    QComboBox* minutes() const { return m_minutes; }

private:
    QComboBox* m_hours;
    QComboBox* m_minutes;
};

// The agenda settings of a note: on / off, planned day, all day, times,
// recurrence. Its switches clear what they hide, as the forms expect.
class AgendaFields : public QWidget {
    Q_OBJECT
public:
    struct Texts {
        QString title;
        QString hint;
        QString switchLine;
    };
    explicit AgendaFields(Texts texts, QWidget* parent = nullptr);

    bool onAgenda = false;
    std::optional<QDate> day;
    std::optional<QTime> start, end;
    bool allDay = false;
    bool recurring = false;
    QString recurrenceType = QStringLiteral("daily");
    int interval = 1;

    void setAgenda(bool on);
    void setAllDay(bool on);
    void setRecurring(bool on);
    void setDay(const QDate& day);
    void setStart(const QTime& time);
    void setEnd(const QTime& time);
    void setIntervalText(const QString& text);
    // Redraws the controls from the values above.
    void refresh();

    ToggleSwitch* agendaSwitch() const { return m_agenda; }
    ToggleSwitch* allDaySwitch() const { return m_allDay; }
    ToggleSwitch* recurringSwitch() const { return m_recurring; }
    QPushButton* dayButton() const { return m_dayButton; }
    QPushButton* startButton() const { return m_startButton; }
    QPushButton* endButton() const { return m_endButton; }
    QComboBox* typeBox() const { return m_type; }
    QLineEdit* intervalField() const { return m_interval; }
    static QString dayText(const QDate& day);

private:
    void pickDay();
    void pickTime(bool start);
    QWidget* m_details;
    QWidget* m_times;
    QWidget* m_recurrence;
    ToggleSwitch* m_agenda;
    ToggleSwitch* m_allDay;
    ToggleSwitch* m_recurring;
    QPushButton* m_dayButton;
    QPushButton* m_startButton;
    QPushButton* m_endButton;
    QComboBox* m_type;
    QLineEdit* m_interval;
};

// Three square photos a row, each with a round red remove mark.
class PhotoGrid : public QWidget {
    Q_OBJECT
public:
    explicit PhotoGrid(QWidget* parent = nullptr);
    void setPhotos(const QStringList& urls);
    void add(const QString& url);
    // False when there is no photo at the index.
    bool removeAt(int index);
    const QStringList& photos() const { return m_urls; }
signals:
    void removeRequested(int index);

private:
    QGridLayout* m_grid;
    QLabel* m_empty;
    QStringList m_urls;
};

// Uploads one picked image (photo-operations "uploadIssuePhoto"); the URL,
// or an AppException with "Exception: " and the reply's error.
QCoro::Task<QString> uploadPhoto(EdgeFunctionService& functions, QString path);

// Picks a photo with `pick` and uploads it into the screen's grid. The
// screen tells how it went; `busy` is on during the upload.
using PhotoPick = std::function<QCoro::Task<std::optional<PickedMedia>>()>;
OwnedTask<void> addPickedPhoto(Screen* screen, PhotoPick pick, EdgeFunctionService& functions,
                               std::function<void(bool)> busy, PhotoGrid* grid);

// "Bina Seç" over the screen: `chosen` gets the building, or none when cleared;
// nothing when the dialog is dismissed.
OwnedTask<void> pickBuilding(Screen* screen, QList<Building> buildings, QString current,
                             std::function<void(const std::optional<QString>&)> chosen);

// The page with the spinner a notes screen shows while it loads.
QWidget* loadingView();
// A failed load's page: the error icon over the message, and the retry button.
struct FailureView {
    QWidget* view = nullptr;
    QLabel* message = nullptr;
    QPushButton* retry = nullptr;
};
FailureView failureView(const QString& messageName, const QString& retryName, const QString& retryText,
                        bool redMessage);
// A load stack's first two pages, the spinner and that failure, with the
// failure's message and retry button; the content goes third.
struct LoadStack {
    QStackedWidget* stack = nullptr;
    QLabel* message = nullptr;
    QPushButton* retry = nullptr;
};
LoadStack loadStack(const QString& messageName, const QString& retryName, const QString& retryText, bool redMessage);
// A load stack of those two pages and the content: the spinner while
// loading, else the failure with its text, else the content.
void showLoadPage(QStackedWidget* stack, QLabel* failure, bool loading, const QString& error);

} // namespace NoteKit
