#pragma once
// Stand-ins for the cart's neighbours: a tax split that writes what the real one writes (base,
// total, one tax row), an order sync and a kitchen ticket printer that record their calls and
// keep the kitchen-display marks in the database, and a kitchen display link that really
// POSTs to displays on loopback.

#include "core/database/database_helper.h"
#include "core/time/clock.h"
#include "data/data_fixture.h"
#include "features/item_entry/item_entry_service.h"
#include "features/cart/menu_list_controller.h"
#include "features/cart/order_ports.h"
#include "support/installed_cart.h"
#include "support/scripted_http_server.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QCoro/QCoroNetworkReply>

namespace tabrune::test {

using cartport::Json;

// Writes on the connection it is handed instead of going through DatabaseHelper, so its statements
// belong to whatever transaction the caller holds there. The call count and last request are taken
// before the failure switch is looked at, so a failed call shows up in them too.
class FakeTaxWriter final : public cartport::LineTaxWriter {
public:
    int calls = 0;
    // Works for one call: the call that fails clears it, and a retry succeeds. It fails before any
    // SQL runs, so the line's row and tax rows stay as they were.
    bool failNext = false;
    cartport::LineTaxRequest last;

    DbStatus writeLineTax(SqliteConnection& c, const cartport::LineTaxRequest& r) override
    {
        ++calls;
        last = r;
        if (failNext) {
            failNext = false;
            return DbError{1, QStringLiteral("tax split failed")};
        }
        // Assumes a price before tax: a gross of 10.00 at 10 % keeps base 10.00, gets tax 1.00 and
        // totals 11.00.
        const double rate = r.aggregateTaxPercentage;
        double base = r.grossAmount;
        double tax = cartline::round2(r.grossAmount * rate / 100.0);
        // For a price that includes tax, the base is rounded first and the tax is what remains, so
        // the two add up to the gross again: 10.00 at 10 % gives base 9.09 and tax 0.91. A zero
        // rate skips this and leaves base = gross with no tax.
        if (r.pricesIncludeTax && rate > 0) {
            base = cartline::round2(r.grossAmount / (1.0 + rate / 100.0));
            tax = cartline::round2(r.grossAmount - base);
        }
        // itemPrice is stored as a number but itemTotalPrice as text, so a test reading the row
        // has to convert the total.
        auto updated = c.update(QStringLiteral("OrderItemTable"),
                                DbValues({{QStringLiteral("itemPrice"), base},
                                          {QStringLiteral("itemTotalPrice"), QString::number(cartline::round2(base + tax))}}),
                                QStringLiteral("itemId = ?"), {r.itemId});
        if (!updated)
            return updated.error();
        // Old tax rows go before the new one is written, so splitting a line again never leaves
        // two rows, and a line whose tax became zero ends with none.
        auto removed = c.remove(QStringLiteral("ItemTaxTable"), QStringLiteral("itemId = ?"), {r.itemId});
        if (!removed)
            return removed.error();
        // One row carries the whole aggregate rate under the first id of the comma list: "gst,
        // pst" is stored as "gst". A zero tax writes no row at all.
        if (tax != 0.0) {
            auto inserted = c.insert(QStringLiteral("ItemTaxTable"),
                                     DbValues({{QStringLiteral("itemId"), r.itemId},
                                               {QStringLiteral("localItemId"), r.localItemId},
                                               {QStringLiteral("taxUuid"), r.taxUuids.section(QLatin1Char(','), 0, 0).trimmed()},
                                               {QStringLiteral("taxPercentage"), rate},
                                               {QStringLiteral("taxAmount"), tax}}));
            if (!inserted)
                return inserted.error();
        }
        return {};
    }
};

// Only kdsOrderJson reads the database. The other calls note their arguments or answer from a
// switch, so a cancelled or uploaded order keeps its stored row unchanged.
class FakeOrderSync final : public cartport::OrderSyncPort {
public:
    QList<QPair<QString, double>> totals;
    QStringList uploads;
    QStringList cancels;
    // The answer for any order id, until the test changes it.
    bool closedElsewhere = false;

