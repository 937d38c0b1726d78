/*
 * Builds the issue form as a header plus a list of drawing blocks and leaves layout, photos and
 * saving to ServiceFormFrame. The section helpers take their wording and values from
 * ServiceFormContent and wrap them in form_blocks, so they decide only arrangement and colours.
 * body puts the sections in order, header fills the top of the form, and generateIssuePdf packs
 * both into a ServiceFormJob with the media and the message texts. Nothing is kept between calls.
 */
#include "documents/issue_pdf_service.h"

#include "documents/service_form_content.h"

namespace fb = form_blocks;
namespace content = ServiceFormContent;

namespace {

QList<FormBlockPtr> infoRows(const QList<content::InfoRow>& rows)
{
    QList<FormBlockPtr> out;
    for (const content::InfoRow& r : rows)
        out.append(fb::infoRow(r.label, r.value, r.colour));
    return out;
}

FormBlockPtr summarySection(const Issue& issue, const std::optional<User>& technician)
{
    QList<FormBlockPtr> children;
    // Label, text and both spacers are added together, so an issue without a description leaves no
    // gap above the rows.
    if (!issue.description.isEmpty())
        children << fb::text(QStringLiteral("Arıza Açıklaması:"), 8, Qt::black, true) << fb::spacer(2)
                 << fb::text(issue.description, 8, Qt::black) << fb::spacer(6);
    children.append(infoRows(content::issueSummaryRows(issue, technician)));
    return fb::section(QStringLiteral("Arıza Özeti"), children);
}

FormBlockPtr partsSection(const Issue& issue)
{
    QList<FormBlockPtr> children;
    // One row per part. The figures are right-aligned; quantity and unit price are grey, and the
    // total is black to stand out.
    for (const content::PartRow& p : content::issuePartRows(issue))
        children.append(fb::row({{p.name},
                                 {p.quantity, 40, Qt::AlignRight, ServiceFormStyle::labelGrey},
                                 {p.unitPrice, 45, Qt::AlignRight, ServiceFormStyle::labelGrey},
                                 {p.total, 50, Qt::AlignRight, Qt::black, true}},
                                4, 3));
    // A dash stands in when no parts were replaced, so the section does not appear with a bare
    // title.
    if (children.isEmpty())
        children.append(fb::text(QStringLiteral("-"), 8, ServiceFormStyle::placeholderGrey));
    return fb::section(QStringLiteral("Değiştirilen Malzemeler"), children);
}

FormBlockPtr costSection(const Issue& issue)
{
    // Rows are picked by position below, so issueCostRows must return at least four, in the order
    // they are to appear: the first, a rule, the second and third, a rule, the fourth. Further
    // rows would not be shown.
    const QList<content::InfoRow> rows = content::issueCostRows(issue);
    const auto rowAt = [&rows](int i) { return fb::infoRow(rows.at(i).label, rows.at(i).value, rows.at(i).colour); };
    // One rule block is placed twice in the list; both places share the same object through the
    // pointer.
    const FormBlockPtr rule = fb::rule(ServiceFormStyle::ruleGrey, 1, 4);
    return fb::section(QStringLiteral("Maliyet Bilgisi"),
                       {rowAt(0), rule, rowAt(1), rowAt(2), rule, rowAt(3), fb::spacer(6),
                        fb::text(QStringLiteral("* KDV dahil değildir"), 7, ServiceFormStyle::smallPrintGrey)});
}

FormBlockPtr notesSection(const Issue& issue)
{
    // Only a missing value brings the dash; whatever text issueNotes does return is drawn
    // unchanged.
    const std::optional<QString> notes = content::issueNotes(issue);
    return fb::section(QStringLiteral("Arıza Çözüm Açıklaması"),
                       {notes ? fb::text(*notes, 8, Qt::black)
                              : fb::text(QStringLiteral("-"), 8, ServiceFormStyle::placeholderGrey)});
}

} // namespace

ServiceFormHeader IssuePdfService::header(const Issue& issue, const Elevator& elevator,
                                          const std::optional<Customer>& customer)
{
    ServiceFormHeader h;
    h.title = QStringLiteral("Asansör Arıza Formu");
    h.number = content::formNumber(issue.id);
    h.buildingName = elevator.buildingName;
    h.address = elevator.address;
    // Without a customer the three contact fields keep the defaults of ServiceFormHeader.
    if (customer) {
        h.customerName = customer->fullName;
        h.customerPhone = customer->phone;
        h.customerEmail = customer->email;
    }
    return h;
}

QList<FormBlockPtr> IssuePdfService::body(const Issue& issue, const Elevator& elevator,
                                          const std::optional<User>& technician)
{
    QList<FormBlockPtr> blocks{
        fb::columns({fb::elevatorInfoSection(elevator), summarySection(issue, technician)}, 10, 0, false),
        fb::spacer(10)};
    // A missing checklist and an empty one are treated alike: section and spacer are both left
    // out, so the gap between the neighbouring sections is not doubled.
    const QList<ChecklistItem> checklist = issue.checklistItems.value_or(QList<ChecklistItem>());
    if (!checklist.isEmpty())
        blocks << fb::checklistSection(checklist) << fb::spacer(10);
    blocks << fb::columns({partsSection(issue), costSection(issue)}, 10, 120) << fb::spacer(10) << notesSection(issue);
    return blocks;
}

// The models are taken by value so that the coroutine owns them while it is suspended. fetcher is
// a plain pointer and is not owned here: when one is given, it must stay alive until the task has
// finished.
QCoro::Task<std::optional<QString>> IssuePdfService::generateIssuePdf(Issue issue, Elevator elevator,
                                                                      std::optional<Customer> customer,
                                                                      QList<MaintenanceMedia> media,
                                                                      std::optional<User> technician,
                                                                      ExportEnvironment env, PhotoFetcher* fetcher)
{
    // Filled by position, so the order has to follow the fields of ServiceFormJob; several
    // neighbours are strings, and swapping two would still compile. Header and body are built
    // right here, before anything is awaited.
    ServiceFormJob job{QStringLiteral("IssuePdfService"),
                       header(issue, elevator, customer),
                       body(issue, elevator, technician),
                       std::move(media),
                       QStringLiteral("Ariza_Raporu_"),
                       QStringLiteral("Issue PDF generation cancelled by user"),
                       QStringLiteral("Issue PDF generated successfully: "),
                       QStringLiteral("Error generating issue PDF: ")};
    co_return co_await ServiceFormFrame::generate(std::move(job), std::move(env), fetcher);
}
