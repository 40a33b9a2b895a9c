/*
 * Answers the order screens' questions about menu items, cart lines, totals, buttons and tokens
 * from the row maps and settings passed in. Menu rules decode JSON cells through one bounded
 * reader, and decoded price texts stay in a process-wide cache, the only state kept between calls.
 * The footer rules feed each other: the state of the lines and the pre-paid answer are inputs for
 * choosing the buttons and the kitchen note. Order types are compared as exact, case-sensitive
 * texts, and each rule has its own answer for a type it does not know.
 */
#include "features/order_entry/order_entry_rules.h"

#include "core/json/bounded_json.h"
#include "features/cart/cart_line.h"
#include "domain/entities/money/order_totals.h"
#include "domain/entities/record/json_field_text.h"

#include <QHash>
#include <QSet>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace tabrune::order_entry {

namespace {

const QString kTakeAway = QStringLiteral("TakeAway");
const QString kDineIn = QStringLiteral("DineIn");
const QString kDelivery = QStringLiteral("HomeDelivery");

using Json = nlohmann::ordered_json;

// Turns a stored text into JSON, or nullopt when the bounded reader refuses it, so callers must
// test the result before touching it.
std::optional<Json> readCell(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    JsonReadResult read = readBoundedJson(bytes);
    if (!read)
        return std::nullopt;
    return std::move(read).value();
}

// The decoded price objects by their text; a text that is not an object maps to none.
QHash<QString, std::optional<QSet<QString>>>& availabilityCache()
{
    static QHash<QString, std::optional<QSet<QString>>> cache;
    return cache;
}

// Looks the price text up in the cache and parses it only the first time. A text that is no object
// is stored as nullopt, so it too is parsed once. The reference points into the hash: use it
// before the next call, whose insert may move the entries.
const std::optional<QSet<QString>>& pricedTypes(const QString& text)
{
    auto& cache = availabilityCache();
    auto it = cache.find(text);
    if (it != cache.end())
        return *it;
    std::optional<QSet<QString>> keys;
    if (auto json = readCell(text); json && json->is_object()) {
        keys.emplace();
        // Keeps only keys with a non-null value: {"TakeAway":0,"DineIn":null} gives the set
        // {TakeAway}.
        for (auto entry = json->begin(); entry != json->end(); ++entry)
            if (!entry.value().is_null())
                keys->insert(QString::fromStdString(entry.key()));
    }
    return *cache.insert(text, keys);
}

QString textOf(const QVariant& value) { return value.isNull() ? QString() : value.toString(); }

}  // namespace

bool isItemAvailableForOrderType(const RowMap& item, const QString& orderType)
{
    const QString prices = textOf(item.value(QStringLiteral("availabilityPrices")));
    if (prices.isEmpty())
        return false;
    const auto& types = pricedTypes(prices);
    if (!types)
        return false;
    if (orderType == kTakeAway)
        return types->contains(kTakeAway);
    // A dine-in sale accepts either price, so an item priced only for TakeAway is still offered at
    // a table, but not the other way round.
    if (orderType == kDineIn)
        return types->contains(kTakeAway) || types->contains(kDineIn);
    if (orderType == kDelivery)
        return types->contains(kDelivery);
    return true;
}

bool isItemAvailableOnPhone(const RowMap& item, const QString& orderType)
{
    // The three known types share the till's cached rule. Other types parse the text on every call
    // and accept any JSON, so "[1]" sells here while the till refuses it.
    if (orderType == kTakeAway || orderType == kDineIn || orderType == kDelivery)
        return isItemAvailableForOrderType(item, orderType);
    const QString prices = textOf(item.value(QStringLiteral("availabilityPrices")));
    return !prices.isEmpty() && readCell(prices).has_value();
}

GridShape tabletGridShape(std::optional<qint64> tileCount)
{
    const qint64 count = tileCount.value_or(4);
    GridShape shape;
    shape.columns = static_cast<int>(std::clamp<qint64>(count, 1, 12));
    // The ratio looks at the unclamped count and at whether it was set at all. Unset gives 4
    // columns at 4.4, a stored 4 gives 4 columns at 1.9, and a stored 20 gives 12 columns at 4.4.
    shape.ratio = !tileCount ? 4.4 : count == 4 ? 1.9 : count == 3 ? 2.8 : 4.4;
    return shape;
}

GridShape phoneGridShape(std::optional<qint64> tileCount)
{
    GridShape shape;
    shape.columns = 3;
    // An unset optional equals neither 4 nor 3, so it falls through to 4.4.
    shape.ratio = tileCount == 4 ? 1.6 : tileCount == 3 ? 2.8 : 4.4;
    return shape;
}

