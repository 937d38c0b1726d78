/*
 * Builds the maintenance form as a header plus drawing blocks and hands them to ServiceFormFrame,
 * which makes and saves the document. Wording and rows come from ServiceFormContent; the helpers
 * here arrange them into sections, with a dash where there is nothing to show. Related issues need
 * a layout of their own, so IssueCardBlock measures and paints them itself. body sets the order of
 * the sections, and generateMaintenancePdf combines header, body, media and messages into one job.
 */
#include "documents/maintenance_pdf_service.h"

#include "documents/service_form_content.h"

namespace fb = form_blocks;
namespace content = ServiceFormContent;
using Style = ServiceFormStyle;

namespace {

// One issue found during the visit: title and status badge, two lines of its
// description and its report time, in a white card.
class IssueCardBlock : public FormBlock {
public:
    // The argument has been moved from by the time the body runs, so the text blocks must be built
    // from m_card and not from card.
    explicit IssueCardBlock(content::IssueCard card) : m_card(std::move(card))
    {
        m_description = fb::text(m_card.description, 7, Style::labelGrey, false, Qt::AlignLeft, 2);
        m_reported = fb::text(m_card.reported, 6, Style::smallPrintGrey);
    }
    // kPad is the space inside the border on each side, kBelow the gap under the card, and
    // kBadgeGap the least distance between title and badge.
    static constexpr double kPad = 6, kBelow = 6, kBadgeGap = 6;

    double badgeWidth(PdfCanvas& canvas, const Style& style) const
    {
        // The badge text is drawn centred, so the extra 8 leaves 4 free on its left and on its
        // right.
        return canvas.textWidth(style.font(7, true), m_card.badge) + 8;
    }
    double badgeHeight(PdfCanvas& canvas, const Style& style) const { return canvas.lineHeight(style.font(7, true)) + 3; }
    double titleWidth(PdfCanvas& canvas, const Style& style, double inner) const
    {
        // The title gets what the badge leaves over: with an inner width of 188 and a badge of 38
        // that is 188 - 38 - 6 = 144. The floor of 1 keeps the wrap width positive when a long
        // badge fills a narrow card.
        return std::max(1.0, inner - badgeWidth(canvas, style) - kBadgeGap);
    }
    double topLine(PdfCanvas& canvas, const Style& style, double inner) const
    {
        // The taller of wrapped title and badge sets the height, so the description starts below
        // both even when a one-line title is lower than the badge.
        return std::max(canvas.wrap(style.font(8, true), m_card.title, titleWidth(canvas, style, inner)).height(),
                        badgeHeight(canvas, style));
    }
    double cardHeight(PdfCanvas& canvas, const Style& style, double width) const
    {
        // Adds up the same pieces that draw steps through; the gaps of 3 and 2 must be changed in
        // both places, or the text no longer fits its border. With a top line of 14, a description
        // of 16 and a report time of 8, this gives 12 + 14 + 3 + 16 + 2 + 8 = 55. An empty
        // description counts as 0, but both gaps remain.
        const double inner = width - 2 * kPad;
        const double description = m_card.description.isEmpty() ? 0 : m_description->height(canvas, style, inner);
        return 2 * kPad + topLine(canvas, style, inner) + 3 + description + 2 + m_reported->height(canvas, style, inner);
    }
    double height(PdfCanvas& canvas, const Style& style, double width) const override
    {
        // Includes the gap beneath the card, so cards stacked on each other do not touch: a card
        // of 55 claims 61.
        return cardHeight(canvas, style, width) + kBelow;
    }
    void draw(PdfCanvas& canvas, const Style& style, const QRectF& area) const override
    {
        // The border uses cardHeight, not the height of the area, which leaves kBelow free at the
        // bottom. The height is worked out from the width of the area, so that must be the width
        // the block was measured with.
        const QRectF box(area.left(), area.top(), area.width(), cardHeight(canvas, style, area.width()));
        canvas.drawRoundedRect(box, 3, Qt::white, Style::ruleGrey, 0.5);
        const QRectF inner = box.adjusted(kPad, kPad, -kPad, -kPad);
        const QFont titleFont = style.font(8, true);
        const double tw = titleWidth(canvas, style, inner.width());
        // Wrapped with the same font and width as in topLine, so the lines drawn are the ones that
        // were measured.
        const WrappedText title = canvas.wrap(titleFont, m_card.title, tw);
        canvas.drawLines(QRectF(inner.left(), inner.top(), tw, title.height()), Qt::AlignLeft, titleFont, Qt::black,
                         title);
        const double bw = badgeWidth(canvas, style), bh = badgeHeight(canvas, style);
        const QRectF badge(inner.right() - bw, inner.top(), bw, bh);
        // A copy of the status colour at 20 per cent opacity fills the badge, while its text keeps
        // the full colour and stays readable on the tint.
        QColor background = m_card.colour;
        background.setAlphaF(0.2);
        canvas.drawRoundedRect(badge, 2, background, QColor(), 0);
        canvas.drawText(badge, Qt::AlignCenter, style.font(7, true), m_card.colour, m_card.badge);
        // From here on y runs down the card. It starts under the taller of title and badge and
        // moves on by the description's height only if there is one.
        double y = inner.top() + topLine(canvas, style, inner.width()) + 3;
        if (!m_card.description.isEmpty()) {
            const double h = m_description->height(canvas, style, inner.width());
            m_description->draw(canvas, style, QRectF(inner.left(), y, inner.width(), h));
            y += h;
        }
        y += 2;
        m_reported->draw(canvas, style,
                         QRectF(inner.left(), y, inner.width(), m_reported->height(canvas, style, inner.width())));
    }

private:
    content::IssueCard m_card;
    FormBlockPtr m_description, m_reported;
};

FormBlockPtr placeholder() { return fb::text(QStringLiteral("-"), 8, Style::placeholderGrey); }

FormBlockPtr summarySection(const Maintenance& m, const std::optional<User>& technician)
{
    QList<FormBlockPtr> children;
    // A missing description is turned into an empty one, so a single test leaves out label, text
    // and spacers in both cases.
    const QString description = m.description.value_or(QString());
    if (!description.isEmpty())
        children << fb::text(QStringLiteral("Bakım Açıklaması:"), 8, Qt::black, true) << fb::spacer(2)
                 << fb::text(description, 8, Qt::black) << fb::spacer(4);
    for (const content::InfoRow& r : content::maintenanceSummaryRows(m, technician))
        children.append(fb::infoRow(r.label, r.value, r.colour));
    return fb::section(QStringLiteral("Bakım Özeti"), children);
}

FormBlockPtr relatedIssuesSection(const std::optional<QList<Issue>>& issues)
{
    QList<FormBlockPtr> cards;
    // The optional list is passed on as it is, both here and for the section title, so
    // relatedIssueCards and relatedIssuesTitle decide what a missing list means. If no cards
    // result, the dash takes their place.
    for (const content::IssueCard& card : content::relatedIssueCards(issues))
        cards.append(std::make_shared<IssueCardBlock>(card));
    if (cards.isEmpty())
        cards.append(placeholder());
    return fb::section(content::relatedIssuesTitle(issues), {fb::stack(cards, 30)});
}

FormBlockPtr replacedPartsSection(const Maintenance& m)
{
    QList<FormBlockPtr> rows;
    for (const content::ReplacedRow& r : content::maintenancePartRows(m)) {
        QList<form_blocks::RowCell> cells{{r.name}};
        // A part without a quantity gets a row with its name alone rather than an empty second
        // cell.
        if (!r.quantity.isEmpty())
            cells.append({r.quantity, -1, Qt::AlignRight, Style::labelGrey});
        rows.append(fb::row(cells, 6, 3));
    }
    if (rows.isEmpty())
        rows.append(placeholder());
    return fb::section(QStringLiteral("Değiştirilen Malzemeler"), {fb::stack(rows, 30)});
}

FormBlockPtr notesColumn(const QString& title, const std::optional<QString>& text)
{
    // Missing and empty notes look the same on the form: the heading stays and a dash follows.
    // Both columns therefore keep their place even if only one has text.
    const bool empty = !text || text->isEmpty();
    return fb::stack({fb::text(title, 8, Qt::black, true), fb::spacer(2),
                      empty ? placeholder() : fb::text(*text, 8, Qt::black)});
}

FormBlockPtr notesSection(const Maintenance& m)
{
    return fb::section(QStringLiteral("Notlar"),
                       {fb::columns({notesColumn(QStringLiteral("Teknisyen Notları"), m.notes),
                                     notesColumn(QStringLiteral("Sonraki Bakım İçin Notlar"), m.nextMaintenanceNotes)},
                                    12)});
}

} // namespace

