#pragma once

#include "services/app_update_service.h"

#include <QColor>
#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QProgressBar;

// What a button of an update dialog stands for; the dialog ends with it.
enum class UpdateChoice { dismissed, close, download, exitProgram, retry, browser };

struct UpdateDialogLine {
    enum class Style { body, small, orange, red, green, version, heading };
    QString text;
    Style style = Style::body;
};

// One dialog of the update check: a heading (optionally with an icon, a
// spinner or a round badge), lines of text, an optional progress bar and
// buttons. A dialog that is not dismissible ignores the close action and the
// escape key; only its buttons end it.
struct UpdateDialogContent {
    QString name;          // object name, such as "updatePrompt"
    QString title;         // may be empty
    QString icon;          // a Material icon's name; empty: none
    QColor iconColor;
    bool spinner = false;  // in front of the title
    bool badge = false;    // the icon in a round badge above the text
    QList<UpdateDialogLine> lines;
    bool progress = false;
    QList<std::pair<QString, UpdateChoice>> buttons;
    bool fullWidthButton = false;
    bool dismissible = true;
};

class UpdateDialog : public QDialog {
    Q_OBJECT
public:
    UpdateDialog(UpdateDialogContent content, QWidget* parent);

    const UpdateDialogContent& content() const { return m_content; }
    // 0..1: the bar and "<whole percent>% tamamlandı"
    void setProgress(double fraction);
    QString progressText() const;
    int progressPercent() const;
    void choose(UpdateChoice choice) { done(int(choice)); }
    // The title and every line, in order (what the user reads).
    QStringList texts() const;
    QStringList buttonLabels() const;

    static UpdateChoice choiceOf(int resultCode);

    void setVisible(bool visible) override;

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    UpdateDialogContent m_content;
    QProgressBar* m_bar = nullptr;
    QLabel* m_percent = nullptr;
};

// The dialogs of the two checks with their exact texts.
namespace UpdateDialogs {
UpdateDialogContent checking();
UpdateDialogContent upToDate();
// serverUnreachable: the release interface gave no answer (or could not serve).
UpdateDialogContent checkFailed(bool serverUnreachable = false);
UpdateDialogContent rootPrompt(const UpdateInfo& update);
UpdateDialogContent silentPrompt(const UpdateInfo& update);
UpdateDialogContent progress(bool mandatory);
UpdateDialogContent ready(bool mandatory);
UpdateDialogContent rootDownloadFailed(bool mandatory);
UpdateDialogContent silentDownloadFailed(bool mandatory);
UpdateDialogContent blocked(const QString& message, bool mandatory);
UpdateDialogContent rootCriticalError(const QString& failure, bool mandatory);
UpdateDialogContent silentCriticalError(const QString& failure, bool mandatory);
} // namespace UpdateDialogs
