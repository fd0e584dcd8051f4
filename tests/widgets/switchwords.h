#pragma once
// Where the on/off switch's words are, found in the switch as painted: the
// "Off" word starts at the first painted column, the "On" word ends at the
// last, the track lies between them.
#include "widgets/switch.h"

#include <QImage>
#include <QPoint>

namespace switchtest {

struct Words {
    QPoint off;   // inside the first letter of "Off"
    QPoint track; // the middle, on the track
    QPoint on;    // inside the last letter of "On"
};

// Paint the switch unfocused: the focus frame would hide the words' edges.
inline Words FindWords(hx::Switch& sw)
{
    const QImage image = sw.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        bool ink = false;
        for (int y = 0; y < image.height() && !ink; ++y)
            ink = qAlpha(image.pixel(x, y)) > 128;
        if (ink) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    const int y = sw.height() / 2;
    return Words{QPoint(first + 2, y), QPoint((first + last) / 2, y), QPoint(last - 2, y)};
}

} // namespace switchtest
