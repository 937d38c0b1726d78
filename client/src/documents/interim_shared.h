#pragma once

#include <QString>

// Interim copies of small pieces that the shared document foundation will
// own; kept apart so that they fold into it in one step.
namespace InterimShared {

// The nine characters < > : " | ? * \ / become "_"; white space at both ends goes.
QString sanitizeFileName(const QString& name);

// The ASCII form of a text: the twelve Turkish letters ç Ç ğ Ğ ı İ ö Ö ş Ş ü Ü
// become c C g G i I o O s S u U; every other character stays.
QString asciiForm(const QString& text);

} // namespace InterimShared

namespace InterimShared {

// An amount of money in Turkish words ("Bin Beş Yüz Lira Elli Kuruş"); zero
// gives "Sıfır". Raises std::invalid_argument for amounts that are not finite
// or reach 10^15 lira.
QString amountInWords(double amount);

// Where the program's assets lie: the folder beside the program file unless
// set (tests point it at the source tree).
QString assetFile(const QString& relative);
void setAssetRoot(const QString& folder);

} // namespace InterimShared

namespace InterimShared {

// The font family of a TrueType asset, loaded once. Raises AppException when
// the file cannot be read. Until the program ships the report faces, a
// missing "assets/fonts/Roboto-*.ttf" falls back to the system's Noto Sans.
QString fontFamily(const QString& assetRelative);

// ExcelExport's cell text normalising: "?" for a lost "₺", "garantisi bitmi?", "Asans?r".
QString normalizeText(const QString& text);

// The firm's contact e-mail address printed in report footers (a deployment setting).
QString firmContactEmail();

} // namespace InterimShared
