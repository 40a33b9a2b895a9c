// Draws every registered picture at both sizes and checks that each shows something.
#include "gallery.h"

#include "core/config/client_config.h"
#include "core/navigation/route_names.h"
#include "shared/ui/app_color.h"
#include "shared/ui/dimen.h"
#include "shared/ui/text_builders.h"
#include "shared/ui/top_bars.h"
#include "support/manual_clock.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QRawFont>
#include <QTextDocumentFragment>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace tabrune::gallery {

bool add(const char* name, Builder build)
{
    const_cast<std::vector<Entry>&>(entries()).push_back({QString::fromLatin1(name), std::move(build)});
    return true;
}

const std::vector<Entry>& entries()
{
    static std::vector<Entry> all;
    return all;
}

namespace {

// The dimmed backdrop behind an embedded top-level widget.
class Dim : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 0, 0, 138)); }
};

}  // namespace

void Stage::embed(QWidget* topLevel) const
{
    auto* dim = new Dim(window);
    dim->setGeometry(window->rect());
    dim->show();
    topLevel->setParent(dim, Qt::Widget);
    const QSize hint = topLevel->sizeHint().expandedTo(QSize(320, 120)).boundedTo(size - QSize(32, 32));
    topLevel->setGeometry((size.width() - hint.width()) / 2, (size.height() - hint.height()) / 2, hint.width(),
                          hint.height());
    topLevel->setAutoFillBackground(true);
    topLevel->show();
}

namespace {

struct Shot {
    QString name;
    QSize size;
    QString suffix;
};

std::vector<Shot> shots()
{
    std::vector<Shot> out;
    for (const Entry& e : entries())
        for (const auto& [size, suffix] : {std::pair{QSize(1280, 720), QStringLiteral("tablet")},
                                           std::pair{QSize(400, 860), QStringLiteral("phone")}})
            out.push_back({e.name, size, suffix});
    return out;
}

QString outputFolder()
{
    const QString configured = qEnvironmentVariable("TABRUNE_GALLERY_DIR");
    return configured.isEmpty() ? QDir::current().filePath(QStringLiteral("gallery")) : configured;
}

// A till window with a navigator and a plain sample screen.
struct Window {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    Stage stage;

    explicit Window(const QSize& size)
    {
        Dimen::resetForTests();
        window->setObjectName(QStringLiteral("galleryWindow"));
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* navigator = new Navigator(window.get());
        layout->addWidget(navigator);
        window->resize(size);
        window->show();
        QApplication::processEvents();

        auto* screen = new QWidget;
        screen->setObjectName(QStringLiteral("sampleScreen"));
        screen->setAutoFillBackground(true);
        QPalette palette = screen->palette();
        palette.setColor(QPalette::Window, QColor(0xF5, 0xF5, 0xF5));
        screen->setPalette(palette);
        auto* column = new QVBoxLayout(screen);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(Utils::appBarWitSideBarNavigation([] {}, QStringLiteral("Tables")));
        auto* body = Utils::addText(QStringLiteral("Ground floor \u00B7 12 tables \u00B7 4 open orders"),
                                    QColor(0x42, 0x42, 0x42), 18, {.margin = QMargins(24, 24, 24, 0)});
        column->addWidget(body);
        column->addStretch(1);
        navigator->push(screen);
        stage = {window.get(), navigator, screen, size};
    }

    QImage draw()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        return window->grab().toImage();
    }
};

// Whether some font of this machine draws `ucs4` (a glyph no font has shows as an empty box).
bool someFontDraws(char32_t ucs4)
{
    static std::map<char32_t, bool> known;
    if (auto it = known.find(ucs4); it != known.end())
        return it->second;
    bool drawn = false;
    for (const QString& family : QFontDatabase::families())
        if (QRawFont::fromFont(QFont(family)).supportsCharacter(ucs4)) {
            drawn = true;
            break;
        }
    return known[ucs4] = drawn;
}

// The texts shown by the labels and buttons of `window` with a character no font here draws.
QStringList textsWithMissingGlyphs(QWidget* window)
{
    QStringList out;
    if (QFontDatabase::families().isEmpty())
        return out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window))
            continue;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w))
            text = Qt::mightBeRichText(label->text()) ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            text = button->text();
        else if (auto* box = qobject_cast<TextBox*>(w))
            text = box->text();
        for (char32_t c : text.toUcs4())
            if (c > U' ' && c != 0xFE0F && c != 0x200D && !someFontDraws(c)) {
                out << w->objectName() + QStringLiteral(": ") + text;
                break;
            }
    }
    return out;
}

