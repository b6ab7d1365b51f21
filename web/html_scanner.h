#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Links of one kind, split into those without and with "HTTP://".
struct TLocalRemote {
    std::vector<std::string> Local;
    std::vector<std::string> Remote;
};

// What one scan collected from a page.
struct TParsed {
    std::string Title;
    std::string Keyword;
    std::string Description;
    TLocalRemote HTML;     // pages
    TLocalRemote Image;    // pictures
    TLocalRemote Media;    // sound and video
    TLocalRemote Java;     // scripts and applets
    TLocalRemote ActiveX;  // cabinet files
    TLocalRemote ASP;
    TLocalRemote PHP;
    TLocalRemote PERL;                    // Perl and CGI scripts
    std::vector<std::string> Hyperlinks;  // every link target of an A tag
    std::vector<std::string> Images;      // sources of IMG tags
    std::vector<std::string> EMails;      // addresses of "MAILTO:" links
    std::vector<std::string> HTTPlinks;
    std::vector<std::string> FTPlinks;
    std::vector<std::string> Locallinks;  // links without "://"
    std::vector<std::string> FramePages;  // sources of FRAME tags
};

// Walks an HTML text once, cuts it into text runs and tags and reports them
// through its events while it collects links, pictures, frames, title and
// meta data. It builds no tree, checks no nesting and decodes no entities.
class TzqHTMLParser {
  public:
    // Lines: characters scanned so far; Total: length of the text.
    using TParsingEvent =
        std::function<void(TzqHTMLParser& Sender, std::int32_t Lines, std::int32_t Total)>;
    using TTextEvent = std::function<void(TzqHTMLParser& Sender, const std::string& Text)>;

    // The page as lines. It is kept as one text, each line ending in CR LF:
    // a page of many short lines costs no string per line.
    std::vector<std::string> HTML() const;
    void SetHTML(const std::vector<std::string>& Lines);
    // The lines of a text broken at CR LF, LF or CR.
    void SetHTMLText(std::string_view Text);

    const TParsed& Parsed() const { return Parsed_; }

    // Scans HTML; the events run inside, in text order.
    void Parse();

    TParsingEvent OnParsing;
    TTextEvent OnFoundHyperlink;  // a "://" link that is no mail, FTP or HTTP link
    TTextEvent OnFoundTag;        // every tag but comments
    TTextEvent OnFoundText;       // every text run outside the title
    TTextEvent OnFoundComment;

  private:
    void HandleText(const std::string& Text);
    void HandleTag(const std::string& Tag);
    void HandleLink(const std::string& Tag);
    void HandleMeta(const std::string& Tag);

    std::string HTML_;
    TParsed Parsed_;
    bool InTitle = false;
    std::string TitleText;
    std::string TitleEndTag;
};

// Splits an address into protocol, path (ending in "/"), file name and query.
// An empty URL leaves all four as they were.
void SplitURL(const std::string& URL, std::string& Protocol, std::string& Path,
              std::string& FileName, std::string& Query);
