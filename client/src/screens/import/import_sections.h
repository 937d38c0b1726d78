#pragma once

#include "models/import_models.h"

#include <QFrame>
#include <QString>

#include <functional>

class BusyButton;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

// The parts both Excel import screens show: the file card, the error box, the
// progress card, the result card, the success dialog and the customer
// entries. Each is built anew from the screen's state.
namespace ImportSections {

// A white card with a header line (icon and title) over its body.
QFrame* card(const QString& icon, const QString& title, QVBoxLayout** body);
// A box tinted with `color` and framed in it.
QFrame* tintedBox(const QColor& color, QVBoxLayout** body, int alpha = 20);

struct FileCardState {
    QString prompt;           // "Excel dosyasını seçin"
    std::optional<QString> fileName;
    bool loading = false;
    bool importing = false;
};
// "Dosya Seç" / "Değiştir" run onChoose.
QFrame* fileCard(const FileCardState& state, std::function<void()> onChoose);

// The red box of a failure; with onClose a "Kapat" button.
QFrame* errorBox(const QString& text, std::function<void()> onClose = {});

QFrame* progressCard(const ImportProgress& progress);

// Success: the counts; failure: the first maxErrors errors. "Yeni Import" runs onNew.
QFrame* resultCard(const ImportResult& result, int maxErrors, std::function<void()> onNew);

// A value over its label, framed in colour.
QFrame* statCard(const QString& icon, const QString& value, const QString& label, const QColor& color);

// "Import Başlat", or "İmport Ediliyor..." busy; enabled as given.
BusyButton* importButton(bool importing, bool enabled, const QString& busyText, std::function<void()> onStart);

struct CustomerEntry {
    QString name;
    bool registered = false;
    bool multiple = false;
    QString phoneLine;   // "<phone> - <n> yapı (Excel'de)"
    QString systemLine;  // "Sistemde ..." or empty
    QStringList issues;
    bool tinted = false; // orange instead of green
};
QFrame* customerEntry(const CustomerEntry& entry);
// "Önemli Müşteri Bilgileri": the first ten entries and how many more; none without entries.
QFrame* customerCard(const QList<CustomerEntry>& entries);
// "Sistemde <n> yapısı var: <first two>..." or empty.
QString systemLine(const CustomerInfo& info);

// "Import Başarılı" with the processed count, the extra lines and the warning
// count; "Tamam" closes it and runs onOk, a click beside it only closes it.
void showSuccessDialog(QWidget* parent, const ImportResult& result, const QStringList& extraLines,
                       std::function<void()> onOk);

// "• <text>" lines of the first `limit` texts and the "... ve <n> <word> daha" line.
void addBullets(QVBoxLayout* into, const QStringList& texts, int limit, const QString& moreWord, const QColor& color);

} // namespace ImportSections
