/*
 * Shows one import run as a header above a stack of four pages: starting, processing, completed
 * and error. The first show event queues the run, and the coroutine hands the work to a
 * ContractImportService, then copies the contract's ids, the PDF and a possible assignment refusal
 * out of the form and the service. The page on screen is not stored anywhere: it is derived from
 * the error, processing and completed members, so code that changes one of them calls redraw()
 * afterwards. The retry button starts the same coroutine again after a failure.
 */
#include "screens/contracts/steps/contract_import_pdf_step.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"

#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "layouts/snack_bar.h"
#include "services/contracts/contract_form_provider.h"
#include "providers/contract_import_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/shades.h"
#include "utils/logger.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QColor kPdfGreen = AppColors::success;
const QColor kPdfGrey = AppColors::textSecondary;

// The sheet has no selector, so it applies to the label itself, and it clears background and
// border to let the card behind show through. color.name() yields #RRGGBB, so an alpha value in
// the given colour is dropped.
QLabel* pdfText(const QString& text, int size, int weight, const QColor& color, QWidget* parent = nullptr,
                bool wrap = false)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(wrap);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3; background: transparent; border: none;")
                             .arg(color.name())
                             .arg(size)
                             .arg(weight));
    return label;
}

// Only sets a minimum height, which keeps a page with little content from collapsing; the centring
// comes from the alignment each caller gives its own layout. Returning the page lets the call sit
// inside addWidget().
QWidget* pdfCentred(QWidget* page, int height)
{
    page->setMinimumHeight(height);
    return page;
}

} // namespace

// The form pointer must not be null, because m_form is bound by dereferencing m_formHold in the
// initializer list. That works only while m_formHold is declared before m_form, as members are
// initialised in the order of their declaration. The header and all four pages are built here
// once; redraw() comes last because it writes to the labels and the stack created above it.
ContractImportPdfStep::ContractImportPdfStep(std::shared_ptr<ContractFormProvider> form, Services services,
                                             QString managerId, std::function<void()> onCompleted, QWidget* parent)
    : ContractWizardStep(parent), m_formHold(std::move(form)), m_form(*m_formHold), m_services(services),
      m_managerId(std::move(managerId)),
      m_onCompleted(std::move(onCompleted))
{
    auto* column = Box::column(this, {0, 0, 0, 0}, 16);

    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("importPdfHeader"));
    // The object name limits the sheet to this frame. Without a selector the border and background
    // would also reach the labels inside, since a Qt style sheet cascades to child widgets and
    // QLabel is itself a QFrame.
    header->setStyleSheet(QStringLiteral("#importPdfHeader { background: white; border-radius: 12px; border: 1px solid %1; }")
                              .arg(AppColors::border.name()));
    auto* headerRow = Box::row(header, {16, 16, 16, 16}, 14);
    m_icon = new QLabel(header);
    m_icon->setFixedSize(48, 48);
    m_icon->setAlignment(Qt::AlignCenter);
    headerRow->addWidget(m_icon);
    auto* texts = new QVBoxLayout;
    m_title = pdfText(QString(), 20, 700, AppColors::primary, header);
    m_title->setObjectName(QStringLiteral("importPdfTitle"));
    m_subtitle = pdfText(QString(), 13, 400, kPdfGrey, header, true);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    headerRow->addLayout(texts, 1);
    column->addWidget(header);

    // The order of the addWidget() calls fixes the page numbers that redraw() uses: 0 starting, 1
    // processing, 2 completed, 3 error. A page inserted between them needs the numbers there
    // changed too.
    m_content = new QStackedWidget(this);
    // starting
    auto* starting = new QWidget;
    (new QVBoxLayout(starting))->addWidget(new LoadingIndicator(30, starting), 0, Qt::AlignCenter);
    m_content->addWidget(pdfCentred(starting, 200));
    // processing
    auto* processing = new QWidget;
    auto* processingColumn = new QVBoxLayout(processing);
    processingColumn->setAlignment(Qt::AlignCenter);
    processingColumn->addWidget(new CircularProgress(36, AppColors::primary, processing), 0, Qt::AlignHCenter);
    processingColumn->addWidget(pdfText(QStringLiteral("Sözleşme import ediliyor..."), 15, 600, AppColors::primary, processing),
                                0, Qt::AlignHCenter);
    QLabel* detail = pdfText(QStringLiteral("Fotoğraflar işleniyor, PDF oluşturuluyor ve veritabanına kaydediliyor"), 13, 400,
                             kPdfGrey, processing, true);
    detail->setAlignment(Qt::AlignCenter);
    processingColumn->addWidget(detail);
    m_content->addWidget(pdfCentred(processing, 200));
    // completed: built when reached
    m_completedPage = new QWidget;
    new QVBoxLayout(m_completedPage);
    m_completedPage->layout()->setContentsMargins(0, 0, 0, 0);
    m_content->addWidget(m_completedPage);
    // error
    auto* error = new QWidget;
    auto* errorColumn = new QVBoxLayout(error);
    errorColumn->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(new IconView(QStringLiteral("error_outline"), AppColors::error, 48, error), 0, Qt::AlignHCenter);
    errorColumn->addWidget(pdfText(QStringLiteral("Import Hatası"), 16, 700, AppColors::error, error), 0, Qt::AlignHCenter);
    m_errorLabel = pdfText(QString(), 13, 400, kPdfGrey, error, true);
    m_errorLabel->setObjectName(QStringLiteral("importPdfError"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(m_errorLabel);
    auto* retry = new QPushButton(AppIcons::icon(QStringLiteral("refresh"), AppColors::white, 18),
                                  QStringLiteral("Tekrar Dene"), error);
    retry->setObjectName(QStringLiteral("importPdfRetry"));
    retry->setCursor(Qt::PointingHandCursor);
    retry->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; "
                                        "padding: 10px 20px; font-weight: 600; }")
                             .arg(AppColors::primary.name()));
    // A retry gets past the guard of processImportAndSave() because the failure path has set
    // m_processing back to false and m_completed is still false. The error has to go as well,
    // since state() puts it before everything else.
    startsRequest(retry, [this] {
        m_error.reset();
        return processImportAndSave();
    });
    errorColumn->addWidget(retry, 0, Qt::AlignHCenter);
    m_content->addWidget(pdfCentred(error, 300));
    column->addWidget(m_content);
    column->addStretch(1);
    redraw();
}