    QCoro::Task<DbStatus> updateTotal(QString orderId, double orderTotal) override
    {
        totals.push_back({orderId, orderTotal});
        co_return DbStatus{};
    }
    QCoro::Task<DbStatus> recalcAndPersistOrderTotals(QString) override { co_return DbStatus{}; }
    // Stays on until a test clears it, unlike the tax writer's failNext.
    bool failRecalc = false;
    DbStatus recalcOrderTotalsIn(SqliteConnection&, const QString&) override
    {
        return failRecalc ? DbStatus(DbError{1, QStringLiteral("totals not stored")}) : DbStatus{};
    }
    int failKdsDocuments = 0;  // the next builds of the display document fail, as a database error ends one
    // The unsent, live lines of the order; marks nothing.
    QCoro::Task<Json> kdsOrderJson(QString orderId) override
    {
        // Counts down per call: set to 2, the first two builds throw and the third goes through.
        // The Task keeps the exception and rethrows it where the caller awaits it.
        if (failKdsDocuments > 0) {
            --failKdsDocuments;
            throw std::runtime_error("the kitchen display document could not be built");
        }
        // NULL needs its own test: in SQL, NULL != 'true' is not true, so lines that were never
        // sent would otherwise drop out.
        const QString sql = QStringLiteral("SELECT localItemId FROM OrderItemTable WHERE orderId = ? AND "
                                           "(isKotSend IS NULL OR isKotSend != 'true') ORDER BY itemId");
        const DbArgs args{orderId};
        auto rows = co_await DatabaseHelper::instance().rawQuery(sql, args);
        Json message = Json::object();
        // A failed query and an order with nothing left to send give the same answer, an empty
        // object without an orderId.
        if (!rows || rows->empty())
            co_return message;
        message["orderId"] = orderId.toStdString();
        Json items = Json::array();
        for (const DbRow& row : *rows)
            items.push_back(Json{{"localItemId", row.value(QStringLiteral("localItemId")).toString().toStdString()}});
        message["itemRequestList"] = std::move(items);
        co_return message;
    }
    QCoro::Task<> markOrderAsDelivered(QString orderId) override
    {
        uploads << orderId;
        co_return;
    }
    QCoro::Task<bool> blockIfClosedElsewhere(QString) override { co_return closedElsewhere; }
    // Reports success for each order and records only the id; the other arguments are ignored.
    QCoro::Task<DbResult<bool>> cancelOrder(QString orderId, QString, bool, bool) override
    {
        cancels << orderId;
        co_return true;
    }
};

// Stands for both the ticket printer and the bookkeeping of display sends. The two use separate
// marks on a line, isKotPrint and isKotSend, so printing a ticket does not make a line count as
// sent.
class FakeKitchenTicket final : public cartport::KitchenTicketPort {
public:
    struct Print {
        QString orderId;
        // How many of the lines handed over were still unprinted, not how many were handed over.
        int lines = 0;
        cartport::PrintAction action;
    };
    QList<Print> prints;
    qint64 printDelayMs = 0;  // on the till's clock: holds a run open
    int started = 0;          // prints begun (a held one included)
    bool failFor = false;
    // Prints for this order fail for as long as it is set. Such a print raises started but adds
    // nothing to prints and marks no line.
    QString failOrder;

    QCoro::Task<DbStatus> printKot(QString orderId, RowMaps lines, cartport::PrintAction action) override
    {
        ++started;
        // The wait ends when the till's clock has moved on by this much, so a test can look at the
        // cart while a print is under way. The failure check comes after it, so a failing print
        // can be held as well.
        if (printDelayMs > 0)
            co_await Clock::instance().delay(printDelayMs);
        if (orderId == failOrder)
            co_return DbError{1, QStringLiteral("printer offline")};
        // Counted from the rows passed in, before the update below marks them: three lines with
        // one already printed are recorded as 2.
        int unprinted = 0;
        for (const RowMap& l : lines)
            if (!cartline::isPrinted(l))
                ++unprinted;
        prints.push_back({orderId, unprinted, action});
        const QString table = QStringLiteral("OrderItemTable");
        const DbValues values({{QStringLiteral("isKotPrint"), QStringLiteral("true")}});
        // Selects by order alone, so every line of the order gets the printed mark, whichever
        // lines were passed in.
        const QString where = QStringLiteral("orderId = ?");
        const DbArgs args{orderId};
        (void)(co_await DatabaseHelper::instance().update(table, values, where, args));
        co_return DbStatus{};
    }
    int displayChecks = 0;  // questions whether lines wait for the displays
    QCoro::Task<bool> hasLinesWaitingForDisplays(QString orderId) override
    {
        ++displayChecks;
        // The same condition as in kdsOrderJson, so the two agree on which lines still wait. A
        // failed query answers false.
        const QString sql = QStringLiteral("SELECT COUNT(*) AS n FROM OrderItemTable WHERE orderId = ? AND "
                                           "(isKotSend IS NULL OR isKotSend != 'true')");
        const DbArgs args{orderId};
        auto rows = co_await DatabaseHelper::instance().rawQuery(sql, args);
        co_return rows && !rows->empty() && rows->front().value(QStringLiteral("n")).toInt() > 0;
    }
    QCoro::Task<DbStatus> markSentToDisplays(QString orderId, QStringList localItemIds) override
    {
        // One update per line, stopping at the first error: with ids a, b and c and a failure at
        // b, a stays marked while b and c still wait. A marked line leaves both queries that look
        // at isKotSend.
        for (const QString& id : localItemIds) {
            const QString table = QStringLiteral("OrderItemTable");
            const DbValues values({{QStringLiteral("isKotSend"), QStringLiteral("true")}});
            const QString where = QStringLiteral("orderId = ? AND localItemId = ?");
            const DbArgs args{orderId, id};
            auto done = co_await DatabaseHelper::instance().update(table, values, where, args);
            if (!done)
                co_return done.error();
        }
        co_return DbStatus{};
    }
};

// Posts to "<address>/receive-data" (the address is a loopback base URL in tests).
class LoopbackDisplays final : public cartport::KitchenDisplayPort {
public:
    // Filled by recordNotSent in call order; nothing here retries or removes an entry.
    QList<cartport::KdsNotSent> notSent;
    QList<QList<cartport::KdsDeviceResult>> shown;

