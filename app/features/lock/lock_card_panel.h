#pragma once
// The card panel of the employee sign-in screen: the restaurant's picture cards in a grid of
// three columns, the tapped ones ringed and enlarged; while a lock-out runs, only its
// countdown; while the cards load, a progress ring; and when none could be loaded, a short
// message with "Try again" (never a ring that turns forever).

#include "domain/entities/staff/lock_char_details.h"

#include <QAbstractButton>
#include <QList>
#include <QPixmap>
#include <QWidget>

class QGridLayout;
class QLabel;
class QStackedLayout;
class QVariantAnimation;

namespace tabrune {

class BusySpinner;
class FilledButton;

// One picture card: a round card whose whole area takes the tap.
class LockCardTile : public QAbstractButton {
    Q_OBJECT
public:
    LockCardTile(const records::staff::LockCharDetails& card, QWidget* parent = nullptr);

    // The card's value (its "characterSeq" as a whole number), -1 when it holds none.
    int value() const { return value_; }
    bool hasPicture() const { return !picture_.isNull(); }
    void setChosen(bool chosen);
    bool isChosen() const { return chosen_; }
    // The tile's size and the size S of its picture.
    void setTileSize(const QSize& size, int pictureSize);
    QSize sizeHint() const override { return tileSize_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int value_ = -1;
    QString path_;
    QPixmap picture_;  // the file's picture, scaled to S; null when missing
    bool chosen_ = false;
    double scale_ = 1.0;
    int pictureSize_ = 0;
    QSize tileSize_{120, 92};
    QVariantAnimation* animation_ = nullptr;
};

class LockCardPanel : public QWidget {
    Q_OBJECT
public:
    explicit LockCardPanel(QWidget* parent = nullptr);

    void setCards(const QList<records::staff::LockCharDetails>& cards);
    void setSelected(const QList<int>& values);
    void setLockout(bool lockedOut, int secondsLeft);
    void setLoading(bool loading);
    // The width the grid lays its three columns out in.
    void setPanelWidth(int width);

    QList<LockCardTile*> tiles() const { return tiles_; }
    // "cards", "lockout", "loading" or "empty".
    QString showing() const;
    QString lockoutText() const;

Q_SIGNALS:
    void cardTapped(int value);
    void retryRequested();

private:
    void refresh();
    void layoutTiles();

    QStackedLayout* pages_ = nullptr;
    QWidget* gridPage_ = nullptr;
    QGridLayout* grid_ = nullptr;
    QLabel* lockoutLabel_ = nullptr;
    QWidget* lockoutPage_ = nullptr;
    QWidget* loadingPage_ = nullptr;
    QWidget* emptyPage_ = nullptr;
    QList<LockCardTile*> tiles_;
    QList<int> selected_;
    bool lockedOut_ = false;
    int secondsLeft_ = 0;
    bool loading_ = true;
    int panelWidth_ = 540;
};

}  // namespace tabrune
