/*
 * Cuts parts out of one tag's text with plain character scans; the HTML scanner reads an
 * attribute's value by passing GetAttributeText's result to GetValueAfterEquals.
 */
#include "web/html_tags.h"

#include "platform/ascii_text.h"

namespace {

bool isQuote(char c) {
    return c == '"' || c == '\'';
}

}  // namespace

std::string GetTagName(const std::string& Tag) {
    // For "a href=x" the name is "a"; a tag of blanks alone gives an empty name.
    const std::size_t start = Tag.find_first_not_of(" <");
    if (start == std::string::npos) {
        return {};
    }
    const std::size_t end = Tag.find_first_of(" >", start);
    return Tag.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string GetAttributeText(const std::string& Tag, const std::string& AttrName) {
    // The first occurrence counts, wherever it stands, even inside another attribute.
    const std::size_t start = qv::FindNoCase(Tag, AttrName);
    if (start == std::string::npos) {
        return {};
    }
    bool quoted = false;
    std::size_t i = start;
    for (; i < Tag.size(); ++i) {
        const char c = Tag[i];
        if (isQuote(c)) {
            quoted = !quoted;  // either kind of quote closes a quoted part
        } else if (!quoted && (c == ' ' || c == '>')) {
            break;
        }
    }
    return Tag.substr(start, i - start);
}

std::string GetValueAfterEquals(const std::string& AttrText) {
    const std::size_t equals = AttrText.find('=');
    if (equals == std::string::npos) {
        return {};
    }
    std::size_t i = equals + 1;
    // A quote after "=" returns the text up to the next quote of either kind: "src="a b.gif""
    // gives "a b.gif". The unquoted "src=a.gif>" gives "a.gif".
    for (; i < AttrText.size() && AttrText[i] != ' ' && AttrText[i] != '>'; ++i) {
        if (isQuote(AttrText[i])) {
            const std::size_t close = AttrText.find_first_of("\"'", i + 1);
            return AttrText.substr(i + 1,
                                   close == std::string::npos ? std::string::npos : close - i - 1);
        }
    }
    return AttrText.substr(equals + 1, i - equals - 1);
}

std::string CharsToString(const char* Chars, int Count) {
    return Count > 0 ? std::string(Chars, static_cast<std::size_t>(Count)) : std::string();
}
