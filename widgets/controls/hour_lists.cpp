#include "widgets/hour_lists.h"

namespace {

// Appends one line, with the CR LF that separates it from the one before.
void AddLine(std::string& List, const std::string& Line) {
    if (!List.empty()) {
        List += "\r\n";
    }
    List += Line;
}

}  // namespace

THourLists BuildHourLists() {
    // The labels are padded with blanks so that the hours line up on the
    // right in the combo boxes' fixed layout.
    THourLists h;
    AddLine(h.HourList12, "midnight");
    for (int hour = 1; hour <= 9; ++hour) {
        AddLine(h.HourList12, "      " + std::to_string(hour) + " am");
    }
    AddLine(h.HourList12, "    10 am");
    AddLine(h.HourList12, "    11 am");
    AddLine(h.HourList12, "      noon");
    h.HourList12AM = h.HourList12;

    AddLine(h.HourList12PM, "      noon");
    for (int hour = 1; hour <= 9; ++hour) {
        const std::string line = "      " + std::to_string(hour) + " pm";
        AddLine(h.HourList12, line);
        AddLine(h.HourList12PM, line);
    }
    for (const char* line : {"    10 pm", "    11 pm"}) {
        AddLine(h.HourList12, line);
        AddLine(h.HourList12PM, line);
    }
    AddLine(h.HourList12PM, "midnight");

    AddLine(h.HourList24, "midnight");
    for (int hour = 1; hour <= 11; ++hour) {
        AddLine(h.HourList24, "           " + std::to_string(hour));
    }
    AddLine(h.HourList24, "      noon");
    h.HourList24AM = h.HourList24;

    AddLine(h.HourList24PM, "      noon");
    for (int hour = 13; hour <= 23; ++hour) {
        const std::string line = "         " + std::to_string(hour);
        AddLine(h.HourList24, line);
        AddLine(h.HourList24PM, line);
    }
    AddLine(h.HourList24PM, "midnight");
    return h;
}

const THourLists& HourLists() {
    static const THourLists lists = BuildHourLists();
    return lists;
}
