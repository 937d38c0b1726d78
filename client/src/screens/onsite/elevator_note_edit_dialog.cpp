/*
 * Lets the user edit an elevator's note in a dialog and writes the trimmed text through the
 * elevator service. Edits of the field run checkForChanges, which compares the text with the note
 * given at opening and has refreshButtons open or close the save button when the answer flips.
 * saveNote leaves the write to a separate coroutine that holds the service, then stores the saved
 * text before it accepts, because edit picks that text up from the accepted signal. After the
 * write the dialog may be gone, so members are touched only behind a guarded pointer.
 */
#include "screens/onsite/elevator_note_edit_dialog.h"

#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "components/question_dialog.h"
#include "layouts/snack_bar.h"
#include "services/elevator_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/logger.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTextBlock>
#include <QVBoxLayout>

ElevatorNoteEditDialog::ElevatorNoteEditDialog(QString elevatorId, QString currentNote, QString elevatorName,
                                               std::shared_ptr<ElevatorService> elevators, QWidget* parent)
    : AppDialog({.title = QStringLiteral("Asansör Notu"), .icon = QStringLiteral("sticky_note_2"), .dismissible = true,
                 .width = 560, .brandBand = true, .subtitle = elevatorName},
                parent),
      m_elevatorId(std::move(elevatorId)), m_currentNote(std::move(currentNote)), m_elevators(std::move(elevators))
{
    setObjectName(QStringLiteral("elevatorNoteEditDialog"));
    setMaximumSize(600, 700);
    auto* close = new IconButton(QStringLiteral("close"), headerInk(), QStringLiteral("Kapat"), 22);
    close->setObjectName(QStringLiteral("noteCloseButton"));
    close->setOnPrimary(true);
    connect(close, &QToolButton::clicked, this, [this] { reject(); });
    addHeaderWidget(close);

    auto* body = new QWidget;
    auto* column = Box::column(body, {0, 0, 0, 0});
    QLabel* intro = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(
        QStringLiteral("Bu alana asansör hakkında notlar ekleyebilirsiniz. QR kodu okutan tüm teknisyenler bu notu "
                       "görüntüleyebilir ve düzenleyebilir."));
    intro->setWordWrap(true);
    column->addWidget(intro);
    m_field = new QPlainTextEdit;
    m_field->setObjectName(QStringLiteral("noteField"));
    m_field->setPlaceholderText(QStringLiteral("Asansör hakkında notlarınızı buraya yazın..."));
    // Filled before textChanged is connected, so the handler does not run for it; the first count
    // comes from the checkForChanges call at the end.
    m_field->setPlainText(m_currentNote.left(kMaxLength));
    // Heights follow the field's font: with a line spacing of 20 the field is between 116 and 316
    // pixels high.
    const int line = m_field->fontMetrics().lineSpacing();
    m_field->setMinimumHeight(line * 5 + 16);
    m_field->setMaximumHeight(line * 15 + 16); // grows to 15 lines, then scrolls
    m_field->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid %1; border-radius: 8px; padding: 6px; }"
                                          "QPlainTextEdit:focus { border: 2px solid %2; }")
                               .arg(AppColors::css(AppColors::border), AppColors::css(AppColors::primary)));
    column->addWidget(m_field);
    m_counter = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QString());
    m_counter->setAlignment(Qt::AlignRight);
    column->addWidget(m_counter);
    setContent(body);

    m_cancel = addAction(QStringLiteral("İptal"), ActionStyle::text, [this] { reject(); });
    m_save = addAction(QStringLiteral("Kaydet"), ActionStyle::filled, [this] { QCoro::connect(saveNote(), this, [] {}); });
    m_save->setObjectName(QStringLiteral("noteSaveButton"));
    m_save->setIcon(AppIcons::icon(QStringLiteral("save"), AppColors::white, 18));

    connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_field->toPlainText();
        // The cut takes the end of the whole text, not of what was just inserted: with 990
        // characters present, pasting 30 at the start drops the last 20 of the old ones.
        if (text.size() > kMaxLength) {
            // no more than the limit can be entered
            const QSignalBlocker block(m_field);
            // Setting the text emits textChanged again, which would re-enter this handler without
            // the blocker; it also puts the cursor at the start, hence the move to the end.
            m_field->setPlainText(text.left(kMaxLength));
            m_field->moveCursor(QTextCursor::End);
        }
        // Runs after the cut, so the counter shows the text that stayed.
        checkForChanges();
    });
    checkForChanges();
    // Needed besides checkForChanges, which refreshes the buttons only when the flag flips: an
    // unchanged note leaves it false and the save button would start enabled.
    refreshButtons();
}

