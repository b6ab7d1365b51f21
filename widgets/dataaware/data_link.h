#pragma once

#include <functional>
#include <string>

#include "platform/table.h"

namespace qv {

// A control's own link to the table of a data source: it hears every data
// and state change of that table without taking the data source's single
// OnDataChange handler from whoever else uses it.
class DataLink {
  public:
    explicit DataLink(DataSource& source);
    DataLink(const DataLink&) = delete;
    DataLink& operator=(const DataLink&) = delete;

    Table& DataSet() const { return *table_; }
    bool Editing() const;

    std::function<void(Field*)> OnDataChange;
    std::function<void()> OnStateChange;
    // Write a value the control holds but has not written (DataSource).
    std::function<void()> OnUpdateRecord;

  private:
    Table* table_;
    DataSource own_;
};

// What went wrong, as a short text for the user (the exception's message, or
// a general text for anything else).
std::string CurrentErrorText();

}  // namespace qv
