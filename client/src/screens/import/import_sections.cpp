/*
 * Turns import state into ready-made Qt widgets, working in layers. Two base frames, one white and
 * one tinted, hand back a body layout through an out pointer, and the larger pieces fill that body
 * with labels, rows and buttons. No function here stores state: a widget shows the values it was
 * given, and user actions leave through callbacks that the click handlers copy. The frames come
 * back without a parent, so the caller has to place them in a layout or they leak. Object names
 * and dynamic properties set along the way serve as style selectors and as handles for finding a
 * piece in the widget tree.
 */
#include "screens/import/import_sections.h"

#include "components/app_dialog.h"
#include "layouts/box_layouts.h"
#include "components/busy_button.h"
#include "layouts/icon_widgets.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ImportSections {

namespace {

// Writes a colour in the form Qt style sheets read, with alpha on the 0 to 255 scale, not 0 to 1.
// QColor(151, 0, 31) with alpha 20 gives "rgba(151,0,31,20)", a tint of about 8 percent.
QString importRgba(const QColor& c, int alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

// Changes the label it is given and returns the same pointer, so the call can be nested inside
// addWidget. Wrapping keeps long file names and messages from widening the card, and mouse
// selection lets the user copy them.
QLabel* importWrapped(QLabel* label)
{
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The returned row has no parent; it must go into another layout with addLayout, which takes it
// over. The icon keeps the given colour, but the title does so only when that colour isn't the
// primary one: a normal card gets a dark title beside a primary icon, while an error header is red
// in both.
QHBoxLayout* importHeader(const QString& icon, const QString& title, const QColor& color)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new IconView(icon, color, 22));
    row->addWidget(AppTypography::titleMedium().withColor(color == AppColors::primary ? AppColors::textPrimary : color)
                       .label(title));
    // The stretch takes the spare width, so icon and title stay together at the left edge.
    row->addStretch(1);
    return row;
}

} // namespace

// Writes the body layout through `body` without a check, so the pointer must be valid. The body
// already holds the header when there is one, and callers append below it.
QFrame* card(const QString& icon, const QString& title, QVBoxLayout** body)
{
    auto* frame = new QFrame;
    // The style sheet selects by this name. Without the selector the border would spread to the
    // labels inside, because QLabel is itself a QFrame. Renaming the frame therefore drops its
    // look unless the sheet is set again, as fileCard does.
    frame->setObjectName(QStringLiteral("importCard"));
    frame->setStyleSheet(QStringLiteral("#importCard { background: white; border: 1px solid %1; border-radius: 12px; }")
                             .arg(AppColors::border.name()));
    auto* column = Box::column(frame, {16, 16, 16, 16}, 12);
    // An empty title leaves out the whole header, icon included. resultCard relies on this to add
    // a header in its own colour.
    if (!title.isEmpty())
        column->addLayout(importHeader(icon, title, AppColors::primary));
    *body = column;
    return frame;
}

// `alpha` sets the strength of the fill alone; the border uses the same colour at a fixed 110, so
// it stays visible around a very faint fill. As with card, `body` must not be null.
QFrame* tintedBox(const QColor& color, QVBoxLayout** body, int alpha)
{
    auto* frame = new QFrame;
    // The selector below depends on this name, so callers that want to mark their box set a
    // property on it instead of renaming it.
    frame->setObjectName(QStringLiteral("importTinted"));
    frame->setStyleSheet(QStringLiteral("#importTinted { background: %1; border: 1px solid %2; border-radius: 8px; }")
                             .arg(importRgba(color, alpha), importRgba(color, 110)));
    auto* column = Box::column(frame, {12, 12, 12, 12}, 6);
    *body = column;
    return frame;
}

