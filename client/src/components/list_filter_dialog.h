#pragma once

// The small-screen filter dialog of a list ("Filtreleme Seçenekleri"): a
// heading and a drop-down for each of the list's declared values, between
// lines, over "İptal" and "Uygula". Either the drop-downs hold working values
// that only "Uygula" hands to the list, or each choice applies at once and
// both buttons only close the dialog.
//
//   openListFilterDialog(this, {.objectName = "customerFilterDialog",
//                               .sections = {{m_district, "İlçe", "İlçe Seçin"}, {m_sort, "Sıralama", "Sıralama Seçin"}},
//                               .applied = [this] { m_model->changed(); saveState(); }});

#include "components/list_model.h"

#include <QList>
#include <QString>

#include <functional>

class AppDialog;
class QComboBox;
class QVBoxLayout;
class QWidget;

struct ListFilterDialog {
    struct Section {
        ListAspect* aspect = nullptr;
        QString heading;
        // The drop-down's tool tip and, with hintAsPlaceholder, its placeholder.
        QString hint;
        // Its items; none: the value's own.
        std::function<QList<ListChoice>()> choices;
        // Left out while it offers nothing but its first item ("Tümü").
        bool whenChoices = false;
        // Called once its items are in (icons on them).
        std::function<void(QComboBox*)> adorn;
        // A value of two choices as a checkbox of this text (named
        // `checkName`) in place of the drop-down: checked is the second choice.
        QString check;
        QString checkName;
    };
    QString objectName;
    QString title = QStringLiteral("Filtreleme Seçenekleri");
    int width = 380;
    QList<Section> sections;
    bool hintAsPlaceholder = true;
    bool lineAfterLast = true;
    // Lines between the sections; bold headings.
    bool lines = true;
    bool boldHeadings = false;
    // The dialog's own rows after the sections' (the dates), under a heading
    // of the sections' look unless it is empty; its content scrolls.
    std::function<void(AppDialog*, QVBoxLayout*)> more;
    QString moreHeading;
    bool scrolls = false;
    // Each choice goes into its value at once and the list redraws (no save,
    // the page stays); both buttons only close. `model` redraws.
    bool immediate = false;
    ListModelCore* model = nullptr;
    QString cancelText = QStringLiteral("İptal");
    QString applyText = QStringLiteral("Uygula");
    // "Uygula": the working values are in the list's values now; the list
    // redraws, saves or loads as it should.
    std::function<void()> applied;
    // The first button runs this, then closes the dialog as accepted (a
    // "Temizle" in place of "İptal"); none: it only closes.
    std::function<void()> cancelRuns;
};

// Opens the dialog over `parent`; it deletes itself once closed.
AppDialog* openListFilterDialog(QWidget* parent, ListFilterDialog dialog);
