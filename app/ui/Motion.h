#pragma once

/// Reduce motion: when the desktop asks for fewer animations, or QUENDA_REDUCE_MOTION=1 is set, animations
/// jump to their end. The desktop's wish is GNOME's enable-animations (through the desktop portal) or
/// KDE's AnimationDurationFactor of 0; it is read once per process.
namespace Motion {

bool reduceMotion();

/// `milliseconds`, or 0 when motion is reduced.
int duration(int milliseconds);

} // namespace Motion