// Builds one of two shapes. Without a file name it is a large prompt with a choose button, with
// one it is a compact row with a change button. The test is whether the optional holds a value, so
// an empty string still counts as a chosen file. Both buttons call the same onChoose, which must
// be callable because it is invoked without a check.
QFrame* fileCard(const FileCardState& state, std::function<void()> onChoose)
{
    QVBoxLayout* body = nullptr;
    QFrame* frame = card(QStringLiteral("upload_file"), QStringLiteral("Excel Dosyası Seçimi"), &body);
    // The new name no longer matches the "#importCard" selector set by card, so the same look is
    // given again under the new name. The two style strings have to be kept alike by hand.
    frame->setObjectName(QStringLiteral("importFileCard"));
    frame->setStyleSheet(QStringLiteral("#importFileCard { background: white; border: 1px solid %1; border-radius: 12px; }")
                             .arg(AppColors::border.name()));
    if (!state.fileName) {
        QVBoxLayout* box = nullptr;
        QFrame* area = tintedBox(AppColors::textSecondary, &box, 10);
        box->setAlignment(Qt::AlignHCenter);
        // Replaces the 12 pixel margins from tintedBox to give the empty area more height.
        box->setContentsMargins(16, 24, 16, 24);
        auto* icon = new IconView(QStringLiteral("cloud_upload"), AppColors::textSecondary, 48);
        box->addWidget(icon, 0, Qt::AlignHCenter);
        QLabel* prompt = AppTypography::titleMedium().withColor(AppColors::textPrimary).label(state.prompt);
        prompt->setAlignment(Qt::AlignHCenter);
        box->addWidget(prompt);
        QLabel* hint = AppTypography::bodySmall().withColor(AppColors::textSecondary)
                           .label(QStringLiteral("Desteklenen format: .xlsx (Excel 2007+)"));
        hint->setAlignment(Qt::AlignHCenter);
        box->addWidget(hint);
        BusyButton* choose = filledBusyButton(state.loading ? QStringLiteral("Yükleniyor...") : QStringLiteral("Dosya Seç"),
                                              AppColors::primary, QStringLiteral("folder_open"));
        choose->setObjectName(QStringLiteral("importChooseButton"));
        choose->setBusy(state.loading);
        // Set after setBusy so that the enabled state has the last word: the button can be clicked
        // exactly when nothing is loading.
        choose->setEnabled(!state.loading);
        // The button is also the context object, so the connection ends with it. The lambda holds
        // its own copy of onChoose, since the parameter is gone by the time of a click.
        QObject::connect(choose, &QPushButton::clicked, choose, [onChoose] { onChoose(); });
        box->addWidget(choose, 0, Qt::AlignHCenter);
        body->addWidget(area);
        return frame;
    }
    QVBoxLayout* box = nullptr;
    QFrame* chosen = tintedBox(AppColors::success, &box);
    auto* row = new QHBoxLayout;
    row->addWidget(new IconView(QStringLiteral("check_circle"), AppColors::success, 24));
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QStringLiteral("Seçilen Dosya:")));
    // Reading the optional directly is valid here because the branch above has returned when it
    // was empty.
    QLabel* name = importWrapped(AppTypography::titleSmall().withColor(AppColors::textPrimary).label(*state.fileName));
    name->setObjectName(QStringLiteral("importFileName"));
    names->addWidget(name);
    // The stretch factor gives the names the free width and pushes the change button to the right
    // edge.
    row->addLayout(names, 1);
    auto* change = new QPushButton(QStringLiteral("Değiştir"));
    change->setObjectName(QStringLiteral("importChangeButton"));
    change->setFlat(true);
    change->setCursor(Qt::PointingHandCursor);
    change->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; font-weight: 600; border: none; "
                                         "padding: 6px 10px; } QPushButton:hover { background: rgba(151,0,31,20); } "
                                         "QPushButton:disabled { color: %2; background: transparent; }")
                              .arg(AppColors::primary.name(), AppColors::textSecondary.name()));
    // Locked during loading and during a running import, so the file can't be swapped under an
    // import that is using it.
    change->setEnabled(!state.loading && !state.importing);
    QObject::connect(change, &QPushButton::clicked, change, [onChoose] { onChoose(); });
    row->addWidget(change);
    box->addLayout(row);
    body->addWidget(chosen);
    return frame;
}

// The default onClose is an empty function, which the check below reads as "no close button". The
// box doesn't remove itself on a click; taking it away is up to the callback.
QFrame* errorBox(const QString& text, std::function<void()> onClose)
{
    QVBoxLayout* box = nullptr;
    QFrame* frame = tintedBox(AppColors::error, &box);
    frame->setProperty("importError", true);
    box->addLayout(importHeader(QStringLiteral("error"), QStringLiteral("Hata"), AppColors::error));
    QLabel* message = importWrapped(AppTypography::bodyMedium().withColor(AppColors::textPrimary).label(text));
    message->setObjectName(QStringLiteral("importErrorText"));
    box->addWidget(message);
    if (onClose) {
        BusyButton* close = filledBusyButton(QStringLiteral("Kapat"), AppColors::error, QStringLiteral("close"));
        close->setObjectName(QStringLiteral("importErrorClose"));
        QObject::connect(close, &QPushButton::clicked, close, [onClose] { onClose(); });
        box->addWidget(close, 0, Qt::AlignRight);
    }
    return frame;
}

