#pragma once
// The down-sync of the till's master data from the back office, one kind at a time: the course
// list, the menu-builder layout, coupons, customers, customer addresses, payment types, holiday
// surcharges, dietary tags, complimentary heads and printers, and the live orders.
//
// Each list operation downloads and reads its kind and writes NOTHING: it answers the records
// or a failure (its tag and a message without the payload). The data sync collects every
// answer and, only when all succeeded, writes them in one transaction through the writers of
// MenuLocalStore (data/repositories/master_data_store.h). So a failed or partial sync keeps
// the previous data whole. Lists of more than 50 elements are read on a worker thread.
//
// Every operation takes the screen the HTTP client shows its dialogs over (null: none) and
// never throws. None logs the answers' data: customers' names, numbers and addresses stay out
// of the log.

#include "domain/entities/catalog/complementary_head.h"
#include "domain/entities/catalog/coupon_details.h"
#include "domain/entities/catalog/dietary_model.h"
#include "domain/entities/catalog/surcharge_model.h"
#include "domain/entities/customer/address_model.h"
#include "domain/entities/customer/customer_model.h"
#include "domain/entities/menu/menu_structure.h"
#include "domain/entities/payment/payment_type_model.h"
#include "domain/entities/print/printer_model.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tabrune {

class ServerOrderStore;

// The answer of one download: the value read, or the operation's failure tag and what went
// wrong.
template <class T>
struct Download {
    std::optional<T> value;
    QString tag;
    QString message;

    bool ok() const { return value.has_value(); }
    static Download success(T v)
    {
        Download d;
        d.value = std::move(v);
        return d;
    }
    static Download failure(QString failureTag, QString why)
    {
        Download d;
        d.tag = std::move(failureTag);
        d.message = std::move(why);
        return d;
    }
};

template <class R>
using ListDownloadResult = Download<std::vector<R>>;

class MenuRemoteSync {
public:
    // Above this many elements a list is read on a worker thread.
    static constexpr int kInlineParseLimit = 50;

    // The course list. Elements that are not objects are skipped; a 200 answer that is not a
    // list is a failure (never an empty course list that would wipe the stored one).
    static QCoro::Task<ListDownloadResult<records::menu::MenuStructure>> getAndStoreMenuStructure(QWidget* context);
    // The menu-builder layout as its raw elements; an empty list when the back office has none.
    // A failed call or an answer that is not a list is a failure.
    static QCoro::Task<Download<records::Json>> getMenuBuilder(QWidget* context);

    static QCoro::Task<ListDownloadResult<records::CouponDetails>> getAndStoreCoupons(QWidget* context);
    static QCoro::Task<ListDownloadResult<records::customer::CustomerModel>> getAndStoreCustomer(QWidget* context);
    static QCoro::Task<ListDownloadResult<records::customer::AddressModel>> getAndStoreAddress(QWidget* context);
    static QCoro::Task<ListDownloadResult<records::payment::PaymentTypeModel>> getPaymentList(QWidget* context);
    static QCoro::Task<ListDownloadResult<records::catalog::SurchargeModel>> getSurchargeList(QWidget* context);
    static QCoro::Task<ListDownloadResult<records::catalog::DietaryModel>> getAndStoreDietary(QWidget* context);
    static QCoro::Task<ListDownloadResult<records::catalog::ComplementaryHead>> getAndStoreComplementaryHead(
        QWidget* context);
    static QCoro::Task<ListDownloadResult<records::print::PrinterModel>> getPrinterDetails(QWidget* context);

    // Queues "full sync live orders" on the order down-sync queue and completes when it ran:
    // the store's live order ids are downloaded and stored through `store` (the order store of
    // the order down-sync; null: the one the realtime events use); with no live order the
    // down-sync cut-off becomes the time before the call less one minute. True when the job
    // stored what it should (false also when it was skipped by a clear of the queue or had no
    // store for the orders).
    static QCoro::Task<bool> getAndStoreOrder(QWidget* context, std::shared_ptr<ServerOrderStore> store);

    // The readers of the list answers, free of state so they run on any thread. Each reads every
    // element as a JSON object; an element of another kind or one that fails to read fails the
    // whole list (the message names the element's index, never its content).
    template <class R>
    static Download<std::vector<R>> parseList(const records::Json& elements, const QString& tag);
};

template <class R>
Download<std::vector<R>> MenuRemoteSync::parseList(const records::Json& elements, const QString& tag)
{
    if (!elements.is_array())
        return Download<std::vector<R>>::failure(
            tag, QStringLiteral("the answer is %1, not a list").arg(QLatin1String(records::jsonKindName(elements))));
    std::vector<R> out;
    out.reserve(elements.size());
    long index = 0;
    for (const records::Json& element : elements) {
        if (!element.is_object())
            return Download<std::vector<R>>::failure(
                tag, QStringLiteral("element %1 is %2, not an object")
                         .arg(index)
                         .arg(QLatin1String(records::jsonKindName(element))));
        try {
            out.push_back(R::fromJson(element));
        } catch (const records::RecordReadError& e) {
            return Download<std::vector<R>>::failure(tag, QStringLiteral("element %1: %2").arg(index).arg(e.message()));
        }
        ++index;
    }
    return Download<std::vector<R>>::success(std::move(out));
}

}  // namespace tabrune
