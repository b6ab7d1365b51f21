#include "web/weather_data.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>
#include <QStringDecoder>

#include "datastore/data_module.h"
#include "services/log.h"

std::string TQuorvaneWeatherData::GetLocationCity(std::int32_t ID) {
    return DM_.GetLocationCity(ID);
}

std::int32_t TQuorvaneWeatherData::GetLocationIDState(std::int32_t ID) {
    return DM_.GetLocationIDState(ID);
}

void TQuorvaneWeatherData::GetStateInfo(std::int32_t ID, std::string& Country,
                                        std::string& StateName, std::string& Abbreviation) {
    DM_.GetStateInfo(ID, Country, StateName, Abbreviation);
}

void TQuorvaneWeatherData::StoreWeather(std::int32_t IDLocation, TDateTime Date,
                                        const TWeatherDetails& Details) {
    qv::Table& t = DM_.tblWeather;
    // Rows are kept per whole day: GetWeatherKind finds them by that value.
    const TDateTime day = DateOf(Date);
    if (t.Locate("IDLocation;Date",
                 {qv::Value{static_cast<std::int64_t>(IDLocation)}, qv::Value{day}})) {
        t.Edit();
    } else {
        t.Append();
    }
    try {
        t.FieldByName("IDLocation").SetAsInteger(IDLocation);
        t.FieldByName("Date").SetAsDateTime(day);
        t.FieldByName("MorningWeather").SetAsInteger(Details.Weather);
        t.FieldByName("MorningKind").SetAsInteger(Details.Kind);
        t.Post();  // its own transaction: saved whole or not at all
    } catch (...) {
        // The edit is given up so that the stored row stays as it was and
        // the table is ready for the next day.
        t.Cancel();
        throw;
    }
}

namespace {

// The page's bytes as text: UTF-8 where they are, else Latin-1, the
// encoding of older pages, so that no byte becomes a replacement mark.
QString PageText(const std::string& Page) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(QByteArrayView(Page.data(), static_cast<qsizetype>(Page.size())));
    if (utf8.hasError()) {
        text = QString::fromLatin1(Page.data(), static_cast<qsizetype>(Page.size()));
    }
    return text;
}

}  // namespace

void PutWeatherPageOnClipboard(const std::string& Page) {
    if (!LoggingEnabled()) {
        return;
    }
    // The clipboard belongs to a GUI application; a program without one
    // has nowhere to put the page.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return;
    }
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->setText(PageText(Page));
    }
}