// Shows the same progress twice, as a bar and as a percentage, with the step and record counts
// below. `progress.progress` is a fraction, where 1.0 means done.
QFrame* progressCard(const ImportProgress& progress)
{
    QVBoxLayout* body = nullptr;
    QFrame* frame = card(QStringLiteral("sync"), QStringLiteral("Import İlerlemesi"), &body);
    auto* bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("importProgressBar"));
    // A scale of 1000 moves the bar in tenths of a percent, which is smoother than whole percents.
    bar->setRange(0, 1000);
    // Clamping comes before scaling because QProgressBar ignores a value outside its range and
    // would keep its old position. A fraction of 0.4567 sets 456, and 1.3 sets 1000.
    bar->setValue(int(std::clamp(progress.progress, 0.0, 1.0) * 1000));
    bar->setTextVisible(false);
    bar->setFixedHeight(8);
    bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 4px; }"
                                      "QProgressBar::chunk { background: %2; border-radius: 4px; }")
                           .arg(AppColors::border.name(), AppColors::success.name()));
    body->addWidget(bar);
    auto* row = new QHBoxLayout;
    QLabel* step = importWrapped(AppTypography::bodyMedium().withColor(AppColors::textPrimary).label(progress.currentStep));
    step->setObjectName(QStringLiteral("importProgressStep"));
    row->addWidget(step, 1);
    // The fraction is cut, not rounded: 0.4567 reads 45% and 0.999 still reads 99%, so 100%
    // doesn't appear before the work is complete. The second percent sign in the pattern has no
    // digit after it, so arg leaves it as text.
    QLabel* percent = AppTypography::titleSmall().withColor(AppColors::success)
                          .label(QStringLiteral("%1%").arg(int(progress.progress * 100)));
    percent->setObjectName(QStringLiteral("importProgressPercent"));
    row->addWidget(percent);
    body->addLayout(row);
    const auto grey = AppTypography::bodySmall().withColor(AppColors::textSecondary);
    QLabel* steps = grey.label(QStringLiteral("Adım %1 / %2").arg(progress.stepNumber).arg(progress.totalSteps));
    steps->setObjectName(QStringLiteral("importProgressSteps"));
    body->addWidget(steps);
    body->addWidget(grey.label(QStringLiteral("%1 / %2 kayıt").arg(progress.recordsProcessed).arg(progress.totalRecords)));
    return frame;
}

// Appends to a layout that may already have content. With 8 texts, a limit of 5 and the word
// "hata" it adds five bullets and then "... ve 3 hata daha"; with exactly 5 texts the closing line
// is left out.
void addBullets(QVBoxLayout* into, const QStringList& texts, int limit, const QString& moreWord, const QColor& color)
{
    const auto style = AppTypography::bodySmall().withColor(color);
    // The list size is a qsizetype and the limit an int, so std::min needs its type spelled out to
    // compile.
    for (int i = 0; i < std::min<qsizetype>(limit, texts.size()); ++i)
        into->addWidget(importWrapped(style.label(QStringLiteral("• ") + texts[i])));
    if (texts.size() > limit)
        into->addWidget(style.withWeight(600).label(
            QStringLiteral("... ve %1 %2 daha").arg(texts.size() - limit).arg(moreWord)));
}

