#pragma once
// The pieces the order-entry screens are built of: the category tile, the menu item card and
// the menu area, the cart line rows and their list, and the totals box.

#include "features/order_entry/order_entry_rules.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStringList>
#include <QWidget>

#include <functional>

class QVBoxLayout;
class QGridLayout;
class QPushButton;

class QCheckBox;
class QVariantAnimation;

namespace tabrune::order_entry {

// A category tile: the brand's picture in a circle over the category's title; the selected tile
// in the main colour, its picture white, the others' picture grey. `phone` gives the phone
// strip's wider tile.
class CategoryTile : public QAbstractButton {
    Q_OBJECT
public:
    CategoryTile(const QString& title, bool selected, bool phone, QWidget* parent = nullptr);
    bool isSelectedTile() const { return selected_; }
    QSize sizeHint() const override { return size_; }
    // The title's lines as drawn: one, or two when it does not fit on one (the last elided).
    QStringList shownTitle() const;
    // The brand's icon picture in its stored text form ("File: '<path>'", a web address, or empty).
    void setBrandImage(const QString& stored);
    // The circular picture of `side` pixels: the brand's picture (a readable local file), else the
    // edition's logo; white on a selected tile, grey on the others.
    QPixmap buildImage(int side) const;
    // How much of a picture from the web shows: it fades in once it has arrived.
    double pictureOpacity() const { return pictureOpacity_; }
    // The edition's logo at `side` by `side`, scaled to cover.
    static QImage fallbackAsset(int side);
    // Where the stored text points: "File: " and quotes taken out, trimmed.
    static QString pictureSource(const QString& stored);
    // The pixel size a picture of `side` is decoded at on a screen of `ratio`: 48 to 256.
    static int decodeSize(double ratio, int side);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;
    int labelLineCount() const;
    // `picture` toned for the tile and clipped to a circle of `side` pixels.
    QPixmap circlePixmap(const QImage& picture, int side) const;

