#pragma once

// What the last check or update of the weather pages came to, for the
// caller to tell the user.
enum class TWeatherResult {
    Found,          // a page knew the place, or a forecast was stored
    NotKnown,       // the pages answered that they do not know the place
    Unreadable,     // a page answered, but with nothing a forecast could be read from
    Failed,         // a request failed; the network message was shown
    WentOn,         // the user went on without the weather
    NotConfigured,  // no page has a site: nothing was asked
};
