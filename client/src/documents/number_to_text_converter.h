#pragma once

#include <QString>

// An amount of money in Turkish words, lira and kuruş, every word
// capitalised, as a contract states its fee ("Bin Beş Yüz Lira Elli Kuruş").
class NumberToTextConverter {
public:
    // Throws AppException for an amount that is not finite or of 10^15 lira or more.
    static QString convertToText(double amount);
    // Words of a whole number (0 gives "Sıfır").
    static QString convertInteger(qint64 n);
    // Words of 1 to 999.
    static QString convertGroup(int group);
};
