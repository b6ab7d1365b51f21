#pragma once

#include <QPixmap>

// The program's own pictures, drawn with QPainter at any size so that every
// image list gets crisp pictures of its own size.
enum class TArt {
    Organize,
    File,
    CutBest,
    CutWorst,
    Clear,
    Calculate,
    Location,
    Map,
    SaveText,
    Print,
    Clock,
    Countries,
    FishHunt,
    General,
    CountryClock,
    CutOutdated,
    Peaks,
    Help,
    Monitor,
    Folder,
    Layer,
    NavFirst,
    NavPrior,
    NavNext,
    NavLast,
    NavInsert,
    NavDelete,
    NavEdit,
    NavPost,
    NavCancel,
    NavRefresh,
};

QPixmap DrawArt(TArt Art, int Width, int Height);
