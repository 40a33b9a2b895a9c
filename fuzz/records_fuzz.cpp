// Feeds every record reader from JSON (the records declared with the record macros in
// domain/entities) with one document: each reader reads it. A reader may refuse the document
// with RecordReadError; any other exception, or a crash, is a finding. A record that reads
// is written, printed, hashed, compared, and read again from what it wrote.
//
// The table below lists every record with a JSON reader; scripts/check_fuzz_records fails
// when a record is declared that the table lacks.

#include "driver/fuzz_target.h"

#include "core/json/bounded_json.h"
#include "domain/entities/record/record_report.h"
#include "domain/entities/account/account_model.h"
#include "domain/entities/cashup/cash_up_list_model.h"
#include "domain/entities/cashup/cash_up_model.h"
#include "domain/entities/catalog/complementary_head.h"
#include "domain/entities/catalog/coupon_details.h"
#include "domain/entities/catalog/dietary_model.h"
#include "domain/entities/catalog/surcharge_model.h"
#include "domain/entities/catalog/tax_model.h"
#include "domain/entities/common/item_customization.h"
#include "domain/entities/common/parent_detail.h"
#include "domain/entities/customer/address_model.h"
#include "domain/entities/customer/customer_model.h"
#include "domain/entities/customer/customer_order_model.h"
#include "domain/entities/customer/customer_response.h"
#include "domain/entities/delivery/delivery_provider_model.h"
#include "domain/entities/device/apk_model.h"
#include "domain/entities/device/brand_model.h"
#include "domain/entities/device/device_model.h"
#include "domain/entities/device/login.h"
#include "domain/entities/device/user_model.h"
#include "domain/entities/floor/floor_detail_bean.h"
#include "domain/entities/history/order_history_model.h"
#include "domain/entities/kds/kds_item_detail_model.h"
#include "domain/entities/kds/kds_order_model.h"
#include "domain/entities/menu/menu_details.h"
#include "domain/entities/menu/menu_structure.h"
#include "domain/entities/order/bill_settlement.h"
#include "domain/entities/order/order_details.h"
#include "domain/entities/order/order_dtail_model.h"
#include "domain/entities/payment/card_details_model.h"
#include "domain/entities/payment/card_response_data_model.h"
#include "domain/entities/payment/payment_check_result.h"
#include "domain/entities/payment/payment_type_model.h"
#include "domain/entities/payment/val_pay_model.h"
#include "domain/entities/print/printer_model.h"
#include "domain/entities/reservation/reservation_details.h"
#include "domain/entities/staff/employee_detail.h"
#include "domain/entities/staff/lock_char_details.h"
#include "domain/entities/staff/restaurent_employee_list_model.h"
#include "domain/entities/venue/restaurent_detail_model.h"

#include <QCoreApplication>

