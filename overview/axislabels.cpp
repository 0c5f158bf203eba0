#include "axislabels.h"

#include <algorithm>
#include <cmath>

QList<int> labelledBars(int count, double labelWidth, double axisLength)
{
    if (count <= 0)
        return {};
    const double pitch = axisLength / count;
    // Labels are centred under their bars: two of them N bars apart stand
    // N pitches apart.
    const int step = pitch > 0 ? std::max(1, int(std::ceil(labelWidth / pitch - 1e-9))) : count;
    const int last = count - 1;
    if (last > 0 && last < step)
        return {0};
    QList<int> labelled;
    for (int bar = 0; bar <= last; bar += step)
        labelled.append(bar);
    if (labelled.last() != last) {
        if (last - labelled.last() < step)
            labelled.removeLast();
        labelled.append(last);
    }
    return labelled;
}
