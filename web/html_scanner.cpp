/*
 * Scans a page held as one text in a single pass and collects what it finds. Parse empties every
 * collected list and the title state, then cuts the text at "<" and ">", passing each run between
 * tags to HandleText and each tag's inner text to HandleTag. HandleTag reports the tag and
 * dispatches on its upper-cased name: A tags go to HandleLink, which sorts the target with
 * SplitURL and linkGroup, and META tags go to HandleMeta. TITLE and /TITLE switch InTitle, so that
 * everything in between builds the title.
 */
#include "web/html_scanner.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/ascii_text.h"
#include "platform/textlines.h"
#include "web/html_tags.h"

namespace {

bool contains(std::string_view s, std::string_view part) {
    return s.find(part) != std::string_view::npos;
}

template <std::size_t N>
bool isOneOf(const std::string& s, const std::array<std::string_view, N>& list) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

void clear(TLocalRemote& group) {
    group.Local.clear();
    group.Remote.clear();
}

// The value of an attribute of a tag, quotes removed.
std::string attributeValue(const std::string& Tag, const std::string& AttrName) {
    return GetValueAfterEquals(GetAttributeText(Tag, AttrName));
}

// The link group of a file name in upper case, by its extension (from the
// last point); none for other extensions.
TLocalRemote* linkGroup(TParsed& parsed, const std::string& fileName) {
    // HandleLink passes names already in upper case, so only upper-case extensions are listed. The
    // extension runs from the last point: "A.TAR.GZ" gives ".GZ" and no group. A name without a
    // point gives an empty extension, which matches none.
    const std::size_t point = fileName.rfind('.');
    const std::string ext = point == std::string::npos ? std::string() : fileName.substr(point);
    static constexpr std::array<std::string_view, 8> kImages = {".JPG", ".JPEG", ".GIF", ".TIF",
                                                                ".PCX", ".PNG",  ".PSD", ".BMP"};
    static constexpr std::array<std::string_view, 6> kMedia = {".AVI", ".MP3", ".AU",
                                                               ".MOV", ".MPG", ".MPEG"};
    static constexpr std::array<std::string_view, 3> kJava = {".JS", ".CLASS", ".JAVA"};
    static constexpr std::array<std::string_view, 2> kPerl = {".PL", ".CGI"};
    // The order counts: ".PHTML" contains "HTM" and so is a page.
    if (contains(ext, "HTM")) {
        return &parsed.HTML;
    }
    if (isOneOf(ext, kImages)) {
        return &parsed.Image;
    }
    if (isOneOf(ext, kMedia)) {
        return &parsed.Media;
    }
    if (isOneOf(ext, kJava)) {
        return &parsed.Java;
    }
    if (ext == ".ASP") {
        return &parsed.ASP;
    }
    if (isOneOf(ext, kPerl)) {
        return &parsed.PERL;
    }
    if (contains(ext, "PHP") || ext == ".PHTML") {
        return &parsed.PHP;
    }
    if (ext == ".CAB") {
        return &parsed.ActiveX;
    }
    return nullptr;
}

}  // namespace

// Splits the stored text anew on each call; changing the returned lines leaves the page as it was
// until SetHTML.
std::vector<std::string> TzqHTMLParser::HTML() const {
    return qv::splitLines(HTML_);
}

void TzqHTMLParser::SetHTML(const std::vector<std::string>& Lines) {
    HTML_ = qv::joinLines(Lines);
}

void TzqHTMLParser::SetHTMLText(std::string_view Text) {
    HTML_ = qv::joinedLines(Text);
}

void TzqHTMLParser::Parse() {
    // Every field and list is emptied first, so Parsed() shows only this page, however often Parse
    // runs.
    Parsed_.Title.clear();
    Parsed_.Keyword.clear();
    Parsed_.Description.clear();
    for (TLocalRemote* group : {&Parsed_.HTML, &Parsed_.Image, &Parsed_.Media, &Parsed_.Java,
                                &Parsed_.ActiveX, &Parsed_.ASP, &Parsed_.PHP, &Parsed_.PERL}) {
        clear(*group);
    }
    for (std::vector<std::string>* list :
         {&Parsed_.Hyperlinks, &Parsed_.Images, &Parsed_.EMails, &Parsed_.HTTPlinks,
          &Parsed_.FTPlinks, &Parsed_.Locallinks, &Parsed_.FramePages}) {
        list->clear();
    }
    // Every scan starts outside a title, even after a page that ended inside one.
    InTitle = false;
    TitleText.clear();
    TitleEndTag.clear();

    const std::string& T = HTML_;
    const std::size_t Total = T.size();
    // Every consumed character moves the counter; reaching the end of the
    // text ends the scan at once, dropping an unfinished run or tag (and so
    // always the text after the last tag).
    std::size_t counter = 0;
    while (counter < Total) {
        if (OnParsing) {
            OnParsing(*this, static_cast<std::int32_t>(counter), static_cast<std::int32_t>(Total));
        }
        const std::size_t runStart = counter;
        while (T[counter] != '<') {
            if (++counter == Total) {
                return;
            }
        }
        if (counter > runStart) {
            // Two adjacent tags give no run, so the text handler never sees empty text.
            HandleText(T.substr(runStart, counter - runStart));
        }
        if (++counter == Total) {  // the "<"
            return;
        }
        const std::size_t tagStart = counter;
        // Quotes are not tracked here: the first ">" ends the tag, even inside an attribute value.
        while (T[counter] != '>') {
            if (++counter == Total) {
                return;
            }
        }
        HandleTag(T.substr(tagStart, counter - tagStart));
        ++counter;  // the ">"
    }
}

