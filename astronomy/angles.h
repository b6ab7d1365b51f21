#pragma once

#include "platform/extended.h"

// Arithmetic on angles. Degrees unless a name says radians; every routine
// takes and returns extended precision.

Extended DegreesToRadians(Extended degrees);
Extended RadiansToDegrees(Extended radians);

Extended TanRadians(Extended radians);
// Two-argument arc tangent of y / x, in (-pi, pi]; y comes first.
Extended ArcTan2Radians(Extended y, Extended x);
Extended ArcSinRadians(Extended x);
Extended ArcCosRadians(Extended x);

// Each argument is reduced to [0, 360) by Normalize360 before the radian
// function sees it.
Extended SinDeg(Extended degrees);
Extended CosDeg(Extended degrees);
Extended TanDeg(Extended degrees);
// SinDeg and CosDeg of one angle at once.
void SinCosDeg(Extended degrees, Extended& sine, Extended& cosine);

// In (-180, 180]; y comes first.
Extended ArcTan2Deg(Extended y, Extended x);
// Arguments in [-1, 1].
Extended ArcSinDeg(Extended x);
Extended ArcCosDeg(Extended x);
// In (-90, 90).
Extended ArcTanDeg(Extended x);

// The angle reduced to [0, 360): -180 and 180 both give 180, and a tiny
// negative angle gives 0 rather than a rounded 360. Not-a-number for an
// infinite or not-a-number argument.
Extended Normalize360(Extended degrees);
