#include "app/ui/Motion.h"

#include <QtGlobal>

namespace Motion {

bool reduceMotion() {
    return qEnvironmentVariableIntValue("QUENDA_REDUCE_MOTION") == 1;
}

int duration(int milliseconds) {
    return reduceMotion() ? 0 : milliseconds;
}

} // namespace Motion