namespace {

using tabrune::records::Json;
using tabrune::records::RecordReadError;

// Instantiated once per record type, yet each instance has the same signature, so a table can hold
// them all as plain function pointers. Only the first read sits inside the try block: a
// RecordReadError counts as a refusal there, but one thrown later by comparing, hashing, printing
// or writing escapes like any other exception. Keep those calls outside the block, or real
// failures would pass as refusals.
template <class R>
void readRecord(const Json& doc)
{
    // The optional lets the record outlive the try block without R needing a default constructor.
    std::optional<R> read;
    try {
        read = R::fromJson(doc);
    } catch (const RecordReadError&) {
        // A refusal ends only this reader's turn. The caller's loop goes on to the next record
        // type with the same document.
        return;
    }
    // The optional surely holds a value here, since a read that threw has either returned above or
    // left the function.
    const R& r = *read;
    // Written with == and a negation, so it is the record's own equality that gets tested. A field
    // comparison that is not reflexive, as plain == is for a NaN double, would trip it.
    if (!(r == r))
        tabrune::fuzz::finding("a record read from JSON differs from itself");
    (void)r.hash();
    (void)r.toString();
    // Kept in a variable so that the second read and the dump work on the same output. The second
    // read's result is dropped: a refusal there is accepted, and only an exception or crash shows.
    // The dump uses the replace handler because the library's default, strict, throws on invalid
    // UTF-8 and would end the run over a bad string rather than over a reader.
    const Json written = r.toJson();
    (void)R::tryFromJson(written);
    (void)written.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// One row of the table: it erases the record type, so that a single loop can drive readers of
// unrelated classes.
struct Reader {
    // Points at the string literal the macro makes, which has static storage, so nothing owns or
    // frees it.
    const char* name;
    void (*read)(const Json&);
};

// The argument is used twice: as text for the name and as a type inside tabrune::records. For
// example, account::AccountModel gives the name "account::AccountModel" and the function
// readRecord<tabrune::records::account::AccountModel>. Listing a class therefore compiles only if
// it has all the operations readRecord calls.
#define TABRUNE_FUZZ_RECORD(Cls) Reader{#Cls, &readRecord<tabrune::records::Cls>}

// Caps the extra passes over the table for a list. A list of 10 documents costs 5 passes, one for
// the whole list and one each for elements 0 to 3; a list of 2 costs 3, and an empty list just 1.
constexpr size_t kElementsRead = 4;

// Same-named classes in different namespaces, such as the CustomizationOption of common, customer,
// menu and orderdetail, are separate types with separate readers, so each needs its own row. The
// readers share no state through this table, so the order only decides which failure stops a run
// first.
const Reader kReaders[] = {
    TABRUNE_FUZZ_RECORD(account::AccountTransactionList),
    TABRUNE_FUZZ_RECORD(account::AccountModel),
    TABRUNE_FUZZ_RECORD(cashup::EmployeeDetail1),
    TABRUNE_FUZZ_RECORD(cashup::CashUpListModel),
    TABRUNE_FUZZ_RECORD(cashup::SaleTotalMap),
    TABRUNE_FUZZ_RECORD(cashup::CashUpModel),
    TABRUNE_FUZZ_RECORD(cashup::CashUpPaymentModeModel),
    TABRUNE_FUZZ_RECORD(catalog::ComplementaryHead),
    TABRUNE_FUZZ_RECORD(CouponDetails),
    TABRUNE_FUZZ_RECORD(catalog::DietaryModel),
    TABRUNE_FUZZ_RECORD(catalog::SurchargeModel),
    TABRUNE_FUZZ_RECORD(catalog::TaxModel),
    TABRUNE_FUZZ_RECORD(common::CustomizationOption),
    TABRUNE_FUZZ_RECORD(common::ItemCustomization),
    TABRUNE_FUZZ_RECORD(common::Detail),
    TABRUNE_FUZZ_RECORD(customer::AddressModel),
    TABRUNE_FUZZ_RECORD(customer::CustomerModel),
    TABRUNE_FUZZ_RECORD(customer::CustomizationOption),
    TABRUNE_FUZZ_RECORD(customer::Customization),
    TABRUNE_FUZZ_RECORD(customer::Item),
    TABRUNE_FUZZ_RECORD(customer::CustomerOrderModel),
    TABRUNE_FUZZ_RECORD(customer::CustomerResponse),
    TABRUNE_FUZZ_RECORD(delivery::DeliveryProviderModel),
    TABRUNE_FUZZ_RECORD(delivery::DeliveryProviderMenuItem),
    TABRUNE_FUZZ_RECORD(delivery::DeliveryProviderMenuCategory),
    TABRUNE_FUZZ_RECORD(delivery::DeliveryProviderMenuModel),
    TABRUNE_FUZZ_RECORD(device::ApkModel),
    TABRUNE_FUZZ_RECORD(device::ClientDetail),
    TABRUNE_FUZZ_RECORD(device::BrandModel),
    TABRUNE_FUZZ_RECORD(device::DeviceModel),
    TABRUNE_FUZZ_RECORD(device::Login),
    TABRUNE_FUZZ_RECORD(device::UserModel),
    TABRUNE_FUZZ_RECORD(floor::Dimension),
    TABRUNE_FUZZ_RECORD(floor::TablePosition),
    TABRUNE_FUZZ_RECORD(floor::TableFloorDetail),
    TABRUNE_FUZZ_RECORD(floor::FloorTableList),
    TABRUNE_FUZZ_RECORD(floor::FloorDetailBean),
    TABRUNE_FUZZ_RECORD(history::Datum),
    TABRUNE_FUZZ_RECORD(history::OrderHistoryModel),
    TABRUNE_FUZZ_RECORD(kds::ItemRequestList),
    TABRUNE_FUZZ_RECORD(kds::OrderItemBumpModel),
    TABRUNE_FUZZ_RECORD(menu::CurrencyDetail),
    TABRUNE_FUZZ_RECORD(menu::CategoryDetail),
    TABRUNE_FUZZ_RECORD(menu::CustomizationOption),
    TABRUNE_FUZZ_RECORD(menu::ItemCustomizationDetail),
    TABRUNE_FUZZ_RECORD(menu::TaxDetail),
    TABRUNE_FUZZ_RECORD(menu::Day),
    TABRUNE_FUZZ_RECORD(menu::TimingGroupDetail),
    TABRUNE_FUZZ_RECORD(menu::AvailabilityPrices),
    TABRUNE_FUZZ_RECORD(menu::AggregatorAvailabilityPrices),
    TABRUNE_FUZZ_RECORD(menu::ItemVariationRef),
    TABRUNE_FUZZ_RECORD(menu::ItemDetail),
    TABRUNE_FUZZ_RECORD(menu::MenuDetails),
    TABRUNE_FUZZ_RECORD(menu::MenuStructure),
    TABRUNE_FUZZ_RECORD(BillSettlementModel),
    TABRUNE_FUZZ_RECORD(order::Tax),
    TABRUNE_FUZZ_RECORD(order::ItemRequestList),
    TABRUNE_FUZZ_RECORD(order::CurrencyDetail),
    TABRUNE_FUZZ_RECORD(order::CustomerDetail),
    TABRUNE_FUZZ_RECORD(order::AddressDetail),
    TABRUNE_FUZZ_RECORD(order::OrderStatusLog),
    TABRUNE_FUZZ_RECORD(order::OrderDetails),
    TABRUNE_FUZZ_RECORD(orderdetail::Tax),
    TABRUNE_FUZZ_RECORD(orderdetail::CustomizationOption),
    TABRUNE_FUZZ_RECORD(orderdetail::ItemCustomization),
    TABRUNE_FUZZ_RECORD(orderdetail::FoodOrderItem),
    TABRUNE_FUZZ_RECORD(orderdetail::OrderStatusLog),
    TABRUNE_FUZZ_RECORD(orderdetail::OrderDetailModel),
    TABRUNE_FUZZ_RECORD(payment::OtherPaymentOptionMap),
    TABRUNE_FUZZ_RECORD(payment::DeviceItem),
    TABRUNE_FUZZ_RECORD(payment::SensitiveCardData),
    TABRUNE_FUZZ_RECORD(payment::CardData),
    TABRUNE_FUZZ_RECORD(payment::PaymentInstrumentData),
    TABRUNE_FUZZ_RECORD(payment::TransactionId),
    TABRUNE_FUZZ_RECORD(payment::PaymentAcquirerData),
    TABRUNE_FUZZ_RECORD(payment::AreaSize),
    TABRUNE_FUZZ_RECORD(payment::CapturedSignature),
    TABRUNE_FUZZ_RECORD(payment::AmountsResp),
    TABRUNE_FUZZ_RECORD(payment::PaymentResult),
    TABRUNE_FUZZ_RECORD(payment::PaymentResponseResponse),
    TABRUNE_FUZZ_RECORD(payment::SaleData),
    TABRUNE_FUZZ_RECORD(payment::PoiData),
    TABRUNE_FUZZ_RECORD(payment::PaymentResponse),
    TABRUNE_FUZZ_RECORD(payment::RepeatedResponseMessageBody),
    TABRUNE_FUZZ_RECORD(payment::MessageHeader),
    TABRUNE_FUZZ_RECORD(payment::RepeatedMessageResponse),
    TABRUNE_FUZZ_RECORD(payment::TransactionStatusResponseResponse),
    TABRUNE_FUZZ_RECORD(payment::MessageReference),
    TABRUNE_FUZZ_RECORD(payment::TransactionStatusResponse),
    TABRUNE_FUZZ_RECORD(payment::SaleToPoiResponse),
    TABRUNE_FUZZ_RECORD(payment::CardResponseDataModel),
    TABRUNE_FUZZ_RECORD(payment::PaymentCheckResult),
    TABRUNE_FUZZ_RECORD(payment::PaymentTypeModel),
    TABRUNE_FUZZ_RECORD(payment::Amount),
    TABRUNE_FUZZ_RECORD(payment::ValPayModel),
    TABRUNE_FUZZ_RECORD(print::PrinterModel),
    TABRUNE_FUZZ_RECORD(reservation::Datum),
    TABRUNE_FUZZ_RECORD(reservation::ReservationDetails),
    TABRUNE_FUZZ_RECORD(staff::EmployeeDetail),
    TABRUNE_FUZZ_RECORD(staff::LockCharDetails),
    TABRUNE_FUZZ_RECORD(staff::RestaurantDetail),
    TABRUNE_FUZZ_RECORD(staff::RestaurentEmployeList),
    TABRUNE_FUZZ_RECORD(venue::BrandDetailClass),
    TABRUNE_FUZZ_RECORD(venue::RestaurantOwnerDetail),
    TABRUNE_FUZZ_RECORD(venue::Id),
    TABRUNE_FUZZ_RECORD(venue::MondayAvailability),
    TABRUNE_FUZZ_RECORD(venue::TimingDetail),
    TABRUNE_FUZZ_RECORD(venue::DineDetailClass),
    TABRUNE_FUZZ_RECORD(venue::TakeAwayDetail),
    TABRUNE_FUZZ_RECORD(venue::AddressDetail),
    TABRUNE_FUZZ_RECORD(venue::CurrencyDetail),
    TABRUNE_FUZZ_RECORD(venue::PrinterSetup),
    TABRUNE_FUZZ_RECORD(venue::KotSetup),
    TABRUNE_FUZZ_RECORD(venue::RestaurentDetailModel),
};

}  // namespace

// libFuzzer looks this function up by its unmangled name, hence the C linkage, and calls it once
// before the first input.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Static, so that the application object lives on after this function returns and is there for
    // every input. QCoreApplication keeps a reference to the argument count, so it is given the
    // driver's own variable and not a local copy.
    static QCoreApplication app(*argc, *argv);
    // The readers that report a refused value themselves would fill the log.
    tabrune::records::setRecordReportSink([](const QString&, const QString&) {});
    return 0;
}

