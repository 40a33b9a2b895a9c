#pragma once
// The order-entry screens' own rules: which items an order type sells, the menu grid's shape,
// what a cart line shows and counts, the footer's totals and buttons, the header's titles and
// the token's prefix. Pure functions over the cart's row maps, so that the till and the phone
// pages agree and the tests can hold them to their cases.

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace tabrune::order_entry {

using RowMap = QVariantMap;
using RowMaps = QList<QVariantMap>;

// ---- menu ----

// Whether an item row may be sold for the order type, by its "availabilityPrices" object:
// "TakeAway" needs a TakeAway price, "DineIn" a TakeAway or DineIn price, "HomeDelivery" a
// HomeDelivery price; any other type sells every item whose prices read as an object. A price
// of 0 counts, a null one does not. Decoded price texts are kept for the process.
bool isItemAvailableForOrderType(const RowMap& item, const QString& orderType);
// The phone's rule, decided on the spot: the same, except that for any other order type a price
// text that reads as JSON of any kind sells the item.
bool isItemAvailableOnPhone(const RowMap& item, const QString& orderType);

struct GridShape {
    int columns = 4;
    double ratio = 4.4;  // width to height
};
// The till's grid: the store's tile count (4 when unset, at least 1) and its ratio.
GridShape tabletGridShape(std::optional<qint64> tileCount);
// The phone's grid: always 3 columns.
GridShape phoneGridShape(std::optional<qint64> tileCount);

// The option-group uuids of an item row ("itemCustomizationUuids", a JSON array of objects with
// "uuid"); empty on any failure, which sets `unreadable` (an empty text is no failure).
QStringList customizationUuids(const RowMap& item, bool* unreadable = nullptr);

// A sticker shows its first 16 characters and "..." when longer.
QString stickerText(const QString& sticker);

// ---- cart lines ----

// Placed: sent to the kitchen (a sequence number, or a punch time of 1 or more).
bool isPlacedItem(const RowMap& line);
bool isVoided(const RowMap& line);
// The line's amount before tax for all its units: the cart's one definition (the stored
// itemPrice, which already holds every unit and the options; never multiplied again).
double lineAmount(const RowMap& line);
// The shown title: "Unknown Item" when empty; 24 characters or more keep 24 and "...".
QString lineTitle(const RowMap& line);
// The serve mark under the title, by order type and pack flag.
QString serveMark(const RowMap& line, const QString& orderType);
// Names of the removed ingredients of a "removeItemIngredientList" value; `failed` is set
// when the value could not be read.
QStringList removedIngredientNames(const QVariant& value, bool* failed = nullptr);
// Shortens a text longer than `max` to its first `max` characters and "...".
QString truncateText(const QString& text, int max = 30);

// ---- footer ----

struct CartTotals {
    double itemTotal = 0;
    double tax = 0;
    double surcharge = 0;
    double totalBill = 0;
};
// Sums the lines that are not voided; tax and surcharge come from the controller.
CartTotals cartTotals(const RowMaps& lines, double taxTotal, double surchargeTotal);
bool nothingLive(const RowMaps& lines);
// Any line placed (`isPlacedItem`), whether the back office has acknowledged it or not.
bool isOrderPlaced(const RowMaps& lines);

struct PostPaidSettings {
    bool dineInPostPaid = false;
    bool takeAwayPostPaid = false;
    bool deliveryPostPaid = false;
};
bool isPrePaidOrder(const QString& orderType, const PostPaidSettings& settings);

enum class ButtonLayout { deleteOnly, saveOnly, saveAndPay, payOnly };
ButtonLayout buttonLayout(bool nothingLive, bool captainTill, bool prePaid);

struct KotNote {
    QString text;
    bool good = true;  // green, else red
};
std::optional<KotNote> kotNote(bool nothingLive, bool kot, bool prePaid, bool autoPrintKot);

// ---- header ----

QString orderTypeTitle(const QString& orderType);  // "Dine In Order", ...
QString orderTypeLabel(const QString& orderType);  // "Dine In", "Delivery", "Take Away"
// The table the order sits at: empty for none or "default" in any case.
QString seatedTableNumber(const QString& tableTitle);
// The text of the token or table chip.
QString tokenChipText(const QString& orderType, const QString& tableTitle, const QString& token);

// ---- token ----

struct TokenParts {
    QString prefix;  // empty when no prefix matched
    QString number;
};
// Splits a stored token by the known prefixes: "B-7" with prefix B gives B and 7.
TokenParts splitToken(const QString& token, const QStringList& prefixes);
// The token to store from a prefix and a typed number, or an error message when the number
// would make a token that cannot be read back (a separator in the number, or a number that
// already starts with a known prefix).
struct TokenChoice {
    QString token;
    QString error;  // empty when the token may be stored
};
TokenChoice composeToken(const QString& prefix, const QString& typedNumber, const QStringList& prefixes);

// Orders table numbers and floor titles: numbers by value after texts, texts without case.
int tableNumberCompare(const QString& a, const QString& b);

}  // namespace tabrune::order_entry
