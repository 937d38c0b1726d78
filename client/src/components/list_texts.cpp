/*
 * Fills a list's options and an export's messages with Turkish texts made from one noun, and
 * offers the two export actions; nothing is kept between calls.
 */
#include "components/list_texts.h"

#include "components/list_export.h"

#include <QLocale>

void nameListRows(ListScreenView::Options& o, const QString& noun, const QString& emptyIcon)
{
    const QString lower = QLocale(QLocale::Turkish).toLower(noun);
    // The noun is captured by value, as the options outlive this call, and is appended after
    // arg(), so a percent sign in it is left alone.
    o.countText = [noun](int n) { return QStringLiteral("%1 ").arg(n) + noun; };
    o.loadingText = [lower](int shown, int total) {
        return QStringLiteral("%1 / %2 ").arg(shown).arg(total) + lower + QStringLiteral(" yüklendi");
    };
    o.empty = {emptyIcon, noun + QStringLiteral(" Bulunamadı"),
               QStringLiteral("Arama kriterlerinize uygun ") + lower + QStringLiteral(" bulunamadı.")};
    o.mobileSearchHint = noun + QStringLiteral(" Ara...");
    o.mobileEmpty = noun + QStringLiteral(" bulunamadı");
    o.mobileEmptyFiltered = o.mobileEmpty;
}

QList<ListAction> exportActions(const std::function<void(bool excel)>& run)
{
    return {{QStringLiteral("PDF"), QStringLiteral("picture_as_pdf"), [run] { run(false); }},
            {QStringLiteral("Excel"), QStringLiteral("table_view"), [run] { run(true); }}};
}

void nameExportRows(ListExportFile& file, const QString& noun)
{
    const QString lower = QLocale(QLocale::Turkish).toLower(noun);
    file.emptyText = QStringLiteral("Çıktı alınacak ") + lower + QStringLiteral(" bulunamadı");
    file.unit = lower + QStringLiteral(" işlendi");
    file.preparing = noun + QStringLiteral(" verileri hazırlanıyor...");
    file.processing = noun + QStringLiteral(" verileri işleniyor...");
}
