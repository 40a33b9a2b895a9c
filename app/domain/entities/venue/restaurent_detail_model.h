#pragma once
// The restaurant profile: the venue's identity and the store's settings exactly as the back
// office sends them, with the records nested in it. Read strictly: a value of another kind
// fails the whole read.

#include "domain/entities/record/record.h"

namespace tabrune::records::venue {

// A reference to another object of the back office (client, brand, country, state, city).
struct BrandDetailClass {
    Text parentUuid;
    Text parentTitle;

    TABRUNE_RECORD_DECLARE(BrandDetailClass)
};

struct RestaurantOwnerDetail {
    Text parentUuid;
    Text parentTitle;
    Text isdCode;
    Text mobile;
    Text email;

    TABRUNE_RECORD_DECLARE(RestaurantOwnerDetail)
};

// An identifier object of the back office: a creation time with its date.
struct Id {
    Whole timestamp;
    OptionalDateTime date;

    TABRUNE_RECORD_DECLARE(Id)
};

// One opening period.
struct MondayAvailability {
    Text startTime;
    Text endTime;

    TABRUNE_RECORD_DECLARE(MondayAvailability)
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

    TABRUNE_RECORD_DECLARE(TimingDetail)
};

struct DineDetailClass {
    Ref<Id> timingGroupId;
    Ref<TimingDetail> timingDetail;

    TABRUNE_RECORD_DECLARE(DineDetailClass)
};

struct TakeAwayDetail {
    Whole minimumOrderAmount;
    Ref<Id> timingGroupId;
    Ref<TimingDetail> timingDetail;

    TABRUNE_RECORD_DECLARE(TakeAwayDetail)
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

    TABRUNE_RECORD_DECLARE(AddressDetail)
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

    TABRUNE_RECORD_DECLARE(CurrencyDetail)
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

    TABRUNE_RECORD_DECLARE(PrinterSetup)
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

    TABRUNE_RECORD_DECLARE(KotSetup)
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
    TABRUNE_COPY_WITH(RestaurentDetailModel)
    TABRUNE_RECORD_DECLARE(RestaurentDetailModel)
};

// The largest values a real restaurant's profile carries. Money (the day's opening float, the
// currency's round-off) and tip percentages are held to the menu's bounds.
inline constexpr qint64 kMaxKotCopies = 20;
inline constexpr qint64 kMaxIdleLockSeconds = 24 * 60 * 60;
// Why a read profile cannot be right: the first of the tip percentage (outside 0 to the menu's
// largest tax percentage), the opening float and the currency's round-off factor (beyond the
// menu's largest price, or below 0), the kitchen-ticket copies (more than `kMaxKotCopies`) and
// the idle-lock time (more than `kMaxIdleLockSeconds`); empty when each is within its bound.
// A value below 1 for the idle lock still means no idle lock.
QString implausibleVenueValue(const RestaurentDetailModel& detail);
// Why a back-office answer cannot stand as the profile: it does not read, or it reads with a
// value out of bounds; empty when it can.
QString unreadableVenueAnswer(const Json& answer);

// Reads a profile from JSON text (the stored "jsonRestaurentData"): malformed text throws
// RecordFormatError, a document that is not an object RecordTypeError.
RestaurentDetailModel restaurentDetailModelFromJson(const QByteArray& text);

// The key under which the back office's restaurant detail carries the restaurant's LAN secret
// (the till-to-till key is derived from it). The secret is no field of the profile: it is taken
// out of the answer before the profile is stored or read, and kept in the secure store.
inline constexpr char kTillSyncSecretKey[] = "tillSyncSecret";
struct TakenSecret {
    bool present = false;  // the answer carried the key
    QString secret;
    QString error;         // the key held something other than a text
};
// Removes the secret from `detail` (a JSON object) and answers it.
TakenSecret takeTillSyncSecret(Json& detail);

}  // namespace tabrune::records::venue
