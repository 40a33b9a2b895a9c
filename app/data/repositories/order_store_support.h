#pragma once
// What the order writers share: the till's context they need from the cart controller, the
// conversion of server amounts (whole minor units) into currency units, the print-state and
// discount snapshots taken from an order before its server copy replaces it, and small
// readers of row values. Used by the order merge, deletion, entry, settlement and discount
// repositories only.

#include "core/database/db_result.h"
#include "core/database/db_value.h"
#include "domain/entities/record/json_value.h"
#include "domain/entities/record/converters.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace tabrune::data {

using records::Json;

// Values the order writers take from the cart and menu controller, passed in by the caller.
struct OrderStoreContext {
    // The currency's minor units per unit (currencyTable.unitSubdivision).
    qint64 unitSubdivision = 100;
    QString tillName;
    QString tillUuid;

    // The divisor of server amounts: the subdivision, or 100 when it is below 1.
    double divisor() const { return unitSubdivision < 1 ? 100.0 : static_cast<double>(unitSubdivision); }
};

// Server money in whole minor units turned into currency units: absent or unreadable gives 0.0.
class MinorUnits {
public:
    explicit MinorUnits(double divisor) : divisor_(divisor > 0 ? divisor : 100.0) {}
    double operator()(const Json& v) const;
    double real(std::optional<double> v) const { return v ? *v / divisor_ : 0.0; }
    double whole(std::optional<qint64> v) const { return v ? static_cast<double>(*v) / divisor_ : 0.0; }
    double divisor() const { return divisor_; }

private:
    double divisor_;
};

// Largest magnitude of a server amount in minor units that the till accepts (ten billion
// currency units at 100 minor units each); anything larger is taken as a damaged copy.
constexpr double kMaxServerMinorUnits = 1e12;

// A JSON value as a stored value: whole and real numbers keep their kind, texts stay texts,
// flags become "true"/"false", null stays null, lists and maps become their JSON text.
DbValue dbValueOfJson(const Json& v);

// An optional text as a stored value (none stays null).
DbValue textOrNull(const std::optional<QString>& t);

// A line id that is present, not blank and not the text "null" in any letter case.
bool isValidLineId(const std::optional<QString>& id);
bool isValidLineId(const QString& id);

// A new random (version 4) UUID without braces.
QString newUuid();

// A stored text read as a whole number: integers as they are, reals cut toward zero, texts
// parsed; `fallback` for anything else.
qint64 wholeOf(const DbValue& v, qint64 fallback = 0);
// A stored value read as a number (texts parsed); `fallback` for anything else.
double numberOf(const DbValue& v, double fallback = 0.0);

// "true" when the value's text in lower case is "true".
bool isTrueFlag(const DbValue& v);
bool isTrueFlag(const QString& v);

// The kitchen print state of one punched line as stored before its order was replaced.
struct KitchenPrintState {
    DbValue punchAt;
    DbValue isKotPrint;
    DbValue isKotSend;
};

// The punched lines of an order, reachable by their local line id and by item uuid, "#" and
// the index of the punched line among the lines of that item (both keys lead to one entry).
struct PrintStateSnapshot {
    std::vector<KitchenPrintState> entries;
    QHash<QString, int> byKey;

    bool isEmpty() const { return entries.empty(); }
};

// What one writer has taken from a snapshot during one call.
struct PrintStatePick {
    QSet<int> taken;
    QHash<QString, int> nextIndex;
};

// The entry to use for one incoming line, or null: first by local line id, then by item uuid
// and the next index not yet taken.
const KitchenPrintState* takeLocalPrintState(const PrintStateSnapshot* snapshot, const QString& localItemId,
                                             const QString& itemUuid, PrintStatePick& pick);

// The order's local coupon discount as stored (taken only when its amount is above 0).
struct LocalDiscount {
    DbValue couponCodeUuid;
    DbValue couponCode;
    DbValue discountType;
    DbValue discountValue;
    double couponDiscountAmount = 0.0;
};

}  // namespace tabrune::data

// Ends the enclosing function with the error of a failed database result.
#define TABRUNE_DB_TRY(expr)               \
    do {                                   \
        if (auto tryResult_ = (expr); !tryResult_) \
            return tryResult_.error();     \
    } while (false)
