#pragma once

#include <string>

// The little of KML that the place search's answers need: elements found by
// plain substring search.

// A placemark: latitude and longitude 1000 and tilt -1 mean "not given", so
// that a view flown there keeps its own value; range -1 means not given.
struct TKML {
    std::string Name;
    double Latitude = 1000;   // degrees, north positive
    double Longitude = 1000;  // degrees, east positive
    double Range = -1;
    double Tilt = -1;  // degrees
};

// The centre of the view (degrees, north and east positive).
struct TGEViewPoint {
    double Latitude = 0;
    double Longitude = 0;
};

inline constexpr double kKMLNotGiven = 1000;

// The tag name trimmed, lower-cased and without "<", "/" and ">" around it:
// "<Name>", "</Name>", "name" and " Name> " all give "name".
std::string KMLTagName(const std::string& Tag);
std::string KMLOpenTag(const std::string& Tag);
std::string KMLCloseTag(const std::string& Tag);
// The trimmed text between the first opening and the first closing tag
// (matched case-sensitively, so only lower-case tags); empty when either is
// missing or the closing tag comes first.
std::string KMLTagValue(const std::string& Tag, const std::string& Text);
// The "coordinates" element: longitude, latitude and an optional altitude.
// A part that is not a number, not finite or out of range gives 1000.
void ParseKMLCoordinates(const std::string& Text, double& Latitude, double& Longitude);
// The placemark of a text (its name lower-cased, as the text is).
void ParsePlacemark(const std::string& Text, TKML& Placemark);
// Whether a placemark names a place the view can fly to: both its latitude
// and its longitude given. An answer of the place search without one (a
// sign-in page, a KML without a placemark or with coordinates out of range)
// found nothing.
bool KMLHasPlace(const TKML& Placemark);
// Whether Text is a KML answer that holds a place: well-formed XML whose root
// element is "kml", with a "Placemark" element that holds its point (a
// "coordinates" element, or "latitude" and "longitude"). A page of another
// kind, such as a sign-in page that happens to hold a "coordinates" element,
// found nothing, whatever the element functions above read from it.
bool KMLHoldsPlacemark(const std::string& Text);
// The first name element's text, in its own case.
std::string GetKMLName(const std::string& Text);
