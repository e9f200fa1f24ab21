#pragma once

#include <array>
#include <functional>

namespace mipo::app {

// The four play-mode boxes and the rules that keep them consistent. Every
// change of a value runs that box's rule, which may change other boxes and so
// run theirs, as clicks on the boxes would. Afterwards "library wrap" implies
// "library continuous", which implies "continuous", and "loop" excludes both
// library boxes.
class PlayModeBoxes {
public:
    enum Box { LX, XF, LBLX, LBXF }; // continuous, loop, library continuous, library wrap

    int value(Box box) const { return values_[box]; }
    // Sets a box as a click or a code assignment would; nothing runs when the value is unchanged.
    void set(Box box, int value);

    // The toggles beside the player: "连续" and "循环".
    void showLX_Click();
    void showXF_Click();

    // Told of every change, in the order the rules make them.
    std::function<void(Box, int)> changed;

private:
    void rule(Box box);
    std::array<int, 4> values_{};
};

} // namespace mipo::app