void TzqHTMLParser::HandleText(const std::string& Text) {
    if (InTitle) {
        TitleText += Text;
    } else if (OnFoundText) {
        OnFoundText(*this, Text);
    }
}

void TzqHTMLParser::HandleTag(const std::string& Tag) {
    // Inside the title every tag but its end tag belongs to the title text.
    if (InTitle && !contains(qv::AsciiUpper(Tag), qv::AsciiUpper(TitleEndTag))) {
        TitleText += "<" + Tag + ">";
        return;
    }
    if (!contains(Tag, "!--") && OnFoundTag) {
        OnFoundTag(*this, Tag);
    }
    // A comment without a blank after "!--", such as "!--x--", has that whole word as its name, so
    // it fires neither OnFoundTag nor OnFoundComment.
    const std::string Name = qv::AsciiUpper(GetTagName(Tag));
    if (Name == "A") {
        HandleLink(Tag);
    } else if (Name == "IMG") {
        Parsed_.Images.push_back(attributeValue(Tag, "src"));
    } else if (Name == "FRAME") {
        Parsed_.FramePages.push_back(attributeValue(Tag, "src"));
    } else if (Name == "META") {
        HandleMeta(Tag);
    } else if (Name == "!--") {
        // "!-- note --" arrives as "note".
        if (OnFoundComment) {
            // The tag "!-- note --" has 11 characters: dropping the 4 of "!-- " and the 3 of " --"
            // leaves substr(4, 4), "note". Tags of 7 characters or fewer give an empty comment.
            OnFoundComment(*this, Tag.size() > 7 ? Tag.substr(4, Tag.size() - 7) : std::string());
        }
    } else if (Name == "TITLE") {
        InTitle = true;
        TitleEndTag = "/TITLE";
    } else if (Name == "/TITLE") {
        InTitle = false;
        TitleEndTag.clear();
        // The title is stored only at its end tag; a title left open keeps Parsed().Title empty,
        // as Parse cleared it.
        Parsed_.Title = TitleText;
        TitleText.clear();
    }
}

void TzqHTMLParser::HandleLink(const std::string& Tag) {
    // Href keeps its case for the lists, while U drives every test. An A tag without href yields
    // an empty Href, which SplitURL leaves unsplit and linkGroup skips; it lands in Locallinks and
    // Hyperlinks as an empty entry.
    const std::string Href = attributeValue(Tag, "href");
    const std::string U = qv::AsciiUpper(Href);
    std::string protocol, path, fileName, query;
    SplitURL(U, protocol, path, fileName, query);
    if (TLocalRemote* const group = linkGroup(Parsed_, fileName)) {
        (contains(U, "HTTP://") ? group->Remote : group->Local).push_back(Href);
    }
    if (contains(U, "MAILTO:")) {
        Parsed_.EMails.push_back(Href.size() > 7 ? Href.substr(7) : std::string());
    } else if (contains(U, "FTP://")) {
        Parsed_.FTPlinks.push_back(Href);
    } else if (contains(U, "HTTP://")) {
        Parsed_.HTTPlinks.push_back(Href);
    } else if (!contains(U, "://")) {
        Parsed_.Locallinks.push_back(Href);
    } else if (OnFoundHyperlink) {
        OnFoundHyperlink(*this, Href);
    }
    Parsed_.Hyperlinks.push_back(Href);
}

void TzqHTMLParser::HandleMeta(const std::string& Tag) {
    const std::string N = qv::AsciiUpper(attributeValue(Tag, "name"));
    // Attribute names are matched without regard to case, as the lookups
    // themselves do, so that lower-case markup is read too.
    const std::string tagUpper = qv::AsciiUpper(Tag);
    std::string V;
    if (tagUpper.find("VALUE", 1) != std::string::npos) {
        V = attributeValue(Tag, "value");
    }
    // When both attributes appear, CONTENT wins, as it is read second.
    if (tagUpper.find("CONTENT", 1) != std::string::npos) {
        V = attributeValue(Tag, "content");
    }
    if (N == "KEYWORD") {
        Parsed_.Keyword = V;
    } else if (N == "DESCRIPTION") {
        Parsed_.Description = V;
    }
}

void SplitURL(const std::string& URL, std::string& Protocol, std::string& Path,
              std::string& FileName, std::string& Query) {
    if (URL.empty()) {
        return;
    }
    Protocol.clear();
    Path.clear();
    std::string rest;
    if (const std::size_t scheme = URL.find("://"); scheme != std::string::npos) {
        Protocol = URL.substr(0, scheme);
        rest = URL.substr(scheme + 3);
    } else if (contains(URL, "MAILTO:")) {
        Protocol = "MAILTO:";
        rest = URL.substr(7);
    } else {
        Protocol = "http";
        rest = URL;
    }
    // Everything up to the last "/" is the path, taken in one step.
    if (const std::size_t slash = rest.rfind('/'); slash != std::string::npos) {
        Path = rest.substr(0, slash + 1);
        rest.erase(0, slash + 1);
    }
    // A last part without a point counts as a folder: "HOST/DOCS" gives the path "HOST/DOCS/" and
    // no file name. A bare host with a point, such as "EXAMPLE.COM", becomes the file name
    // instead.
    if (!contains(rest, ".")) {
        Path += rest;
        if (!Path.empty() && Path.back() != '/') {
            Path += '/';
        }
    } else if (const std::size_t question = rest.find('?'); question != std::string::npos) {
        FileName = rest.substr(0, question);
        Query = rest.substr(question + 1);
    } else {
        FileName = rest;
    }
}
