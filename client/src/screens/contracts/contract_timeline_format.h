#pragma once

#include <QJsonValue>
#include <QString>

// How the change history names and prints what a change holds: the labels of
// detail keys, the text of detail values and the names of change types.
namespace ContractTimelineFormat {

// The Turkish label of a detail key; keys without one read as their words
// with capital initials ("original_fee" gives "Original Fee").
QString formatKey(const QString& key);
// Whether the key names an amount of money (fees, prices, amounts, totals).
bool isMoneyKey(const QString& key);
// The text of one detail value under its key. Only values of money keys are
// printed as money, so a year or a count stays as it was written.
QString formatValue(const QString& key, const QJsonValue& value);
// "1.500,00 ₺".
QString money(double amount);
// The Turkish name of a change type; unknown types read as their words.
QString changeTypeDisplayName(const QString& type);
// The icon drawn for an icon name of a change; names without their own icon
// draw the information icon.
QString iconFor(const QString& iconName);

} // namespace ContractTimelineFormat
