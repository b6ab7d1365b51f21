#include "datastore/table_changes.h"