// A success shows the counts and ignores `errors`. A failure lists the errors, and when there are
// none the card holds just its header and the button. onNew is called without a check and must be
// set.
QFrame* resultCard(const ImportResult& result, int maxErrors, std::function<void()> onNew)
{
    QVBoxLayout* body = nullptr;
    // Empty icon and title suppress the standard header; the one added below takes the tone of the
    // outcome.
    QFrame* frame = card({}, {}, &body);
    frame->setProperty("importResult", true);
    const QColor tone = result.success ? AppColors::success : AppColors::error;
    body->addLayout(importHeader(result.success ? QStringLiteral("check_circle") : QStringLiteral("error"),
                                 result.success ? QStringLiteral("Import Başarılı") : QStringLiteral("Import Başarısız"),
                                 tone));
    if (result.success) {
        // The order of this list is the order on screen. The duration is divided by 1000 to show
        // seconds, so it is expected in milliseconds: 4000 reads "4 saniye".
        const QList<std::pair<QString, QString>> rows{
            {QStringLiteral("İşlenen Kayıt"), QString::number(result.processedRecords)},
            {QStringLiteral("Oluşturulan Müşteri"), QString::number(result.createdManagers)},
            {QStringLiteral("Oluşturulan Bina"), QString::number(result.createdBuildings)},
            {QStringLiteral("Oluşturulan Asansör"), QString::number(result.createdElevators)},
            {QStringLiteral("Oluşturulan Sözleşme"), QString::number(result.createdContracts)},
            {QStringLiteral("Süre"), QStringLiteral("%1 saniye").arg(result.duration / 1000)}};
        for (const auto& [label, value] : rows) {
            auto* line = new QHBoxLayout;
            line->addWidget(AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(label));
            line->addStretch(1);
            line->addWidget(AppTypography::titleSmall().withColor(AppColors::textPrimary).label(value));
            body->addLayout(line);
        }
    } else if (!result.errors.isEmpty()) {
        body->addWidget(AppTypography::titleSmall().withColor(AppColors::error).label(QStringLiteral("Hatalar:")));
        addBullets(body, result.errors, maxErrors, QStringLiteral("hata"), AppColors::error);
    }
    BusyButton* again = filledBusyButton(QStringLiteral("Yeni Import"), AppColors::primary, QStringLiteral("refresh"));
    again->setObjectName(QStringLiteral("importNewButton"));
    QObject::connect(again, &QPushButton::clicked, again, [onNew] { onNew(); });
    body->addWidget(again);
    return frame;
}

// The value arrives as finished text, so the caller decides on its formatting. Label and value are
// also stored as properties on the frame, where they can be read without searching its child
// labels.
QFrame* statCard(const QString& icon, const QString& value, const QString& label, const QColor& color)
{
    QVBoxLayout* box = nullptr;
    QFrame* frame = tintedBox(color, &box, 16);
    box->setAlignment(Qt::AlignHCenter);
    box->addWidget(new IconView(icon, color, 22), 0, Qt::AlignHCenter);
    QLabel* number = AppTypography::headlineSmall().withColor(color).label(value);
    number->setAlignment(Qt::AlignHCenter);
    number->setObjectName(QStringLiteral("importStatValue"));
    box->addWidget(number);
    QLabel* caption = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(label);
    caption->setAlignment(Qt::AlignHCenter);
    box->addWidget(caption);
    frame->setProperty("statLabel", label);
    frame->setProperty("statValue", value);
    return frame;
}

// The caller's `enabled` can't override a running import: the button is live only when enabled is
// true and importing is false. While importing, busyText takes the place of the normal caption.
BusyButton* importButton(bool importing, bool enabled, const QString& busyText, std::function<void()> onStart)
{
    BusyButton* start = filledBusyButton(importing ? busyText : QStringLiteral("Import Başlat"), AppColors::success,
                                         QStringLiteral("upload"));
    start->setObjectName(QStringLiteral("importStartButton"));
    start->setSpinnerColor(AppColors::white);
    start->setBusy(importing);
    start->setEnabled(enabled && !importing);
    start->setMinimumHeight(44);
    QObject::connect(start, &QPushButton::clicked, start, [onStart] { onStart(); });
    return start;
}

// The count and the names come from separate fields, and the count decides both whether there is a
// line and whether it ends in dots. A count of 3 with buildings A, B and C gives "Sistemde 3
// yapısı var: A, B...", and a count of 2 drops the dots.
QString systemLine(const CustomerInfo& info)
{
    if (info.buildingCount <= 0)
        return {};
    // mid stops at the end of a shorter list, so one known building or none needs no special case.
    QString names = info.existingBuildings.mid(0, 2).join(QStringLiteral(", "));
    if (info.buildingCount > 2)
        names += QStringLiteral("...");
    // The names go in last, so a percent sign with a digit inside a building name isn't taken for
    // a placeholder.
    return QStringLiteral("Sistemde %1 yapısı var: %2").arg(info.buildingCount).arg(names);
}

