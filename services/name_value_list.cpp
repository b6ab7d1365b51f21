/*
 * Reads, writes and builds lists of text lines, mostly name=value pairs. The getter and setter act
 * on the first line whose text before its first '=' matches the name without regard to case.
 * SplitToList turns a separated text into such a list.
 */
#include "services/name_value_list.h"

#include <QString>

#include "platform/text_fold.h"

std::string GetListValue(const std::vector<std::string>& List, const std::string& Name) {
    for (const std::string& line : List) {
        // Only the first '=' splits, so "a=b=c" has the name "a" and the value "b=c"; lines
        // without '=' never match.
        const auto eq = line.find('=');
        if (eq != std::string::npos && qv::SameTextNoCase(line.substr(0, eq), Name)) {
            return line.substr(eq + 1);
        }
    }
    return {};
}

void SetListValue(std::vector<std::string>& List, const std::string& Name,
                  const std::string& Value) {
    for (auto it = List.begin(); it != List.end(); ++it) {
        const auto eq = it->find('=');
        if (eq != std::string::npos && qv::SameTextNoCase(it->substr(0, eq), Name)) {
            // Only the first match is changed, and it is rewritten with Name's own spelling, so
            // its stored case may change; later duplicates stay as they are.
            if (Value.empty()) {
                // Erasing invalidates it, which does no harm only because the function returns at
                // once.
                List.erase(it);
            } else {
                *it = Name + "=" + Value;
            }
            return;
        }
    }
    if (!Value.empty()) {
        List.push_back(Name + "=" + Value);
    }
}

void SplitToList(const std::string& S, const std::string& Separator,
                 std::vector<std::string>& List) {
    List.clear();
    // Replace every separator (any case) by a line break.
    std::string text;
    if (Separator.empty()) {
        text = S;
    } else {
        const QString s = QString::fromStdString(S);
        const QString sep = QString::fromStdString(Separator);
        // Example: "a;;B" split at ";" yields a, an empty part and B; the empty part is removed at
        // the end.
        text = QString(s).replace(sep, QStringLiteral("\n"), Qt::CaseInsensitive).toStdString();
    }
    // Lines end at CR LF, LF or CR, as a string list reads its text.
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            List.push_back(line);
            line.clear();
            // A CR directly followed by LF is one break, so x CR LF y yields two lines, not three.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            line += c;
        }
    }
    if (!line.empty()) {
        List.push_back(line);
    }
    // Empty lines go, in one pass however many there are.
    std::erase_if(List, [](const std::string& l) { return l.empty(); });
}
