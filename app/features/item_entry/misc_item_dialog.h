#pragma once
// The miscellaneous item: something not on the menu, with its own name, price, quantity,
// taxes, pack flag, description, instruction and (on the till) the kitchen printers of its
// ticket. Add mode stores a new line; update mode replaces the unplaced misc line it was
// opened for. Each confirm is one transaction, and a second tap while it runs does nothing.

#include "features/item_entry/item_entry_service.h"
#include "features/cart/menu_queries.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tabrune::item_entry {

// The fields and labels of the misc dialogs: single-line, white, outlined fields (text 16 on the
// till, 14 on the phone; "Enter Price" takes at most 14 characters) and bold labels (20 and 13).
class MiscDialogWidgets {
public:
    static QLineEdit* buildInputField(const QString& hint, const QString& text = {});
    static QLineEdit* buildMobileInputField(const QString& hint, const QString& text = {});
    static QLabel* buildLabel(const QString& text);
    static QLabel* buildMobileLabel(const QString& text);
    // "MISC" and the close icon.
    static QWidget* buildDialogHeader(std::function<void()> onClose);
};

class MiscItemDialog : public QWidget {
    Q_OBJECT
public:
    // Opens the misc dialog. `localItemId` empty: add mode; otherwise the stored misc line to
    // update, whose values fill the fields. Completes when the dialog has closed.
    static QCoro::Task<> misDialog(QWidget* context, MenuListController& controller, ItemHeader header,
                                   QString localItemId = {});
    // The phone's add: its own misc dialog at once (`MiscItemMobileDialog::show`), without
    // asking about an order closed on another till.
    static QCoro::Task<> misMobileDialog(QWidget* context, MenuListController& controller, ItemHeader header);

    MiscItemDialog(MenuListController& controller, MiscEntry entry, ItemHeader header, bool phone, bool update);

    MiscEntry entry() const;
    void setPrinters(const MiscPrinterSelection& printers);
    QCoro::Task<> confirm();
    // The "Select Taxes" dialog over this one: "Add" keeps the ticked taxes ("Select the Tax"
    // for none), "Cancel" the ones chosen before.
    void showTaxMultiSelectDialog();

Q_SIGNALS:
    void stored();
    void closeRequested();

private:
    friend class MiscItemMobileDialog;
    // Loads the line to update (when given) and shows the dialog on the layout given.
    static QCoro::Task<> openMiscDialog(QPointer<QWidget> screen, MenuListController& controller, ItemHeader header,
                                        QString localItemId, bool phone);
    void refreshTaxField();
    void rebuildPrinters();

    MenuListController& controller_;
    ItemHeader header_;
    bool phone_;
    bool update_;
    bool busy_ = false;
    QString replaceLocalItemId_;
    QString miscUuid_;
    QList<TaxModel> taxes_;
    MiscPrinterSelection printers_;
    QLineEdit* name_ = nullptr;
    QLineEdit* price_ = nullptr;
    QLineEdit* quantity_ = nullptr;
    QLineEdit* description_ = nullptr;
    QLineEdit* instruction_ = nullptr;
    QCheckBox* pack_ = nullptr;
    QPushButton* taxField_ = nullptr;
    QVBoxLayout* printerBox_ = nullptr;
    QWidget* printerContent_ = nullptr;
    QPushButton* confirm_ = nullptr;
};

// The phone's misc dialog, add only (`MiscItemDialog::misDialog` takes it for an add on the phone;
// a misc line's update opens the till's form there too).
class MiscItemMobileDialog {
public:
    static QCoro::Task<> show(QWidget* context, MenuListController& controller, ItemHeader header, QString localItemId = {});
};

// The tax choice of a misc item: ticks over the store's taxes; "Add" refuses an empty choice
// ("Select the Tax"). Answers the chosen taxes, or none when cancelled.
class TaxChoicePanel : public QWidget {
    Q_OBJECT
public:
    TaxChoicePanel(const QList<TaxModel>& all, const QList<TaxModel>& chosen);
    QList<TaxModel> chosen() const { return chosen_; }
    void toggle(const QString& uuid, bool ticked);
    bool accept();

Q_SIGNALS:
    void accepted();
    void cancelled();

private:
    QList<TaxModel> all_;
    QList<TaxModel> chosen_;
};

}  // namespace tabrune::item_entry
