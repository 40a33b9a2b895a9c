/*
 * Describes the restaurant's settings as records, reads them from JSON and judges whether the
 * values are usable. An answer passes two stages in unreadableVenueAnswer: it must first read as a
 * RestaurentDetailModel, then its numbers must lie within the limits of implausibleVenueValue. The
 * kitchen ticket count has a reader of its own that corrects low values while reading, so the
 * later check looks at the upper limit alone. Apart from this, takeTillSyncSecret works on the raw
 * JSON and removes one key from it, changing the caller's object.
 */
#include "domain/entities/venue/restaurent_detail_model.h"

#include "domain/entities/menu/menu_details.h"

namespace tabrune::records::venue {

// The tables run from the nested types to RestaurentDetailModel, which holds them. Two marks in
// them depart from the plain form: .key gives a JSON key that differs from the field name, as with
// autoPrintKot under "autoPrintKOT", and .via hands the value to a named function, as with
// printCount and kotPrintCountFromJson.
TABRUNE_RECORD_DEFINE(BrandDetailClass,
    field("parentUuid", &BrandDetailClass::parentUuid),
    field("parentTitle", &BrandDetailClass::parentTitle))

TABRUNE_RECORD_DEFINE(RestaurantOwnerDetail,
    field("parentUuid", &RestaurantOwnerDetail::parentUuid),
    field("parentTitle", &RestaurantOwnerDetail::parentTitle),
    field("isdCode", &RestaurantOwnerDetail::isdCode),
    field("mobile", &RestaurantOwnerDetail::mobile),
    field("email", &RestaurantOwnerDetail::email))

TABRUNE_RECORD_DEFINE(Id,
    field("timestamp", &Id::timestamp),
    field("date", &Id::date))

TABRUNE_RECORD_DEFINE(MondayAvailability,
    field("startTime", &MondayAvailability::startTime),
    field("endTime", &MondayAvailability::endTime))

TABRUNE_RECORD_DEFINE(TimingDetail,
    field("uuid", &TimingDetail::uuid),
    field("title", &TimingDetail::title),
    field("sundayAvailabilities", &TimingDetail::sundayAvailabilities),
    field("mondayAvailabilities", &TimingDetail::mondayAvailabilities),
    field("tuesdayAvailabilities", &TimingDetail::tuesdayAvailabilities),
    field("wednesdayAvailabilities", &TimingDetail::wednesdayAvailabilities),
    field("thursdayAvailabilities", &TimingDetail::thursdayAvailabilities),
    field("fridayAvailabilities", &TimingDetail::fridayAvailabilities),
    field("saturdayAvailabilities", &TimingDetail::saturdayAvailabilities))

TABRUNE_RECORD_DEFINE(DineDetailClass,
    field("timingGroupId", &DineDetailClass::timingGroupId),
    field("timingDetail", &DineDetailClass::timingDetail))

TABRUNE_RECORD_DEFINE(TakeAwayDetail,
    field("minimumOrderAmount", &TakeAwayDetail::minimumOrderAmount),
    field("timingGroupId", &TakeAwayDetail::timingGroupId),
    field("timingDetail", &TakeAwayDetail::timingDetail))

TABRUNE_RECORD_DEFINE(AddressDetail,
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

TABRUNE_RECORD_DEFINE(CurrencyDetail,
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

TABRUNE_RECORD_DEFINE(PrinterSetup,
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

TABRUNE_RECORD_DEFINE(KotSetup,
    field("printCount", &KotSetup::printCount).via(kotPrintCountFromJson),
    field("printOtherStationItem", &KotSetup::printOtherStationItem),
    field("showPaymentStamp", &KotSetup::showPaymentStamp),
    field("kotStyle", &KotSetup::kotStyle))

TABRUNE_RECORD_DEFINE(RestaurentDetailModel,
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

qint64 kotPrintCountFromJson(const Json& v)
{
    // A null count means one ticket, not none, and is no failure.
    if (v.is_null())
        return 1;
    // A text is refused even when it holds digits: "2" throws, 2 is read.
    if (!v.is_number())
        throwTypeError("KotSetup", "printCount", "whole number", v);
    const qint64 count = detail::wholeFromNumber(v);
    // Raises low counts to one: 0 and -3 both give 1, while 4 stays 4. There is no upper limit
    // here; implausibleVenueValue reports a count above kMaxKotCopies instead of cutting it.
    return count < 1 ? 1 : count;
}

// Goes through the limits in a fixed order and returns the text for the first value that breaks
// one, so a detail with two bad values reports just the earlier. Fields that hold none are
// skipped, since a missing setting is not an implausible one. The bounds for prices and
// percentages are those of the menu, which keeps both checks in step when a limit changes.
QString implausibleVenueValue(const RestaurentDetailModel& detail)
{
    using menu::kMaxMenuPrice;
    using menu::kMaxTaxPercentage;
    const QString owner = QStringLiteral("the restaurant detail");
    // Both ends belong to the range, so 0 and the maximum itself pass. The test asks whether the
    // value is inside because a comparison with NaN is false: asking whether it is below or above
    // would let NaN through.
    const auto within = [](double v, double low, double high) { return v >= low && v <= high; };  // NaN is not
    // The check for a value comes first in the condition, as the dereference after it needs one.
    // With a tip of -1 the text is returned; with 0 or no tip the next check runs.
    if (detail.tipPercentage && !within(*detail.tipPercentage, 0, kMaxTaxPercentage))
        return menu::outOfBoundsText(QStringLiteral("The tip percentage"), owner, *detail.tipPercentage);
    if (detail.defaultDayOpeningBalance && !within(*detail.defaultDayOpeningBalance, 0, kMaxMenuPrice))
        return menu::outOfBoundsText(QStringLiteral("The default day opening balance"), owner, *detail.defaultDayOpeningBalance);
    // The factor is kept as loose JSON, so its kind is tested before get<double>, which throws on
    // a text. A factor that is not a number is not judged here.
    if (detail.currencyDetail && detail.currencyDetail->roundOffFactor.is_number()) {
        const double factor = detail.currencyDetail->roundOffFactor.get<double>();
        if (!within(factor, 0, kMaxMenuPrice))
            return menu::outOfBoundsText(QStringLiteral("The round-off factor"), owner, factor);
    }
    // No lower limit is needed for a detail read from JSON, because kotPrintCountFromJson has
    // already raised the count to at least 1.
    if (detail.kotSetup && detail.kotSetup->printCount > kMaxKotCopies)
        return menu::outOfBoundsText(QStringLiteral("The kitchen ticket print count"), owner, double(detail.kotSetup->printCount));
    // Only the upper limit is tested. The whole number is widened to double because the message
    // function is shared with the real values above.
    if (detail.deviceIdleDurationSeconds && *detail.deviceIdleDurationSeconds > kMaxIdleLockSeconds)
        return menu::outOfBoundsText(QStringLiteral("The device idle duration"), owner, double(*detail.deviceIdleDurationSeconds));
    // An empty text means that no limit was broken; callers test for that.
    return {};
}

// Joins both kinds of failure in one text, so a caller needs a single test: empty means the answer
// can be used. A tip percentage sent as the wrong kind ends with the reader's error, while one
// that reads well but is too high ends with the text about the limit.
QString unreadableVenueAnswer(const Json& answer)
{
    QString error;
    // The variant that reports through `error` is used so that a bad answer comes back as text and
    // not as an exception.
    const auto detail = RestaurentDetailModel::tryFromJson(answer, &error);
    return detail ? implausibleVenueValue(*detail) : error;
}

// Reads without applying the limits: a detail with a tip above the maximum is still returned. Call
// implausibleVenueValue on the result where the limits matter.
RestaurentDetailModel restaurentDetailModelFromJson(const QByteArray& text)
{
    return readRecordFromText<RestaurentDetailModel>(text);
}

// Moves the secret out of `detail`, so that whatever the caller does with the JSON afterwards
// works without that key. The result tells four cases apart: no key (present stays false), a text
// (secret is set), null (present with neither secret nor error) and any other kind (present with
// an error). The error names the key but not the value found.
TakenSecret takeTillSyncSecret(Json& detail)
{
    TakenSecret taken;
    if (!detail.is_object())
        return taken;
    const auto it = detail.find(kTillSyncSecretKey);
    if (it == detail.end())
        return taken;
    // Set before the kind is looked at, so a null or wrongly typed value still differs from an
    // absent key.
    taken.present = true;
    if (it->is_string())
        taken.secret = QString::fromStdString(it->get<std::string>());
    else if (!it->is_null())
        taken.error = QStringLiteral("%1 is not a text").arg(QLatin1String(kTillSyncSecretKey));
    // Comes last because erasing invalidates `it`; the text has been copied out by then. The key
    // goes whatever its kind, also when an error is reported.
    detail.erase(it);
    return taken;
}

}  // namespace tabrune::records::venue