bool uniform(const QImage& image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

class Gallery : public ::testing::TestWithParam<Shot> {
protected:
    void SetUp() override
    {
        clock.install();
        AppColor::applyEdition(KelvorConfig{});
        applyClientConfig(KelvorConfig{});
    }
    void TearDown() override { AppColor::setMainColor(QColor::fromRgba(AppColor::startupMainColor)); }

    // 2026-01-01 09:37:40 UTC: pictures with dates and times are the same on every run.
    test::ManualClock clock{1'767'260'260'000};
};

TEST_P(Gallery, DrawsAPictureThatShowsSomething)
{
    const Shot shot = GetParam();
    const auto entry = std::find_if(entries().begin(), entries().end(), [&](const Entry& e) { return e.name == shot.name; });
    ASSERT_NE(entry, entries().end());

    QImage empty;
    {
        Window plain(shot.size);
        empty = plain.draw();
    }
    Window stage(shot.size);
    entry->build(stage.stage);
    const QImage picture = stage.draw();
    ASSERT_EQ(picture.size(), shot.size);

    QDir().mkpath(outputFolder());
    const QString file = QDir(outputFolder()).filePath(shot.name + QLatin1Char('-') + shot.suffix + QStringLiteral(".png"));
    ASSERT_TRUE(picture.save(file)) << file.toStdString();
    EXPECT_FALSE(uniform(picture)) << "blank picture: " << file.toStdString();
    EXPECT_NE(picture, empty) << "nothing drawn beyond the empty stage: " << file.toStdString();
    // Icons are the till's own pictures: a text glyph the machine's fonts lack shows as a box.
    EXPECT_EQ(textsWithMissingGlyphs(stage.window.get()), QStringList()) << file.toStdString();
}

std::string shotName(const ::testing::TestParamInfo<Shot>& info)
{
    QString name = info.param.name + QLatin1Char('_') + info.param.suffix;
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    return name.toStdString();
}

// Whether part of `w` lies outside one of its parents up to `window` (drawn cut at the parent's
// edge), leaving out what a scroll area of the screen `screen` holds (the floor canvas): its
// content is scrolled to. The screen itself must fit the window.
bool clippedByAParent(QWidget* w, QWidget* screen, QWidget* window)
{
    for (QWidget* p = w->parentWidget(); p && p != screen; p = p->parentWidget())
        if (qobject_cast<QAbstractScrollArea*>(p))
            return false;
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (!p->rect().contains(QRect(w->mapTo(p, QPoint(0, 0)), w->size())))
            return true;
        if (p == window)
            break;
    }
    return false;
}

// The texts of the visible buttons and one-line labels of `window` wider than their own widget
// (shown cut: "TakeAway Order" in a button a quarter of its width reads "way Or") or standing
// partly outside the window, each as "<name>: <text>".
QStringList cutTexts(QWidget* screen, QWidget* window)
{
    QStringList out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->width() <= 0)
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w); button && !button->text().trimmed().isEmpty() &&
                                                               clippedByAParent(w, screen, window)) {
            out << w->objectName() + QStringLiteral(" (outside its parent): ") + button->text();
            continue;
        }
        QString text;
        int room = w->width();
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            text = button->text();
            room -= 4;  // the frame a button draws around its text
        } else if (auto* label = qobject_cast<QLabel*>(w); label && !label->wordWrap() && !Qt::mightBeRichText(label->text())) {
            text = label->text();
            room = label->contentsRect().width();
        }
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty() && w->fontMetrics().horizontalAdvance(line.trimmed()) > room) {
                out << w->objectName() + QStringLiteral(": ") + text;
                break;
            }
    }
    return out;
}

// A handheld shows the phone home: at 400x860 every button of its header, its view switch and
// its floor tabs reads whole, in the floor and in the list view.
TEST(GalleryPhoneHome, NoButtonTextIsCut)
{
    test::ManualClock clock{1'767'260'260'000};
    clock.install();
    AppColor::applyEdition(KelvorConfig{});
    applyClientConfig(KelvorConfig{});
    if (QFontDatabase::families().isEmpty())
        GTEST_SKIP() << "no fonts on this machine to measure texts with";
    for (const char* name : {"home-floor", "home-list"}) {
        const auto entry = std::find_if(entries().begin(), entries().end(), [&](const Entry& e) { return e.name == QLatin1String(name); });
        ASSERT_NE(entry, entries().end()) << name;
        Window stage(QSize(400, 860));
        entry->build(stage.stage);
        stage.draw();
        EXPECT_EQ(Navigator::routeOf(stage.stage.navigator->top()), routes::homeMobile) << name;
        // The home fits the handheld: it does not push the window wider than its screen.
        EXPECT_EQ(stage.window->size(), QSize(400, 860)) << name;
        EXPECT_EQ(cutTexts(stage.stage.navigator->top(), stage.window.get()).join(QStringLiteral(" | ")).toStdString(), "") << name;
    }
    AppColor::setMainColor(QColor::fromRgba(AppColor::startupMainColor));
}

TEST(GalleryNames, AreUnique)
{
    std::set<QString> seen;
    for (const Entry& e : entries())
        EXPECT_TRUE(seen.insert(e.name).second) << e.name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Pictures, Gallery, ::testing::ValuesIn(shots()), shotName);

}  // namespace
}  // namespace tabrune::gallery
