#!/usr/bin/python3
"""Reference sun and moon events and moon phases from PyEphem (Debian python3-ephem).

Two commands, each writing a fixture to standard output:

  events CASES      For every place and day listed in the CSV file CASES, the
                    sunrises, sunsets, moonrises, moonsets and moon transits
                    that fall in that day.
  phases FIRST LAST STEP
                    For start dates FIRST, FIRST + STEP days, ... up to LAST
                    (YYYY-MM-DD, 0h), the first instant of each of the eight
                    moon phases at or after the start, in dynamical time.

CASES has the columns (a header line and lines starting with # are skipped):

  name, latitude, longitude, zone, first date, days

latitude north positive and longitude east positive in decimal degrees; zone
"UTC" or an IANA time-zone name: the day is then that zone's local calendar
day (23 or 25 hours long on daylight-saving changes); first date YYYY-MM-DD;
days the number of consecutive days from it.

Conventions of the events (the astronomy unit's own): sun centre at -0.8333
degrees, moon upper limb at -34 arc minutes, both topocentric for an observer
at height 0, no further refraction (pressure 0); the moon's transit is its
upper meridian crossing, whether or not it is above the horizon. The events are
found by sampling every 5 minutes over the day and a day either side and
bisecting each sign change to 0.01 s, so an appearance above the horizon of
less than about 5 minutes can go unseen; a rise or set that belongs to an
appearance above the horizon of less than an hour is marked with "*".
"""

import csv
import datetime as dt
import math
import sys
import zoneinfo

import ephem

STEP_DAYS = 5 / 1440
BISECT_DAYS = 0.01 / 86400
SHORT_DAYS = 1 / 24
SUN_ALTITUDE = math.radians(-0.8333)
MOON_LIMB_ALTITUDE = math.radians(-34 / 60)
EPOCH = dt.datetime(1899, 12, 31, 12, tzinfo=dt.timezone.utc)  # ephem's day 0


def to_ephem(moment):
    return (moment - EPOCH) / dt.timedelta(days=1)


def from_ephem(days):
    return EPOCH + dt.timedelta(days=days)


def iso(days):
    moment = from_ephem(days)
    return moment.strftime("%Y-%m-%dT%H:%M:%S.") + f"{moment.microsecond // 10000:02d}"


class Place:
    def __init__(self, latitude, longitude):
        self.observer = ephem.Observer()
        self.observer.lat = str(latitude)
        self.observer.lon = str(longitude)
        self.observer.elevation = 0
        self.observer.pressure = 0  # no refraction: it is in the standard altitudes
        self.sun = ephem.Sun()
        self.moon = ephem.Moon()

    def _compute(self, body, days):
        self.observer.date = days
        body.compute(self.observer)
        return body

    def sun_height(self, days):
        return self._compute(self.sun, days).alt - SUN_ALTITUDE

    def moon_height(self, days):
        moon = self._compute(self.moon, days)
        return moon.alt + moon.radius - MOON_LIMB_ALTITUDE

    def moon_hour_angle_sine(self, days):
        return math.sin(self._compute(self.moon, days).ha)


def crossings(function, start, end):
    """Instants in [start, end] where function changes sign: (instant, rising)."""
    found = []
    t0, f0 = start, function(start)
    while t0 < end:
        t1 = min(t0 + STEP_DAYS, end)
        f1 = function(t1)
        if (f0 <= 0) != (f1 <= 0):
            a, fa, b = t0, f0, t1
            while b - a > BISECT_DAYS:
                mid = (a + b) / 2
                fm = function(mid)
                if (fm <= 0) == (fa <= 0):
                    a, fa = mid, fm
                else:
                    b = mid
            found.append(((a + b) / 2, f1 > 0))
        t0, f0 = t1, f1
    return found


def horizon_events(function, start, end):
    """Rises and sets in [start, end) as (instant, short) lists."""
    events = crossings(function, start - 1, end + 1)
    rises, sets = [], []
    for i, (t, rising) in enumerate(events):
        if rising:
            partner = next((u for u, r in events[i + 1:] if not r), None)
            short = partner is not None and partner - t < SHORT_DAYS
        else:
            partner = next((u for u, r in reversed(events[:i]) if r), None)
            short = partner is not None and t - partner < SHORT_DAYS
        if start <= t < end:
            (rises if rising else sets).append((t, short))
    return rises, sets


def field(events):
    if not events:
        return "-"
    return " ".join(iso(t) + ("*" if short else "") for t, short in events)


