/*
 * Gives a control a DataSource of its own on another source's table and passes that source's three
 * events on, each only when the link's handler is set. It also turns the exception being handled
 * into a text for the user.
 */
#include "widgets/data_link.h"

#include <exception>

#include "platform/exception.h"

namespace qv {

DataLink::DataLink(DataSource& source) : table_(source.DataSet()), own_(source.DataSet()) {
    own_.OnDataChange = [this](Field* field) {
        if (OnDataChange) {
            OnDataChange(field);
        }
    };
    own_.OnStateChange = [this] {
        if (OnStateChange) {
            OnStateChange();
        }
    };
    own_.OnUpdateRecord = [this] {
        if (OnUpdateRecord) {
            OnUpdateRecord();
        }
    };
}

bool DataLink::Editing() const {
    const DataSetState state = table_->State();
    return state == DataSetState::Edit || state == DataSetState::Insert;
}

// This must run inside a catch block, because the bare throw rethrows the exception being handled.
std::string CurrentErrorText() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "The change could not be saved.";
    }
}

}  // namespace qv