    QCoro::Task<cartport::KdsDeviceResult> postToDevice(QString address, Json message, cartport::KdsSendContext) override
    {
        QNetworkRequest request(QUrl(address + QStringLiteral("/receive-data")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        const QByteArray body = QByteArray::fromStdString(message.dump());
        QNetworkReply* reply = nam_.post(request, body);
        co_await qCoro(reply).waitForFinished();
        // When no HTTP response arrives the attribute is an invalid QVariant and toInt gives 0, so
        // status 0 means the display was not reached.
        cartport::KdsDeviceResult result{address, reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()};
        // Has to follow the read of the status. Deletion waits for the event loop, because the
        // reply may still be finishing its own signal.
        reply->deleteLater();
        co_return result;
    }
    QCoro::Task<std::optional<Json>> withoutKdsExcluded(Json message, cartport::KdsSendContext) override
    {
        if (excludeEverything)
            co_return std::nullopt;  // every line's item is kept off the displays by the admin
        co_return message;
    }
    void recordNotSent(cartport::KdsNotSent entry) override { notSent.push_back(std::move(entry)); }
    // All or nothing: the message either passes through unchanged or is dropped whole, with no
    // filtering by line.
    bool excludeEverything = false;
    // Adds one entry per call, so the size of shown is the number of results put before staff.
    void showSendResult(const QList<cartport::KdsDeviceResult>& results) override { shown.push_back(results); }

private:
    QNetworkAccessManager nam_;
};

// The menu area's database tests with the cart's neighbours faked.
class CartFixture : public DataFixture {
protected:
    // The base fixture comes first because emptyDatabase needs its database, and the ports are
    // filled before installCart receives them. The cart is returned by reference and is not owned
    // here.
    void SetUp() override
    {
        DataFixture::SetUp();
        emptyDatabase();
        ports.lineTax = taxes;
        ports.orderSync = sync;
        ports.kitchenTicket = tickets;
        ports.kitchenDisplay = displays;
        cart = &test::installCart(ports);
    }

    void openOrder(const QString& id, const QString& type = QStringLiteral("DineIn"))
    {
        // The order row is stored and both cart fields are set before fetchCartData runs. A failed
        // ASSERT in a helper like this returns from the helper only; the test body carries on with
        // the failure recorded.
        auto inserted = QCoro::waitFor(DatabaseHelper::instance().insert(
            QStringLiteral("OrderTable"), DbValues({{QStringLiteral("orderId"), id},
                                                    {QStringLiteral("orderType"), type},
                                                    {QStringLiteral("orderStatus"), QStringLiteral("Accepted")}})));
        ASSERT_TRUE(inserted.ok()) << inserted.error().message.toStdString();
        cart->orderId.set(id);
        cart->orderType.set(type);
        ASSERT_TRUE(QCoro::waitFor(cart->fetchCartData()).ok());
    }

    // A menu item at `dineInPrice` taxed 10 % by "gst".
    void addMenuItem(const QString& uuid, const QString& title = QStringLiteral("Item"), double dineInPrice = 0.0)
    {
        // The price goes into a JSON text keyed by order type: 4.0 is stored as {"DineIn":4}. Only
        // dine-in gets a price.
        auto inserted = QCoro::waitFor(DatabaseHelper::instance().insert(
            QStringLiteral("itemTable"),
            DbValues({{QStringLiteral("uuid"), uuid},
                      {QStringLiteral("title"), title},
                      {QStringLiteral("availabilityPrices"), QStringLiteral(R"({"DineIn":%1})").arg(dineInPrice)},
                      {QStringLiteral("aggregateTaxPercentage"), 10.0}})));
        ASSERT_TRUE(inserted.ok()) << inserted.error().message.toStdString();
    }

    void addGst()
    {
        // The tax row behind the "gst" id that add puts on its drafts; its 10 % matches the
        // aggregate rate used for the items.
        auto inserted = QCoro::waitFor(DatabaseHelper::instance().insert(
            QStringLiteral("taxDetails"), DbValues({{QStringLiteral("uuid"), QStringLiteral("gst")},
                                                    {QStringLiteral("taxTitle"), QStringLiteral("GST")},
                                                    {QStringLiteral("taxPercentage"), 10.0}})));
        ASSERT_TRUE(inserted.ok()) << inserted.error().message.toStdString();
    }

    // What an add came to: stored or refused (with the message staff see), and whether it raised
    // an equal line instead of adding one.
    struct Added {
        // merged is only ever true together with done, so a refused add reads as false for both.
        bool done = false;
        bool merged = false;
        QString message;
        bool ok() const { return done; }
    };

    // A desktop add of `quantity` units of `item` at `unitPrice` through the item dialog's
    // confirm (taxed 10 % by "gst"): it raises an equal unplaced line instead of adding one.
    Added add(const QString& item, qint64 quantity, double unitPrice, const QString& instruction = {})
    {
        item_entry::ItemDraft draft;
        // The item row is made up here without reading itemTable, so an add works without
        // addMenuItem; the one text serves as uuid and title.
        draft.prepared.item = DbRow({{QStringLiteral("uuid"), item},
                                     {QStringLiteral("title"), item},
                                     {QStringLiteral("aggregateTaxPercentage"), 10.0}});
        draft.prepared.title = item;
        draft.prepared.itemUuid = item;
        draft.prepared.taxUuids = QStringLiteral("gst");
        draft.quantity = quantity;
        draft.unitPrice = unitPrice;
        draft.note = instruction;
        draft.serveType = QStringLiteral("DineIn");
        const QString orderId = cart->orderId.get();
        // A merge is recognised by the row count: 2 lines before and 2 after a successful add
        // means an equal line was raised. A refused add leaves the count alone too, which is why
        // done is checked with it.
        const std::size_t before = lines(orderId).size();
        const item_entry::EntryOutcome outcome =
            QCoro::waitFor(item_entry::addDraft(*cart, draft, item_entry::ItemHeader{}, false));
        return Added{outcome.done, outcome.done && lines(orderId).size() == before, outcome.message};
    }

    // Every write of a line's tax rows fails until `allowTaxRows`, as a database that went away
    // half-way through an add would.
    void refuseTaxRows()
    {
        // The trigger fires on INSERT only, so a line without tax still goes through. The tax
        // split has already updated the line's amounts when this fails, whereas failNext fails
        // ahead of every write; use this one to see whether an add is undone.
        ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().execute(
                                       QStringLiteral("CREATE TRIGGER refuseTaxRows BEFORE INSERT ON ItemTaxTable "
                                                      "BEGIN SELECT RAISE(ABORT, 'tax split failed'); END")))
                        .ok());
    }
    void allowTaxRows()
    {
        // DROP TRIGGER without IF EXISTS fails when there is no trigger, so this must follow
        // refuseTaxRows.
        ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().execute(QStringLiteral("DROP TRIGGER refuseTaxRows"))).ok());
    }

    // Includes voided lines, in itemId order. A failed query comes back as an empty list, the same
    // as an order without lines.
    DbRows lines(const QString& orderId)
    {
        auto rows = QCoro::waitFor(DatabaseHelper::instance().rawQuery(
            QStringLiteral("SELECT * FROM OrderItemTable WHERE orderId = ? ORDER BY itemId"), {orderId}));
        return rows.ok() ? *rows : DbRows{};
    }

    MenuListController* cart = nullptr;
    // GoogleTest builds a new fixture object for each test, so counters, lists and switches start
    // fresh every time.
    std::shared_ptr<FakeTaxWriter> taxes = std::make_shared<FakeTaxWriter>();
    std::shared_ptr<FakeOrderSync> sync = std::make_shared<FakeOrderSync>();
    std::shared_ptr<FakeKitchenTicket> tickets = std::make_shared<FakeKitchenTicket>();
    std::shared_ptr<LoopbackDisplays> displays = std::make_shared<LoopbackDisplays>();
    CartPorts ports;
};

// A cart with a latte and a scone on the menu, kitchen tickets printed by themselves, kitchen
// displays on and dine-in paid after the meal.
class KitchenCartFixture : public CartFixture {
protected:
    // The cart pointer is set only by the base SetUp, so that runs first. No order is opened here;
    // a test calls openOrder itself.
    void SetUp() override
    {
        CartFixture::SetUp();
        addMenuItem(QStringLiteral("latte"), QStringLiteral("Latte"), 4.0);
        addMenuItem(QStringLiteral("scone"), QStringLiteral("Scone"), 3.0);
        addGst();
        RestaurentDetailModel detail;
        detail.kot = true;
        detail.autoPrintKot = true;
        detail.kds = true;
        detail.dineInPostPaid = true;
        cart->restaurantDetail.set(detail);
    }
};

}  // namespace tabrune::test
