/*
 * Renders the payment stamp for three statuses and checks the pixels of the band that carries it
 * to the printer. A band spans the whole paper width, has the height of its stamp and stays white
 * to the right of it.
 */
#include "features/kitchen_ticket/kot_stamp.h"
#include "shared/print/print_text.h"

#include <gtest/gtest.h>

namespace tabrune::testing {
namespace {

using namespace kitchen;

TEST(KotStamp, TheBandIsPaperWideBlackAndWhiteWithTheStampAtItsLeft)
{
    QList<QImage> bands;
    for (KotPaymentStatus status : {KotPaymentStatus::paid, KotPaymentStatus::partialPaid, KotPaymentStatus::unpaid}) {
        const QImage stamp = KotStamp::stamp(status);
        const QImage band = KotStamp::band(status);
        EXPECT_EQ(band.width(), EscPosGenerator::kPaperDots);
        EXPECT_EQ(band.height(), stamp.height());
        int black = 0;
        int blackRightOfStamp = 0;
        for (int y = 0; y < band.height(); ++y)
            for (int x = 0; x < band.width(); ++x) {
                const QRgb p = band.pixel(x, y);
                // A pixel must be pure black or pure white, so smoothed grey edges fail. The
                // assert ends the test at the first bad pixel instead of reporting thousands.
                ASSERT_TRUE(p == qRgb(0, 0, 0) || p == qRgb(255, 255, 255)) << x << "," << y;
                black += p == qRgb(0, 0, 0) ? 1 : 0;
                blackRightOfStamp += p == qRgb(0, 0, 0) && x >= stamp.width() ? 1 : 0;
            }
        EXPECT_GT(black, 500) << kotPaymentLabel(status).toStdString();  // frames and letter outlines
        EXPECT_EQ(blackRightOfStamp, 0);
        bands << band;
    }
    // Tilted: the stamp is wider and higher than its upright frame of 36 + one line of text.
    EXPECT_GT(KotStamp::stamp(KotPaymentStatus::unpaid).height(), 48 + 36);
    // The list follows the loop order: 0 is paid, 1 partialPaid, 2 unpaid.
    EXPECT_NE(bands[0], bands[2]);
    EXPECT_GT(bands[1].height(), 0);
    EXPECT_GT(KotStamp::stamp(KotPaymentStatus::partialPaid).width(), KotStamp::stamp(KotPaymentStatus::paid).width());
}

}  // namespace
}  // namespace tabrune::testing
