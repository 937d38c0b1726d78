/*
 * Checks a contract photo's size text, its written map and its equality, each starting from one
 * fully filled sample.
 */
#include "models/contract_photo.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {
ContractPhoto samplePhoto()
{
    return ContractPhoto{"p1", "k1", "https://x/p1.jpg", 2, "image", 2048, "u1",
                         QDateTime(QDate(2025, 4, 1), QTime(10, 0), Qt::UTC), QStringLiteral("Import fotoğrafı 2"), true};
}
} // namespace

TEST(ContractPhoto, FormattedFileSizeBoundaries)
{
    struct Case { std::optional<qint64> size; const char* text; };
    // Megabytes start at exactly 1048576 bytes. One byte less is 1023.999 KB, which rounds to 1024
    // KB instead of switching unit. Below that, 500 / 1024 is 0.49 and gives 0 KB, while 512 is
    // exactly half and rounds up to 1 KB.
    const Case cases[] = {
        {1048576, "1.0 MB"},
        {1048575, "1024 KB"},
        {500, "0 KB"},
        {512, "1 KB"},
        {1572864, "1.5 MB"},
        {std::nullopt, "Unknown size"},
    };
    for (const Case& c : cases) {
        ContractPhoto p = samplePhoto();
        p.fileSize = c.size;
        EXPECT_EQ(p.formattedFileSize(), c.text) << c.size.value_or(-1);
    }
}

TEST(ContractPhoto, MapTextAndEquality)
{
    const ContractPhoto p = samplePhoto();
    const QJsonObject map = p.toJson();
    EXPECT_EQ(map, QJsonObject({{"id", "p1"}, {"contract_id", "k1"}, {"photo_url", "https://x/p1.jpg"},
                                {"photo_order", 2}, {"media_type", "image"}, {"file_size", 2048}, {"uploaded_by", "u1"},
                                {"uploaded_at", "2025-04-01T10:00:00.000Z"}, {"description", "Import fotoğrafı 2"},
                                {"is_import_photo", true}}));
    EXPECT_EQ(p.toString(), "ContractPhoto(id: p1, contractId: k1, photoOrder: 2, fileSize: 2 KB)");

    ContractPhoto other = samplePhoto();
    EXPECT_EQ(p, other);
    // Equal photos must have equal hashes, otherwise the QSet below could keep both.
    EXPECT_EQ(qHash(p), qHash(other));
    // The id stays p1, so the inequality shows that more than the id is compared.
    other.description.reset();
    EXPECT_NE(p, other);
    EXPECT_TRUE(other.toJson().value("description").isNull());
    // The first two entries are equal and collapse into one; the copy without a description stays
    // separate.
    const QSet<ContractPhoto> set{p, samplePhoto(), other};
    EXPECT_EQ(set.size(), 2);
}