def day_window(date, zone):
    tz = dt.timezone.utc if zone == "UTC" else zoneinfo.ZoneInfo(zone)
    start = dt.datetime.combine(date, dt.time(), tz)
    end = dt.datetime.combine(date + dt.timedelta(days=1), dt.time(), tz)
    return to_ephem(start.astimezone(dt.timezone.utc)), to_ephem(end.astimezone(dt.timezone.utc))


def print_header(argv, columns, notes):
    print(f"# Reference values from PyEphem {ephem.__version__} (Debian python3-ephem).")
    print("# Regenerate with:")
    print("#   /usr/bin/python3 tests/tools/ephem_fixture.py " + " ".join(argv) + " > THIS_FILE")
    for note in notes:
        print("# " + note)
    print("# " + columns)


def events_command(argv, cases_path):
    print_header(argv, "name;latitude;longitude;zone;date;sunrise;sunset;moonrise;moonset;moontransit",
                 ["Instants in UT, several in one day separated by blanks, '-' for none;",
                  "'*' marks a rise or set of an appearance above the horizon shorter than an hour.",
                  "Sun centre at -0.8333 deg, moon upper limb at -34', topocentric, height 0,",
                  "no refraction; moon transit = upper meridian crossing. Longitude east positive;",
                  "the day is the local calendar day of the zone."])
    with open(cases_path, newline="") as handle:
        lines = [line for line in handle if line.strip() and not line.startswith("#")]
    for row in list(csv.reader(lines))[1:]:
        name, latitude, longitude, zone, first, days = (v.strip() for v in row)
        place = Place(float(latitude), float(longitude))
        first_date = dt.date.fromisoformat(first)
        for n in range(int(days)):
            date = first_date + dt.timedelta(days=n)
            start, end = day_window(date, zone)
            sunrise, sunset = horizon_events(place.sun_height, start, end)
            moonrise, moonset = horizon_events(place.moon_height, start, end)
            transits = [(t, False) for t, rising in
                        crossings(place.moon_hour_angle_sine, start, end) if rising]
            transits = [(t, s) for t, s in transits if start <= t < end]
            print(";".join([name, latitude, longitude, zone, date.isoformat(),
                            field(sunrise), field(sunset), field(moonrise), field(moonset),
                            field(transits)]))


def elongation(days, target):
    """Apparent geocentric moon-minus-sun longitude minus target, wrapped to [-pi, pi)."""
    sun, moon = ephem.Sun(days), ephem.Moon(days)
    sun_longitude = ephem.Ecliptic(ephem.Equatorial(sun.g_ra, sun.g_dec, epoch=days),
                                   epoch=days).lon
    moon_longitude = ephem.Ecliptic(ephem.Equatorial(moon.g_ra, moon.g_dec, epoch=days),
                                    epoch=days).lon
    return (moon_longitude - sun_longitude - target + math.pi) % (2 * math.pi) - math.pi


def phase_after(start_tt, phase):
    """First instant (TT, ephem days) of phase 0..7 at or after start_tt."""
    target = math.radians(45 * phase)
    t = start_tt - 1
    while True:  # step a day at a time to the first upward crossing of 0
        f0 = elongation(t, target)
        f1 = elongation(t + 1, target)
        if f0 < 0 <= f1 and f1 - f0 < math.pi:
            a, b = t, t + 1
            while b - a > BISECT_DAYS:
                mid = (a + b) / 2
                if elongation(mid, target) < 0:
                    a = mid
                else:
                    b = mid
            ut = (a + b) / 2
            tt = ut + ephem.delta_t(ut) / 86400
            if tt >= start_tt:
                return tt
        t += 1


def phases_command(argv, first, last, step):
    print_header(argv, "start (0h);phase 0..7;first instant of the phase at or after the start (TT)",
                 ["Phase p: apparent geocentric longitude of the moon minus the sun's = 45 p deg;",
                  "UT instants converted to dynamical time with PyEphem's delta_t."])
    day = dt.date.fromisoformat(first)
    end = dt.date.fromisoformat(last)
    while day <= end:
        start = to_ephem(dt.datetime.combine(day, dt.time(), dt.timezone.utc))
        for phase in range(8):
            print(f"{day.isoformat()};{phase};{iso(phase_after(start, phase))}")
        day += dt.timedelta(days=int(step))


def main(argv):
    if len(argv) == 2 and argv[0] == "events":
        events_command(argv, argv[1])
    elif len(argv) == 4 and argv[0] == "phases":
        phases_command(argv, *argv[1:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
