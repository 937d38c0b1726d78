/*
 * Produces a maintenance contract as a flat PDF by drawing values over a form template. generate()
 * wraps doGenerate(), which reads the template's widgets with QPDF, gets a table of texts by field
 * name from fieldValues(), and plans the marks of each result page. drawOverlay() paints the plans
 * with Qt into a second PDF, whose pages are then stamped onto the form's pages before the form
 * fields are removed and the file is written to the temporary folder. Elevators or blocks that do
 * not fit their page go to continuation pages. Plans, overlay pages and result pages share one
 * index, so their order must stay equal.
 */
#include "documents/contract_form_pdf.h"

#include "documents/document_assets.h"
#include "documents/number_to_text_converter.h"
#include "documents/report_helpers.h"
#include "enums/elevator_type.h"
#include "platform/core/file_facilities.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"
#include "utils/json_strict.h"
#include "utils/logger.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRegularExpression>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cmath>

namespace ContractFormPdf {

namespace {

// The form's fields take ASCII only: the twelve Turkish letters lose their marks.
QString asciiForm(const QString& text)
{
    // from and to are matched by position, so a letter added to one needs its partner at the same
    // index in the other. "Çağrı" becomes "Cagri"; characters not listed pass unchanged.
    static const QString from = QStringLiteral("çÇğĞıİöÖşŞüÜ");
    static const QString to = QStringLiteral("cCgGiIoOsSuU");
    QString out = text;
    for (QChar& c : out) {
        const qsizetype i = from.indexOf(c);
        if (i >= 0)
            c = to[i];
    }
    return out;
}

// Field name stems of one elevator row; the slot number is appended, as in "blok-alan-3".
// slotTexts() must use the same nine stems, because putSlots() blanks unused slots from this list
// and fills used ones from that table.
const QStringList kSlotPrefixes{"blok-alan-",          "asansor-id-alan-",     "asansor-marka-alan-",
                                "asansor-cins-alan-",  "asansor-kapasite-alan-", "asansor-hiz-alan-",
                                "asansor-durak-alan-", "asansor-halat-alan-",  "asansor-ucret-alan-"};

// Pads with a zero for the day and month fields: 3 gives "03", 12 stays "12".
QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Empty text and the exact text "9123" both count as no value, which makes fieldValues() go on to
// its next choice.
bool realValue(const QString& v)
{
    return !v.isEmpty() && v != QStringLiteral("9123");
}

// Folds line breaks and runs of white space into single spaces, so that an address fits a field
// drawn on one line: "Cad. 5\r\n  Kat 2" becomes "Cad. 5 Kat 2".
QString oneLine(const QString& address)
{
    if (address.isEmpty())
        return address;
    QString s = address;
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    s.replace('\n', ' ');
    s.replace('\r', ' ');
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    s.replace(spaces, QStringLiteral(" "));
    return s.trimmed();
}

QString typeLabel(const QString& type)
{
    // Keys are lower case because the lookup lower-cases the type: "movingPlatform" finds
    // "movingplatform". This table is asked first, so it wins over the enum's display name. The
    // marks are still in place here; slotTexts() passes the label through asciiForm(), which turns
    // "İnsan" into "Insan".
    static const QHash<QString, QString> labels{
        {"passenger", "İnsan"},          {"freight", "Yük"},          {"stretcher", "Sedye"},
        {"food", "Yemek"},               {"hydraulic", "Hidrolik"},   {"escalator", "Yürüyen Merdiven"},
        {"panoramic", "Panoramik"},      {"movingplatform", "Yürüyen Platform"}, {"disabled", "Engelli"}};
    if (type.isEmpty())
        return {};
    if (const auto label = labels.constFind(type.toLower()); label != labels.constEnd())
        return *label;
    // the program's own type codes ("residential", "service", ...) in the
    // words the wizard shows; a Turkish word that is no code stays as written
    if (const std::optional<ElevatorType> code = enumFromName<ElevatorType>(type, Qt::CaseInsensitive))
        return displayName(*code);
    return type;
}

// An absent number leaves the field blank, whereas a stored 0 is printed as "0".
QString wholeText(const QJsonObject& map, const char* key)
{
    const std::optional<qint64> v = Json::optionalInteger(map, key);
    return v ? QString::number(*v) : QString();
}

QString realText(const QJsonObject& map, const char* key)
{
    if (!Json::given(map, key))
        return {};
    const QJsonValue v = map.value(QLatin1String(key));
    if (!v.isDouble())
        Json::throwWrongKind(key, "number", v);
    return numberText(v.toDouble());
}

// The nine texts of one elevator map, by slot field prefix.
QHash<QString, QString> slotTexts(const QJsonObject& map)
{
    return {{"blok-alan-", asciiForm(Json::textOr(map, "blockName", {}))},
            {"asansor-id-alan-", asciiForm(Json::textOr(map, "serialNumber", {}))},
            {"asansor-marka-alan-", asciiForm(Json::textOr(map, "brand", {}))},
            {"asansor-cins-alan-", asciiForm(typeLabel(Json::textOr(map, "type", {})))},
            {"asansor-kapasite-alan-", wholeText(map, "capacity")},
            {"asansor-hiz-alan-", realText(map, "speed")},
            {"asansor-durak-alan-", wholeText(map, "numberOfStops")},
            {"asansor-halat-alan-", Json::textOr(map, "ropeSize", {})},
            {"asansor-ucret-alan-", realText(map, "monthlyFee")}};
}

// Chooses between elevator rows and block rows. An empty list counts as block mode, and a true
// result also guarantees that the optional list may be dereferenced.
bool perElevatorMode(const ContractFormInput& in)
{
    return in.useElevatorSpecs && in.elevatorSpecs && !in.elevatorSpecs->isEmpty();
}

// Values of the slots of one page of slots: elevator maps batch*15+1 … +15.
void putSlots(QHash<QString, QString>& values, const ContractFormInput& in, int batch)
{
    // Requires perElevatorMode(in): the optional is dereferenced without a test.
    const QList<QJsonObject>& maps = *in.elevatorSpecs;
    for (int n = 1; n <= kSlotsPerPage; ++n) {
        // Slot numbers on the form start at 1, list indexes at 0. With 15 slots a page, slot 1 of
        // batch 1 is index 15, the sixteenth elevator.
        const int index = batch * kSlotsPerPage + n - 1;
        if (index >= maps.size()) {
            // Unused slots get empty texts rather than no entry. On the first page a missing key
            // would make doGenerate() log a warning and draw the template's own content.
            for (const QString& p : kSlotPrefixes)
                values.insert(p + QString::number(n), QString());
            continue;
        }
        // A bad map costs only its own slot; the loop goes on with the next elevator. slotTexts()
        // finishes before the first insert, so a failure never leaves a half-filled row.
        try {
            const QHash<QString, QString> texts = slotTexts(maps[index]);
            for (auto it = texts.begin(); it != texts.end(); ++it)
                values.insert(it.key() + QString::number(n), it.value());
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("Error mapping elevator spec at index %1").arg(index), e);
        }
    }
}

void putBlocks(QHash<QString, QString>& values, const ContractFormInput& in, int batch)
{
    for (int n = 1; n <= kBlocksPerPage; ++n) {
        const int index = batch * kBlocksPerPage + n - 1;
        // Unlike putSlots(), the rest of the rows get no entries, so on the first page those
        // fields keep the template's content.
        if (index >= in.blockNames.size())
            break;
        values.insert(QStringLiteral("apartman%1").arg(n),
                      asciiForm(in.buildingName + ' ' + in.blockNames[index]));
        // Empty serials are dropped so that the joined text has no stray commas: "A1", "", "B2"
        // gives "A1, B2".
        QStringList serials;
        for (const QString& s : in.serialNumbersPerBlock.value(index))
            if (!s.isEmpty())
                serials.append(s);
        // Serials, keyed by the block's index in the whole list, win over the ready-made
        // identifier text. The test looks at the unfiltered list, so a block whose serials are all
        // empty gets an empty text, not the identifier.
        if (in.serialNumbersPerBlock.contains(index) && !in.serialNumbersPerBlock.value(index).isEmpty())
            values.insert(QStringLiteral("apartman%1-asansor-id").arg(n), serials.join(QStringLiteral(", ")));
        else if (index < in.elevatorIdentifiersPerBlock.size())
            values.insert(QStringLiteral("apartman%1-asansor-id").arg(n), in.elevatorIdentifiersPerBlock[index]);
    }
}

// The check state of an elevator's gear or motor box: elevator map index.
bool elevatorFlag(const ContractFormInput& in, int index, const char* key)
{
    // Slots past the last elevator land here on a partly filled page, and their boxes stay
    // unticked.
    if (!in.elevatorSpecs || index < 0 || index >= in.elevatorSpecs->size())
        return false;
    // Only a JSON true ticks the box; a missing key, a number or the text "true" does not.
    const QJsonValue v = in.elevatorSpecs->at(index).value(QLatin1String(key));
    return v.isBool() && v.toBool();
}

// What is kept of a template widget, so that planning and drawing need no further QPDF calls. A
// field with several widgets appears once per widget under the same name.
struct Widget {
    QString name;
    bool text = false;
    bool checkBox = false;
    bool checked = false; // the template's state
    QString value;        // the template's text
    QRectF rect;          // points, top-left origin
    // 0 means that the template names no fixed size; drawOverlay() then picks one from the height
    // of the rectangle.
    double fontSize = 0;
};

// The size comes from the page's media box and is also the size of the matching overlay page.
struct TemplatePage {
    QSizeF size;
    QList<Widget> widgets;
};

// One thing to paint on an overlay page. text and fontSize matter only for Text, image only for
// Image; rect is in points from the top left corner.
struct Mark {
    enum Kind { Text, Check, Image } kind;
    QRectF rect;
    QString text;
    double fontSize = 0;
    QImage image;
};

// One page of the result. The same template page appears in several plans when its rows overflow.
struct PagePlan {
    // Index into both pages and pdfPages in doGenerate(), which are filled in the same order.
    int templatePage;
    int batch; // 0 for the template's own page, k for its k-th continuation
    QList<Mark> marks;
};

// Reads the size operand from a default appearance string: "/Helv 12 Tf 0 g" gives 12. A missing
// operator and "0 Tf", which in PDF asks for automatic sizing, both give 0.
double daFontSize(const std::string& da)
{
    static const QRegularExpression tf(QStringLiteral("([0-9.]+)\\s+Tf"));
    const QRegularExpressionMatch m = tf.match(QString::fromStdString(da));
    return m.hasMatch() ? m.captured(1).toDouble() : 0;
}

QString valueFont()
{
    return DocumentFonts::load(QStringLiteral("assets/fonts/Poppins-Regular.ttf"));
}

// A missing or unreadable signature is logged and never stops the contract; the caller gets no
// image and leaves the box blank. who and failure serve only the log.
std::optional<QImage> decodeSignature(const std::optional<QString>& base64, const QString& who, const QString& failure)
{
    if (!base64) {
        Logger::warning(who + QStringLiteral(" imzası bulunamadı (null)"));
        return std::nullopt;
    }
    // Strict decoding fails on a character outside the Base64 alphabet. The default mode would
    // skip it and could yield damaged image bytes.
    const auto decoded = QByteArray::fromBase64Encoding(base64->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    QImage image;
    if (!decoded || !image.loadFromData(*decoded)) {
        Logger::error(failure, QStringLiteral("imza resmi okunamadı"));
        return std::nullopt;
    }
    return image;
}

// plans must not be empty, as the first page size is taken from plans[0] before the loop. The
// result has exactly one page per plan, in the same order.
QByteArray drawOverlay(const QList<PagePlan>& plans, const QList<TemplatePage>& pages)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const QString family = valueFont();
    {
        // The inner scope ends the painter and then the writer before the buffer is read. Without
        // it, buffer.data() could return a PDF that has not been finished.
        QPdfWriter writer(&buffer);
        // At 72 dots per inch one painter unit is one point, so widget rectangles can be used
        // unchanged.
        writer.setResolution(72);
        // Set before the painter starts, because that opens the first page. Zero margins put the
        // origin in the corner of the sheet.
        writer.setPageLayout(QPageLayout(QPageSize(pages[plans[0].templatePage].size, QPageSize::Point),
                                         QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter p(&writer);
        for (int i = 0; i < plans.size(); ++i) {
            if (i > 0) {
                // The new size applies to the page opened next, so it has to be set before
                // newPage().
                writer.setPageSize(QPageSize(pages[plans[i].templatePage].size, QPageSize::Point));
                writer.newPage();
            }
            for (const Mark& m : plans[i].marks) {
                if (m.kind == Mark::Text) {
                    QFont f(family);
                    // Without a fixed size, 70 percent of the height is used, but at most 9: a 10
                    // point high field gives 7, a 20 point high one gives 9.
                    double size = m.fontSize > 0 ? m.fontSize : std::min(9.0, m.rect.height() * 0.7);
                    f.setPointSizeF(size);
                    // Shrinks text that is too wide in half-point steps and stops at 5 even if it
                    // still does not fit. The 4 points taken off the width are the 2 point insets
                    // used by drawText() below.
                    while (size > 5 && QFontMetricsF(f).horizontalAdvance(m.text) > m.rect.width() - 4) {
                        size -= 0.5;
                        f.setPointSizeF(size);
                    }
                    p.setFont(f);
                    p.setPen(Qt::black);
                    p.drawText(m.rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, m.text);
                } else if (m.kind == Mark::Check) {
                    // Leaves 15 percent free on each side, so a 10 by 10 box gives a 7 by 7 tick.
                    // y grows downwards: the line goes from the left side to the bottom, then up
                    // to the top right corner.
                    const QRectF r = m.rect.adjusted(m.rect.width() * 0.15, m.rect.height() * 0.15,
                                                     -m.rect.width() * 0.15, -m.rect.height() * 0.15);
                    QPainterPath tick;
                    tick.moveTo(r.left(), r.top() + r.height() * 0.55);
                    tick.lineTo(r.left() + r.width() * 0.4, r.bottom());
                    tick.lineTo(r.right(), r.top());
                    p.setPen(QPen(Qt::black, std::max(1.0, r.height() * 0.15), Qt::SolidLine, Qt::RoundCap,
                                  Qt::RoundJoin));
                    p.setBrush(Qt::NoBrush);
                    p.drawPath(tick);
                } else {
                    // The image is scaled to fill the widget's rectangle, whatever its own
                    // proportions.
                    p.drawImage(m.rect, m.image);
                }
            }
        }
    }
    return buffer.data();
}

QString doGenerate(const ContractFormInput& in, const QDate& today)
{
    Logger::info(QStringLiteral("Bakım sözleşmesi oluşturuluyor..."));
    QFile file(DocumentAssets::path(QStringLiteral("assets/pdf_templates/sozlesme_form.pdf")));
    if (!file.open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("Sözleşme şablonu okunamadı: ") + file.errorString());
    // QPDF reads from this memory without copying it, so bytes must outlive pdf. Being declared
    // first, it is destroyed last.
    const QByteArray bytes = file.readAll();

    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("sozlesme_form.pdf", bytes.constData(), size_t(bytes.size()));
    QPDFAcroFormDocumentHelper form(pdf);

    // survey of the template's fields
    Logger::info(QStringLiteral("Checking form fields for tl-text field..."));
    // This pass only writes to the log. A missing "tl-text" or missing slot fields give warnings,
    // and generation goes on.
    int position = 0;
    QStringList indexed;
    bool hasTlText = false;
    for (QPDFFormFieldObjectHelper& f : form.getFormFields()) {
        const QString name = QString::fromStdString(f.getFullyQualifiedName());
        const QString kind = f.isText() ? QStringLiteral("text") : f.isCheckbox() ? QStringLiteral("checkbox")
                                                                                   : QStringLiteral("other");
        Logger::info(QStringLiteral("Field %1: Name: %2, Type: %3")
                         .arg(++position).arg(name.isEmpty() ? QStringLiteral("unknown") : name, kind));
        if (name.contains('-') && (name.startsWith("blok-alan-") || name.startsWith("asansor-")))
            indexed.append(name);
        if (name == QStringLiteral("tl-text")) {
            hasTlText = true;
            Logger::info(QStringLiteral("tl-text field found!"));
        }
    }
    Logger::info(QStringLiteral("📊 PDF Template Analysis:"));
    Logger::info(QStringLiteral("  Total fields: %1").arg(position));
    Logger::info(QStringLiteral("  Indexed fields found: %1").arg(indexed.size()));
    if (indexed.isEmpty()) {
        Logger::warning(QStringLiteral("❌ NO indexed elevator fields found in PDF template!"));
        Logger::warning(QStringLiteral("Expected fields like: blok-alan-1, asansor-id-alan-1, etc."));
    }
    if (!hasTlText)
        Logger::warning(QStringLiteral("tl-text field does not exist in the PDF form. Make sure to add it to the template."));

    // the template's pages and widgets
    QPDFPageDocumentHelper pageHelper(pdf);
    // Taken before continuation pages are inserted, so these indexes keep pointing at the
    // template's own pages.
    std::vector<QPDFPageObjectHelper> pdfPages = pageHelper.getAllPages();
    QList<TemplatePage> pages;
    // -1 remains when the template lacks the marker field. It equals no page index, so each page
    // is then planned just once.
    int slotPage = -1;
    int blockPage = -1;
    for (size_t i = 0; i < pdfPages.size(); ++i) {
        QPDFObjectHandle::Rectangle box = pdfPages[i].getMediaBox().getArrayAsRectangle();
        TemplatePage page{QSizeF(box.urx - box.llx, box.ury - box.lly), {}};
        for (QPDFAnnotationObjectHelper& a : form.getWidgetAnnotationsForPage(pdfPages[i])) {
            QPDFFormFieldObjectHelper f = form.getFieldForAnnotation(a);
            const QPDFObjectHandle::Rectangle r = a.getRect();
            Widget w;
            w.name = QString::fromStdString(f.getFullyQualifiedName());
            w.text = f.isText();
            w.checkBox = f.isCheckbox();
            QPDFObjectHandle v = f.getValue();
            // A checkbox value is a name: /Off when clear, and a name chosen by the template when
            // set.
            w.checked = w.checkBox && v.isName() && v.getName() != "/Off";
            w.value = w.text ? QString::fromStdString(f.getValueAsString()) : QString();
            // PDF measures upwards from the bottom, Qt downwards from the top. With the page's top
            // edge at 842, a widget from 780 to 800 gets y = 42 and height 20. Subtracting the
            // box's corner also covers a media box that does not start at zero.
            w.rect = QRectF(r.llx - box.llx, box.ury - r.ury, r.urx - r.llx, r.ury - r.lly);
            w.fontSize = daFontSize(f.getDefaultAppearance());
            // The page with the first slot or block field is the one repeated when rows overflow.
            if (w.name == QStringLiteral("blok-alan-1"))
                slotPage = int(i);
            if (w.name == QStringLiteral("apartman1"))
                blockPage = int(i);
            page.widgets.append(w);
        }
        pages.append(page);
    }

    // the value table
    QHash<QString, QString> values = fieldValues(in, today);
    const bool perElevator = perElevatorMode(in);
    const int elevatorCount = perElevator ? int(in.elevatorSpecs->size()) : 0;
    // Rounds up: with 15 slots, 15 elevators need one page, 16 need two and 31 need three. Block
    // mode uses max() because an empty block list must still give one page.
    const int slotBatches = perElevator ? (elevatorCount + kSlotsPerPage - 1) / kSlotsPerPage : 1;
    const int blockBatches = perElevator ? 1 : std::max(1, int((in.blockNames.size() + kBlocksPerPage - 1) / kBlocksPerPage));
    if (perElevator)
        Logger::info(QStringLiteral("Using NEW elevator specs system for PDF generation (%1 elevators)").arg(elevatorCount));
    else
        Logger::info(QStringLiteral("Using LEGACY elevator system for PDF generation"));

    const std::optional<QImage> customer =
        decodeSignature(in.customerSignature, QStringLiteral("Müşteri"), QStringLiteral("Müşteri imzası eklenirken hata"));
    const std::optional<QImage> technician = decodeSignature(in.technicianSignature, QStringLiteral("Teknisyen"),
                                                             QStringLiteral("Teknisyen imzası eklenirken hata"));
    // Decoded only when given, so that a missing staff signature does not raise the warning of
    // decodeSignature(). It is noted further down, and only if the customer has signed.
    std::optional<QImage> creator;
    if (in.contractCreatorSignature)
        creator = decodeSignature(in.contractCreatorSignature, QStringLiteral("Personel"),
                                  QStringLiteral("Personel imzası eklenirken hata"));
    // Captures the kind of box and the slot number: "asansor-mot-alan-7" gives "mot" and 7.
    static const QRegularExpression flagBox(QStringLiteral("^asansor-(disli|mot)-alan-(\\d+)$"));
    // Wider than perElevator, as it also holds for an empty list. The numbered gear and motor
    // boxes are then cleared instead of keeping the template's state.
    const bool specsGiven = in.useElevatorSpecs && in.elevatorSpecs.has_value();

    // one plan per page of the result, continuations right after their page
    QList<PagePlan> plans;
    int filled = 0;
    for (int t = 0; t < pages.size(); ++t) {
        // Only the page that carries the rows of the current mode is repeated. With 17 elevators
        // and the slots on the second of two pages, the plans are page 0, page 1 and page 1 again
        // as batch 1.
        const int continuations = t == slotPage && perElevator ? slotBatches
                                  : t == blockPage && !perElevator ? blockBatches
                                                                   : 1;
        for (int batch = 0; batch < continuations; ++batch) {
            PagePlan plan{t, batch, {}};
            QHash<QString, QString> batchValues = values;
            if (batch > 0) {
                // A continuation shows its own rows only; names, fees and dates are not repeated,
                // since their keys are gone.
                batchValues.clear();
                if (perElevator)
                    putSlots(batchValues, in, batch);
                else
                    putBlocks(batchValues, in, batch);
            }
            for (const Widget& w : pages[t].widgets) {
                const QRegularExpressionMatch flag = flagBox.match(w.name);
                if (w.checkBox) {
                    // Starts from the template's state, which stands when no rule below applies to
                    // the box.
                    bool checked = w.checked;
                    if (specsGiven && flag.hasMatch()) {
                        // Slot 2 on batch 1 is index 15 + 2 - 1 = 16, the seventeenth elevator.
                        const int index = batch * kSlotsPerPage + flag.captured(2).toInt() - 1;
                        checked = elevatorFlag(in, index, flag.captured(1) == "disli" ? "hasGear" : "hasMotor");
                    } else if (batch > 0) {
                        // Boxes that belong to no slot are ticked on the first copy of the page
                        // only.
                        continue;
                    } else if (specsGiven && !in.elevatorSpecs->isEmpty()
                               && (w.name == "asansor-disli-alan" || w.name == "asansor-mot-alan")) {
                        // The boxes without a number describe the first elevator.
                        checked = elevatorFlag(in, 0, w.name == "asansor-disli-alan" ? "hasGear" : "hasMotor");
                    } else if (w.name == "disli" && !in.useElevatorSpecs) {
                        checked = in.hasGear;
                    } else if (w.name == "mot" && !in.useElevatorSpecs) {
                        checked = in.hasMotor;
                    } else if (QStringList{"mail-talep", "mail_talep", "email-talep", "email_talep"}.contains(w.name)) {
                        checked = in.emailNotificationWanted;
                    } else if (QStringList{"sms-talep", "sms_talep"}.contains(w.name)) {
                        checked = in.smsNotificationWanted;
                    }
                    // A clear box needs no mark, because the widgets themselves are removed from
                    // the result.
                    if (checked)
                        plan.marks.append({Mark::Check, w.rect, {}, 0, {}});
                    continue;
                }
                // Cuts a suffix that starts with '#', so "imza-musteri#2" is handled like
                // "imza-musteri".
                const QString base = w.name.section('#', 0, 0);
                // A null pointer means that the field is not for a signature. A pointer to an
                // empty optional means a signature field with nothing to draw, which must not fall
                // through to the text rules.
                const std::optional<QImage>* image = base == "imza-musteri"     ? &customer
                                                     : base == "imza-teknisyen" ? &technician
                                                     : base == "imza-personel"  ? &creator
                                                                                : nullptr;
                if (image) {
                    if (batch == 0 && image->has_value())
                        plan.marks.append({Mark::Image, w.rect, {}, 0, **image});
                    continue;
                }
                // Fields that are neither checkbox, signature nor text get no mark, and so vanish
                // with their widgets.
                if (!w.text)
                    continue;
                // An entry in the table wins even when its text is empty, which blanks what the
                // template had there. Only a missing entry on the first copy falls back to the
                // template's text; on a continuation the field stays blank.
                const auto it = batchValues.constFind(w.name);
                QString text;
                if (it != batchValues.constEnd()) {
                    text = *it;
                    ++filled;
                } else if (batch == 0) {
                    if (std::any_of(kSlotPrefixes.begin(), kSlotPrefixes.end(),
                                    [&](const QString& p) { return w.name.startsWith(p); }))
                        Logger::warning(QStringLiteral("❌ Indexed elevator field NOT found in formFields: ") + w.name);
                    text = w.value; // a field without a value keeps the template's content
                }
                if (!text.isEmpty())
                    plan.marks.append({Mark::Text, w.rect, text, w.fontSize, {}});
            }
            // The first copy counts as page 1 without a label, so batch 1 of 3 reads "Devam
            // sayfası 2 / 3". On a page 595 points wide the label spans 435 to 565, near the top
            // right corner.
            if (batch > 0)
                plan.marks.append({Mark::Text, QRectF(pages[t].size.width() - 160, 14, 130, 14),
                                   QStringLiteral("Devam sayfası %1 / %2").arg(batch + 1).arg(continuations), 7, {}});
            plans.append(plan);
        }
    }
    Logger::info(QStringLiteral("Text field filling completed: %1 total fields filled").arg(filled));
    if (customer && !in.contractCreatorSignature)
        Logger::info(QStringLiteral("Personel imzası verilmedi; firma yetkilisinin imza alanı boş bırakıldı"));

    // the values drawn on pages of their own, stamped onto the form's pages
    const QByteArray overlayBytes = drawOverlay(plans, pages);
    // overlay and its bytes stay in scope until the writer has finished, since stream data copied
    // into pdf may be read only then.
    QPDF overlay;
    overlay.processMemoryFile("values", overlayBytes.constData(), size_t(overlayBytes.size()));
    std::vector<QPDFPageObjectHelper> overlayPages = QPDFPageDocumentHelper(overlay).getAllPages();

    Logger::info(QStringLiteral("Flattening PDF form fields..."));
    // Pages are laid out completely before the stamping loop starts. Continuations copy the
    // original's contents, so stamping the original earlier would print the first batch's values
    // beneath the later ones.
    std::vector<QPDFPageObjectHelper> result;
    for (int i = 0; i < plans.size(); ++i) {
        QPDFPageObjectHelper original = pdfPages[size_t(plans[i].templatePage)];
        if (plans[i].batch == 0) {
            // Batch 0 comes first for each template page, so result.back() below is the page that
            // a continuation has to follow.
            result.push_back(original);
            continue;
        }
        // The copy is a new page dictionary that still shares the heavy parts, such as content
        // streams. It gets a contents array of its own, so streams added to one page do not show
        // up on the other.
        QPDFObjectHandle copy = original.getObjectHandle().shallowCopy();
        QPDFObjectHandle contents = QPDFObjectHandle::newArray();
        for (QPDFObjectHandle& s : original.getPageContents())
            contents.appendItem(s);
        copy.replaceKey("/Contents", contents);
        copy.removeKey("/Annots");
        QPDFPageObjectHelper page(pdf.makeIndirectObject(copy));
        // false places the page after the reference page, which keeps batches in rising order.
        pageHelper.addPageAt(page, false, result.back());
        result.push_back(page);
    }
    for (size_t i = 0; i < result.size(); ++i) {
        QPDFPageObjectHelper& page = result[i];
        // An object of one QPDF cannot be used directly in another; it has to be copied over
        // first.
        QPDFObjectHandle xobject = pdf.copyForeignObject(overlayPages[i].getFormXObjectForPage());
        // true asks for a copy when the dictionary is shared or inherited, so that the entry added
        // below stays with this page.
        QPDFObjectHandle resources = page.getAttribute("/Resources", true);
        if (!resources.isDictionary()) {
            resources = QPDFObjectHandle::newDictionary();
            page.getObjectHandle().replaceKey("/Resources", resources);
        }
        if (!resources.getKey("/XObject").isDictionary())
            resources.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
        QPDFObjectHandle xobjects = resources.getKey("/XObject");
        // The inner dictionary can be shared even when the outer one is not, so it is copied
        // before it is changed.
        if (xobjects.isIndirect()) {
            xobjects = xobjects.shallowCopy();
            resources.replaceKey("/XObject", xobjects);
        }
        int suffix = 0;
        // A name not yet used by the page's resources, so that the overlay cannot replace one of
        // the form's own pictures.
        const std::string name = resources.getUniqueResourceName("/Fx", suffix);
        xobjects.replaceKey(name, xobject);
        // the overlay page has the form page's size: placed as it is, at the origin
        // the form page's own content may leave its transformation set: wrap it
        page.addPageContents(QPDFObjectHandle::newStream(&pdf, "q\n"), true);
        // The first Q closes the q put in front of the page content; the second pair keeps the
        // overlay's drawing state to itself.
        const std::string place = "Q\nq\n" + name + " Do\nQ\n";
        page.addPageContents(QPDFObjectHandle::newStream(&pdf, place), false);
        // Widgets left in place would paint the template's appearance over the stamped values.
        // Other annotations of the page, such as links, go too.
        page.getObjectHandle().removeKey("/Annots");
    }
    // With the widgets gone, the field tree would point at fields that no page shows; the result
    // can no longer be filled in.
    pdf.getRoot().removeKey("/AcroForm");
    Logger::info(QStringLiteral("PDF form fields flattened successfully"));

    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.write();
    const std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();

    const std::optional<QString> folder = WellKnownFolders::shared().temporary();
    if (!folder)
        throw AppException(QStringLiteral("Geçici klasör bulunamadı"));
    // The name depends on the customer alone, so a second contract for the same name replaces the
    // first file. "Şen" is written as "Sen" in this part.
    const QString path = *folder + '/' + export_files::sanitizeFileName(asciiForm(in.customerName))
                         + QStringLiteral(" - Bakım Sözleşmesi.pdf");
    QFile target(path);
    // The byte count is compared too, so a short write, for example on a full disk, is reported as
    // a failure.
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || target.write(reinterpret_cast<const char*>(out->getBuffer()), qint64(out->getSize())) != qint64(out->getSize()))
        throw AppException(QStringLiteral("Sözleşme dosyası yazılamadı: ") + target.errorString());
    target.close();
    Logger::info(QStringLiteral("Bakım sözleşmesi başarıyla oluşturuldu ve kaydedildi: ") + path);
    return path;
}

} // namespace

// Returns no value for a fee of zero, which fieldValues() prints as free of charge; blank text
// counts as zero. "1250,50" fails the first try and is read as 1250.5 after the comma is replaced,
// while "1.250,50" becomes "1.250.50" and throws. Negative, infinite and NaN input throws as well.
std::optional<double> parseFee(const QString& text)
{
    const QString t = text.trimmed().isEmpty() ? QStringLiteral("0") : text.trimmed();
    bool ok = false;
    double v = t.toDouble(&ok);
    if (!ok)
        v = QString(t).replace(',', '.').toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < 0)
        throw AppException(QStringLiteral("Aylık bakım ücreti okunamadı: \"%1\"").arg(text));
    if (v == 0)
        return std::nullopt;
    return v;
}

