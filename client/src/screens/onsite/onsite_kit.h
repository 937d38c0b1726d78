#pragma once

#include "models/replaced_part.h"
#include "screens/maintenance_run/maintenance_run_state.h"

#include <QColor>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>

class BusyButton;
class CustomAppBar;
class DetailCard;
class QBoxLayout;
class QLabel;
class QPlainTextEdit;
class QVBoxLayout;
struct MaintenanceMedia;

// The pieces the on-site pages share: full-width action buttons over a
// scrolling column at most 1200 wide (their cards are the kit's PlainCard).
namespace OnSiteKit {

// A full-width filled button with an icon; disabled ones are drawn grey.
BusyButton* actionButton(const QString& text, const QString& icon, const QColor& color);

// The page: app bar over a scrolling column (content centred, at most 1200
// wide). `content` receives the pieces; `refresh` adds the bar's refresh.
// With `load`, pulling the body down runs it, and the indicator turns until
// it has finished.
struct Page {
    QWidget* widget = nullptr;
    QVBoxLayout* content = nullptr;
    CustomAppBar* bar = nullptr;
};
Page makePage(QWidget* owner, const QString& title, std::function<void()> refresh,
              std::function<QCoro::Task<void>()> load = {});
// Removes and deletes every piece of a column.
void clear(QVBoxLayout* column);
// A centred progress indicator that fills the column.
QWidget* loadingView();

// The work pages (a maintenance being carried out, an issue being resolved)
// share their checklist marks, their replaced-parts editor and their media
// names. Object names start with the page's `names` prefix, which its tests
// and lookups go by.
using Mark = MaintenanceRunState::Mark;

// "suitable", "unsuitable", "notApplicable": the mark boxes' name endings.
QString markName(Mark mark);

// The three mark boxes of a checklist item ("Uygun", "Uygun Değil", "Yok"),
// each over its caption, bold in its colour when ticked. A click hands
// `clicked` the mark and the wanted tick and puts the box back: the page's
// state decides (after a question) and the page redraws.
void addMarkBoxes(QBoxLayout* into, QObject* owner, const QString& names, const QString& title,
                  const std::function<bool(Mark)>& has, std::function<void(Mark, bool)> clicked);

// The fields under an item marked unsuitable: its description, "Sorun
// Çözüldü", and once solved, the solution. A read-only description is shown
// greyed and changes nothing.
struct ProblemFields {
    QString names;
    QString title;
    QString hint;
    QString description;
    bool readOnly = false;
    bool solved = false;
    QString solution;
    std::function<void(const QString&)> describe;
    std::function<void(bool)> solve; // the page redraws after it
    std::function<void(const QString&)> resolve;
};
void addProblemFields(QVBoxLayout* into, QObject* owner, const ProblemFields& fields);

// A text field of `minLines` to `maxLines` lines.
QPlainTextEdit* textField(const QString& hint, const QString& text, int minLines, int maxLines);

// The control of a checklist item named `names + suffix` that carries `title`.
template <typename T>
T* itemControl(QWidget* root, const QString& name, const QString& title)
{
    if (!root)
        return nullptr;
    for (T* w : root->template findChildren<T*>(name))
        if (w->property("title").toString() == title)
            return w;
    return nullptr;
}

// The replaced-parts card: the parts with their delete buttons, then the
// name, quantity and unit fields and "Malzeme Ekle". The page redraws the
// card after each change; what was typed stays across redraws.
class PartsEditor {
public:
    struct Options {
        QString names;
        QString icon;
        QStringList units;
        // the unit stays chosen for the next part (else back to the default)
        bool keepsUnit = false;
    };
    explicit PartsEditor(Options options);

    // `remove(i)` and `add()` run once the click has returned.
    DetailCard* card(const QList<ReplacedPart>& parts, QObject* owner, std::function<void(int)> remove,
                     std::function<void()> add);
    // Adds the typed part through `addPart` (false: no name, the user is told
    // on `page`) and empties the fields. True when a part was added.
    bool take(QWidget* page, const std::function<bool(const QString& name, const QString& quantity,
                                                      const QString& unit)>& addPart);

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* quantityField() const { return m_quantity; }
    QComboBox* unitBox() const { return m_unitBox; }

private:
    Options m_options;
    QString m_unit = ReplacedPart::defaultUnit();
    QPointer<QLineEdit> m_name;
    QPointer<QLineEdit> m_quantity;
    QPointer<QComboBox> m_unitBox;
};

} // namespace OnSiteKit
