#pragma once
// A tap outside a text field takes the focus away from the field (which hides an on-screen
// keyboard), as staff expect of a touch till. A tap that begins in an editable text keeps it,
// and so does a press sent by code rather than the window system, or one at (0, 0), where a
// synthesized press without a position lands. Once installed it watches every window of the
// application for its whole life.

namespace tabrune {

class TapUnfocus {
public:
    // Installs the watch once; later calls do nothing.
    static void install();
};

}  // namespace tabrune
