-- Quorvane database: the ten tables of the program and their indexes.
--
-- Declared types are read by the program's table layer: VARCHAR(n) is a text
-- of at most n characters, INTEGER a 32-bit integer (INTEGER PRIMARY KEY
-- AUTOINCREMENT an identity that is never reused), WORD a 16-bit unsigned
-- integer, BOOLEAN 0/1, FLOAT a double, DATETIME days since 1899-12-30
-- (the fraction is the time of day), BLOB bytes.
--
-- SQLite index names are global, so each index is named "table.index"; the
-- program selects it by the part after the dot. Every table also has the
-- record order ("Sequential Access Index"), which needs no index here.
-- UNICODE_NOCASE is the program's Unicode-aware case-insensitive collation.
--
-- Version 2 added the references between the tables (references.sql, run
-- after this file); version 1 had the same tables without them. Version 3
-- dropped nine indexes of tblResults that only cost writes (see there).

PRAGMA user_version = 3;

-- Options: a case-insensitive key and its value as text.
CREATE TABLE "tblOpt" (
  "Key" VARCHAR(50),
  "Val" VARCHAR(400)
);
CREATE UNIQUE INDEX "tblOpt.idxKey" ON "tblOpt" ("Key" COLLATE UNICODE_NOCASE);

-- Named blobs (saved tree states).
CREATE TABLE "tblBlob" (
  "Name" VARCHAR(200),
  "Data" BLOB
);

-- States, territories, provinces and the countries that the user adds.
CREATE TABLE "tblStates" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Name" VARCHAR(50),
  "CountryCode" INTEGER,
  "IsEditable" BOOLEAN,
  "Abbreviation" VARCHAR(10),
  "Type" VARCHAR(1)
);
CREATE UNIQUE INDEX "tblStates.IdxID" ON "tblStates" ("ID");
-- Names are unique without regard to case, as the location names are: a
-- country "GEORGIA" cannot sit beside the state "Georgia".
CREATE UNIQUE INDEX "tblStates.IdxName" ON "tblStates" ("Name" COLLATE UNICODE_NOCASE);

-- Links between a state and the time zones in use there.
CREATE TABLE "tblStateTZ" (
  "IDState" INTEGER,
  "IDTZ" INTEGER,
  "StateName" VARCHAR(50),
  "TZName" VARCHAR(50),
  "CountryCode" INTEGER
);
CREATE UNIQUE INDEX "tblStateTZ.IdxStateTZ" ON "tblStateTZ" ("IDState", "IDTZ");
CREATE INDEX "tblStateTZ.IdxIDState" ON "tblStateTZ" ("IDState");
CREATE INDEX "tblStateTZ.IdxIDTZ" ON "tblStateTZ" ("IDTZ");
CREATE INDEX "tblStateTZ.IdxStateName" ON "tblStateTZ" ("StateName");
CREATE INDEX "tblStateTZ.IdxTZName" ON "tblStateTZ" ("TZName");
CREATE INDEX "tblStateTZ.IdxCountryCode" ON "tblStateTZ" ("CountryCode");

-- The user's places. Names are unique without regard to case: the location
-- tree binds its nodes to rows by name.
CREATE TABLE "tblLocations" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Name" VARCHAR(50),
  "City" VARCHAR(50),
  "State" VARCHAR(50),
  "Lat" FLOAT,
  "Lon" FLOAT,
  "TZ" INTEGER,
  "Offset" INTEGER,
  "WeatherOK" BOOLEAN,
  "IDState" INTEGER
);
CREATE UNIQUE INDEX "tblLocations.IdxName" ON "tblLocations" ("Name" COLLATE UNICODE_NOCASE);
CREATE INDEX "tblLocations.IdxIDState" ON "tblLocations" ("IDState");
CREATE INDEX "tblLocations.IdxTZ" ON "tblLocations" ("TZ");

-- Time zones with their daylight-saving rules (weekday 0 = Monday, month
-- 0 = January, week 0 = first .. 4 = last).
CREATE TABLE "tblTZ" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "IsEditable" BOOLEAN,
  "Name" VARCHAR(50),
  "FullName" VARCHAR(50),
  "OffsetAhead" WORD,
  "OffsetHour" WORD,
  "OffsetMinute" WORD,
  "UseDST" BOOLEAN,
  "DSTName" VARCHAR(50),
  "DSTOffsetAhead" WORD,
  "DSTOffsetHour" WORD,
  "DSTOffsetMinute" WORD,
  "DSTStartWhich" WORD,
  "DSTStartDOW" WORD,
  "DSTStartMonth" WORD,
  "DSTStartHour" WORD,
  "DSTStartMinute" WORD,
  "DSTEndWhich" WORD,
  "DSTEndDOW" WORD,
  "DSTEndMonth" WORD,
  "DSTEndHour" WORD,
  "DSTEndMinute" WORD
);
CREATE INDEX "tblTZ.ixID" ON "tblTZ" ("ID");
CREATE INDEX "tblTZ.ixName" ON "tblTZ" ("Name");
CREATE INDEX "tblTZ.ixOffset" ON "tblTZ" ("OffsetAhead", "OffsetHour", "Name");