// Runs once per input and keeps nothing of its own between calls, so a failing input can be
// replayed alone.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The input is not null-terminated, so the view carries its length; zero bytes inside it reach
    // the parser instead of cutting the text short. The view only borrows the bytes.
    const auto parsed = tabrune::readBoundedJson(std::string_view(reinterpret_cast<const char*>(data), size));
    // Text that the bounded reader turns down never reaches a record reader.
    if (!parsed)
        return 0;
    // Refers into parsed, which must stay alive until the last loop ends. Being const, it gives
    // each reader the same unaltered document.
    const Json& doc = *parsed;
    // The whole document goes to each reader whatever its root is, so a list, a number or a null
    // also tests how a reader meets the wrong kind of value.
    for (const Reader& reader : kReaders)
        reader.read(doc);
    // A list of documents reaches the readers element by element too, as list downloads do
    // (its first elements: a long list would only repeat them).
    if (doc.is_array())
        for (size_t i = 0; i < doc.size() && i < kElementsRead; ++i)
            for (const Reader& reader : kReaders)
                reader.read(doc[i]);
    // Reached only when each reader has returned. Nothing here catches, so an exception other than
    // a refusal leaves the function and stops the fuzzer.
    return 0;
}

std::vector<std::string> tabrune::fuzz::builtInSeeds()
{
    // An empty list: this target supplies no built-in starting documents.
    return {};
}
