#pragma once
// The restaurant profile: the venue's identity and the store's settings exactly as the back
// office sends them, with the records nested in it. Read strictly: a value of another kind
// fails the whole read. A copy with changes is a copy of the value with fields assigned.

#include "domain/entities/record/record.h"

namespace tabrune::records::venue {

// A reference to another object of the back office (client, brand, country, state, city).
struct BrandDetailClass {
    Text parentUuid;
    Text parentTitle;

    TABRUNE_RECORD(BrandDetailClass,
        field("parentUuid", &BrandDetailClass::parentUuid),
        field("parentTitle", &BrandDetailClass::parentTitle))
};

struct RestaurantOwnerDetail {
    Text parentUuid;
    Text parentTitle;
    Text isdCode;
    Text mobile;
    Text email;

    TABRUNE_RECORD(RestaurantOwnerDetail,
        field("parentUuid", &RestaurantOwnerDetail::parentUuid),
        field("parentTitle", &RestaurantOwnerDetail::parentTitle),
        field("isdCode", &RestaurantOwnerDetail::isdCode),
        field("mobile", &RestaurantOwnerDetail::mobile),
        field("email", &RestaurantOwnerDetail::email))
};

// An identifier object of the back office: a creation time with its date.
struct Id {
    Whole timestamp;
    OptionalDateTime date;

    TABRUNE_RECORD(Id,
        field("timestamp", &Id::timestamp),
        field("date", &Id::date))
};

// One opening period.
struct MondayAvailability {
    Text startTime;
    Text endTime;

    TABRUNE_RECORD(MondayAvailability,
        field("startTime", &MondayAvailability::startTime),
        field("endTime", &MondayAvailability::endTime))
};

// Opening hours; only Monday is typed, the other days are carried as received.
struct TimingDetail {
    Text uuid;
    Text title;
    Loose sundayAvailabilities;
    List<MondayAvailability> mondayAvailabilities;
    Loose tuesdayAvailabilities;
    Loose wednesdayAvailabilities;
    Loose thursdayAvailabilities;
    Loose fridayAvailabilities;
    Loose saturdayAvailabilities;

    TABRUNE_RECORD(TimingDetail,
        field("uuid", &TimingDetail::uuid),
        field("title", &TimingDetail::title),
        field("sundayAvailabilities", &TimingDetail::sundayAvailabilities),
        field("mondayAvailabilities", &TimingDetail::mondayAvailabilities),
        field("tuesdayAvailabilities", &TimingDetail::tuesdayAvailabilities),
        field("wednesdayAvailabilities", &TimingDetail::wednesdayAvailabilities),
        field("thursdayAvailabilities", &TimingDetail::thursdayAvailabilities),
        field("fridayAvailabilities", &TimingDetail::fridayAvailabilities),
        field("saturdayAvailabilities", &TimingDetail::saturdayAvailabilities))
};

struct DineDetailClass {
    Ref<Id> timingGroupId;
    Ref<TimingDetail> timingDetail;

    TABRUNE_RECORD(DineDetailClass,
        field("timingGroupId", &DineDetailClass::timingGroupId),
        field("timingDetail", &DineDetailClass::timingDetail))
};

struct TakeAwayDetail {
    Whole minimumOrderAmount;
    Ref<Id> timingGroupId;
    Ref<TimingDetail> timingDetail;

    TABRUNE_RECORD(TakeAwayDetail,
        field("minimumOrderAmount", &TakeAwayDetail::minimumOrderAmount),
        field("timingGroupId", &TakeAwayDetail::timingGroupId),
        field("timingDetail", &TakeAwayDetail::timingDetail))
};

// The store's address.
struct AddressDetail {
    Ref<BrandDetailClass> countryDetail;
    Ref<BrandDetailClass> stateDetail;
    Ref<BrandDetailClass> cityDetail;
    Real latitude;
    Real longitude;
    Text addressLine1;
    Loose addressLine2;
    Loose addressLine3;
    Text pinCode;
    Text addressType;

