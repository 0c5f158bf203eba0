#pragma once

#include <QList>

// The bars of a chart that carry their label, when count bars share
// axisLength and each label needs labelWidth (the widest label with the
// room wanted beside it): every Nth bar from the first, with N as small as
// lets neighbours stand without overlapping, and always the last, which
// takes the place of a labelled bar too close before it. Only the first
// when two labels do not fit at all; none without bars.
QList<int> labelledBars(int count, double labelWidth, double axisLength);
