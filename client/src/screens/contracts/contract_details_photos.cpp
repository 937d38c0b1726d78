// The pages of a paper contract on its details screen: the photos the import
// stored as the contract's files, in page order, each opened full screen.
#include "screens/contracts/contract_details_screen.h"

#include "layouts/box_layouts.h"
#include "components/detail_card.h"
#include "layouts/snack_bar.h"
#include "services/contract_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/logger.h"
#include "utils/turkish_number.h"
#include "widgets/contract_photo_upload_widget.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// "1,5 MB" or "320 KB"; nothing when the size is not known.
QString contractPhotoSize(const std::optional<qint64>& bytes)
{
    // A stored size of 0 is still shown, as "0 KB". From 1024 * 1024 bytes on the text switches to
    // MB: 1572864 bytes give "1,5 MB", 327680 give "320 KB".
    if (!bytes || *bytes < 0)
        return {};
    if (*bytes >= 1024 * 1024)
        return TurkishNumber::format(double(*bytes) / (1024.0 * 1024.0), 1) + QStringLiteral(" MB");
    return QString::number(qRound64(double(*bytes) / 1024.0)) + QStringLiteral(" KB");
}

} // namespace

// A failed load is only logged and leaves the list empty, which hides the photos card rather than
// blocking the screen.
OwnedTask<void> ContractDetailsScreen::loadPhotos()
{
    try {
        const QList<StoredContractPhoto> photos =
            co_await context().service<ContractService>().getContractPhotos(m_contract.id);
        m_photos = photos;
    } catch (...) {
        Logger::error(QStringLiteral("Error loading contract photos"), std::current_exception());
        m_photos.clear();
    }
    // Set after a failure as well, so loaded means the attempt is over, not that photos exist. It
    // must precede the rebuild so that the new widgets see the final state.
    m_photosLoaded = true;
    rebuild();
}

// Shown only for a contract that has stored pages (the imported ones).
QWidget* ContractDetailsScreen::buildPhotosCard()
{
    // The null return means there is no card, so the caller has to check it before adding it to a
    // layout.
    if (m_photos.isEmpty())
        return nullptr;
    auto* card = new DetailCard(QStringLiteral("Sözleşme Fotoğrafları (%1)").arg(m_photos.size()),
                                QStringLiteral("photo_library"));
    nameContractDetailsCard(card, QStringLiteral("contractPhotosCard"));
    for (int i = 0; i < m_photos.size(); ++i) {
        const ContractPhoto& photo = m_photos[i].photo;
        auto* row = new QFrame;
        row->setObjectName(QStringLiteral("contractPhoto_%1").arg(photo.photoOrder));
        row->setCursor(Qt::PointingHandCursor);
        // The selector names this one row because QLabel derives from QFrame: a bare QFrame rule
        // would paint the labels inside the row too.
        row->setStyleSheet(QStringLiteral("QFrame#%1 { background: #FAFAFA; border-radius: 8px; } QFrame#%1:hover "
                                          "{ background: #F0F0F0; }")
                               .arg(row->objectName()));
        auto* line = Box::row(row, {12, 8, 12, 8}, 10);
        auto* icon = new QLabel;
        icon->setPixmap(AppIcons::pixmap(QStringLiteral("image"), AppColors::primary, 22));
        line->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(AppTypography::bodyMedium().withWeight(QFont::DemiBold).label(
            QStringLiteral("Sayfa %1").arg(photo.photoOrder)));
        const QString size = contractPhotoSize(photo.fileSize);
        QLabel* detail = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
            photo.description.value_or(QString()) + (size.isEmpty() ? QString() : QStringLiteral(" · ") + size));
        detail->setObjectName(QStringLiteral("contractPhotoDetail"));
        texts->addWidget(detail);
        line->addLayout(texts, 1);
        auto* open = new QLabel;
        open->setPixmap(AppIcons::pixmap(QStringLiteral("open_in_full"), AppColors::textSecondary, 18));
        line->addWidget(open);
        // The click keeps the index, not the photo reference, because the list can be replaced by
        // a later load. openPhoto checks the index again when it runs.
        onContractDetailsClick(row, [this, i] { QCoro::connect(openPhoto(i), this, [] {}); });
        card->rows()->addWidget(row);
    }
    return card;
}

OwnedTask<void> ContractDetailsScreen::openPhoto(int index)
{
    // A second click while a download is running is dropped, so one preview opens at a time.
    if (index < 0 || index >= m_photos.size() || m_openingPhoto)
        co_return;
    // Copied before the await: loadPhotos may replace m_photos while the download is suspended,
    // and a reference into it would then dangle.
    const StoredContractPhoto photo = m_photos[index];
    const int count = int(m_photos.size());
    m_openingPhoto = true;
    QByteArray bytes;
    try {
        bytes = co_await context().service<ContractService>().downloadContractFile(photo.storageKey);
    } catch (...) {
        Logger::error(QStringLiteral("Error downloading contract photo"), std::current_exception());
        SnackBar::error(this, QStringLiteral("Fotoğraf indirilemedi: ") + userTextOf(std::current_exception()));
    }
    // Reached after success and failure alike. If it stayed set, no photo could be opened again on
    // this screen.
    m_openingPhoto = false;
    // Empty after a failed download, whose error the snack bar has already shown, so no preview
    // opens.
    if (!bytes.isEmpty())
        m_photoPreview = openContractPhotoPreview(this, QImage::fromData(bytes), index, count);
}
