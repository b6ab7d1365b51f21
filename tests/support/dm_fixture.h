#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "datastore/data_module.h"
#include "tests/support/database_fixture.h"

namespace qvtest {

// An open data module over a fresh database that holds the schema only, with
// a fixed clock, and helpers that add the rows a test needs.
class DataModuleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dm_ = std::make_unique<TdmQuorvane>(program_.Path(), [this] { return now_; });
        dm_->DataModuleCreate();
    }

    int AddState(const std::string& name, int countryCode, const std::string& type = "s",
                 const std::string& abbreviation = "") {
        // Written as the delivered rows are: the countries page's post rules
        // do not apply to them.
        qv::Table& t = dm_->tblStates;
        auto keep = t.BeforePost;
        t.BeforePost = nullptr;
        t.Append();
        t.FieldByName("Name").SetAsString(name);
        t.FieldByName("CountryCode").SetAsInteger(countryCode);
        t.FieldByName("IsEditable").SetAsBoolean(false);
        t.FieldByName("Abbreviation").SetAsString(abbreviation);
        t.FieldByName("Type").SetAsString(type);
        t.Post();
        t.BeforePost = keep;
        return t.FieldByName("ID").AsInteger();
    }

    int AddZone(const std::string& name) {
        qv::Table& t = dm_->tblTZ;
        t.Append();
        t.FieldByName("Name").SetAsString(name);
        t.FieldByName("FullName").SetAsString(name + " Time");
        t.FieldByName("UseDST").SetAsBoolean(false);
        t.Post();
        return t.FieldByName("ID").AsInteger();
    }

    void Link(int idState, int idTZ) {
        qv::Table& t = dm_->tblStateTZ;
        auto keep = t.BeforePost;
        t.BeforePost = nullptr;
        t.Append();
        t.FieldByName("IDState").SetAsInteger(idState);
        t.FieldByName("IDTZ").SetAsInteger(idTZ);
        t.Post();
        t.BeforePost = keep;
    }

    int AddLocationRow(const std::string& name, int idState, int tz) {
        qv::Table& t = dm_->tblLocations;
        t.Append();
        t.FieldByName("Name").SetAsString(name);
        t.FieldByName("IDState").SetAsInteger(idState);
        t.FieldByName("TZ").SetAsInteger(tz);
        t.FieldByName("Lat").SetAsFloat(45);
        t.FieldByName("Lon").SetAsFloat(-93);
        t.Post();
        return t.FieldByName("ID").AsInteger();
    }

    void AddResult(int idLocation, TDateTime date, int rating121 = 0) {
        StoreLocation(*dm_->Database(), idLocation);
        qv::Table& t = dm_->tblResults;
        t.Append();
        t.FieldByName("IDLocation").SetAsInteger(idLocation);
        t.FieldByName("Date").SetAsDateTime(date);
        t.FieldByName("121").SetAsInteger(rating121);
        t.Post();
    }

    // A whole stored day of location 1 (sun up 06:00-18:00, full moon, no
    // moon times or periods) as the rows and their maintenance read it;
    // returns its ID.
    int AddStoredDay(TDateTime date, int chance, const std::string& name = "Lake") {
        StoreLocation(*dm_->Database(), 1);
        qv::Table& t = dm_->tblResults;
        t.Append();
        t.FieldByName("IDLocation").SetAsInteger(1);
        t.FieldByName("Date").SetAsDateTime(date);
        t.FieldByName("LocationName").SetAsString(name);
        t.FieldByName("Chance").SetAsInteger(chance);
        t.FieldByName("MoonIndex").SetAsInteger(5);
        for (const char* f : {"MoonRise", "MoonSet", "Major1", "Major2", "Minor1", "Minor2"}) {
            t.FieldByName(f).SetAsDateTime(-1);
        }
        t.FieldByName("SunRise").SetAsDateTime(date + 0.25);
        t.FieldByName("SunSet").SetAsDateTime(date + 0.75);
        t.Post();
        return static_cast<int>(t.LastInsertRowId());
    }

    void AddWeather(int idLocation, TDateTime date, int weather) {
        StoreLocation(*dm_->Database(), idLocation);
        qv::Table& t = dm_->tblWeather;
        t.Append();
        t.FieldByName("IDLocation").SetAsInteger(idLocation);
        t.FieldByName("Date").SetAsDateTime(date);
        t.FieldByName("MorningWeather").SetAsInteger(weather);
        t.Post();
    }

    // Adds a map and links it to the location; returns the map's ID.
    int AddLinkedMap(int idLocation) {
        qv::Table& maps = dm_->tblMaps;
        maps.Append();
        maps.FieldByName("Map").SetAsBytes({1, 2, 3});
        maps.Post();
        const int idMap = maps.FieldByName("ID").AsInteger();
        qv::Table& links = dm_->tblLocationMaps;
        links.Append();
        links.FieldByName("IDLocation").SetAsInteger(idLocation);
        links.FieldByName("IDMap").SetAsInteger(idMap);
        links.Post();
        return idMap;
    }

    // Rows of a table whose field equals a value, with the filter off.
    int Count(qv::Table& t, const char* field, int value) {
        const bool filtered = t.Filtered();
        t.SetFiltered(false);
        int n = 0;
        t.First();
        while (!t.Eof()) {
            n += t.FieldByName(field).AsInteger() == value ? 1 : 0;
            t.Next();
        }
        t.SetFiltered(filtered);
        return n;
    }

    ProgramFolder program_;
    TDateTime now_ = EncodeDate(2024, 3, 10) + 0.5;
    std::unique_ptr<TdmQuorvane> dm_;
};

}  // namespace qvtest