QStringList customizationUuids(const RowMap& item, bool* unreadable)
{
    if (unreadable)
        *unreadable = false;
    QStringList uuids;
    const QString text = textOf(item.value(QStringLiteral("itemCustomizationUuids")));
    if (text.trimmed().isEmpty())
        return {};
    const auto json = readCell(text);
    // Every failure leaves through here with a new empty list, so uuids gathered before a bad
    // entry are dropped: [{"uuid":"a"},{}] gives nothing and sets the flag.
    const auto failed = [unreadable] {
        if (unreadable)
            *unreadable = true;
        return QStringList();
    };
    if (!json || !json->is_array())
        return failed();
    for (const Json& entry : *json) {
        // The key must be tested first, because operator[] on a const JSON object requires the key
        // to exist.
        if (!entry.is_object() || !entry.contains("uuid"))
            return failed();
        const Json& uuid = entry["uuid"];
        uuids << records::jsonFieldText(uuid);
    }
    return uuids;
}

QString stickerText(const QString& sticker)
{
    return sticker.size() > 16 ? sticker.left(16) + QStringLiteral("...") : sticker;
}

bool isPlacedItem(const RowMap& line) { return cartline::isPlaced(line); }

// Only the exact text "true" voids a line. A boolean true converts to that text; "1" or "True"
// leaves the line live.
bool isVoided(const RowMap& line) { return textOf(line.value(QStringLiteral("deleteFlag"))) == QLatin1String("true"); }

double lineAmount(const RowMap& line) { return cartline::lineAmount(line); }

QString lineTitle(const RowMap& line)
{
    QString title = textOf(line.value(QStringLiteral("itemTitle")));
    if (title.isEmpty())
        return QStringLiteral("Unknown Item");
    if (title.size() >= 24)
        return title.left(24) + QStringLiteral("...");
    return title;
}

// The pack flag works in opposite directions. At a table a packed line is the exception and gets
// "Pack Item", while an unpacked one shows its serve type; for other order types the unpacked line
// is the exception.
QString serveMark(const RowMap& line, const QString& orderType)
{
    const bool packed = textOf(line.value(QStringLiteral("pack"))) == QLatin1String("true");
    const QString serve = textOf(line.value(QStringLiteral("itemServeType")));
    if (orderType == kDineIn)
        return packed ? QStringLiteral("Pack Item") : serve;
    return packed ? serve : QStringLiteral("Dine-In Item");
}

