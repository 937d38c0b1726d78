#pragma once

#include "documents/document_assets.h"
#include "documents/export_outcome.h"
#include "documents/pdf_canvas.h"
#include "models/checklist_item.h"
#include "models/elevator.h"
#include "models/maintenance_media.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class PhotoFetcher;

// The firm's identity in the service-form header and the e-mail domain of
// its own addresses, which is never printed for a customer (configuration:
// the environment keys below, empty ones keep the defaults). The display
// domain of the customers' phone-made addresses is hidden as well.
struct CompanyIdentity {
    QString name;
    QString headOfficeAddress;
    QString headOfficePhones; // phones and fax, one line
    QString branchName;       // the labels "<branch> Şube" and "<branch> Tel"
    QString branchAddress;
    QString branchPhones;
    QString emailAndWeb;
    QStringList hiddenEmailDomains; // besides the phone display domain

    static CompanyIdentity defaults();
    // COMPANY_NAME, COMPANY_HEAD_OFFICE_ADDRESS, COMPANY_HEAD_OFFICE_PHONES,
    // COMPANY_BRANCH_NAME, COMPANY_BRANCH_ADDRESS, COMPANY_BRANCH_PHONES,
    // COMPANY_EMAIL_AND_WEB, COMPANY_HIDDEN_EMAIL_DOMAINS (comma separated).
    static CompanyIdentity fromEnvironment(const QHash<QString, QString>& environment);
    static const CompanyIdentity& current();
    static void setCurrent(const CompanyIdentity& identity);
};

// The colours and fonts the frame and the form bodies share.
struct ServiceFormStyle {
    QString regular; // both from "assets/fonts/arial.ttf"
    QString bold;
    static const QColor brand, sectionBackground, ruleGrey, labelGrey, smallPrintGrey, placeholderGrey, red, blue,
        orange, deepOrange, purple, green;
    QFont font(double points, bool isBold = false) const { return PdfCanvas::font(isBold ? bold : regular, points, isBold); }
};

// One block of a form's body, laid out top to bottom. A block measures
// itself for a width and draws into the area it is given (which may be taller,
// as when blocks stand side by side).
class FormBlock {
public:
    virtual ~FormBlock() = default;
    virtual double height(PdfCanvas& canvas, const ServiceFormStyle& style, double width) const = 0;
    virtual void draw(PdfCanvas& canvas, const ServiceFormStyle& style, const QRectF& area) const = 0;
};
using FormBlockPtr = std::shared_ptr<const FormBlock>;

namespace form_blocks {

FormBlockPtr spacer(double points);
// A wrapped paragraph.
FormBlockPtr text(const QString& text, double points, const QColor& color, bool bold = false,
                  Qt::Alignment alignment = Qt::AlignLeft);
// Label grey 8 on the left, value bold 8 right-aligned in the rest, 3 points below.
FormBlockPtr infoRow(const QString& label, const QString& value, const QColor& valueColor = Qt::black);
// A section box: background, 0.5-point brand border, radius 4, padding 8, the title and 6 points.
FormBlockPtr section(const QString& title, QList<FormBlockPtr> children, double minHeight = 0);
// Blocks side by side in equal widths, all as tall as the tallest.
FormBlockPtr columns(QList<FormBlockPtr> blocks, double gap, double minHeight = 0);
// "Asansör Bilgileri"
FormBlockPtr elevatorInfoSection(const Elevator& elevator);
// "Kontrol Listesi (n)" with its badges and two columns of items.
FormBlockPtr checklistSection(const QList<ChecklistItem>& items);
// "Fotoğraflar (n)": three columns of square, cover-cropped photos (at most six).
FormBlockPtr photosSection(const QList<QImage>& photos);

} // namespace form_blocks

// What the page header of a form shows besides the company block.
struct ServiceFormHeader {
    QString title;  // "Asansör Arıza Formu", "Asansör Bakım Formu"
    QString number; // after "No: "
    QString buildingName;
    QString address;
    QString customerName;
    QString customerPhone;
    QString customerEmail;
};

// The frame both service forms share: A4 portrait with 24-point margins, the
// header with the company block and logo on every page, the footer
// "Oluşturulma: ..." / "Sayfa n / N" (N counting the photo pages), the body
// blocks continued on new pages, and the photo pages.
class ServiceFormFrame {
public:
    static constexpr double kMargin = 24;
    static constexpr int kMaxMediaItems = 6;

    // "assets/fonts/arial.ttf" for both faces (its bold cut, Roboto-Bold.ttf, when
    // present); throws when arial.ttf is unreadable.
    static ServiceFormStyle loadFonts();
    // "assets/images/qorin_pdf.png"; none (logged under the service's name) when it cannot be read.
    static std::optional<QImage> loadLogo(const QString& serviceName);
    // The photos among the first six media items, fetched one after another.
    static QCoro::Task<QList<QImage>> loadPhotos(QList<MaintenanceMedia> media, PhotoFetcher* fetcher = nullptr);

    static QByteArray render(const ServiceFormHeader& header, const QList<FormBlockPtr>& body,
                             const QList<QImage>& photos, const ServiceFormStyle& style,
                             const std::optional<QImage>& logo, const QDateTime& now,
                             const CompanyIdentity& company = CompanyIdentity::current());

    // prefix + number part + "_" + dd_MM_yyyy_HH_mm + ".pdf", cleaned.
    static QString fileName(const QString& prefix, const QString& numberPart, const QDateTime& now);
    // Through "PDF'yi kaydet"; cancelled: nothing written; a failing dialog: <documents>/Downloads.
    static QCoro::Task<ExportOutcome> downloadFile(QByteArray bytes, QString fileName, ExportEnvironment env = {});

    static bool isPrintableEmail(const QString& email, const CompanyIdentity& company = CompanyIdentity::current());
    static QString elevatorTypeText(ElevatorType type);
};
