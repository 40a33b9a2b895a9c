// Reading and writing the two largest documents the till handles: a 2,000-item menu and a
// 100-line order. Each benchmark runs its baseline in the same iterations (nlohmann-json alone
// on the same document: parsing, dumping, copying, comparing), so "x_baseline" tells what the
// records cost on top of the JSON library whatever the machine's load.
#include "../support/baseline.h"
#include "core/json/bounded_json.h"
#include "domain/entities/menu/menu_details.h"
#include "domain/entities/order/order_details.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace tabrune::records;

namespace {

// Built in stages: a fixed head, then 40 categories, 50 customization groups of 6 options and
// `items` dishes, each array filled apart and then put under its key. Nothing but `items` varies
// the result, so two calls with the same count give equal documents. With 0 items, itemDetails is
// an empty array and not null, because the list starts as Json::array().
Json menuJson(int items)
{
    Json menu = Json::parse(R"({"clientDetail":{"parentUuid":"C","parentTitle":"Client"},
        "currencyDetail":{"uuid":"NZD","unitSubdivision":100,"roundOffFactor":10},"modifiedAtTimeStamp":1700000000000,
        "taxDetails":[{"uuid":"GST","taxTitle":"GST","taxDescription":"Goods and services","taxPercentage":15}],
        "itemCustomizationDetails":[],"timingGroupDetails":[]})");
    Json categories = Json::array();
    // nlohmann-json makes a braced list an object only when each element is a pair that starts
    // with a string. So the outer list becomes an object, while {"DineIn", "TakeAway"} holds bare
    // strings and stays an array.
    for (int c = 0; c < 40; ++c)
        categories.push_back({{"uuid", std::string("CAT").append(std::to_string(c))}, {"itemType", "Recipe"}, {"title", "Category"},
                              {"sortOrder", c}, {"availabilities", {"DineIn", "TakeAway"}}, {"taxUuids", {"GST"}}});
    menu["categoryDetails"] = categories;
    Json groups = Json::array();
    // Ids run from G0 to G49, which covers the G1 and G2 the dishes refer to. Option prices are
    // 1.5 * o, so they go from 0.0 to 7.5 and are stored as floating-point numbers.
    for (int g = 0; g < 50; ++g) {
        Json options = Json::array();
        for (int o = 0; o < 6; ++o)
            options.push_back({{"sequenceNumber", o}, {"title", "Option"}, {"price", 1.5 * o}, {"active", true}});
        groups.push_back({{"uuid", std::string("G").append(std::to_string(g))}, {"title", "Group"}, {"customizationType", "MultiSelection"},
                          {"customizationOptions", options}, {"minimumSelection", 0}, {"maximumSelection", 3}});
    }
    // Replaces the empty array the fixed head holds under this key.
    menu["itemCustomizationDetails"] = groups;
    Json list = Json::array();
    for (int i = 0; i < items; ++i) {
        const std::string id = std::string("ITEM-").append(std::to_string(i));
        // Each dish points at CAT1, GST, G1 and G2, which all exist in the arrays above; renaming
        // those ids there would leave the dishes with dangling references. Prices come as
        // integers, decimals, text ("26.50") and null, so a reader meets all these forms in each
        // dish.
        list.push_back(Json::parse(R"({"itemType":"Recipe","parentCategoryUuid":"CAT1","subCategoryUuid":null,
            "title":"Grilled market fish with lemon butter","description":"Fresh fish of the day, chips and salad",
            "vegNonVeg":"NonVeg","imageSize":"SMALL","itemImageUrl":"https://cdn.example/fish.png","itemImageUrls":[],
            "sticker":null,"dietaryTags":["GF"],"condimentList":[],"availableAllTime":true,"timingGroupUuid":null,
            "offerApplicable":false,"maximumRetailPrice":24.5,"aggregateTaxPercentage":15,"taxUuids":["GST"],
            "availabilityPrices":{"DineIn":24.5,"Club":22,"HomeDelivery":"26.50","TakeAway":24.5,"ECommerce":null},
            "recipeUuid":null,"unitOfMeasurementUuid":null,"itemCustomizationUuids":["G1","G2"],
            "aggregatorAvailabilityPrices":{"Swiggy":26,"Zomato":27},"stealDealItemType":null,"buyingUnit":null,
            "quantity":null,"consumableUnit":null,"consumableUnitPostfix":null,"shortDescription":"Fish",
            "comboItemUuids":[],"printerIds":["P1"],"removeItemIngredientList":["Lemon","Butter"],
            "dishPreparationTime":"12","itemVariationUuid":null,"itemVariationTitle":null,
            "itemVariationRefList":[{"sequenceNumber":1,"title":"Large","price":4,"itemCustomizationUuids":["G1"],
              "recipeUuid":null,"recipeCost":"2.5","dishPreparationTime":14}],
            "courseUuid":"MAIN","isKOTExclude":"0","isKDSExclude":false})"));
        // The uuid is the one value that differs between dishes. back() is the dish just added, so
        // this has to follow the push_back.
        list.back()["uuid"] = id;
    }
    menu["itemDetails"] = list;
    return menu;
}