// Accepts a list variant, a JSON array, or a bracketed list without quotes. Null or blank input is
// an empty answer, not a failure.
QStringList removedIngredientNames(const QVariant& value, bool* failed)
{
    if (failed)
        *failed = false;
    QStringList raw;
    if (value.isNull() || !value.isValid())
        return {};
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList) {
        for (const QVariant& v : value.toList())
            raw << v.toString();
    } else {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return {};
        // An unquoted list such as [Onion, Garlic] is not valid JSON, so it is split at the commas
        // by hand into Onion and Garlic. An empty [] also takes this path and yields no names
        // without setting the flag.
        if (text.startsWith(QLatin1Char('[')) && !text.contains(QLatin1Char('"'))) {
            QString inner = text.mid(1);
            if (inner.endsWith(QLatin1Char(']')))
                inner.chop(1);
            for (const QString& piece : inner.split(QLatin1Char(',')))
                if (!piece.trimmed().isEmpty())
                    raw << piece.trimmed();
        } else {
            const auto json = readCell(text);
            if (!json || !json->is_array()) {
                if (failed)
                    *failed = true;
                return {};
            }
            for (const Json& e : *json)
                raw << records::jsonFieldText(e);
        }
    }
    QStringList names;
    for (QString name : raw) {
        // Strips quotes and backslashes left inside a name by text that was encoded more than
        // once, then drops names that end up blank.
        name.remove(QLatin1Char('"'));
        name.remove(QLatin1Char('\\'));
        name = name.trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

QString truncateText(const QString& text, int max)
{
    return text.size() > max ? text.left(max) + QStringLiteral("...") : text;
}

// Hands over every line with its void mark and lets the money code do the summing.
CartTotals cartTotals(const RowMaps& lines, double taxTotal, double surchargeTotal)
{
    std::vector<money::LineAmounts> amounts;
    amounts.reserve(static_cast<std::size_t>(lines.size()));
    for (const RowMap& line : lines)
        amounts.push_back(money::LineAmounts{lineAmount(line), 0.0, 0.0, isVoided(line)});
    money::OrderTotals sums = money::orderTotalsOf(amounts, taxTotal);
    // The surcharge is entered in cents before the totals are read below, so they are all taken
    // from the completed sums.
    sums.surchargeCents = money::amountCents(surchargeTotal);
    CartTotals totals;
    totals.itemTotal = sums.itemTotal();
    totals.tax = sums.taxTotal();
    totals.surcharge = sums.surchargeTotal();
    totals.totalBill = sums.billTotal();
    return totals;
}

// An empty cart also counts as having nothing live, since all_of is true for no lines;
// buttonLayout then offers only the delete button.
bool nothingLive(const RowMaps& lines)
{
    return std::all_of(lines.begin(), lines.end(), [](const RowMap& l) { return isVoided(l); });
}

bool isOrderPlaced(const RowMaps& lines)
{
    // A line placed while the back office was unreachable has its punch time but no sequence
    // number yet: it is placed all the same.
    return std::any_of(lines.begin(), lines.end(), [](const RowMap& l) { return cartline::isPlaced(l); });
}

// A known type is pre-paid unless its post-paid setting is on, so default settings make all three
// pre-paid. An unknown type is treated as post-paid.
bool isPrePaidOrder(const QString& orderType, const PostPaidSettings& settings)
{
    if (orderType == QLatin1String("Quick Order"))
        return true;
    if (orderType == kTakeAway)
        return !settings.takeAwayPostPaid;
    if (orderType == kDelivery)
        return !settings.deliveryPostPaid;
    if (orderType == kDineIn)
        return !settings.dineInPostPaid;
    return false;
}

// The order of the tests is the priority: an order with nothing live shows delete even on a
// captain till, and a captain till shows save even when the order is pre-paid.
ButtonLayout buttonLayout(bool nothingLiveNow, bool captainTill, bool prePaid)
{
    if (nothingLiveNow)
        return ButtonLayout::deleteOnly;
    if (captainTill)
        return ButtonLayout::saveOnly;
    return prePaid ? ButtonLayout::payOnly : ButtonLayout::saveAndPay;
}

std::optional<KotNote> kotNote(bool nothingLiveNow, bool kot, bool prePaid, bool autoPrintKot)
{
    if (nothingLiveNow || !kot)
        return std::nullopt;
    if (prePaid)
        return autoPrintKot ? KotNote{QStringLiteral("* KOT will print after payment"), true}
                            : KotNote{QStringLiteral("* Auto KOT Off - No KOT"), false};
    return autoPrintKot ? KotNote{QStringLiteral("* Auto KOT On"), true} : KotNote{QStringLiteral("* Auto KOT Off"), false};
}

QString orderTypeTitle(const QString& orderType)
{
    if (orderType == kDineIn)
        return QStringLiteral("Dine In Order");
    if (orderType == kTakeAway)
        return QStringLiteral("Takeaway Order");
    if (orderType == kDelivery)
        return QStringLiteral("Delivery Order");
    return {};
}

// Unlike orderTypeTitle, which returns an empty text for an unknown type, this falls back to "Take
// Away".
QString orderTypeLabel(const QString& orderType)
{
    if (orderType == kDineIn)
        return QStringLiteral("Dine In");
    if (orderType == kDelivery)
        return QStringLiteral("Delivery");
    return QStringLiteral("Take Away");
}

QString seatedTableNumber(const QString& tableTitle)
{
    const QString t = tableTitle.trimmed();
    return t.compare(QLatin1String("default"), Qt::CaseInsensitive) == 0 ? QString() : t;
}

QString tokenChipText(const QString& orderType, const QString& tableTitle, const QString& token)
{
    const QString seated = seatedTableNumber(tableTitle);
    // A dine-in order at table 5 shows "Table No-5". With the table "Default" it counts as
    // unseated and goes on to its token.
    if (orderType == kDineIn && !seated.isEmpty())
        return QStringLiteral("Table No-") + seated;
    if (!token.isEmpty())
        return token;
    return QStringLiteral("Token No.");
}

TokenParts splitToken(const QString& token, const QStringList& prefixes)
{
    // Matching includes the dash, so prefix A does not claim "AB-3". The first match in list order
    // wins, and a token with no known prefix comes back whole as the number.
    for (const QString& prefix : prefixes)
        if (!prefix.isEmpty() && token.startsWith(prefix + QLatin1Char('-')))
            return {prefix, token.mid(prefix.size() + 1)};
    return {{}, token};
}

TokenChoice composeToken(const QString& prefix, const QString& typedNumber, const QStringList& prefixes)
{
    const QString number = typedNumber.trimmed();
    // With no prefix the trimmed text is stored as typed. With no number the result is an empty
    // token and no error, and the prefix is not stored alone.
    if (prefix.isEmpty() || number.isEmpty())
        return {number, {}};
    // The number already carries a prefix of its own ("C-7", or "A-7" typed in full): adding
    // the chosen prefix would store a token that no longer splits back into prefix and number.
    if (number.contains(QLatin1Char('-')))
        return {{}, QStringLiteral("A token number cannot contain \"-\" when a prefix is chosen")};
    (void)prefixes;
    return {prefix + QLatin1Char('-') + number, {}};
}

int tableNumberCompare(const QString& a, const QString& b)
{
    const QString x = a.trimmed();
    const QString y = b.trimmed();
    bool xn = false;
    bool yn = false;
    const double xv = x.toDouble(&xn);
    const double yv = y.toDouble(&yn);
    if (xn && yn)
        return xv < yv ? -1 : xv > yv ? 1 : 0;
    // Exactly one side is a number here, and it sorts last: "Bar" comes before "2", which comes
    // before "10". A blank text does not parse as a number, so it sorts with the texts.
    if (xn != yn)
        return xn ? 1 : -1;
    return x.toLower().compare(y.toLower());
}

}  // namespace tabrune::order_entry
