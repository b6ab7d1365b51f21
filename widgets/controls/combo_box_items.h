#pragma once

#include <QComboBox>
#include <QString>

#include <string>

#include "platform/combo_items.h"

// The data module fills combo boxes through qv::ComboItems; this one is a
// QComboBox with each item's integer in its user data.
class ComboBoxItems final : public qv::ComboItems {
  public:
    explicit ComboBoxItems(QComboBox& box) : box_(box) {}
    void Clear() override { box_.clear(); }
    void AddItem(const std::string& text, int object) override {
        box_.addItem(QString::fromStdString(text), object);
    }
    int Count() const override { return box_.count(); }
    std::string ItemText(int index) const override { return box_.itemText(index).toStdString(); }
    int ItemObject(int index) const override { return box_.itemData(index).toInt(); }
    int ItemIndex() const override { return box_.currentIndex(); }
    void SetItemIndex(int index) override { box_.setCurrentIndex(index); }
    std::string Text() const override { return box_.currentText().toStdString(); }

  private:
    QComboBox& box_;
};
