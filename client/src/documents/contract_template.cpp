/*
 * Builds the blank contract form in two passes. Qt paints the wording, lines and boxes of three
 * pages into a PDF held in memory, then qpdf adds a form field for each rectangle recorded while
 * painting. write() drives both passes and hands one Form to the three page functions in turn, so
 * the field list grows in drawing order. Positions are points from the top of the page and are
 * turned to PDF's bottom-left origin only when the fields are made. The code that fills the form
 * finds fields by name, so a name changed here must change there too.
 */
#include "documents/contract_template.h"

#include "utils/app_exception.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace ContractTemplate {

namespace {

// A4 in points. write() sets 72 units per inch and no margins, so these sizes, the painter's
// coordinates and the PDF's own units agree.
constexpr double kWidth = 595.28;
constexpr double kHeight = 841.89;

// One spot to fill, noted while painting and turned into a widget by write(). The page counts from
// 0 and indexes the pages of the painted PDF; checkBox decides between a button and a text field.
struct Field {
    int page;
    QString name;
    QRectF rect; // points, top-left origin
    bool checkBox = false;
};

// Draws an input and records its Field from the same numbers, so the visible line or box and the
// form field cannot drift apart. Holds the painter by reference, which must outlive it.
class Form {
public:
    Form(QPainter& p, const QString& family, const QString& boldFamily) : m_p(p), m_family(family), m_bold(boldFamily) {}

    QList<Field> fields;
    // Copied into each Field as it is appended. write() has to raise it along with newPage(), or
    // fields would land on an earlier page.
    int page = 0;

