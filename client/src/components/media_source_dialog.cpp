/*
 * Lets the user pick a media source and carries the pick as the dialog's result code: a clicked
 * row calls choose, which ends the dialog, and sourceOf turns the code back into a source.
 * DialogQuestion wraps that round trip in a coroutine.
 */
#include "components/media_source_dialog.h"

#include "components/question_dialog.h"
#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

MediaSourceDialog::MediaSourceDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Medya Kaynağını Seçin"));
    setObjectName(QStringLiteral("mediaSourceDialog"));
    auto* column = Box::column(this, {20, 20, 20, 12}, 4);
    column->addWidget(AppTypography::titleMedium().label(QStringLiteral("Medya Kaynağını Seçin"), this));
    const struct {
        const char* icon;
        const char* label;
        MediaSource source;
    } rows[] = {
        {"camera_alt", "Kamera (Fotoğraf)", MediaSource::cameraPhoto},
        {"videocam", "Kamera (Video)", MediaSource::cameraVideo},
        {"photo_library", "Galeri (Fotoğraf)", MediaSource::galleryPhoto},
        {"video_library", "Galeri (Video)", MediaSource::galleryVideo},
    };
    for (const auto& row : rows) {
        auto* frame = new ClickableFrame(this);
        frame->setObjectName(QStringLiteral("source_") + enumName(row.source));
        auto* line = Box::row(frame, {8, 10, 8, 10}, 16);
        line->addWidget(new IconView(QString::fromLatin1(row.icon), AppColors::primary, 24, frame));
        line->addWidget(AppTypography::bodyLarge().label(QString::fromUtf8(row.label), frame), 1);
        // A copy of the value, as the lambda runs after the local `rows` array is gone.
        const MediaSource source = row.source;
        connect(frame, &ClickableFrame::clicked, this, [this, source] { choose(source); });
        column->addWidget(frame);
    }
}

std::optional<MediaSource> MediaSourceDialog::sourceOf(int resultCode)
{
    // Code 3 gives the source of index 2; 0 and codes beyond the four rows give none. A fifth
    // source needs this bound raised.
    if (resultCode < 1 || resultCode > 4)
        return std::nullopt;
    return MediaSource(resultCode - 1);
}

namespace {
class DialogQuestion final : public MediaSourceQuestion {
public:
    QCoro::Task<std::optional<MediaSource>> ask(QObject* context) override
    {
        // A context that is null or no widget casts to null, and the dialog is then made without a
        // parent.
        const int result = co_await runDialog(new MediaSourceDialog(qobject_cast<QWidget*>(context)));
        co_return MediaSourceDialog::sourceOf(result);
    }
};
} // namespace

MediaSourceQuestion& MediaSourceDialog::question()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid.
    static DialogQuestion question;
    return question;
}
