// Pictures of the customer dialogs of takeaway and delivery orders (with a found customer, two
// addresses and two past orders, one of them opened) and of the add-address dialog.
#include "gallery.h"

#include "features/customer/customer_controller.h"
#include "features/customer/customer_dialog.h"
#include "features/cart/menu_list_controller.h"

namespace tabrune::gallery {
namespace {

// Fills one customer form with sample data and opens the takeaway, delivery or add-address dialog
// on it. The form and the cart controller are static objects that live on from picture to picture,
// so each picture starts with sampleCustomer(), which clears the form before filling it. What a
// single picture needs beyond that is set afterwards, and the dialog is opened last on the
// finished state.
AddressModel address(const char* uuid, const char* type, const char* line1, const char* city)
{
    AddressModel a;
    a.uuid = QString::fromUtf8(uuid);
    a.addressType = QString::fromUtf8(type);
    a.addressLine1 = QString::fromUtf8(line1);
    a.addressLine2 = QStringLiteral("Level 2");
    a.cityTitle = QString::fromUtf8(city);
    a.stateTitle = QStringLiteral("NSW");
    a.pinCode = QStringLiteral("2000");
    return a;
}

// Every past order gets the same two items, whatever its total. The total is passed in and not
// summed up: 48 + 9 matches the 57 of HK-1042, while HK-0977 shows 23.5 over the same items.
CustomerOrderModel pastOrder(const char* id, const char* type, double total, qint64 at)
{
    CustomerOrderModel o;
    o.orderId = QString::fromUtf8(id);
    o.pointOfSell = QStringLiteral("POS");
    o.orderType = QString::fromUtf8(type);
    o.orderTotal = total;
    o.createdAtTimeStamp = at;
    records::customer::Item burger;
    burger.sequenceNumber = 1;
    burger.itemTitle = QStringLiteral("Harbour Beef Burger");
    burger.quantity = 2;
    // The price of the whole line, so two burgers at 24 each.
    burger.itemTotalPrice = 48;
    records::customer::Item fries;
    fries.sequenceNumber = 2;
    fries.itemTitle = QStringLiteral("Shoestring Fries");
    fries.quantity = 1;
    fries.itemTotalPrice = 9;
    o.items = records::List<records::customer::Item>({burger, fries});
    return o;
}

CustomerController& galleryCustomers()
{
    static CustomerController customers;
    return customers;
}

MenuListController& galleryCart()
{
    static MenuListController cart;
    return cart;
}

// Sets up the state common to all the customer pictures. The flag only decides whether saved
// addresses are added; customer, contact fields and past orders are the same for takeaway and
// delivery.
void sampleCustomer(bool delivery)
{
    MenuListController& menu = galleryCart();
    menu.currencySymbol.set(QStringLiteral("$"));
    // The detail is read, changed in one field and written back, so its other settings stay as
    // they were.
    auto detail = menu.restaurantDetail.get();
    detail.scheduleOrder = true;
    menu.restaurantDetail.set(detail);
    CustomerController& form = galleryCustomers();
    // Has to come before the fields are filled, both to drop what the picture before left in the
    // shared form and to keep the values set below.
    form.clearAll();
    form.isdCodeList.set({QStringLiteral("+61"), QStringLiteral("+64")});
    form.selectedIsdCode.set(QStringLiteral("+61"));
    form.mobileField.setText(QStringLiteral("0412345678"));
    form.nameField.setText(QStringLiteral("Annabel Quibbleworth"));
    form.emailField.setText(QStringLiteral("annabel@example.com"));
    form.dateTimeField.setText(QStringLiteral("17 Dec 2026, 6:30 PM"));
    CustomerModel found;
    found.uuid = QStringLiteral("c-1");
    form.foundCustomer.set(found);
    if (delivery) {
        const AddressModel home = address("a-1", "Home", "12 Harbour Street", "Sydney");
        form.addressList.set({home, address("a-2", "Office", "1 Macquarie Place, a rather long building name", "Sydney")});
        // The selection is a copy of the first list entry and carries the same uuid, a-1.
        form.selectedAddress.set(home);
    }
    const CustomerOrderModel first = pastOrder("HK-1042", "HomeDelivery", 57, 1765000000000);
    // The first order appears in three places: in the list, as the selected order, and by its id
    // among the opened ones. A changed id has to be changed in the last place too.
    form.orderList.set({first, pastOrder("HK-0977", "TakeAway", 23.5, 1762000000000)});
    form.selectedOrder.set(first);
    form.expandedOrderIds.set({QStringLiteral("HK-1042")});
}

}  // namespace

TABRUNE_GALLERY("dialog-customer-delivery", [](Stage& s) {
    sampleCustomer(true);
    CustomerDialogRequest request;
    request.delivery = true;
    // Left off because sampleCustomer() has already chosen +61 as the country code.
    request.resetCountryCode = false;
    auto open = showTakeawayDeliveryDialog(s.screen, galleryCart(), galleryCustomers(), request, {});
    Q_UNUSED(open);
});

TABRUNE_GALLERY("dialog-customer-delivery-many-addresses", [](Stage& s) {
    sampleCustomer(true);
    // Fifty saved addresses, the first with a 500-character line: the list scrolls and the long
    // address wraps inside its tile.
    QList<AddressModel> many;
    AddressModel longOne = address("a-0", "Home", "", "Sydney");
    longOne.addressLine1 = QStringLiteral("Unit 4, The Old Woolstore Apartments, ").repeated(13).left(500);
    many << longOne;
    // Starts at 1 because a-0 is the long address above, which makes fifty in all. Every third one
    // is "Home": 1 and 2 are "Office", 3 is "Home". The temporary byte arrays live until the call
    // ends, and address() has by then copied their text into strings.
    for (int i = 1; i < 50; ++i)
        many << address(QByteArray("a-" + QByteArray::number(i)).constData(), i % 3 ? "Office" : "Home",
                        QByteArray(QByteArray::number(i) + " Harbour Street").constData(), "Sydney");
    // Replaces the two addresses and the selection made by sampleCustomer(), so it must come after
    // that call.
    galleryCustomers().addressList.set(many);
    galleryCustomers().selectedAddress.set(longOne);
    CustomerDialogRequest request;
    request.delivery = true;
    request.resetCountryCode = false;
    auto open = showTakeawayDeliveryDialog(s.screen, galleryCart(), galleryCustomers(), request, {});
    Q_UNUSED(open);
});

TABRUNE_GALLERY("dialog-customer-takeaway", [](Stage& s) {
    sampleCustomer(false);
    // The delivery flag keeps its default here, and sampleCustomer(false) has added no addresses.
    CustomerDialogRequest request;
    request.resetCountryCode = false;
    auto open = showTakeawayDeliveryDialog(s.screen, galleryCart(), galleryCustomers(), request, {});
    Q_UNUSED(open);
});

TABRUNE_GALLERY("dialog-add-address", [](Stage& s) {
    sampleCustomer(true);
    CustomerController& form = galleryCustomers();
    // Filled after sampleCustomer(), since that call clears the form.
    form.addressLine1Field.setText(QStringLiteral("12 Harbour Street"));
    form.countryField.setText(QStringLiteral("Australia"));
    form.stateField.setText(QStringLiteral("New South Wales"));
    form.cityField.setText(QStringLiteral("Sydney"));
    // The type "Other" goes together with the free name set on the next line.
    form.addressType.set(QStringLiteral("Other"));
    form.otherTypeField.setText(QStringLiteral("Holiday flat"));
    auto open = showAddAddressDialog(s.screen, form);
    Q_UNUSED(open);
});

}  // namespace tabrune::gallery
