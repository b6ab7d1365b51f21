#pragma once

// Extended precision: the 80-bit x87 format on x86-64 Linux.
using Extended = long double;
