#pragma once

#include <QIcon>
#include <QPixmap>
#include <vector>

class QPainter;

// Pictures of one size, reached by index, as the task bands, tabs and trees
// use them. A picture drawn transparently keeps its alpha channel.
class TImageList {
  public:
    TImageList(int Width, int Height) : Width_(Width), Height_(Height) {}

    int Width() const { return Width_; }
    int Height() const { return Height_; }
    int Count() const { return static_cast<int>(Pictures_.size()); }

    // Adds a picture (scaled to the list's size when it differs); returns its index.
    int Add(const QPixmap& Picture);
    // The picture at Index; a null pixmap for an index outside the list.
    QPixmap Pixmap(int Index) const;
    // The picture as an icon (Qt derives the greyed disabled form from it).
    QIcon Icon(int Index) const;
    // Draws the picture with its top-left corner at (X, Y); greyed when not Enabled.
    void Draw(QPainter& Painter, int X, int Y, int Index, bool Enabled = true) const;

  private:
    int Width_;
    int Height_;
    std::vector<QPixmap> Pictures_;
};
