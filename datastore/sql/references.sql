-- The references between the tables, kept by the database itself (schema
-- version 2): a row may name only a row that is stored, and a row that is
-- named cannot go while it is. The program deletes a row's dependants
-- before the row (its cascades), so none of this refuses what it does; it
-- refuses what it must never store, whatever writes it.
--
-- Triggers rather than foreign keys: they hold on every connection (a
-- foreign key holds only where the connection switched it on), they can be
-- added to a database of version 1 without rebuilding its tables, and they
-- let the "none" values of a field stay: no value everywhere, -1 in a link
-- and, with 0, in a location's time zone (a new location of a state without
-- zones gets 0).
--
-- The program runs this file on a database of version 1 to upgrade it, and
-- the build runs it after schema.sql for the delivered one.

-- A link names a stored state or country and a stored time zone.
CREATE TRIGGER "tblStateTZ.insert references" BEFORE INSERT ON "tblStateTZ"
BEGIN
  SELECT RAISE(ABORT, 'The link names a state or country that is not stored.')
   WHERE NEW."IDState" IS NOT NULL AND NEW."IDState" <> -1
     AND NOT EXISTS (SELECT 1 FROM "tblStates" WHERE "ID" = NEW."IDState");
  SELECT RAISE(ABORT, 'The link names a time zone that is not stored.')
   WHERE NEW."IDTZ" IS NOT NULL AND NEW."IDTZ" <> -1
     AND NOT EXISTS (SELECT 1 FROM "tblTZ" WHERE "ID" = NEW."IDTZ");
END;
CREATE TRIGGER "tblStateTZ.update references" BEFORE UPDATE OF "IDState", "IDTZ" ON "tblStateTZ"
BEGIN
  SELECT RAISE(ABORT, 'The link names a state or country that is not stored.')
   WHERE NEW."IDState" IS NOT NULL AND NEW."IDState" <> -1
     AND NOT EXISTS (SELECT 1 FROM "tblStates" WHERE "ID" = NEW."IDState");
  SELECT RAISE(ABORT, 'The link names a time zone that is not stored.')
   WHERE NEW."IDTZ" IS NOT NULL AND NEW."IDTZ" <> -1
     AND NOT EXISTS (SELECT 1 FROM "tblTZ" WHERE "ID" = NEW."IDTZ");
END;

-- A location names a stored state or country and a stored time zone (or
-- none: no value, -1 or 0).
CREATE TRIGGER "tblLocations.insert references" BEFORE INSERT ON "tblLocations"
BEGIN
  SELECT RAISE(ABORT, 'The location names a state or country that is not stored.')
   WHERE NEW."IDState" IS NOT NULL
     AND NOT EXISTS (SELECT 1 FROM "tblStates" WHERE "ID" = NEW."IDState");
  SELECT RAISE(ABORT, 'The location names a time zone that is not stored.')
   WHERE NEW."TZ" IS NOT NULL AND NEW."TZ" NOT IN (-1, 0)
     AND NOT EXISTS (SELECT 1 FROM "tblTZ" WHERE "ID" = NEW."TZ");
END;
CREATE TRIGGER "tblLocations.update references" BEFORE UPDATE OF "IDState", "TZ" ON "tblLocations"
BEGIN
  SELECT RAISE(ABORT, 'The location names a state or country that is not stored.')
   WHERE NEW."IDState" IS NOT NULL
     AND NOT EXISTS (SELECT 1 FROM "tblStates" WHERE "ID" = NEW."IDState");
  SELECT RAISE(ABORT, 'The location names a time zone that is not stored.')
   WHERE NEW."TZ" IS NOT NULL AND NEW."TZ" NOT IN (-1, 0)
     AND NOT EXISTS (SELECT 1 FROM "tblTZ" WHERE "ID" = NEW."TZ");
END;

-- Results, weather rows and map links name a stored location; a map link
-- names a stored map.
CREATE TRIGGER "tblResults.insert references" BEFORE INSERT ON "tblResults"
WHEN NEW."IDLocation" IS NOT NULL
 AND NOT EXISTS (SELECT 1 FROM "tblLocations" WHERE "ID" = NEW."IDLocation")
BEGIN
  SELECT RAISE(ABORT, 'The result names a location that is not stored.');
END;
CREATE TRIGGER "tblResults.update references" BEFORE UPDATE OF "IDLocation" ON "tblResults"
WHEN NEW."IDLocation" IS NOT NULL
 AND NOT EXISTS (SELECT 1 FROM "tblLocations" WHERE "ID" = NEW."IDLocation")
BEGIN
  SELECT RAISE(ABORT, 'The result names a location that is not stored.');
END;
CREATE TRIGGER "tblWeather.insert references" BEFORE INSERT ON "tblWeather"
WHEN NEW."IDLocation" IS NOT NULL
 AND NOT EXISTS (SELECT 1 FROM "tblLocations" WHERE "ID" = NEW."IDLocation")