    TABRUNE_RECORD(AddressDetail,
        field("countryDetail", &AddressDetail::countryDetail),
        field("stateDetail", &AddressDetail::stateDetail),
        field("cityDetail", &AddressDetail::cityDetail),
        field("latitude", &AddressDetail::latitude),
        field("longitude", &AddressDetail::longitude),
        field("addressLine1", &AddressDetail::addressLine1),
        field("addressLine2", &AddressDetail::addressLine2),
        field("addressLine3", &AddressDetail::addressLine3),
        field("pinCode", &AddressDetail::pinCode),
        field("addressType", &AddressDetail::addressType))
};

// The profile's own currency record (the till takes its currency from the menu).
struct CurrencyDetail {
    Ref<Id> id;
    Text uuid;
    Flag active;
    OptionalDateTime createdAt;
    OptionalDateTime modifiedAt;
    Flag deleted;
    Text currencyTitle;
    Text currencySubUnitTitle;
    Whole unitSubdivision;
    Text currencyCode;
    Text currencySymbol;
    Loose roundOffFactor;

    TABRUNE_RECORD(CurrencyDetail,
        field("id", &CurrencyDetail::id),
        field("uuid", &CurrencyDetail::uuid),
        field("active", &CurrencyDetail::active),
        field("createdAt", &CurrencyDetail::createdAt),
        field("modifiedAt", &CurrencyDetail::modifiedAt),
        field("deleted", &CurrencyDetail::deleted),
        field("currencyTitle", &CurrencyDetail::currencyTitle),
        field("currencySubUnitTitle", &CurrencyDetail::currencySubUnitTitle),
        field("unitSubdivision", &CurrencyDetail::unitSubdivision),
        field("currencyCode", &CurrencyDetail::currencyCode),
        field("currencySymbol", &CurrencyDetail::currencySymbol),
        field("roundOffFactor", &CurrencyDetail::roundOffFactor))
};

// Header and footer texts and options of bills and receipts.
struct PrinterSetup {
    Text restaurantName;
    Text restaurantPhoneNumber;
    Text restaurantAddress;
    Text restaurantWebsite;
    Text taxLabel;
    Text taxNumber;
    Text restaurantLogo;
    Text billTitle;
    Text restaurantEmail;
    Text twitterHandle;
    Text instagramHandle;
    Text facebookHandle;
    Text outletOpeningHours;
    Text signOffMessage;
    Flag printItemCustomization;

    TABRUNE_RECORD(PrinterSetup,
        field("restaurantName", &PrinterSetup::restaurantName),
        field("restaurantPhoneNumber", &PrinterSetup::restaurantPhoneNumber),
        field("restaurantAddress", &PrinterSetup::restaurantAddress),
        field("restaurantWebsite", &PrinterSetup::restaurantWebsite),
        field("taxLabel", &PrinterSetup::taxLabel),
        field("taxNumber", &PrinterSetup::taxNumber),
        field("restaurantLogo", &PrinterSetup::restaurantLogo),
        field("billTitle", &PrinterSetup::billTitle),
        field("restaurantEmail", &PrinterSetup::restaurantEmail),
        field("twitterHandle", &PrinterSetup::twitterHandle),
        field("instagramHandle", &PrinterSetup::instagramHandle),
        field("facebookHandle", &PrinterSetup::facebookHandle),
        field("outletOpeningHours", &PrinterSetup::outletOpeningHours),
        field("signOffMessage", &PrinterSetup::signOffMessage),
        field("printItemCustomization", &PrinterSetup::printItemCustomization))
};

// Kitchen-ticket copies: a whole number, at least one. Missing or null gives 1; a number
// below 1 also gives 1, since a kitchen ticket that prints no copy would be lost silently.
// Any other kind fails the read.
qint64 kotPrintCountFromJson(const Json& v);

// Kitchen-ticket options.
struct KotSetup {
    qint64 printCount = 1;
    bool printOtherStationItem = false;
    Loose showPaymentStamp;
    Loose kotStyle;

