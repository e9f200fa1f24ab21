/*
 * Keeps the four play-mode values consistent. set stores a changed value, tells the listener and
 * then runs that box's rule. The rule's own set calls run further rules. Each chain ends because
 * set returns at once when the box already holds the value.
 */
#include "app/player/PlayModeBoxes.h"

namespace mipo::app {

void PlayModeBoxes::set(Box box, int value)
{
    if (values_[box] == value)
        return;
    values_[box] = value;
    if (changed)
        changed(box, value);
    rule(box);
}

void PlayModeBoxes::rule(Box box)
{
    const int v = values_[box];
    switch (box) {
    case LX:
        if (v == 0) {
            set(LBXF, 0);
            set(LBLX, 0);
        }
        break;
    case XF:
        if (v == 1) {
            set(LBXF, 0);
            set(LBLX, 0);
        }
        break;
    case LBLX:
        if (v == 1) {
            set(XF, 0);
            set(LX, 1);
        } else {
            set(LBXF, 0);
        }
        break;
    case LBXF:
        // For example, setting LBXF to 1 clears XF and sets LX and LBLX to 1. The rules those
        // changes run then change nothing more.
        if (v == 1) {
            set(XF, 0);
            set(LX, 1);
            set(LBLX, 1);
        }
        break;
    }
}

void PlayModeBoxes::showLX_Click()
{
    if (values_[LX] != 0) {
        set(LX, 0);
        set(LBXF, 0);
        set(LBLX, 0);
    } else {
        set(LX, 1);
    }
}

void PlayModeBoxes::showXF_Click()
{
    if (values_[XF] != 0) {
        set(XF, 0);
    } else {
        set(XF, 1);
        set(LBXF, 0);
        set(LBLX, 0);
    }
}

} // namespace mipo::app