BEGIN
  SELECT RAISE(ABORT, 'The weather row names a location that is not stored.');
END;
CREATE TRIGGER "tblWeather.update references" BEFORE UPDATE OF "IDLocation" ON "tblWeather"
WHEN NEW."IDLocation" IS NOT NULL
 AND NOT EXISTS (SELECT 1 FROM "tblLocations" WHERE "ID" = NEW."IDLocation")
BEGIN
  SELECT RAISE(ABORT, 'The weather row names a location that is not stored.');
END;
CREATE TRIGGER "tblLocationMaps.insert references" BEFORE INSERT ON "tblLocationMaps"
BEGIN
  SELECT RAISE(ABORT, 'The map link names a location that is not stored.')
   WHERE NEW."IDLocation" IS NOT NULL
     AND NOT EXISTS (SELECT 1 FROM "tblLocations" WHERE "ID" = NEW."IDLocation");
  SELECT RAISE(ABORT, 'The map link names a map that is not stored.')
   WHERE NEW."IDMap" IS NOT NULL
     AND NOT EXISTS (SELECT 1 FROM "tblMaps" WHERE "ID" = NEW."IDMap");
END;
CREATE TRIGGER "tblLocationMaps.update references" BEFORE UPDATE OF "IDLocation", "IDMap" ON "tblLocationMaps"
BEGIN
  SELECT RAISE(ABORT, 'The map link names a location that is not stored.')
   WHERE NEW."IDLocation" IS NOT NULL
     AND NOT EXISTS (SELECT 1 FROM "tblLocations" WHERE "ID" = NEW."IDLocation");
  SELECT RAISE(ABORT, 'The map link names a map that is not stored.')
   WHERE NEW."IDMap" IS NOT NULL
     AND NOT EXISTS (SELECT 1 FROM "tblMaps" WHERE "ID" = NEW."IDMap");
END;

-- A named row stays while it is named: the program's cascades delete the
-- dependants first.
CREATE TRIGGER "tblStates.delete references" BEFORE DELETE ON "tblStates"
WHEN EXISTS (SELECT 1 FROM "tblLocations" WHERE "IDState" = OLD."ID")
  OR EXISTS (SELECT 1 FROM "tblStateTZ" WHERE "IDState" = OLD."ID")
BEGIN
  SELECT RAISE(ABORT, 'The state or country still has locations or time-zone links.');
END;
CREATE TRIGGER "tblTZ.delete references" BEFORE DELETE ON "tblTZ"
WHEN EXISTS (SELECT 1 FROM "tblLocations" WHERE "TZ" = OLD."ID")
  OR EXISTS (SELECT 1 FROM "tblStateTZ" WHERE "IDTZ" = OLD."ID")
BEGIN
  SELECT RAISE(ABORT, 'The time zone still has locations or links to states and countries.');
END;
CREATE TRIGGER "tblLocations.delete references" BEFORE DELETE ON "tblLocations"
WHEN EXISTS (SELECT 1 FROM "tblResults" WHERE "IDLocation" = OLD."ID")
  OR EXISTS (SELECT 1 FROM "tblWeather" WHERE "IDLocation" = OLD."ID")
  OR EXISTS (SELECT 1 FROM "tblLocationMaps" WHERE "IDLocation" = OLD."ID")
BEGIN
  SELECT RAISE(ABORT, 'The location still has results, weather rows or maps.');
END;
-- A map link goes with its map: the program deletes the map as the first
-- step of deleting its link.
CREATE TRIGGER "tblMaps.delete references" AFTER DELETE ON "tblMaps"
BEGIN
  DELETE FROM "tblLocationMaps" WHERE "IDMap" = OLD."ID";
END;

-- Identities never change: a named row would be lost to its dependants.
CREATE TRIGGER "tblStates.ID stays" BEFORE UPDATE OF "ID" ON "tblStates"
WHEN NEW."ID" IS NOT OLD."ID"
BEGIN
  SELECT RAISE(ABORT, 'An identity never changes.');
END;
CREATE TRIGGER "tblTZ.ID stays" BEFORE UPDATE OF "ID" ON "tblTZ"
WHEN NEW."ID" IS NOT OLD."ID"
BEGIN
  SELECT RAISE(ABORT, 'An identity never changes.');
END;
CREATE TRIGGER "tblLocations.ID stays" BEFORE UPDATE OF "ID" ON "tblLocations"
WHEN NEW."ID" IS NOT OLD."ID"
BEGIN
  SELECT RAISE(ABORT, 'An identity never changes.');
END;
CREATE TRIGGER "tblMaps.ID stays" BEFORE UPDATE OF "ID" ON "tblMaps"
WHEN NEW."ID" IS NOT OLD."ID"
BEGIN
  SELECT RAISE(ABORT, 'An identity never changes.');
END;