    // Without a width the text may run to 40 points from the right edge: at x = 40 that is 595.28
    // - 40 - 40 = 515.28. The text is centred in a rectangle 1.6 times the font size high (14.4
    // for size 9), so y is the top of that rectangle, not the baseline.
    void text(double x, double y, const QString& t, double size = 9, bool bold = false, int flags = Qt::AlignLeft,
              double width = 0)
    {
        QFont f(bold ? m_bold : m_family);
        f.setPointSizeF(size);
        if (bold)
            f.setBold(true);
        m_p.setFont(f);
        m_p.setPen(Qt::black);
        const QRectF r(x, y, width > 0 ? width : kWidth - x - 40, size * 1.6);
        m_p.drawText(r, flags | Qt::AlignVCenter, t);
    }
    // Sets no pen, so the colour is the one the call before left: black after text(), grey after
    // field() or box().
    void paragraph(double x, double y, double width, double height, const QString& t, double size = 8)
    {
        QFont f(m_family);
        f.setPointSizeF(size);
        m_p.setFont(f);
        m_p.drawText(QRectF(x, y, width, height), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, t);
    }
    void heading(double y, const QString& t)
    {
        m_p.fillRect(QRectF(40, y, kWidth - 80, 16), QColor(0xEE, 0xEE, 0xEE));
        text(44, y + 1, t, 9, true);
    }
    // Draws only the bottom edge as a writing line, while the recorded rectangle covers the full
    // height above it.
    void field(const QString& name, double x, double y, double w, double h = 15)
    {
        m_p.setPen(QPen(QColor(0x99, 0x99, 0x99), 0.5));
        m_p.setBrush(Qt::NoBrush);
        m_p.drawLine(QPointF(x, y + h), QPointF(x + w, y + h));
        fields.append({page, name, QRectF(x, y, w, h)});
    }
    // Draws all four edges where field() draws one; for write() the result is a text field just
    // the same.
    void box(const QString& name, double x, double y, double w, double h)
    {
        m_p.setPen(QPen(QColor(0x66, 0x66, 0x66), 0.6));
        m_p.setBrush(Qt::NoBrush);
        m_p.drawRect(QRectF(x, y, w, h));
        fields.append({page, name, QRectF(x, y, w, h)});
    }
    // A size 8 label is 12.8 high, so starting it 2 points above the box puts its middle at y +
    // 4.4, close to the box's middle at y + 5. The table on page two passes an empty label, as its
    // column titles name the boxes.
    void check(const QString& name, double x, double y, const QString& label)
    {
        m_p.setPen(QPen(Qt::black, 0.7));
        m_p.setBrush(Qt::NoBrush);
        m_p.drawRect(QRectF(x, y, 10, 10));
        fields.append({page, name, QRectF(x, y, 10, 10), true});
        if (!label.isEmpty())
            text(x + 14, y - 2, label, 8);
    }
    // The field starts where the label's width ends: a label at 44 that is 150 wide puts the field
    // at 194.
    void labelled(const QString& label, const QString& name, double x, double y, double labelWidth, double fieldWidth)
    {
        text(x, y, label, 8, false, Qt::AlignLeft, labelWidth);
        field(name, x + labelWidth, y, fieldWidth);
    }

private:
    QPainter& m_p;
    QFont m_family;
    QFont m_bold;
};

// Moves y down section by section, so a row added in one section pushes down all that follows. The
// last field ends at 767 of 841.89, which leaves about 75 points; nothing here continues on a new
// page.
void pageOne(Form& f)
{
    f.text(40, 36, QStringLiteral("ASANSÖR PERİYODİK BAKIM VE ONARIM SÖZLEŞMESİ"), 15, true, Qt::AlignHCenter,
           kWidth - 80);
    f.text(380, 66, QStringLiteral("Belge No:"), 8, false, Qt::AlignLeft, 50);
    f.field(QStringLiteral("belgeno"), 430, 66, 125);

    double y = 96;
    f.heading(y, QStringLiteral("1. TARAFLAR"));
    y += 22;
    const QList<QPair<QString, QString>> parties{
        {QStringLiteral("Müşteri (Yönetici) Adı Soyadı"), "musteri"},
        {QStringLiteral("Müşteri T.C. Kimlik No"), "tc_musteri"},
        {QStringLiteral("Yapı Vergi No"), "vergi_musteri"},
        {QStringLiteral("Müşteri E-posta"), "musteri-mail"},
        {QStringLiteral("Müşteri Telefon"), "musteri-telefon"},
        {QStringLiteral("Yapı Adı"), "bina-adi"},
        {QStringLiteral("Yapı Adresi"), "adres"},
        {QStringLiteral("Firma Yetkilisi"), "personel"},
        {QStringLiteral("Firma Yetkilisi T.C. Kimlik No"), "personel_tc"},
        {QStringLiteral("Sorumlu Teknisyen"), "teknisyen"},
        {QStringLiteral("Teknisyen T.C. Kimlik No"), "tc_teknisyen"},
        {QStringLiteral("Teknisyen Yeterlilik Belge No"), "yeterlilik"},
    };
    for (const auto& [label, name] : parties) {
        // 44 + 150 + 361 = 555, which lines the fields up with the right end of the heading bars
        // at 555.28.
        f.labelled(label, name, 44, y, 150, 361);
        y += 20;
    }

    y += 8;
    f.heading(y, QStringLiteral("2. ASANSÖR BİLGİLERİ"));
    y += 22;
    f.labelled(QStringLiteral("Asansör Adedi"), "adet", 44, y, 90, 150);
    f.labelled(QStringLiteral("Marka"), "marka", 300, y, 70, 185);
    y += 20;
    f.labelled(QStringLiteral("Cinsi"), "cins", 44, y, 90, 150);
    f.labelled(QStringLiteral("Kapasite (kg)"), "kapasite", 300, y, 70, 185);
    y += 20;
    f.labelled(QStringLiteral("Hız (m/s)"), "hiz", 44, y, 90, 150);
    f.labelled(QStringLiteral("Durak Sayısı"), "durak", 300, y, 70, 185);
    y += 20;
    f.labelled(QStringLiteral("Halat Ölçüsü"), "halat", 44, y, 90, 150);
    f.check(QStringLiteral("disli"), 304, y + 3, QStringLiteral("Dişli"));
    f.check(QStringLiteral("mot"), 380, y + 3, QStringLiteral("Motorlu"));
    y += 28;

    f.heading(y, QStringLiteral("3. BEDEL VE SÜRE"));
    y += 22;
    f.labelled(QStringLiteral("Aylık Bakım Ücreti (TL)"), "ucret-sayi", 44, y, 150, 120);
    y += 20;
    f.labelled(QStringLiteral("Yazıyla"), "tl-text", 44, y, 150, 361);
    y += 20;
    // Makes three fields from one stem, such as "baslangic-tarih-gun", "baslangic-tarih-ay" and
    // "baslangic-tarih-yil". It captures y by reference and moves it to the next row itself, so no
    // step follows its calls.
    const auto dateRow = [&](const QString& label, const QString& stem) {
        f.text(44, y, label, 8, false, Qt::AlignLeft, 150);
        f.field(stem + "-gun", 194, y, 30);
        f.text(226, y, "/", 8, false, Qt::AlignLeft, 8);
        f.field(stem + "-ay", 236, y, 30);
        f.text(268, y, "/", 8, false, Qt::AlignLeft, 8);
        f.field(stem + "-yil", 278, y, 50);
        y += 20;
    };
    dateRow(QStringLiteral("Başlangıç Tarihi"), "baslangic-tarih");
    dateRow(QStringLiteral("Bitiş Tarihi"), "bitis-tarih");
    f.labelled(QStringLiteral("Sözleşme Süresi (Yıl)"), "sozlesme-sure", 44, y, 150, 120);
    y += 20;
    dateRow(QStringLiteral("Yürürlük Tarihi"), "sozlesme-yururluluk");

    y += 8;
    f.heading(y, QStringLiteral("4. BİLDİRİM TERCİHLERİ"));
    y += 24;
    f.check(QStringLiteral("mail-talep"), 48, y, QStringLiteral("Bakım ve arıza bildirimlerini e-posta ile almak istiyorum."));
    y += 18;
    f.check(QStringLiteral("sms-talep"), 48, y, QStringLiteral("Bakım ve arıza bildirimlerini SMS ile almak istiyorum."));
    y += 22;

    f.heading(y, QStringLiteral("5. ÖZEL ŞARTLAR"));
    y += 22;
    for (const char* name : {"sart1", "sart2", "sart3"}) {
        f.field(QString::fromLatin1(name), 44, y, 511);
        y += 20;
    }
}

void pageTwo(Form& f)
{
    f.text(40, 36, QStringLiteral("EK-1: BAKIMI YAPILACAK ASANSÖRLER"), 13, true, Qt::AlignHCenter, kWidth - 80);
    // A null prefix marks a column of check boxes; the others get text fields named prefix + row
    // number.
    struct Col {
        const char* title;
        const char* prefix;
        double width;
    };
    // The widths add up to 513. With the 18 points of the number column the table runs from 40 to
    // 571 on a page 595.28 wide, so a wider column has to take its space from another.
    const QList<Col> cols{{"Blok", "blok-alan-", 62},          {"Kimlik No", "asansor-id-alan-", 78},
                          {"Marka", "asansor-marka-alan-", 62}, {"Cinsi", "asansor-cins-alan-", 58},
                          {"Kapasite", "asansor-kapasite-alan-", 44}, {"Hız", "asansor-hiz-alan-", 34},
                          {"Durak", "asansor-durak-alan-", 32},  {"Halat", "asansor-halat-alan-", 38},
                          {"Dişli", nullptr, 26},                 {"Mot.", nullptr, 26},
                          {"Ücret", "asansor-ucret-alan-", 53}};
    double y = 70;
    double x = 40;
    f.text(x, y, "No", 7, true, Qt::AlignHCenter, 18);
    x += 18;
    for (const Col& c : cols) {
        f.text(x, y, QString::fromUtf8(c.title), 7, true, Qt::AlignHCenter, c.width);
        x += c.width;
    }
    y += 16;
    // The 15 rows here and the 5 block lines below are the counts that kSlotsPerPage and
    // kBlocksPerPage state in ContractFormPdf, so each pair has to change together. Numbers in the
    // field names start at 1.
    for (int n = 1; n <= 15; ++n, y += 20) {
        x = 40;
        f.text(x, y, QString::number(n), 7, false, Qt::AlignHCenter, 18);
        x += 18;
        for (const Col& c : cols) {
            // The inset of 1 point on each side keeps the lines of neighbouring columns 2 points
            // apart. The two check box columns are told apart by title, so the text "Dişli" must
            // stay the same in cols and here; otherwise both columns would be named
            // "asansor-mot-alan-<n>".
            if (c.prefix)
                f.field(QString::fromLatin1(c.prefix) + QString::number(n), x + 1, y + 2, c.width - 2);
            else if (QString::fromUtf8(c.title) == QStringLiteral("Dişli"))
                f.check(QStringLiteral("asansor-disli-alan-%1").arg(n), x + 8, y + 4, QString());
            else
                f.check(QStringLiteral("asansor-mot-alan-%1").arg(n), x + 8, y + 4, QString());
            x += c.width;
        }
    }
    y += 16;
    f.heading(y, QStringLiteral("BLOK LİSTESİ"));
    y += 22;
    for (int n = 1; n <= 5; ++n, y += 20) {
        f.text(44, y, QStringLiteral("%1.").arg(n), 8, false, Qt::AlignLeft, 16);
        f.field(QStringLiteral("apartman%1").arg(n), 60, y, 220);
        f.text(290, y, QStringLiteral("Asansörler:"), 8, false, Qt::AlignLeft, 55);
        f.field(QStringLiteral("apartman%1-asansor-id").arg(n), 345, y, 210);
    }
}

void pageThree(Form& f)
{
    f.text(40, 36, QStringLiteral("GENEL ŞARTLAR"), 13, true, Qt::AlignHCenter, kWidth - 80);
    const QStringList clauses{
        QStringLiteral("1. Yüklenici, sözleşme kapsamındaki asansörlerin aylık periyodik bakımını Asansör Bakım ve "
                       "İşletme Yönetmeliği hükümlerine uygun olarak yapar ve her bakımı kayıt altına alır."),
        QStringLiteral("2. Bakım sırasında tespit edilen ve değişmesi gereken parçalar müşteriye bildirilir; parça "
                       "bedelleri aylık bakım ücretine dahil değildir."),
        QStringLiteral("3. Arıza bildirimleri yedi gün yirmi dört saat alınır; sıkışma durumlarında en kısa sürede "
                       "müdahale edilir."),
        QStringLiteral("4. Aylık bakım ücreti her ayın ilk on günü içinde ödenir. Ücretlere KDV dahil değildir."),
        QStringLiteral("5. Taraflardan biri sözleşmeyi otuz gün önceden yazılı bildirimle feshedebilir."),
        QStringLiteral("6. Bu sözleşmeden doğan uyuşmazlıklarda yapının bulunduğu yer mahkemeleri yetkilidir."),
    };
    double y = 70;
    for (const QString& c : clauses) {
        // Each clause moves y by a fixed 34 points whatever the length of its text, so a longer
        // wording may need a larger step to stay clear of the next one. Six clauses take y from 70
        // to 274.
        f.paragraph(44, y, 507, 40, c, 8.5);
        y += 34;
    }
    y += 10;
    f.text(44, y, QStringLiteral("Sözleşme Tarihi"), 8, false, Qt::AlignLeft, 150);
    // dateRow() is local to pageOne(), so its layout is spelled out here; the names are those it
    // would build from the stem "sozlesme".
    f.field("sozlesme-gun", 194, y, 30);
    f.text(226, y, "/", 8, false, Qt::AlignLeft, 8);
    f.field("sozlesme-ay", 236, y, 30);
    f.text(268, y, "/", 8, false, Qt::AlignLeft, 8);
    f.field("sozlesme-yil", 278, y, 50);
    y += 40;
    const QList<QPair<QString, QString>> signers{{QStringLiteral("MÜŞTERİ"), "imza-musteri"},
                                                 {QStringLiteral("SORUMLU TEKNİSYEN"), "imza-teknisyen"},
                                                 {QStringLiteral("FİRMA YETKİLİSİ"), "imza-personel"}};
    double x = 44;
    // Boxes 160 wide at a step of 178 start at 44, 222 and 400. The title takes the 18 points
    // above its box.
    for (const auto& [title, name] : signers) {
        f.text(x, y, title, 9, true, Qt::AlignHCenter, 160);
        f.box(name, x, y + 18, 160, 80);
        x += 178;
    }
}

} // namespace