    TABRUNE_RECORD(KotSetup,
        field("printCount", &KotSetup::printCount).via(kotPrintCountFromJson),
        field("printOtherStationItem", &KotSetup::printOtherStationItem),
        field("showPaymentStamp", &KotSetup::showPaymentStamp),
        field("kotStyle", &KotSetup::kotStyle))
};

struct RestaurentDetailModel {
    Text uuid;
    Flag active;
    Whole createdAtTimeStamp;
    Whole modifiedAtTimeStamp;
    Flag deleted;
    Flag kot;
    Flag kds;
    Flag qsr;
    Flag tip;
    Text tipTaxTitle;
    Real tipPercentage;
    Ref<BrandDetailClass> clientDetail;
    Ref<BrandDetailClass> brandDetail;
    Ref<RestaurantOwnerDetail> restaurantOwnerDetail;
    Text orderPrefix;
    Text restaurantTitle;
    Text restaurantDescription;
    Text gstNumber;
    Text tinNumber;
    Text vatNumber;
    Text iconImageUrl;
    Text bannerImageUrl;
    Text webBannerImageUrlCsv;
    Text printerImageUrl;
    Flag autoPrintKot;
    Flag autoPrintBot;
    Flag autoAcceptOrder;
    Flag showInReservation;
    Flag showInLocation;
    Flag open;
    Flag clubMode;
    Flag dineIn;
    bool dineInPostPaid = false;
    Ref<DineDetailClass> dineDetail;
    Flag delivery;
    bool deliveryPostPaid = false;
    Flag takeaway;
    bool takeAwayPostPaid = false;
    Ref<TakeAwayDetail> takeAwayDetail;
    bool allowCaptainDineInPostpaid = false;
    bool allowCaptainTakeawayPostpaid = false;
    bool allowCaptainDeliveryPostpaid = false;
    Flag stealDeal;
    Ref<DineDetailClass> stealDealDetail;
    Ref<AddressDetail> addressDetail;
    Text restaurantClosingTime;
    Text restaurantClosedMessage;
    Text restaurantLicenseNumber;
    Ref<TimingDetail> timingDetail;
    Flag showImage;
    Flag availableSchedule;
    Flag showRestaurantTitle;
    Flag showOrderType;
    Flag scheduleOrder;
    Flag sendBillOnMessage;
    Flag showYearInvoiceNumber;
    Flag showItemPriceWithTax;
    Ref<CurrencyDetail> currencyDetail;
    Ref<PrinterSetup> printerSetup;
    Ref<KotSetup> kotSetup;
    Text countryCode;
    Whole posItemTileNumberCount;
    Flag showCouponList;
    bool allowMultipleOrdersPerTable = false;
    bool refundAllowed = false;
    Whole cashupForceCloseTimeStamp;
    Whole cashupForceOpenTimeStamp;
    Whole deviceIdleDurationSeconds;
    bool posAllowedThirdPartyDeliveryProvider = false;
    Real defaultDayOpeningBalance;
    Text postSettlementScreen;
    Flag autoPrintCashUp;