    bool selected_;
    bool misc_ = false;
    QSize size_;
    QString brandImage_;
    // A picture from the web: awaited while it loads, then faded in once.
    bool webPictureAwaited_ = false;
    bool webPictureFaded_ = false;
    double pictureOpacity_ = 1.0;
};

// The till's category tile (the category column) and the phone's (the category strip, wider).
class CustomContainer : public CategoryTile {
public:
    CustomContainer(const QString& title, bool isSelected, QWidget* parent = nullptr)
        : CategoryTile(title, isSelected, false, parent)
    {
    }
};
class CustomMobileContainer : public CategoryTile {
public:
    CustomMobileContainer(const QString& title, bool isSelected, QWidget* parent = nullptr)
        : CategoryTile(title, isSelected, true, parent)
    {
    }
};

// One menu item on the edition's card picture: the title in at most two lines (elided), "*"
// when it has options, the sticker badge at its top left, and, where the store shows pictures,
// the item's picture from its address at the left (an empty box while it loads or when it
// fails).
class ItemCard : public QAbstractButton {
    Q_OBJECT
public:
    ItemCard(const RowMap& item, bool hasOptions, QWidget* parent = nullptr);
    const RowMap& item() const { return item_; }
    // Shows the item's picture ("itemImageUrl") when it has one; `phone`: the phone grid's
    // wider picture.
    void setShowImage(bool show, bool phone = false);
    // The picture's box (empty when none is shown) and the size its picture is decoded at.
    QRect pictureBox() const;
    QSize pictureDecodeSize() const;
    // How much of the picture shows: the phone fades a picture in once it is there.
    double pictureOpacity() const { return pictureOpacity_; }
    QSize sizeHint() const override { return {160, 72}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setRatio(double ratio) { ratio_ = ratio; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString pictureUrl() const;

    RowMap item_;
    bool hasOptions_;
    bool showImage_ = false;
    bool phone_ = false;
    bool pictureSeen_ = false;
    double pictureOpacity_ = 1.0;
    double ratio_ = 1.9;
};

// The menu area: the selected category's items grouped under their header titles, or the
// search results; shows "No item found", "No items available" or a spinner as the Part of
// the screen says.
class MenuArea : public QScrollArea {
    Q_OBJECT
public:
    MenuArea(bool phone, QWidget* parent = nullptr);
    // Shows the rows of a category (grouped) or of a search (one grid).
    void showCategory(const RowMaps& rows, const QString& orderType, GridShape shape);
    void showResults(const RowMaps& rows, const QString& orderType, GridShape shape);
    void showMessage(const QString& text);
    // A progress indicator (the menu is still loading).
    void showLoading();
    bool isShowingLoading() const;
    QList<ItemCard*> cards() const;
    std::function<void(const RowMap& item)> onItemTap;
    // The store's setting: the cards show their items' pictures.
    void setShowImages(bool show) { showImages_ = show; }

private:
    // `reportUnreadable`: an option list that cannot be read is reported (the phone's results);
    // `untitled`: what a card of a row without a title shows.
    void addGrid(QVBoxLayout* column, const RowMaps& rows, GridShape shape, bool reportUnreadable = false,
                 const QString& untitled = QString());
    bool availableFor(const RowMap& item, const QString& orderType) const;
    QWidget* content_ = nullptr;
    bool phone_;
    bool showImages_ = false;
};

// One cart line with its swipe actions.
class CartLineRow : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool phone = false;
        bool canVoid = true;  // the void-item right, for placed lines
        QString currency;
        QString orderType;
        bool operator==(const Options&) const = default;
    };
    CartLineRow(const RowMap& line, Options options, QWidget* parent = nullptr);
    const RowMap& line() const { return line_; }
    // Shows or hides the action buttons (a drag to the left shows them).
    void revealActions(bool shown);
    bool actionsShown() const;
    QPushButton* firstAction() const { return first_; }
    QPushButton* moveAction() const { return move_; }
    std::function<void(CartLineRow*)> onTap;
    std::function<void(CartLineRow*)> onFirstAction;
    std::function<void(CartLineRow*)> onMove;
    std::function<void(CartLineRow*)> onReveal;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    RowMap line_;
    QWidget* actions_ = nullptr;
    QPushButton* first_ = nullptr;
    QPushButton* move_ = nullptr;
    QPoint pressAt_;
    bool dragged_ = false;
};

// The list of cart lines: rows are kept while their line is unchanged, so a change of one
// line rebuilds one row.
class CartLineList : public QScrollArea {
    Q_OBJECT
public:
    CartLineList(CartLineRow::Options options, QWidget* parent = nullptr);
    // Rows built with other options (another employee's rights, another order type) are built
    // again by the next `setLines`.
    void setOptions(CartLineRow::Options options);
    void setLines(const RowMaps& lines, bool loading);
    QList<CartLineRow*> rows() const { return rows_; }
    // "Your cart is empty" when the cart is empty and not loading; empty otherwise.
    QString emptyText() const;
    // The progress indicator of a cart that is still loading.
    bool isShowingLoading() const;
    void scrollToEnd();
    std::function<void(CartLineRow*)> onTap;
    std::function<void(CartLineRow*)> onFirstAction;
    std::function<void(CartLineRow*)> onMove;

private:
    CartLineRow* makeRow(const RowMap& line);
    CartLineRow::Options options_;
    QWidget* content_;
    QVBoxLayout* column_;
    QLabel* empty_;
    QWidget* loading_;
    QList<CartLineRow*> rows_;
    bool optionsChanged_ = false;
    // Set by scrollToEnd: the list stays at its end while the layout settles the new rows.
    bool keepAtEnd_ = false;
    QVariantAnimation* scrollAnimation_ = nullptr;
};

// The totals box: Item Total, Surcharge (when not zero), GST with its info button, a dotted
// rule and Total Bill. The info button shows only once it has an action.
class TotalsBox : public QWidget {
    Q_OBJECT
public:
    explicit TotalsBox(QWidget* parent = nullptr);
    void setTotals(const CartTotals& totals, const QString& currency, bool showSurcharge);
    QString valueOf(const QString& label) const;  // "" when the row is hidden
    QAbstractButton* infoButton() const { return info_; }
    // The info button's action; the button shows only with an action and a tax other than 0.
    void setInfoAction(std::function<void()> action);
    // The "Schedule" row above the totals (stores that schedule orders): shown, ticked.
    void setSchedule(bool shown, bool ticked);
    QCheckBox* scheduleBox() const { return schedule_; }
    std::function<void(bool ticked)> onScheduleChanged;

private:
    QLabel* addRow(const QString& label, bool bold, QAbstractButton* extra = nullptr);
    QHash<QString, QLabel*> values_;
    QHash<QString, QWidget*> rows_;
    QAbstractButton* info_;
    std::function<void()> onInfo_;
    bool taxShown_ = false;
    QWidget* scheduleRow_ = nullptr;
    QCheckBox* schedule_ = nullptr;
};

// A labelled, filled push button of at least 48 px.
QPushButton* actionButton(const QString& text, const QColor& fill, QWidget* parent = nullptr);
QString money2(double value);

}  // namespace tabrune::order_entry
