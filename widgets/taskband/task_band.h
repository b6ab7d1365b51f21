#pragma once

#include <QString>
#include <QWidget>
#include <vector>

class QVBoxLayout;
class TImageList;
class TTaskBand;

// One clickable entry of a group. The band owns it; the pointer is its
// identity for as long as the band lives.
class TTaskItem final : public QWidget {
    Q_OBJECT
  public:
    const QString& Caption() const { return Caption_; }
    int ImageIndex() const { return ImageIndex_; }
    // Free for the owner: the page index an item selects, for instance.
    int Tag() const { return Tag_; }
    void SetTag(int Tag) { Tag_ = Tag; }
    // Enabled state: QWidget::isEnabled / setEnabled. A disabled item is drawn
    // greyed and never reported as clicked.

    QSize sizeHint() const override;

  signals:
    void Clicked(TTaskItem* Item);

  protected:
    void paintEvent(QPaintEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void enterEvent(QEnterEvent* Event) override;
    void leaveEvent(QEvent* Event) override;

  private:
    friend class TTaskGroup;
    TTaskItem(TTaskBand& Band, const QString& Caption, int ImageIndex, int Tag, QWidget* Parent);
    void Click();

    TTaskBand& Band_;
    QString Caption_;
    int ImageIndex_;
    int Tag_;
    bool Hot_ = false;
};

// A titled group of items; a click on its header folds it in or out.
class TTaskGroup final : public QWidget {
    Q_OBJECT
  public:
    const QString& Caption() const { return Caption_; }
    int ImageIndex() const { return ImageIndex_; }
    const std::vector<TTaskItem*>& Items() const { return Items_; }

    TTaskItem* AddItem(const QString& Caption, int ImageIndex, int Tag = 0);

    bool Expanded() const { return Expanded_; }
    void SetExpanded(bool Expanded);

  protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

  private:
    friend class TTaskBand;
    TTaskGroup(TTaskBand& Band, const QString& Caption, int ImageIndex, QWidget* Parent);

    TTaskBand& Band_;
    QString Caption_;
    int ImageIndex_;
    bool Expanded_ = true;
    QWidget* Header_;
    QWidget* Body_;
    QVBoxLayout* BodyLayout_;
    std::vector<TTaskItem*> Items_;
};

// The task band: groups stacked from the top on a soft background. Group
// pictures come from one image list, item pictures from another.
class TTaskBand final : public QWidget {
    Q_OBJECT
  public:
    explicit TTaskBand(QWidget* Parent = nullptr);

    // The lists are not owned and must outlive the band; either may be null.
    void SetImageLists(const TImageList* GroupImages, const TImageList* ItemImages);
    const TImageList* GroupImages() const { return GroupImages_; }
    const TImageList* ItemImages() const { return ItemImages_; }

    TTaskGroup* AddGroup(const QString& Caption, int ImageIndex);
    const std::vector<TTaskGroup*>& Groups() const { return Groups_; }

    QSize sizeHint() const override;

  signals:
    // A click (or Space/Return) on an enabled item.
    void ItemClick(TTaskItem* Item);

  protected:
    void paintEvent(QPaintEvent* Event) override;

  private:
    const TImageList* GroupImages_ = nullptr;
    const TImageList* ItemImages_ = nullptr;
    QVBoxLayout* Layout_;
    std::vector<TTaskGroup*> Groups_;
};