ServiceFormHeader MaintenancePdfService::header(const Maintenance& maintenance, const Elevator& elevator,
                                                const std::optional<Building>& building)
{
    ServiceFormHeader h;
    h.title = QStringLiteral("Asansör Bakım Formu");
    h.number = content::formNumber(maintenance.id);
    h.buildingName = elevator.buildingName;
    h.address = elevator.address;
    // Both the building and its manager may be missing, and the building must be tested first. The
    // manager fills the customer fields of the form; without one they keep their defaults.
    if (building && building->manager) {
        h.customerName = building->manager->fullName;
        h.customerPhone = building->manager->phone;
        h.customerEmail = building->manager->email;
    }
    return h;
}

QList<FormBlockPtr> MaintenancePdfService::body(const Maintenance& maintenance, const Elevator& elevator,
                                                const std::optional<QList<Issue>>& relatedIssues,
                                                const std::optional<User>& technician)
{
    QList<FormBlockPtr> blocks{
        fb::columns({fb::elevatorInfoSection(elevator), summarySection(maintenance, technician)}, 10),
        fb::spacer(10)};
    // The spacer belongs to the checklist and is left out with it, so only one gap of 10 remains
    // between the sections around it.
    if (!maintenance.checklist.isEmpty())
        blocks << fb::checklistSection(maintenance.checklist) << fb::spacer(10);
    blocks << fb::columns({relatedIssuesSection(relatedIssues), replacedPartsSection(maintenance)}, 10)
           << fb::spacer(10) << notesSection(maintenance);
    return blocks;
}

// Arguments are held by value because the coroutine may be suspended long after the caller's own
// objects are gone. fetcher is only passed through, so a given one has to outlive the task.
QCoro::Task<std::optional<QString>>
MaintenancePdfService::generateMaintenancePdf(Maintenance maintenance, Elevator elevator,
                                              std::optional<Building> building, QList<MaintenanceMedia> media,
                                              std::optional<QList<Issue>> relatedIssues,
                                              std::optional<User> technician, ExportEnvironment env,
                                              PhotoFetcher* fetcher)
{
    // The initialisers run in the order written and must match the fields of ServiceFormJob. Only
    // media is moved from; the other models are still read by header and body.
    ServiceFormJob job{QStringLiteral("MaintenancePdfService"),
                       header(maintenance, elevator, building),
                       body(maintenance, elevator, relatedIssues, technician),
                       std::move(media),
                       QStringLiteral("Bakim_Raporu_"),
                       QStringLiteral("Maintenance PDF generation cancelled by user"),
                       QStringLiteral("Maintenance PDF generated successfully: "),
                       QStringLiteral("Error generating maintenance PDF: ")};
    co_return co_await ServiceFormFrame::generate(std::move(job), std::move(env), fetcher);
}