// The totals in the head are constants that add up for 100 lines only: a line is 2 x 1250 = 2500
// with 375 tax (15%), so 100 lines give 250000 and 37500, together 287500, which is also the
// amount settled. Another line count still builds a document, but its totals no longer match its
// lines.
Json orderJson(int lines)
{
    Json order = Json::parse(R"({"localOrderId":"L-1","posDeviceDetail":{"parentUuid":"D1","parentTitle":"Till 1"},
        "posOrderId":"P-9","tip":false,"tipPercentage":10,"createdAtTimestamp":1700000000000,
        "modifiedAtTimestamp":1700000000001,"orderPunchTimeStamp":1700000000002,
        "currencyDetail":{"uuid":"C","currencyTitle":"Dollar","unitSubdivision":100,"currencyCode":"NZD"},
        "customerDetail":{"id":"7","uuid":"U7","mobile":"021","firstName":"Ana"},"tableId":"T1","orderType":"DineIn",
        "covers":4,"orderStatusLogs":[{"sequenceNumber":1,"orderStatus":"Placed","modifiedAtTimestamp":1700000000000}],
        "orderSubTotal":250000,"orderTaxes":[{"taxId":"G","taxPercentage":15,"taxAmount":37500}],"orderTaxTotal":37500,
        "discountType":"None","orderTotal":287500,"orderBillSettlementList":[{"seqId":1,"settlementSection":"Split",
        "settlementType":"Cash","amount":287500,"createdAtTimestamp":1700000000003,"localOrderItemIds":["I1","I2"]}],
        "tipAmount":0,"splitCount":1,"tokenNumber":"12"})");
    Json items = Json::array();
    for (int i = 0; i < lines; ++i) {
        Json line = Json::parse(R"({"createdAtTimestamp":1700000000000,"modifiedAtTimestamp":1700000000000,
            "orderPunchTimeStamp":1700000000000,"orderCreatedByUserUuid":"E1","itemId":"M1",
            "itemDetail":{"parentUuid":"M1","parentTitle":"Soup"},"parentCategoryId":"CAT1",
            "parentCategoryDetail":{"parentUuid":"CAT1","parentTitle":"Starters"},"subCategoryId":"",
            "orderItemStatus":"Placed","quantity":2,"pack":false,"miscellaneousItem":false,"itemType":"Recipe",
            "title":"Soup of the day","vegNonVeg":"Veg","itemSpecialInstruction":"no salt",
            "itemCustomizationIds":["G1"],"itemCustomizations":[{"itemCustomizationId":"G1",
              "itemCustomizationDetail":{"parentUuid":"G1","parentTitle":"Bread"},"title":"Bread","sortOrder":1,
              "customizationType":"SingleSelection","customizationOptions":[{"sequenceNumber":1,"title":"Sourdough",
              "price":150,"active":true}],"minimumSelection":1,"maximumSelection":1}],
            "itemPrice":1250,"itemDiscount":0,"taxes":[{"taxId":"G","taxTitle":"GST","taxPercentage":15,"taxAmount":375,
              "localItemId":"I1"}],"itemTotalTax":375,"itemTotalPrice":2500,"removeItemIngredientList":"[Onion]",
            "aggregateTaxPercentage":15,"itemServeType":"DineIn","printerId":"P1","deleteFlag":"false",
            "isKotPrint":"true","isKotSend":"true","itemBumped":"false","offerApplicable":false,"maximumRetailPrice":1250})");
        // Ids start at I0, so 100 lines end at I99. The settlement in the head names I1 and I2,
        // which exist from 3 lines up.
        line["localItemId"] = std::string("I").append(std::to_string(i));
        items.push_back(line);
    }
    order["itemRequestList"] = items;
    return order;
}

using tabrune::bench::againstBaseline;

