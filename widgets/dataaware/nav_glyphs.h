#pragma once

#include <QIcon>

namespace qv {

enum class NavGlyphKind { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };

// The small pictures of the navigator's buttons and the grid's indicator,
// drawn at run time so they need no image files.
QIcon NavGlyph(NavGlyphKind kind, int sizePx = 16);

}  // namespace qv