// Fees and speeds share this format, so the total and the slot rows write numbers alike.
QString numberText(double value)
{
    return ReportHelpers::shortestNumber(value);
}

QString contractLength(const QDateTime& start, const QDateTime& end)
{
    // Counts full 24-hour days and years of 365 days, and drops remainders: 364 days give "364
    // (gün)", 365 give "1" and 731 give "2". An end before the start gives a negative count of
    // days.
    const qint64 days = start.secsTo(end) / 86400;
    const qint64 years = days >= 0 ? days / 365 : 0;
    if (years > 0)
        return QString::number(years);
    return QStringLiteral("%1 (gün)").arg(days);
}

QHash<QString, QString> fieldValues(const ContractFormInput& in, const QDate& today)
{
    // Keys are the template's field names and must match them exactly. The table serves the first
    // copy of each page; doGenerate() builds the rows of later batches itself.
    QHash<QString, QString> v;
    v["musteri"] = asciiForm(in.customerName);
    v["adres"] = asciiForm(oneLine(in.buildingAddress) + QStringLiteral(", ") + in.district + '/' + in.province);
    v["adet"] = in.elevatorCount.isEmpty() ? QStringLiteral("1") : in.elevatorCount;
    v["marka"] = asciiForm(in.elevatorBrand);
    v["cins"] = asciiForm(in.elevatorType);
    v["durak"] = in.numberOfStops;
    v["kapasite"] = in.capacity;
    v["hiz"] = in.speed;
    v["halat"] = in.ropeSize;
    v["teknisyen"] = asciiForm(in.assignedTechnicianName.value_or(in.technicianName));
    v["belgeno"] = in.documentNumber;
    // A fee that cannot be read throws here and stops the whole contract.
    const std::optional<double> fee = parseFee(in.totalMonthlyFee);
    if (!fee) {
        v["ucret-sayi"] = QStringLiteral("Ücretsiz");
        v["tl-text"] = asciiForm(QStringLiteral("Ücretsiz"));
    } else {
        v["ucret-sayi"] = numberText(*fee);
        try {
            v["tl-text"] = asciiForm(NumberToTextConverter::convertToText(*fee));
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("Toplam ücret metni oluşturulurken hata: "), e);
            v["tl-text"] = asciiForm(QStringLiteral("Sıfır Lira"));
        }
    }
    v["musteri-mail"] = in.customerEmail;
    v["musteri-telefon"] = in.customerPhone;
    v["bina-adi"] = asciiForm(in.buildingName);
    // The customer's identity number comes first, then the building's tax number with a note
    // saying what it is, then a blank. The tax number also fills its own field below, without the
    // note.
    const QString tax = in.buildingTaxNumber.value_or(QString());
    if (realValue(in.customerIdentityNumber))
        v["tc_musteri"] = in.customerIdentityNumber;
    else if (realValue(tax))
        v["tc_musteri"] = tax + QStringLiteral(" (Yapi vergi no)");
    else
        v["tc_musteri"] = QString();
    v["tc_teknisyen"] = in.technicianIdentityNumber.value_or(QString());
    v["vergi_musteri"] = realValue(tax) ? tax : QString();
    v["personel"] = asciiForm(in.contractCreatorName.value_or(in.technicianName));
    v["personel_tc"] = in.contractCreatorIdentity ? *in.contractCreatorIdentity
                                                  : in.technicianIdentityNumber.value_or(QString());
    v["tc_personel"] = v["personel_tc"];
    // The assigned technician's qualification wins over the certificate number, and an empty text
    // counts as missing in both tests.
    if (in.assignedTechnicianQualification && !in.assignedTechnicianQualification->isEmpty()) {
        v["yeterlilik"] = *in.assignedTechnicianQualification;
        Logger::info(QStringLiteral("Using assigned technician qualification: ") + v["yeterlilik"]);
    } else if (in.technicianCertificateNumber && !in.technicianCertificateNumber->isEmpty()) {
        v["yeterlilik"] = *in.technicianCertificateNumber;
        Logger::info(QStringLiteral("Using technician certificate number: ") + v["yeterlilik"]);
    } else {
        v["yeterlilik"] = QStringLiteral("ASR-YTR-000");
        Logger::warning(QStringLiteral("No technician certificate number provided, using default"));
    }
    v["sozlesme-sure"] = contractLength(in.startDate, in.endDate);
    // Splits a date over three fields: for "bitis-tarih" and 5 March 2025 it writes "05" to
    // "bitis-tarih-gun", "03" to "bitis-tarih-ay" and "2025" to "bitis-tarih-yil".
    const auto dateParts = [&](const QString& stem, const QDate& d) {
        v[stem + "-gun"] = twoDigits(d.day());
        v[stem + "-ay"] = twoDigits(d.month());
        v[stem + "-yil"] = QString::number(d.year());
    };
    dateParts("baslangic-tarih", in.startDate.date());
    dateParts("bitis-tarih", in.endDate.date());
    dateParts("sozlesme-yururluluk", today);
    dateParts("sozlesme", today);
    v["sart1"] = asciiForm(in.specialTerms1.value_or(QString()));
    v["sart2"] = asciiForm(in.specialTerms2.value_or(QString()));
    v["sart3"] = asciiForm(in.specialTerms3.value_or(QString()));
    // The first batch goes into the common table, so its rows are looked up like the other fields.
    if (perElevatorMode(in))
        putSlots(v, in, 0);
    else
        putBlocks(v, in, 0);
    return v;
}

// Callers get a single exception type with a readable prefix, whichever std::exception stopped the
// work; the original is logged first.
QString generate(const ContractFormInput& input, const QDate& today)
{
    try {
        return doGenerate(input, today);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Bakım sözleşmesi oluşturulurken hata"), e);
        throw AppException(QStringLiteral("Bakım sözleşmesi oluşturulurken hata: ") + Logger::errorText(e));
    }
}

// The parameters are taken by value because a coroutine keeps them in its own frame, so the
// caller's objects may go away. There is no co_await inside: generate() runs through in one go.
// The clock is read once, so both groups of today's date fields agree.
QCoro::Task<QString> generateMaintenanceContract(ContractFormInput input, ClockFn clock)
{
    co_return generate(input, FirmTime::dateOf(clock()));
}

} // namespace ContractFormPdf
