#pragma once
// The tab information of a table's order: the guest's mobile number (with its calling code and
// a customer look-up), the tab name, the covers, a special instruction for the kitchen and an
// optional table instruction. `TabInfoDialog` fills text fields that belong to its caller, keeps
// the customer form in step, saves the guest as a local customer when a number was given and
// then runs the caller's confirm action, which reads the fields, closes the dialog and opens or
// updates the order. The tables screen opens a new tab with it ("OK"); `InfoSetDialog` edits the
// open order's tab with it ("Update").

#include "features/item_entry/item_entry_service.h"
#include "shared/ui/input_builders.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace tabrune {
class CustomerController;
class TableController;
}  // namespace tabrune

namespace tabrune::item_entry {

// add: a new tab, every field starts empty; edit: the open order's values are shown.
enum class TabInfoMode { add, edit };
// "TabInfoMode.add" / "TabInfoMode.edit".
QString tabInfoModeText(TabInfoMode mode);

// The open order's values shown in mode edit.
struct TabInfoStart {
    QString tabName;
    QString mobileNo;
    QString tableInstruction;
    QString cookingInstruction;
    qint64 covers = 1;
};

// The caller's fields: they outlive the dialog and hold what was entered after a confirm.
struct TabInfoFields {
    TextController tabName;
    TextController covers;
    TextController mobile;
    TextController special;
    TextController tableInstruction;
};

// The caller's confirm action, given the dialog; it closes the dialog itself.
using TabInfoConfirm = std::function<QCoro::Task<>(QPointer<QWidget> dialog)>;

class TabInfoDialog : public QWidget {
    Q_OBJECT
public:
    // Opens the dialog over `context` and completes when it has closed, by any road. `tables`
    // (may be null) gets the covers selection.
    static QCoro::Task<> show(QString confirmText, QWidget* context, TextController& coversField, MenuListController& cart,
                              CustomerController& customers, TableController* tables, TextController& mobileField,
                              TabInfoMode mode, TabInfoConfirm onConfirm, TextController& specialField,
                              TextController& tabNameField, TextController& tableInstructionField, TabInfoStart start = {});

    TabInfoDialog(QString confirmText, MenuListController& cart, CustomerController& customers, TableController* tables,
                  TextController& coversField, TextController& mobileField, TextController& specialField, TextController& tabNameField,
                  TextController& tableInstructionField, TabInfoMode mode, TabInfoConfirm onConfirm, bool phone,
                  QSize screen);

    // The tile highlighted: 1 to 10, -1 for none.
    int coversSelection() const { return selection_; }
    QCoro::Task<> searchUserDetails();
    QCoro::Task<> confirm();

Q_SIGNALS:
    void closeRequested();

private:
    void setSelection(int covers);
    void mobileEdited();
    void clearCustomer();
    void fillIsdCodes();
    void scrollTo(double fraction);

    MenuListController& cart_;
    CustomerController& customers_;
    TableController* tables_;
    TextController& covers_;
    TextController& mobile_;
    TextController& special_;
    TextController& tabName_;
    TextController& tableInstruction_;
    TabInfoMode mode_;
    TabInfoConfirm onConfirm_;
    int selection_ = 1;
    bool busy_ = false;
    bool fillingIsd_ = false;
    bool scrollCorrection_ = false;
    QScrollArea* scroll_ = nullptr;
    QCheckBox* customerSwitch_ = nullptr;
    QCheckBox* tableSwitch_ = nullptr;
    QWidget* customerBlock_ = nullptr;
    QWidget* tableBlock_ = nullptr;
    QComboBox* isd_ = nullptr;
    QPushButton* search_ = nullptr;
    QList<QPushButton*> tiles_;
};

// The edit road into the tab information of the open order.
class InfoSetDialog {
public:
    InfoSetDialog(MenuListController& controller, CustomerController& customers)
        : controller_(controller), customers_(customers) {}

    // Opens the tab information in mode edit with "Update"; a successful update writes the
    // values into the order and the cart controller, closes and then calls `onConfirmed`.
    QCoro::Task<> infoSetDialog(QWidget* context, TextController& tabNameField, QString tabName, qint64 covers,
                                QString mobileNo, QString tableInstruction, QString cookingInstruction,
                                TextController& coversField, TextController& cookingField, TextController& tableField,
                                TextController& mobileField, std::function<void()> onConfirmed = {});

private:
    MenuListController& controller_;
    CustomerController& customers_;
};



}  // namespace tabrune::item_entry