// Fonts are registered first and the output file comes last, so a font that cannot be loaded
// leaves the file at path untouched.
void write(const QString& path, const QString& fontFile, const QString& boldFontFile)
{
    // The id is -1 for a file Qt cannot use as a font. QFont wants a family name, so the names are
    // looked up from the ids.
    const int regular = QFontDatabase::addApplicationFont(fontFile);
    const int bold = QFontDatabase::addApplicationFont(boldFontFile);
    if (regular < 0 || bold < 0)
        throw AppException(QStringLiteral("Yazı tipi okunamadı"));
    const QString family = QFontDatabase::applicationFontFamilies(regular).value(0);
    const QString boldFamily = QFontDatabase::applicationFontFamilies(bold).value(0);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QList<Field> fields;
    {
        // The PDF in the buffer is complete only after painter.end(), and this block closes
        // painter and writer before the buffer is read. The fields are copied out because form
        // ends with the block.
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        writer.setTitle(QStringLiteral("Asansör Bakım Sözleşmesi"));
        QPainter painter(&writer);
        Form form(painter, family, boldFamily);
        pageOne(form);
        writer.newPage();
        form.page = 1;
        pageTwo(form);
        writer.newPage();
        form.page = 2;
        pageThree(form);
        painter.end();
        fields = form.fields;
    }
    // QPDF reads from this memory without copying it, so base has to live until out.write() is
    // done.
    const QByteArray base = buffer.data();

    QPDF pdf;
    pdf.processMemoryFile("template", base.constData(), size_t(base.size()));
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
    QPDFObjectHandle all = QPDFObjectHandle::newArray();
    for (const Field& f : fields) {
        QPDFObjectHandle page = pages.at(size_t(f.page)).getObjectHandle();
        const QRectF& r = f.rect;
        // One dictionary serves as form field and page annotation. It is made indirect so that
        // /Annots and /Fields refer to the same object. /F 4 is the flag that lets the widget
        // print.
        QPDFObjectHandle w = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Widget /F 4 >>"));
        w.replaceKey("/T", QPDFObjectHandle::newUnicodeString(f.name.toStdString()));
        // Flips the y axis, as PDF counts from the bottom: "belgeno" from 66 to 81 below the top
        // becomes 760.89 to 775.89 above the bottom.
        w.replaceKey("/Rect", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(
                                  r.left(), kHeight - r.bottom(), r.right(), kHeight - r.top())));
        w.replaceKey("/P", page);
        // A check box starts with both its value /V and its displayed state /AS off. The 4 in /MK
        // is the check mark in ZapfDingbats, and size 0 in /DA leaves the font size to the viewer.
        if (f.checkBox) {
            w.replaceKey("/FT", QPDFObjectHandle::newName("/Btn"));
            w.replaceKey("/V", QPDFObjectHandle::newName("/Off"));
            w.replaceKey("/AS", QPDFObjectHandle::newName("/Off"));
            w.replaceKey("/MK", QPDFObjectHandle::parse("<< /CA (4) >>"));
            w.replaceKey("/DA", QPDFObjectHandle::newString("/ZaDb 0 Tf 0 g"));
        } else {
            w.replaceKey("/FT", QPDFObjectHandle::newName("/Tx"));
            w.replaceKey("/DA", QPDFObjectHandle::newString("/Helv 9 Tf 0 g"));
        }
        // The painted pages may have no /Annots yet, so the first field of a page makes the array.
        if (!page.hasKey("/Annots"))
            page.replaceKey("/Annots", QPDFObjectHandle::newArray());
        page.getKey("/Annots").appendItem(w);
        all.appendItem(w);
    }
    // /Helv and /ZaDb must match the names in the fields' /DA strings, since a viewer looks those
    // fonts up in /DR.
    QPDFObjectHandle form = QPDFObjectHandle::parse(
        "<< /DR << /Font << /Helv << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> "
        "/ZaDb << /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >> >> >> /DA (/Helv 0 Tf 0 g) >>");
    form.replaceKey("/Fields", all);
    pdf.getRoot().replaceKey("/AcroForm", pdf.makeIndirectObject(form));
    QPDFWriter out(pdf, path.toLocal8Bit().constData());
    // Gives the file a fixed /ID, so that part stays equal from run to run.
    out.setStaticID(true);
    out.write();
}

} // namespace ContractTemplate