// Stacks the name with an optional badge, the phone line, the optional system line and the issues.
// The texts are expected ready for display; the system line has the form that systemLine returns,
// and an empty one takes up no row.
QFrame* customerEntry(const CustomerEntry& entry)
{
    QVBoxLayout* box = nullptr;
    QFrame* frame = tintedBox(entry.tinted ? AppColors::warning : AppColors::success, &box, 14);
    frame->setProperty("importCustomer", entry.name);
    auto* first = new QHBoxLayout;
    first->addWidget(AppTypography::titleSmall().withColor(AppColors::textPrimary).label(entry.name));
    // One badge at most. When a customer is both registered and multiple, registered wins and
    // decides colour, icon and text alike.
    if (entry.registered || entry.multiple) {
        const QColor badge = entry.registered ? AppColors::success : AppColors::info;
        auto* tag = new QFrame;
        tag->setObjectName(QStringLiteral("importBadge"));
        tag->setStyleSheet(QStringLiteral("#importBadge { background: %1; border-radius: 10px; }").arg(badge.name()));
        auto* inner = Box::row(tag, {8, 2, 8, 2}, 4);
        inner->addWidget(new IconView(entry.registered ? QStringLiteral("verified") : QStringLiteral("business"),
                                      AppColors::white, 14));
        inner->addWidget(AppTypography::labelSmall().withColor(AppColors::white)
                             .label(entry.registered ? QStringLiteral("Kayıtlı") : QStringLiteral("Çoklu Yapı")));
        first->addWidget(tag);
    }
    first->addStretch(1);
    box->addLayout(first);
    box->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(entry.phoneLine));
    if (!entry.systemLine.isEmpty())
        box->addWidget(importWrapped(AppTypography::bodySmall().withColor(AppColors::success).label(entry.systemLine)));
    for (const QString& issue : entry.issues)
        box->addWidget(AppTypography::bodySmall().withColor(AppColors::warning).label(QStringLiteral("• ") + issue));
    return frame;
}

// Returns null for an empty list, so the caller must test the result before adding it to a layout.
QFrame* customerCard(const QList<CustomerEntry>& entries)
{
    if (entries.isEmpty())
        return nullptr;
    constexpr int shown = 10;
    QVBoxLayout* body = nullptr;
    QFrame* frame = card(QStringLiteral("people"), QStringLiteral("Önemli Müşteri Bilgileri"), &body);
    for (int i = 0; i < std::min<qsizetype>(shown, entries.size()); ++i)
        body->addWidget(customerEntry(entries[i]));
    // With 13 entries the card shows ten and this line names the other 3; with ten or fewer it is
    // left out.
    if (entries.size() > shown)
        body->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary)
                            .label(QStringLiteral("... ve %1 kayıtlı/çok yapılı müşteri daha").arg(entries.size() - shown)));
    return frame;
}

// Builds the dialog content from top to bottom: icon, processed count, the caller's extra lines in
// their order, then the warnings. onOk must be callable, because the button handler runs it
// without a check.
void showSuccessDialog(QWidget* parent, const ImportResult& result, const QStringList& extraLines,
                       std::function<void()> onOk)
{
    auto* dialog = new AppDialog({.title = QStringLiteral("Import Başarılı"), .dismissible = true, .width = 380}, parent);
    dialog->setObjectName(QStringLiteral("importSuccessDialog"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setSpacing(8);
    column->addWidget(new IconView(QStringLiteral("check_circle"), AppColors::success, 64), 0, Qt::AlignHCenter);
    QStringList lines{QStringLiteral("%1 kayıt başarıyla içe aktarıldı.").arg(result.processedRecords)};
    lines += extraLines;
    for (const QString& line : lines) {
        QLabel* l = AppTypography::bodyMedium().withColor(AppColors::textPrimary).label(line);
        l->setAlignment(Qt::AlignHCenter);
        column->addWidget(l);
    }
    // Shows how many warnings there are, not their texts, and nothing at all when there are none.
    if (!result.warnings.isEmpty()) {
        QLabel* w = AppTypography::bodyMedium().withColor(AppColors::warning)
                        .label(QStringLiteral("Uyarılar: %1").arg(result.warnings.size()));
        w->setAlignment(Qt::AlignHCenter);
        column->addWidget(w);
    }
    dialog->setContent(content);
    dialog->addAction(QStringLiteral("Tamam"), AppDialog::ActionStyle::filled, [dialog, onOk] {
        // the handler lives in the dialog: keep what it needs before the dialog goes
        const std::function<void()> then = onOk;
        // The dialog is accepted before the callback runs, so whatever onOk opens or rebuilds
        // doesn't do so under a dialog that is still open.
        dialog->accept();
        then();
    });
    dialog->openAndForget();
}

} // namespace ImportSections
