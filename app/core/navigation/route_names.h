#pragma once
// The names screens register under in the RouteRegistry: the screen's class name. Code that
// opens a screen it does not include (the start, the back-office client, the sign-in steps)
// names it here.

#include <QString>

namespace tabrune::routes {

inline const QString splash = QStringLiteral("SplashScreen");
inline const QString brandCode = QStringLiteral("BrandCodeScreen");
inline const QString brandCodeMobile = QStringLiteral("BrandCodeMobileScreen");
inline const QString login = QStringLiteral("LoginScreen");
inline const QString loginMobile = QStringLiteral("MobileLoginScreen");
inline const QString deviceChoice = QStringLiteral("DeviceSelectionScreen");
inline const QString deviceChoiceMobile = QStringLiteral("MobileDeviceScreen");
inline const QString welcome = QStringLiteral("WelcomeScreen");
inline const QString welcomeMobile = QStringLiteral("WelcomeMobileScreen");
// The home screen: floors, tables and order tabs.
inline const QString home = QStringLiteral("TabScreen");
inline const QString homeMobile = QStringLiteral("TabMobileScreen");
// Set (true) on a home screen that the employee sign-in is pushed over at once: it leaves the
// day cycle to the home screen the sign-in opens.
inline constexpr const char* welcomeOnTopProperty = "welcomeOnTop";
// The sync hub of the drawer's "Sync Device", and its phone page.
inline const QString syncPage = QStringLiteral("SyncPage");
inline const QString syncPageMobile = QStringLiteral("SyncMobilePage");
// The order history of the drawer's "History".
inline const QString history = QStringLiteral("OrderHistory");
// The store information of the drawer's "Store Info".
inline const QString storeInfo = QStringLiteral("StoreInfoScreen");
// The floor-plan editor, opened from the navigation drawer's "Table Builder".
inline const QString floorEditor = QStringLiteral("AddTableScreen");
// The logs hub, opened from the navigation drawer's "Logs".
inline const QString logs = QStringLiteral("LogsScreen");
// The printers and kitchen displays, opened from the drawer's "Printers & KDS".
inline const QString printers = QStringLiteral("printerScreen");
// Table bookings, opened from the navigation drawer's "Reservation".
inline const QString reservation = QStringLiteral("ReservationScreen");
// The order-entry screen of the open order, and its phone page; the home screen puts the
// order's values into the menu controller before it opens it.
inline const QString orderEntry = QStringLiteral("MenuScreen");
inline const QString orderEntryMobile = QStringLiteral("MenuMobileScreen");
// The settle-an-order screen of the open order.
inline const QString payment = QStringLiteral("PaymentTable");
// The data-sync screen with none of its options set: uploads, downloads, then the sign-in.
inline const QString firstSync = QStringLiteral("SyncScreen");
// The data-sync screen opened as the first sync after binding the till to a device or pairing
// it: the same, then it stores the record that seeds the local order numbers.
inline const QString syncAfterBinding = QStringLiteral("SyncScreen.firstSync");
// The data-sync screen in its menu-only form: the menu question's "Sync Now" replaces every
// screen with it.
inline const QString menuSync = QStringLiteral("SyncScreen.menuOnly");

}  // namespace tabrune::routes
