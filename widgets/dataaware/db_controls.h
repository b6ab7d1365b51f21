#pragma once

#include <QCheckBox>
#include <QLineEdit>

#include <functional>
#include <memory>
#include <string>

#include "widgets/data_link.h"

namespace qv {

// A line edit bound to a text field of a table's current row. Typing puts
// the row into edit state and writes the field; a new row or a change of the
// field from elsewhere shows the row's value.
class DBEdit : public QLineEdit {
    Q_OBJECT

  public:
    explicit DBEdit(QWidget* parent = nullptr);
    ~DBEdit() override;

    void Bind(DataSource& source, std::string fieldName);
    std::function<void(const std::string&)> OnError;

  private:
    void Load();
    void Store(const QString& text);

    std::unique_ptr<DataLink> link_;
    std::string fieldName_;
};

// A check box bound to a Boolean field of a table's current row.
class DBCheckBox : public QCheckBox {
    Q_OBJECT

  public:
    explicit DBCheckBox(QWidget* parent = nullptr);
    ~DBCheckBox() override;

    void Bind(DataSource& source, std::string fieldName);
    std::function<void(const std::string&)> OnError;

  private:
    void Load();
    void Store(bool checked);

    std::unique_ptr<DataLink> link_;
    std::string fieldName_;
};

}  // namespace qv