    using R = RestaurentDetailModel;
    TABRUNE_RECORD(RestaurentDetailModel,
        field("uuid", &R::uuid),
        field("active", &R::active),
        field("createdAtTimeStamp", &R::createdAtTimeStamp),
        field("modifiedAtTimeStamp", &R::modifiedAtTimeStamp),
        field("deleted", &R::deleted),
        field("kot", &R::kot),
        field("kds", &R::kds),
        field("qsr", &R::qsr),
        field("tip", &R::tip),
        field("tipTaxTitle", &R::tipTaxTitle),
        field("tipPercentage", &R::tipPercentage),
        field("clientDetail", &R::clientDetail),
        field("brandDetail", &R::brandDetail),
        field("restaurantOwnerDetail", &R::restaurantOwnerDetail),
        field("orderPrefix", &R::orderPrefix),
        field("restaurantTitle", &R::restaurantTitle),
        field("restaurantDescription", &R::restaurantDescription),
        field("gstNumber", &R::gstNumber),
        field("tinNumber", &R::tinNumber),
        field("vatNumber", &R::vatNumber),
        field("iconImageUrl", &R::iconImageUrl),
        field("bannerImageUrl", &R::bannerImageUrl),
        field("webBannerImageUrlCsv", &R::webBannerImageUrlCsv),
        field("printerImageUrl", &R::printerImageUrl),
        field("autoPrintKot", &R::autoPrintKot).key("autoPrintKOT"),
        field("autoPrintBot", &R::autoPrintBot).key("autoPrintBOT"),
        field("autoAcceptOrder", &R::autoAcceptOrder),
        field("showInReservation", &R::showInReservation),
        field("showInLocation", &R::showInLocation),
        field("open", &R::open),
        field("clubMode", &R::clubMode),
        field("dineIn", &R::dineIn),
        field("dineInPostPaid", &R::dineInPostPaid),
        field("dineDetail", &R::dineDetail),
        field("delivery", &R::delivery),
        field("deliveryPostPaid", &R::deliveryPostPaid),
        field("takeaway", &R::takeaway),
        field("takeAwayPostPaid", &R::takeAwayPostPaid),
        field("takeAwayDetail", &R::takeAwayDetail),
        field("allowCaptainDineInPostpaid", &R::allowCaptainDineInPostpaid),
        field("allowCaptainTakeawayPostpaid", &R::allowCaptainTakeawayPostpaid),
        field("allowCaptainDeliveryPostpaid", &R::allowCaptainDeliveryPostpaid),
        field("stealDeal", &R::stealDeal),
        field("stealDealDetail", &R::stealDealDetail),
        field("addressDetail", &R::addressDetail),
        field("restaurantClosingTime", &R::restaurantClosingTime),
        field("restaurantClosedMessage", &R::restaurantClosedMessage),
        field("restaurantLicenseNumber", &R::restaurantLicenseNumber),
        field("timingDetail", &R::timingDetail),
        field("showImage", &R::showImage),
        field("availableSchedule", &R::availableSchedule),
        field("showRestaurantTitle", &R::showRestaurantTitle),
        field("showOrderType", &R::showOrderType),
        field("scheduleOrder", &R::scheduleOrder),
        field("sendBillOnMessage", &R::sendBillOnMessage),
        field("showYearInvoiceNumber", &R::showYearInvoiceNumber),
        field("showItemPriceWithTax", &R::showItemPriceWithTax),
        field("currencyDetail", &R::currencyDetail),
        field("printerSetup", &R::printerSetup),
        field("kotSetup", &R::kotSetup),
        field("countryCode", &R::countryCode),
        field("posItemTileNumberCount", &R::posItemTileNumberCount),
        field("showCouponList", &R::showCouponList),
        field("allowMultipleOrdersPerTable", &R::allowMultipleOrdersPerTable),
        field("refundAllowed", &R::refundAllowed),
        field("cashupForceCloseTimeStamp", &R::cashupForceCloseTimeStamp),
        field("cashupForceOpenTimeStamp", &R::cashupForceOpenTimeStamp),
        field("deviceIdleDurationSeconds", &R::deviceIdleDurationSeconds),
        field("posAllowedThirdPartyDeliveryProvider", &R::posAllowedThirdPartyDeliveryProvider),
        field("defaultDayOpeningBalance", &R::defaultDayOpeningBalance),
        field("postSettlementScreen", &R::postSettlementScreen),
        field("autoPrintCashUp", &R::autoPrintCashUp))
};

// Reads a profile from JSON text (the stored "jsonRestaurentData"): malformed text throws
// RecordFormatError, a document that is not an object RecordTypeError.
RestaurentDetailModel restaurentDetailModelFromJson(const QByteArray& text);

}  // namespace tabrune::records::venue
