/*
 * Composes asset paths from one shared client word. setClient stores the word, the folder
 * functions read it at each call, and the SVG names pass through svgAsset. No path is cached, so
 * setClient should run before screens ask for their icons.
 */
#pragma once
// Fixed values: the client word, the app type and the payment screen's asset names.

#include <QString>

#include <array>

namespace tabrune {

// The icon is an asset path, not a loaded image.
struct PaymentTab {
    QString label;
    QString icon;
};

class Constant {
public:
    static QString client() { return client_; }
    // Stores the word exactly as given, so trimming and lower case are the caller's duty. Paths
    // returned earlier are separate strings and keep the old word.
    static void setClient(const QString& word) { client_ = word; }
    // Sent as the "appType" header of every back-office call.
    static inline QString appTypeValue = QStringLiteral("PosApp");
    // The kitchen-display port and the till-to-till port.
    static constexpr int kdsPort = 28082;
    static constexpr int tillSyncPort = 28083;

    // The folder ends in a slash so that a file name can be joined directly, as
    // "assets/images/kelvor/svg/".
    static QString svg() { return QStringLiteral("assets/images/") + client_ + QStringLiteral("/svg/"); }
    static QString webp() { return QStringLiteral("assets/images/") + client_ + QStringLiteral("/webp/"); }
    static QString png() { return QStringLiteral("assets/images/") + client_ + QStringLiteral("/png/"); }

    static QString accountIcon() { return svgAsset("accountIcon"); }
    static QString card1BG() { return svgAsset("card1BG"); }
    static QString card1Icon() { return svgAsset("card1Icon"); }
    static QString cardBG() { return svgAsset("cardBG"); }
    static QString cash1Icon() { return svgAsset("cash1Icon"); }
    static QString cash1BG() { return svgAsset("cash1BG"); }
    static QString cashIcon() { return svgAsset("cashIcon"); }
    static QString cashBG() { return svgAsset("cashBG"); }
    static QString balanceBG() { return svgAsset("balanceBG"); }
    static QString calcNumBG() { return svgAsset("calcNumBG"); }
    static QString calcDelBG() { return svgAsset("calcDelBG"); }
    static QString discountContBG() { return svgAsset("discountContBG"); }
    static QString applyDiscountBG() { return svgAsset("applyDiscountBG"); }
    // The file is "add.svg", without the "Icon" of the function's name; checkoutIcon and dtIcon
    // differ from their files in the same way.
    static QString addIcon() { return svgAsset("add"); }
    static QString lessIcon() { return svgAsset("lessIcon"); }
    // The capital letter is part of the file name, which matters wherever paths are
    // case-sensitive; ItemsIcon is alike.
    static QString DiscountIcon() { return svgAsset("DiscountIcon"); }
    static QString remainderIcon() { return svgAsset("remainderIcon"); }
    static QString partialIcon() { return svgAsset("partialIcon"); }
    static QString ItemsIcon() { return svgAsset("ItemsIcon"); }
    static QString splitIcon() { return svgAsset("splitIcon"); }
    static QString unselectedPaymentBG() { return svgAsset("unselectedPaymentBG"); }
    static QString selectedPaymentBG() { return svgAsset("selectedPaymentBG"); }
    static QString summaryBG() { return svgAsset("summaryBG"); }
    static QString checkoutIcon() { return svgAsset("checkout"); }
    static QString dtIcon() { return svgAsset("dt"); }
    static QString billBG() { return svgAsset("billBG"); }
    static QString accountBG() { return svgAsset("accountBG"); }
    // Comes from the PNG folder and so carries its own extension, instead of going through
    // svgAsset.
    static QString deviceImg() { return png() + QStringLiteral("deviceImg.png"); }

    // The seven tabs of the payment screen, in tab order.
    static std::array<PaymentTab, 7> paymentType();

private:
    // Takes the bare name and adds folder and extension: "cashBG" gives
    // "assets/images/kelvor/svg/cashBG.svg".
    static QString svgAsset(const char* name) { return svg() + QLatin1String(name) + QStringLiteral(".svg"); }
    // Starts with a usable word, so paths are complete even before setClient.
    static inline QString client_ = QStringLiteral("kelvor");
};

}  // namespace tabrune
