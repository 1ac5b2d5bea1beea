// The splash video's choice of clip by the screen's aspect.
#pragma once
#include "Code/ZK_Kit.h"

#include <cmath>
#include <vector>

namespace screens {

// The index of the aspect nearest `aspect` (the screen's shorter side over
// its longer one): a later entry wins only when it is nearer by more than
// the math epsilon (the runtime's `<`, which math_set_epsilon changes), so
// of two about equally near the earlier one stays; -1 when there is none.
inline int NearestAspect(const std::vector<double>& aspects, double aspect) {
    int chosen = -1;
    double closest = 1000;
    for (int i = 0; i < static_cast<int>(aspects.size()); ++i) {
        if (zk::Value(std::abs(aspects[i] - aspect)) < std::abs(closest - aspect)) {
            closest = aspects[i];
            chosen = i;
        }
    }
    return chosen;
}

}  // namespace screens