// The order of the tests is the precedence: an error hides the other flags, and a running import
// hides completion. With none of them set the step counts as starting, which covers both the time
// before the first show and the short gap between the show event and the queued run. For example,
// m_processing true with no error gives processing, whatever m_completed says.
ContractImportPdfStep::State ContractImportPdfStep::state() const
{
    if (m_error)
        return State::error;
    if (m_processing)
        return State::processing;
    if (m_completed)
        return State::completed;
    return State::starting;
}

void ContractImportPdfStep::showEvent(QShowEvent* event)
{
    ContractWizardStep::showEvent(event);
    // A widget gets a show event each time it becomes visible again, for instance when the user
    // returns to this step. The flag lets only the first one start the import; after a failure the
    // retry button is the way to run it again.
    if (m_started)
        return;
    m_started = true;
    // after the first frame
    QTimer::singleShot(0, this, [this] { QCoro::connect(processImportAndSave(), this, [] {}); });
}

// Runs at most one import at a time and none after a success, because the guard tests both flags
// before anything is changed. On success it stores the results, sets m_completed and calls the
// completion callback; on an exception it stores the error text and leaves m_completed false, so
// another run is possible. The flags are set before redraw() in both cases, as the page shown
// depends on them.
OwnedTask<void> ContractImportPdfStep::processImportAndSave()
{
    if (m_processing || m_completed)
        co_return;
    QPointer<ContractImportPdfStep> self(this);
    m_processing = true;
    m_error.reset();
    redraw();
    Logger::info(QStringLiteral("Starting import photo processing and database save"));
    std::exception_ptr failure;
    try {
        // the save goes on, with the form, when the step is gone
        const std::shared_ptr<ContractImportService> service = keptByItsTasks<ContractImportService>(
            *m_services.auth, m_formHold, [] {}, m_managerId,
            [self](bool loading) {
                // The service can outlive this widget, so its callbacks hold a QPointer instead of
                // a plain this and do nothing once the step has been destroyed. The flag follows
                // what the service reports, and the redraw shows it at once.
                if (self) {
                    self->m_processing = loading;
                    self->redraw();
                }
            },
            [self](const QString& message) {
                if (self)
                    SnackBar::info(self, message);
            },
            *m_services.client, *m_services.users, *m_services.edge);
        co_await service->processImportPhotosAndSave();
        // A refused technician assignment arrives here as a value after the save has returned
        // normally, not as an exception. The run therefore still ends as completed, with the
        // refusal shown as a warning beside the result.
        m_assignmentFailure = service->assignmentFailure();
        if (const std::optional<QJsonObject> details = m_form.contractDetails()) {
            // A key missing from the JSON object gives an empty string, so the optional can hold a
            // value and still be empty. This is why completedBlock() tests the document number for
            // both. Without any details the ids stay as they were and the run completes all the
            // same.
            m_contractId = details->value(QStringLiteral("contractId")).toString();
            m_documentNumber = details->value(QStringLiteral("documentNumber")).toString();
            Logger::info(QStringLiteral("Contract import completed - ID: ") + m_contractId.value_or(QString()) +
                         QStringLiteral(", Document: ") + m_documentNumber.value_or(QString()));
        }
        // The PDF has to be stored before the redraw() below, because the completed page is built
        // during that call and chooses its content by whether m_pdf holds any bytes.
        m_pdf = m_form.contractPdf();
        m_completed = true;
        m_processing = false;
        redraw();
        // The callback is optional, and calling an empty std::function would throw. It belongs to
        // the opener and may remove this step, so the test after it asks self before the widget is
        // used as the parent of a snack bar.
        if (m_onCompleted)
            m_onCompleted();
        // after the stepper's own word of the import: what is left to do stays on show
        if (m_assignmentFailure && self)
            SnackBar::error(this, QStringLiteral("Teknisyen yapıya atanamadı: ") + *m_assignmentFailure);
        Logger::info(QStringLiteral("Contract import process completed successfully"));
        co_return;
    } catch (...) {
        // Carries the exception out of the handler so that it can be both logged and turned into
        // text for the error page. The success path has already left by co_return, so the lines
        // after the handler run only when something was thrown.
        failure = std::current_exception();
    }
    Logger::error(QStringLiteral("Error in contract import processing"), failure);
    m_error = Logger::errorText(failure);
    m_processing = false;
    redraw();
}

