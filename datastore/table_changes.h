#pragma once

#include <QObject>

#include "datastore/data_module.h"

// The data module's announcement of every committed change of its tables,
// as a Qt signal: a post, a delete with all that its cascade deletes, an
// emptied table, a statement over many rows. It comes once per table and
// change, after the change is stored (after the whole transaction when one
// is open), whichever cursor made it; a view that shows rows of the table
// re-reads them then, so that no view keeps a copy that the tables left
// behind. The tables' own cursors hear the same announcement first and
// tell their data sources (OnDataChange without a field).
//
//   connect(&dm.TableChanges(), &TTableChanges::TableChanged, this,
//           [this](TTableId Table) { if (Table == TTableId::tblStates) ... });
class TTableChanges : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;

  signals:
    void TableChanged(TTableId Table);
};
