#pragma once
// The screen gallery: every screen and dialog drawn offscreen with sample data, at the
// tablet size 1280x720 and a phone size 400x860, into PNG files under the build folder
// (<build>/gallery/<name>-tablet.png and <name>-phone.png). A picture that is blank, or
// that shows nothing beyond the empty stage, fails the run.
//
// Adding a screen is one line in any .cpp of this folder:
//
//     TABRUNE_GALLERY("dialog-logout", [](Stage& s) { Utils::openLogoutDialog(s.screen); });
//
// The builder gets a stage: a till window at the size being drawn, holding a navigator
// whose first screen is a plain sample screen. Push a screen on the navigator, open a
// dialog over `screen`, or `embed` a top-level widget; the gallery then draws the window.

#include "core/navigation/navigator.h"

#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace tabrune::gallery {

struct Stage {
    QWidget* window = nullptr;
    Navigator* navigator = nullptr;
    QWidget* screen = nullptr;  // the sample first screen
    QSize size;
    bool phone() const { return layoutForSize(size) == LayoutKind::Phone; }
    // Puts a top-level widget (a QDialog of its own) into the window, centred over a dimmed
    // stage, so that it is drawn with the window.
    void embed(QWidget* topLevel) const;
};

using Builder = std::function<void(Stage&)>;

struct Entry {
    QString name;
    Builder build;
};

// Registers a picture; returns true so that it can initialise a static.
bool add(const char* name, Builder build);
const std::vector<Entry>& entries();

}  // namespace tabrune::gallery

#define TABRUNE_GALLERY_JOIN2(a, b) a##b
#define TABRUNE_GALLERY_JOIN(a, b) TABRUNE_GALLERY_JOIN2(a, b)
#define TABRUNE_GALLERY(name, ...) \
    static const bool TABRUNE_GALLERY_JOIN(galleryEntry_, __COUNTER__) = ::tabrune::gallery::add(name, __VA_ARGS__)