// Builds the success page from the stored results and the form's photo list. The lower part has
// three forms: a PDF preview when there are photos and PDF bytes, a note about the placeholder
// contract when there are no photos, and a waiting text when there are photos but no PDF bytes.
// The caller takes ownership of the returned widget by adding it to a layout.
QWidget* ContractImportPdfStep::completedBlock()
{
    auto* block = new QWidget;
    auto* column = Box::column(block, {0, 0, 0, 0}, 16);
    auto* done = new QFrame(block);
    done->setObjectName(QStringLiteral("importPdfDone"));
    done->setStyleSheet(QStringLiteral("#importPdfDone { background: %1; border: 1px solid %2; border-radius: 12px; }")
                            .arg(AppColors::withOpacity(kPdfGreen, 8).name(QColor::HexArgb), kPdfGreen.name()));
    auto* doneColumn = new QVBoxLayout(done);
    doneColumn->setAlignment(Qt::AlignCenter);
    doneColumn->addWidget(new IconView(QStringLiteral("check_circle"), kPdfGreen, 48, done), 0, Qt::AlignHCenter);
    doneColumn->addWidget(pdfText(QStringLiteral("Başarıyla Tamamlandı!"), 17, 700, kPdfGreen, done), 0, Qt::AlignHCenter);
    if (m_documentNumber && !m_documentNumber->isEmpty())
        doneColumn->addWidget(pdfText(QStringLiteral("Belge No: ") + *m_documentNumber, 13, 400, kPdfGrey, done), 0,
                              Qt::AlignHCenter);
    column->addWidget(done);
    if (m_assignmentFailure) {
        // the contract stands; the building still needs its technician
        auto* refused = new QFrame(block);
        refused->setObjectName(QStringLiteral("importPdfAssignment"));
        refused->setStyleSheet(
            QStringLiteral("#importPdfAssignment { background: #FFF3E0; border: 1px solid #FFB74D; border-radius: 12px; }"));
        auto* line = Box::row(refused, {14, 12, 14, 12}, 12);
        line->addWidget(new IconView(QStringLiteral("warning"), Shades::orange700, 24, refused), 0, Qt::AlignTop);
        QLabel* text = pdfText(QStringLiteral("Teknisyen yapıya atanamadı: ") + *m_assignmentFailure +
                                   QStringLiteral(". Yapının teknisyenini yapı detayından atayabilirsiniz."),
                               13, 500, Shades::orange700, refused, true);
        text->setObjectName(QStringLiteral("importPdfAssignmentText"));
        line->addWidget(text, 1);
        column->addWidget(refused);
    }

    const bool photos = !m_form.contractPhotos().isEmpty();
    if (m_pdf && !m_pdf->isEmpty() && photos) {
        column->addWidget(pdfText(QStringLiteral("Sözleşme PDF Önizlemesi"), 15, 700, AppColors::textPrimary, block));
        column->addWidget(pdfText(QStringLiteral("Yüklenen fotoğraflardan oluşturulan PDF"), 13, 500, kPdfGreen, block));
        auto* frame = new QFrame(block);
        frame->setObjectName(QStringLiteral("importPdfPreview"));
        frame->setStyleSheet(QStringLiteral("#importPdfPreview { background: #F5F5F5; border: 1px solid %1; border-radius: 10px; }")
                                 .arg(AppColors::border.name()));
        frame->setFixedHeight(400);
        auto* frameColumn = Box::column(frame, {4, 4, 4, 4});
        auto* document = new QPdfDocument(frame);
        auto* buffer = new QBuffer(frame);
        // The data must be set before open(), since QBuffer ignores setData() while it is open.
        // QPdfDocument goes on reading from the device after load(), so the buffer is a child of
        // the frame and lives on after this method instead of being a local object.
        buffer->setData(*m_pdf);
        buffer->open(QIODevice::ReadOnly);
        document->load(buffer);
        auto* view = new QPdfView(frame);
        view->setDocument(document);
        view->setPageMode(QPdfView::PageMode::MultiPage);
        view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
        frameColumn->addWidget(view);
        column->addWidget(frame);
    } else if (!photos) {
        auto* info = new QFrame(block);
        info->setObjectName(QStringLiteral("importPdfInfo"));
        info->setStyleSheet(QStringLiteral("#importPdfInfo { background: %1; border-radius: 12px; }")
                                .arg(AppColors::withOpacity(AppColors::primary, 8).name(QColor::HexArgb)));
        auto* infoColumn = new QVBoxLayout(info);
        infoColumn->setAlignment(Qt::AlignCenter);
        infoColumn->addWidget(new IconView(QStringLiteral("info_outline"), AppColors::primary, 36, info), 0, Qt::AlignHCenter);
        infoColumn->addWidget(pdfText(QStringLiteral("Sözleşme Bilgisi"), 15, 700, AppColors::primary, info), 0, Qt::AlignHCenter);
        QLabel* text =
            pdfText(QStringLiteral("Fotoğraf yüklenmedi, yer tutucu sözleşme kullanıldı"), 13, 400, kPdfGrey, info, true);
        text->setAlignment(Qt::AlignCenter);
        infoColumn->addWidget(text);
        infoColumn->addWidget(pdfText(QStringLiteral("Belge No: ") + m_documentNumber.value_or(QString()), 13, 600,
                                      AppColors::primary, info),
                              0, Qt::AlignHCenter);
        column->addWidget(info);
    } else {
        auto* waiting = new QWidget(block);
        auto* waitingColumn = new QVBoxLayout(waiting);
        waitingColumn->addWidget(new IconView(QStringLiteral("picture_as_pdf"), AppColors::withOpacity(AppColors::primary, 40),
                                              64, waiting),
                                 0, Qt::AlignHCenter);
        waitingColumn->addWidget(pdfText(QStringLiteral("PDF oluşturuluyor..."), 13, 400, kPdfGrey, waiting), 0,
                                 Qt::AlignHCenter);
        column->addWidget(waiting);
    }
    return block;
}

