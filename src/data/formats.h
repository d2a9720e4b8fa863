#pragma once
// Date and time texts, fixed for every locale: dd.MM.yyyy dates, H:mm:ss times. Numbers to text
// and back (parse, round, format) live in data/decimal.h, included here for the callers that
// want both.

#include "data/decimal.h"

#include <QDate>
#include <QString>
#include <QStringView>
#include <QTime>

namespace torgal::fmt {

// Short date dd.MM.yyyy; reading also takes d.M.yy forms (years 50..99 -> 19xx, 00..49 -> 20xx).
QString shortDate(const QDate& date);
QDate toDate(QStringView text); // throws ConversionError
bool tryToDate(QStringView text, QDate& out);

// Long time H:mm:ss; reading takes H:mm and H:mm:ss with one or two digits per part.
QString longTime(const QTime& time);
QTime toTime(QStringView text); // throws ConversionError

} // namespace torgal::fmt
