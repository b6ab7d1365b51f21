#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace qv {

// The items of a combo box as data operations fill and select them: texts,
// each carrying an integer (a row identity). The program adapts its combo
// box widgets to it; ComboList is a plain one.
class ComboItems {
  public:
    virtual ~ComboItems() = default;
    virtual void Clear() = 0;  // also clears the selection
    virtual void AddItem(const std::string& text, int object) = 0;
    virtual int Count() const = 0;
    virtual std::string ItemText(int index) const = 0;
    virtual int ItemObject(int index) const = 0;
    virtual int ItemIndex() const = 0;         // -1: none selected
    virtual void SetItemIndex(int index) = 0;  // -1 clears the selection
    virtual std::string Text() const = 0;      // the selected item's text, or ""
};

class ComboList final : public ComboItems {
  public:
    void Clear() override {
        items_.clear();
        index_ = -1;
    }
    void AddItem(const std::string& text, int object) override {
        items_.emplace_back(text, object);
    }
    int Count() const override { return static_cast<int>(items_.size()); }
    std::string ItemText(int index) const override { return items_.at(Checked(index)).first; }
    int ItemObject(int index) const override { return items_.at(Checked(index)).second; }
    int ItemIndex() const override { return index_; }
    void SetItemIndex(int index) override {
        if (index < -1 || index >= Count()) {
            throw std::out_of_range("combo box item index out of range");
        }
        index_ = index;
    }
    std::string Text() const override { return index_ < 0 ? std::string() : ItemText(index_); }

  private:
    static std::size_t Checked(int index) {
        if (index < 0) {
            throw std::out_of_range("combo box item index out of range");
        }
        return static_cast<std::size_t>(index);
    }
    std::vector<std::pair<std::string, int>> items_;
    int index_ = -1;
};

}  // namespace qv