// Brings the header and the stack in line with state(). It can be called at any time after
// construction and as often as needed, because each case sets its own title, subtitle and page and
// relies on nothing left by the previous one.
void ContractImportPdfStep::redraw()
{
    const State shown = state();
    const bool completed = shown == State::completed;
    const QColor accent = completed ? kPdfGreen : AppColors::primary;
    m_icon->setPixmap(AppIcons::pixmap(completed ? QStringLiteral("check_circle") : QStringLiteral("picture_as_pdf"), accent, 28));
    m_icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;")
                              .arg(AppColors::withOpacity(accent, 10).name(QColor::HexArgb)));
    // Replaces the whole sheet given by pdfText(), so size and weight have to be repeated here
    // along with the new colour.
    m_title->setStyleSheet(QStringLiteral("color: %1; font-size: 20px; font-weight: 700; border: none; background: transparent;")
                               .arg(accent.name()));
    switch (shown) {
    case State::processing:
        m_title->setText(QStringLiteral("Sözleşme Import Ediliyor..."));
        m_subtitle->setText(QStringLiteral("Fotoğraflar işleniyor ve sözleşme kaydediliyor..."));
        m_content->setCurrentIndex(1);
        break;
    case State::completed: {
        m_title->setText(QStringLiteral("Sözleşme Import Edildi"));
        m_subtitle->setText(QStringLiteral("Sözleşme başarıyla import edildi ve veritabanına kaydedildi"));
        QLayout* layout = m_completedPage->layout();
        // Empties the page before a new block goes in; otherwise each further redraw in the
        // completed state would stack another copy below the first. takeAt() only detaches the
        // item, so the widget and the layout item are deleted separately.
        while (QLayoutItem* item = layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        layout->addWidget(completedBlock());
        m_content->setCurrentIndex(2);
        break;
    }
    case State::error:
        m_title->setText(QStringLiteral("Sözleşme Import"));
        m_subtitle->setText(QStringLiteral("Sözleşme import işlemi başlatılıyor"));
        m_errorLabel->setText(m_error.value_or(QString()));
        m_content->setCurrentIndex(3);
        break;
    case State::starting:
        m_title->setText(QStringLiteral("Sözleşme Import"));
        m_subtitle->setText(QStringLiteral("Sözleşme import işlemi başlatılıyor"));
        m_content->setCurrentIndex(0);
        break;
    }
}
