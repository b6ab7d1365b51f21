#pragma once

// The upper halves of the x86-64 vector registers (bits 128 and up of
// YMM/ZMM 0..15) are "dirty" after a 256- or 512-bit instruction until a
// VZEROUPPER clears them. While they are, Intel cores run every legacy SSE
// instruction with a merge of those bits (or a state transition), which
// makes SSE code several times slower. Compiled code clears them before it
// returns, but not all library code does: Qt 6.4's string hashing on CPUs
// with VAES returns with them dirty, and on CPUs with AVX-512 glibc's string
// functions leave them as they find them, so they stay dirty until something
// clears them. Long numeric work that follows GUI code calls this first.
namespace qv {

// Clears the upper vector state when the CPU has AVX; nothing on a CPU
// without it (which has no upper state) and on other architectures.
void ClearUpperVectorState() noexcept;

}  // namespace qv