void ElevatorNoteEditDialog::checkForChanges()
{
    const QString text = m_field->toPlainText();
    m_counter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(kMaxLength));
    // Both sides are trimmed, as the saved text is: turning "abc" into " abc " is no change.
    const bool changed = text.trimmed() != m_currentNote.trimmed();
    if (changed != m_hasChanges) {
        m_hasChanges = changed;
        refreshButtons();
    }
}

void ElevatorNoteEditDialog::refreshButtons()
{
    m_save->setEnabled(m_hasChanges && !m_saving);
    m_save->setText(m_saving ? QStringLiteral("Kaydediliyor...") : QStringLiteral("Kaydet"));
    m_save->setIcon(AppIcons::icon(m_saving ? QStringLiteral("hourglass_empty") : QStringLiteral("save"), AppColors::white, 18));
    m_cancel->setEnabled(!m_saving);
}

OwnedTask<void> ElevatorNoteEditDialog::saveNote()
{
    if (!m_hasChanges || m_saving)
        co_return;
    QPointer<ElevatorNoteEditDialog> self(this);
    // Taken before the wait, since the success message is shown on the parent after this dialog
    // has closed.
    QPointer<QWidget> opener(parentWidget());
    m_saving = true;
    refreshButtons();
    // Read once, so m_saved later holds exactly what was sent.
    const QString note = m_field->toPlainText().trimmed();
    try {
        auto writing = writeNote(m_elevators, m_elevatorId, note);
        const bool saved = co_await std::move(writing);
        if (saved && self) {
            // Must come before accept: the accepted handler in edit copies this value.
            m_saved = note;
            accept();
            if (opener)
                SnackBar::success(opener, QStringLiteral("Asansör notu başarıyla kaydedildi"), 2000);
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error saving elevator note"), e);
        if (self)
            SnackBar::error(this, QStringLiteral("Not kaydedilirken hata oluştu: ") + Logger::errorText(e), 3000);
    }
    // Reached after success and failure alike; after a failure it lets the user try again with the
    // text still in the field.
    if (self) {
        m_saving = false;
        refreshButtons();
    }
}

// Takes its arguments by value, so the coroutine keeps its own reference to the service and copies
// of both strings while it waits.
QCoro::Task<bool> ElevatorNoteEditDialog::writeNote(std::shared_ptr<ElevatorService> elevators, QString elevatorId,
                                                    QString note)
{
    co_return co_await elevators->updateElevatorNotes(elevatorId, note);
}

// The result stays empty unless the dialog is accepted, so closing and cancelling both give none,
// while a note cleared and saved gives an empty string.
QCoro::Task<std::optional<QString>> ElevatorNoteEditDialog::edit(QWidget* parent, QString elevatorId, QString currentNote,
                                                                 QString elevatorName,
                                                                 std::shared_ptr<ElevatorService> elevators)
{
    auto* dialog = new ElevatorNoteEditDialog(std::move(elevatorId), std::move(currentNote), std::move(elevatorName),
                                              elevators, parent);
    QPointer<ElevatorNoteEditDialog> alive(dialog);
    std::optional<QString> result;
    // runDialog deletes the dialog after it closed: read its answer as it closes
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, &result] { result = dialog->savedNote(); });
    co_await runDialog(dialog);
    co_return result;
}
