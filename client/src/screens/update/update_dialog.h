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
struct UpdateDialogSpec {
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
    UpdateDialog(UpdateDialogSpec spec, QWidget* parent);

    const UpdateDialogSpec& spec() const { return m_spec; }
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
    UpdateDialogSpec m_spec;
    QProgressBar* m_bar = nullptr;
    QLabel* m_percent = nullptr;
};

// The dialogs of the two checks with their exact texts.
namespace UpdateDialogs {
UpdateDialogSpec checking();
UpdateDialogSpec upToDate();
// serverUnreachable: the release interface gave no answer (or could not serve).
UpdateDialogSpec checkFailed(bool serverUnreachable = false);
UpdateDialogSpec rootPrompt(const UpdateInfo& update);
UpdateDialogSpec silentPrompt(const UpdateInfo& update);
UpdateDialogSpec progress(bool mandatory);
UpdateDialogSpec ready(bool mandatory);
UpdateDialogSpec rootDownloadFailed(bool mandatory);
UpdateDialogSpec silentDownloadFailed(bool mandatory);
UpdateDialogSpec blocked(const QString& message, bool mandatory);
UpdateDialogSpec rootCriticalError(const QString& failure, bool mandatory);
UpdateDialogSpec silentCriticalError(const QString& failure, bool mandatory);
} // namespace UpdateDialogs