// Text to record: the bounded reader and the record reader, against nlohmann's parse alone.
template <class R>
void readText(benchmark::State& state, const std::string& text)
{
    // value() is taken without a test, so the text must be one the bounded reader accepts. The
    // temporaries die inside each lambda, so freeing the record and the parsed trees is part of
    // the work on both sides.
    againstBaseline(
        state, [&] { benchmark::DoNotOptimize(R::fromJson(tabrune::readBoundedJson(text).value())); },
        [&] { benchmark::DoNotOptimize(Json::parse(text)); });
    // Set after the runs, when iterations() holds the full count: 3 iterations over a text of
    // 1,000,000 bytes report 3,000,000 bytes processed.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Record to text: the record writer and the dump, against dumping the same document.
template <class R>
void writeText(benchmark::State& state, const Json& document)
{
    // Made once, ahead of the runs, so that reading the document is not counted as writing.
    const R record = R::fromJson(document);
    // Our side builds a new JSON tree from the record and then dumps it; the baseline dumps a tree
    // that already exists. The ratio therefore includes the building of the tree.
    againstBaseline(
        state, [&] { benchmark::DoNotOptimize(record.toJson().dump()); },
        [&] { benchmark::DoNotOptimize(document.dump()); });
}

// JSON to record, against a deep copy of the same JSON (what any reader must at least do).
template <class R>
void readJson(benchmark::State& state, const Json& document)
{
    againstBaseline(
        state, [&] { benchmark::DoNotOptimize(R::fromJson(document)); },
        [&] {
            // The copy is a local, so its release at the end of the lambda counts as well;
            // DoNotOptimize keeps the compiler from dropping a copy nobody reads.
            Json copy = document;
            benchmark::DoNotOptimize(copy);
        });
}

// The dumped text is a temporary that lives until readText returns, so the reference it takes
// stays valid throughout. The menu is built before the runs start.
void BM_MenuReadText(benchmark::State& state) { readText<menu::MenuDetails>(state, menuJson(2000).dump()); }
// With manual time the library uses the time reported for each iteration instead of its own clock,
// which would also count the baseline that runs in the same iteration.
BENCHMARK(BM_MenuReadText)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_MenuWriteText(benchmark::State& state) { writeText<menu::MenuDetails>(state, menuJson(2000)); }
BENCHMARK(BM_MenuWriteText)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_MenuReadJson(benchmark::State& state) { readJson<menu::MenuDetails>(state, menuJson(2000)); }
BENCHMARK(BM_MenuReadJson)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_OrderReadText(benchmark::State& state) { readText<order::OrderDetails>(state, orderJson(100).dump()); }
BENCHMARK(BM_OrderReadText)->Unit(benchmark::kMicrosecond)->UseManualTime();

void BM_OrderWriteText(benchmark::State& state) { writeText<order::OrderDetails>(state, orderJson(100)); }
BENCHMARK(BM_OrderWriteText)->Unit(benchmark::kMicrosecond)->UseManualTime();

void BM_OrderReadJson(benchmark::State& state) { readJson<order::OrderDetails>(state, orderJson(100)); }
BENCHMARK(BM_OrderReadJson)->Unit(benchmark::kMicrosecond)->UseManualTime();

// Record equality and hash, against nlohmann's own equality of the two documents.
void BM_OrderEqualityAndHash(benchmark::State& state)
{
    // Two separately built, equal documents: a difference would let a comparison stop early, while
    // equal ones have to be compared to the end.
    const Json a = orderJson(100);
    const Json b = orderJson(100);
    const auto x = order::OrderDetails::fromJson(a);
    const auto y = order::OrderDetails::fromJson(b);
    againstBaseline(
        state,
        [&] {
            // Our side does two jobs, equality and hash, against the baseline's one, so x_baseline
            // here is not the cost of equality alone.
            benchmark::DoNotOptimize(x == y);
            benchmark::DoNotOptimize(x.hash());
        },
        [&] { benchmark::DoNotOptimize(a == b); });
}
BENCHMARK(BM_OrderEqualityAndHash)->Unit(benchmark::kMicrosecond)->UseManualTime();

// The bounded reader alone, against nlohmann's parse: what the depth and size limits cost.
void BM_BoundedReaderMenuText(benchmark::State& state)
{
    // The same text as in BM_MenuReadText, so the gap between the two benchmarks comes from
    // turning the parsed tree into a record.
    const std::string text = menuJson(2000).dump();
    againstBaseline(
        state, [&] { benchmark::DoNotOptimize(tabrune::readBoundedJson(text)); },
        [&] { benchmark::DoNotOptimize(Json::parse(text)); });
}
BENCHMARK(BM_BoundedReaderMenuText)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
