/*
 * Collects text, asset and font helpers for the document code. Most are pure functions of their
 * arguments, but two pieces of state last as long as the process: the asset root, written by
 * setAssetRoot and read by assetFile, and the table of loaded fonts in fontFamily. Because
 * fontFamily finds its files through assetFile, the root has to be set before the first font is
 * asked for. amountInWords builds on integerWords, which in turn spells three digits at a time
 * with group.
 */
#include "documents/interim_shared.h"

namespace InterimShared {

QString sanitizeFileName(const QString& name)
{
    QString out = name;
    // Each character is swapped one for one and only then are the ends trimmed: " a/b?.pdf "
    // becomes "a_b_.pdf". A name of nothing but spaces comes back empty.
    for (QChar& c : out)
        if (QStringLiteral("<>:\"|?*\\/").contains(c))
            c = QLatin1Char('_');
    return out.trimmed();
}

QString asciiForm(const QString& text)
{
    // The two strings are read in parallel: the letter at position i of the first becomes the one
    // at position i of the second, so they must keep equal length and order. "Şişli" gives
    // "Sisli".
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

} // namespace InterimShared

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <cmath>
#include <stdexcept>

namespace InterimShared {

namespace {

const char* const kOnes[] = {"", "Bir", "İki", "Üç", "Dört", "Beş", "Altı", "Yedi", "Sekiz", "Dokuz"};
const char* const kTens[] = {"", "On", "Yirmi", "Otuz", "Kırk", "Elli", "Altmış", "Yetmiş", "Seksen", "Doksan"};
// Indexed by the power of 1000. The last entry is index 4, which is why amountInWords refuses
// amounts from 10^15 on: they would need a sixth group.
const char* const kScales[] = {"", "Bin", "Milyon", "Milyar", "Trilyon"};

// Spells 1 to 999. A single hundred is plain "Yüz" without "Bir": 100 gives "Yüz", 215 gives "İki
// Yüz On Beş".
QString group(int g)
{
    QStringList words;
    const int hundreds = g / 100;
    if (hundreds == 1)
        words << QStringLiteral("Yüz");
    else if (hundreds > 1)
        words << QString::fromUtf8(kOnes[hundreds]) + QStringLiteral(" Yüz");
    const int rest = g % 100;
    if (rest / 10 > 0)
        words << QString::fromUtf8(kTens[rest / 10]);
    if (rest % 10 > 0)
        words << QString::fromUtf8(kOnes[rest % 10]);
    return words.join(' ');
}

QString integerWords(qint64 n)
{
    if (n == 0)
        return QStringLiteral("Sıfır");
    QStringList parts;
    // Takes groups of three digits from the right, hence the prepending. 1001500 yields 500, 1 and
    // 1, and so "Bir Milyon Bin Beş Yüz": one thousand is just "Bin", while one million keeps its
    // "Bir". Groups of zero are left out together with their scale word.
    for (int index = 0; n > 0; ++index, n /= 1000) {
        const int g = int(n % 1000);
        if (g == 0)
            continue;
        if (index == 0)
            parts.prepend(group(g));
        else if (index == 1 && g == 1)
            parts.prepend(QStringLiteral("Bin"));
        else
            parts.prepend(group(g) + ' ' + QString::fromUtf8(kScales[index]));
    }
    return parts.join(' ');
}

// Returns a reference to the one stored path, so that setAssetRoot can assign through it; empty
// means the folder of the program file.
QString& assetRoot()
{
    static QString root;
    return root;
}

} // namespace

QString amountInWords(double amount)
{
    if (!std::isfinite(amount) || std::fabs(amount) >= 1e15)
        throw std::invalid_argument("amount outside the range of the words");
    // This also catches negative zero, which therefore gets no "Eksi".
    if (amount == 0)
        return QStringLiteral("Sıfır");
    if (amount < 0)
        return QStringLiteral("Eksi ") + amountInWords(-amount);
    qint64 lira = qint64(std::floor(amount));
    // Rounding absorbs binary fractions: 0.29 * 100 comes out slightly below 29 and would lose a
    // kuruş if cut off.
    qint64 kurus = qint64(std::round((amount - double(lira)) * 100));
    if (kurus >= 100) { // 2.999 is three lira, not two lira and a hundred kuruş
        lira += 1;
        kurus -= 100;
    }
    const QString liraText = lira >= 1 ? integerWords(lira) + QStringLiteral(" Lira") : QString();
    if (kurus < 1)
        return liraText;
    // Below one lira the lira part is dropped, so 0.50 reads "Elli Kuruş".
    return (liraText.isEmpty() ? QString() : liraText + ' ') + integerWords(kurus) + QStringLiteral(" Kuruş");
}

QString assetFile(const QString& relative)
{
    const QString root = assetRoot().isEmpty() ? QCoreApplication::applicationDirPath() : assetRoot();
    return QDir(root).filePath(relative);
}

void setAssetRoot(const QString& folder)
{
    assetRoot() = folder;
}

} // namespace InterimShared

#include "utils/app_exception.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QRegularExpression>

namespace InterimShared {

QString fontFamily(const QString& assetRelative)
{
    // Keyed by the path asked for, even when a fallback face was loaded. Later calls return the
    // stored family without looking at the asset root again; a failed load is not stored, so the
    // next call tries afresh.
    static QHash<QString, QString> loaded;
    if (loaded.contains(assetRelative))
        return loaded.value(assetRelative);
    QString file = assetFile(assetRelative);
    if (!QFile::exists(file) && assetRelative.contains(QStringLiteral("Roboto")))
        file = assetRelative.contains(QStringLiteral("Bold")) ? QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf")
                                                               : QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");
    const int id = QFontDatabase::addApplicationFont(file);
    if (id < 0)
        throw AppException(QStringLiteral("Yazı tipi yüklenemedi: ") + assetRelative);
    const QString family = QFontDatabase::applicationFontFamilies(id).value(0);
    loaded.insert(assetRelative, family);
    return family;
}

QString normalizeText(const QString& text)
{
    static const QRegularExpression lostLira(QStringLiteral("^\\?[0-9.,]+$"));
    // Each rule returns at once, so the first that fits decides and later ones are not tried.
    if (text.size() > 3 && lostLira.match(text).hasMatch())
        return QStringLiteral("₺") + text.mid(1);
    if (text.contains(QStringLiteral("garantisi bitmi?")))
        return QString(text).replace(QStringLiteral("garantisi bitmi?"), QStringLiteral("garantisi bitmiş"));
    if (text.contains(QStringLiteral("Asans?r")))
        return QString(text).replace(QStringLiteral("Asans?r"), QStringLiteral("Asansör"));
    return text;
}

QString firmContactEmail()
{
    // Read from the environment on each call; a variable set to an empty text counts as not set.
    const QString configured = qEnvironmentVariable("QORIN_FIRM_CONTACT_EMAIL");
    return configured.isEmpty() ? QStringLiteral("info@qorin-demo.local") : configured;
}

} // namespace InterimShared
