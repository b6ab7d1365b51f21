// Weather pages: the HTML scanner with every event, the address splitting of
// its links and both forecast readers.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "web/html_scanner.h"
#include "web/weather.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string page(qvfuzz::AsText(data, size));
    // A fixed day keeps every run of an input alike (2026-06-15 at noon).
    const TDateTime now = 46188.5;

    std::vector<std::string> texts;
    TzqHTMLParser parser;
    parser.OnFoundText = [&texts, now](TzqHTMLParser&, const std::string& text) {
        std::string kept;
        if (ForecastTextRun(text, now, kept)) {
            texts.push_back(std::move(kept));
        }
    };
    std::size_t events = 0;
    const auto count = [&events](TzqHTMLParser&, const std::string&) { ++events; };
    parser.OnFoundTag = count;
    parser.OnFoundComment = count;
    parser.OnFoundHyperlink = count;
    parser.OnParsing = [](TzqHTMLParser&, std::int32_t lines, std::int32_t total) {
        qvfuzz::Require(lines >= 0 && lines <= total);
    };
    parser.SetHTMLText(page);
    parser.Parse();

    std::string protocol, path, fileName, query;
    SplitURL(page, protocol, path, fileName, query);

    for (const std::string& text : FiveDayForecastTexts(page)) {
        TWeatherDetails details;
        ClassifyWeather(details, text);
        qvfuzz::Require(details.Kind >= 1 && details.Kind <= 5);
    }
    for (const TDayForecast& day : MobileForecastTexts(texts, now)) {
        qvfuzz::Require(day.DayOffset >= 0 && day.DayOffset < 7);
    }
    return 0;
}
