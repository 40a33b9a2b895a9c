#pragma once
// The bounds of the back office's cash-up figures: every money figure of its day record, its day
// list and its settlement modes is held to the menu's largest price, in either direction (a
// correction may make a figure negative), as the restaurant detail's money is. A figure beyond
// them, or not a number, is no day's takings but a broken answer: the answer is refused whole.

#include "domain/entities/cashup/cash_up_list_model.h"
#include "domain/entities/cashup/cash_up_model.h"

#include <QString>

namespace tabrune::records::cashup {

// Why a day record cannot be right: the first of its figures out of bounds, named with its value;
// empty when each is within them. Its counts are minor units, `minorPerMajor` to the major unit
// (the opening balance is major units).
QString implausibleDayValue(const CashUpModel& day, double minorPerMajor);
// The same for a day of the back office's day list and for a settlement mode's amount.
QString implausibleDayValue(const CashUpListModel& day, double minorPerMajor);
QString implausibleModeValue(const CashUpPaymentModeModel& mode, double minorPerMajor);

}  // namespace tabrune::records::cashup