-- One computed day per location and date. The eighteen ratings are named by
-- activity (0..2), hours (1..3) and weather (1..2).
CREATE TABLE "tblResults" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "IDLocation" INTEGER,
  "Date" DATETIME,
  "MoonRise" DATETIME,
  "MoonSet" DATETIME,
  "SunRise" DATETIME,
  "SunSet" DATETIME,
  "SunUp" BOOLEAN,
  "MoonUp" BOOLEAN,
  "SunMessage" VARCHAR(50),
  "MoonMessage" VARCHAR(50),
  "MoonIndex" WORD,
  "MoonAge" FLOAT,
  "Major1" DATETIME,
  "Major2" DATETIME,
  "Minor1" DATETIME,
  "Minor2" DATETIME,
  "Peak0" WORD,
  "ReverseMoon" BOOLEAN,
  "LocationName" VARCHAR(50),
  "Chance" INTEGER,
  "011" WORD,
  "012" WORD,
  "021" WORD,
  "022" WORD,
  "031" WORD,
  "032" WORD,
  "111" WORD,
  "112" WORD,
  "121" WORD,
  "122" WORD,
  "131" WORD,
  "132" WORD,
  "211" WORD,
  "212" WORD,
  "221" WORD,
  "222" WORD,
  "231" WORD,
  "232" WORD
);
CREATE UNIQUE INDEX "tblResults.IdxLocationDate" ON "tblResults" ("IDLocation", "Date");
CREATE INDEX "tblResults.IdxDLC" ON "tblResults" ("Date", "LocationName", "Chance");
CREATE INDEX "tblResults.IdxDCL" ON "tblResults" ("Date", "Chance", "IDLocation");
CREATE INDEX "tblResults.IdxLDC" ON "tblResults" ("LocationName", "Date", "Chance");
CREATE INDEX "tblResults.IdxLCD" ON "tblResults" ("LocationName", "Chance", "Date");
CREATE INDEX "tblResults.IdxCDL" ON "tblResults" ("Chance", "Date", "LocationName");
CREATE INDEX "tblResults.IdxCLD" ON "tblResults" ("Chance", "LocationName", "Date");
-- The program selects nine more orders by name, which need no index of
-- their own (the data module defines them): the reverse orders "RDLC" ..
-- "RCLD", the six above with every field descending, which the engine reads
-- by walking those indexes backwards; "IdxID" on "ID", the row id itself;
-- "IdxIDLocation" on "IDLocation" and "IdxLocationName" on "LocationName",
-- whose lookups the indexes above serve by their first field. An index for
-- each would be written at every row stored, deleted and rated for nothing.

-- Weather per location and day (values 0..8).
CREATE TABLE "tblWeather" (
  "IDLocation" INTEGER,
  "Date" DATETIME,
  "MorningWeather" INTEGER,
  "MorningPressure" FLOAT,
  "MorningTemp" FLOAT,
  "MorningKind" INTEGER,
  "EveningWeather" INTEGER,
  "EveningPressure" FLOAT,
  "EveningTemp" FLOAT,
  "EveningKind" INTEGER
);
CREATE INDEX "tblWeather.IdxLoc" ON "tblWeather" ("IDLocation");
CREATE INDEX "tblWeather.IdxDate" ON "tblWeather" ("Date");
CREATE UNIQUE INDEX "tblWeather.IdxLocDate" ON "tblWeather" ("IDLocation", "Date");

-- Map pictures (JPEG file images).
CREATE TABLE "tblMaps" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Map" BLOB
);
CREATE INDEX "tblMaps.IdxID" ON "tblMaps" ("ID");

-- Which map belongs to which location.
CREATE TABLE "tblLocationMaps" (
  "IDLocation" INTEGER,
  "IDMap" INTEGER
);
CREATE INDEX "tblLocationMaps.IdxLocation" ON "tblLocationMaps" ("IDLocation");
CREATE INDEX "tblLocationMaps.IdxMap" ON "tblLocationMaps" ("IDMap");
