#!/usr/bin/env python3
"""Writes datastore/sql/seed.sql: the delivered rows of the states, time-zone
and state-to-zone tables.

The names, abbreviations, IDs and links come from the hand-kept files beside
this script (states.csv, zones.csv, links.csv). The offsets and
daylight-saving rules come from the machine's tzdata (Python's zoneinfo) for
one year, and are checked against tzdata for several years before anything is
written.

Run by hand after a tzdata release or a mapping change, then commit both:

    python3 datastore/sql/seed/generate.py            # rules of this year
    python3 datastore/sql/seed/generate.py --year 2026
    python3 datastore/sql/seed/generate.py --check    # verify only

The build never runs this script: the committed seed.sql is what it loads, so
a build does not depend on the machine's tzdata.

How the program reads a rule (and so what this script must write): a
transition is "the n-th (0 first .. 3 fourth, 4 last) weekday (0 Monday ..
6 Sunday) of month (0 January .. 11 December) at hour:minute", and both
transitions are compared with the local STANDARD time. The end of US daylight
time at 2:00 daylight time is therefore stored as 1:00. A zone south of the
equator simply has its start later in the year than its end.
"""

import argparse
import calendar
import csv
import datetime as dt
import functools
import pathlib
import sys
import zoneinfo

HERE = pathlib.Path(__file__).resolve().parent
DEFAULT_OUT = HERE.parent / "seed.sql"
TZDATA_VERSION_FILE = pathlib.Path("/usr/share/zoneinfo/tzdata.zi")

UTC = dt.timezone.utc
HOUR = dt.timedelta(hours=1)
SECOND = dt.timedelta(seconds=1)

# Limits of the stored fields, as the time-zone editor offers them.
NAME_LEN = 50
ABBREVIATION_LEN = 10


class MappingError(Exception):
    pass


# ---------------------------------------------------------------- mapping --


def read_table(name, columns):
    """Rows of a hand-kept CSV file as dicts; '#' lines are comments."""
    path = HERE / name
    with path.open(newline="", encoding="ascii") as f:
        lines = [line for line in f if line.strip() and not line.startswith("#")]
    reader = csv.reader(lines)
    header = next(reader)
    if header != columns:
        raise MappingError(f"{name}: header {header}, expected {columns}")
    rows = []
    for number, fields in enumerate(reader, start=2):
        if len(fields) != len(columns):
            raise MappingError(f"{name}: data row {number}: {len(fields)} fields")
        rows.append(dict(zip(columns, (v.strip() for v in fields))))
    return rows


def unique(rows, key, what, fold=False):
    seen = set()
    for row in rows:
        value = row[key].casefold() if fold else row[key]
        if value in seen:
            raise MappingError(f"{what}: duplicate {key} {row[key]!r}")
        seen.add(value)


def load_mapping():
    states = read_table("states.csv", ["ID", "Name", "CountryCode", "Abbreviation", "Type"])
    zones = read_table("zones.csv", ["ID", "Name", "FullName", "DSTName", "City", "DST"])
    links = read_table("links.csv", ["State", "Zone", "Areas"])

    for s in states:
        s["ID"] = int(s["ID"])
        s["CountryCode"] = int(s["CountryCode"])
        if s["CountryCode"] not in (0, 1, 2, 3):
            raise MappingError(f"state {s['Name']}: country code {s['CountryCode']}")
        if s["Type"] not in ("s", "p", "t"):
            raise MappingError(f"state {s['Name']}: type {s['Type']!r}")
        if not 0 < len(s["Name"]) <= NAME_LEN or not 0 < len(s["Abbreviation"]) <= ABBREVIATION_LEN:
            raise MappingError(f"state {s['Name']}: name or abbreviation length")
    for z in zones:
        z["ID"] = int(z["ID"])
        z["DST"] = {"0": False, "1": True}[z["DST"]]
        for field in ("Name", "FullName", "DSTName"):
            if len(z[field]) > NAME_LEN:
                raise MappingError(f"zone {z['Name']}: {field} longer than {NAME_LEN}")
        if not z["Name"] or not z["FullName"]:
            raise MappingError(f"zone {z['ID']}: empty name")
        if bool(z["DSTName"]) != z["DST"]:
            raise MappingError(f"zone {z['Name']}: DSTName given exactly when DST is 1")
    # The program finds states and zones by name without regard to case.
    unique(states, "ID", "states")
    unique(states, "Name", "states", fold=True)
    unique(zones, "ID", "zones")
    unique(zones, "Name", "zones", fold=True)

    state_by_name = {s["Name"]: s for s in states}
    zone_by_name = {z["Name"]: z for z in zones}
    pairs = set()
    for link in links:
        if link["State"] not in state_by_name:
            raise MappingError(f"link: unknown state {link['State']!r}")
        if link["Zone"] not in zone_by_name:
            raise MappingError(f"link: unknown zone {link['Zone']!r}")
        pair = (link["State"], link["Zone"])
        if pair in pairs:
            raise MappingError(f"link: {pair} twice")
        pairs.add(pair)
        link["Areas"] = link["Areas"].split()
        if not link["Areas"]:
            raise MappingError(f"link {pair}: no tzdata area")
    for s in states:
        if not any(l["State"] == s["Name"] for l in links):
            raise MappingError(f"state {s['Name']} has no zone")
    for z in zones:
        if not any(l["Zone"] == z["Name"] for l in links):
            raise MappingError(f"zone {z['Name']} is linked to no state")
    return states, zones, links, state_by_name, zone_by_name


# ----------------------------------------------------------------- tzdata --


def offset_minutes(tz, instant):
    seconds = instant.astimezone(tz).utcoffset().total_seconds()
    if seconds % 60:
        raise MappingError(f"{tz.key}: offset with seconds at {instant}")
    return int(seconds // 60)


@functools.lru_cache(maxsize=None)
def tz_transitions(tz, year):
    """tzdata's offset changes within UT year `year`: (instant, before, after)."""
    result = []
    t = dt.datetime(year, 1, 1, tzinfo=UTC)
    end = dt.datetime(year + 1, 1, 1, tzinfo=UTC)
    before = offset_minutes(tz, t)
    while t < end:
        after = offset_minutes(tz, t + HOUR)
        if after != before:
            lo, hi = t, t + HOUR  # offset(lo) == before, offset(hi) != before
            while hi - lo > SECOND:
                mid = lo + (hi - lo) / 2
                mid = mid.replace(microsecond=0)
                if offset_minutes(tz, mid) == before:
                    lo = mid
                else:
                    hi = mid
            if hi < end:
                result.append((hi, before, offset_minutes(tz, hi)))
            before = after
        t += HOUR
    return result


def tzdata_version():
    try:
        first = TZDATA_VERSION_FILE.read_text(encoding="ascii").splitlines()[0]
    except (OSError, IndexError):
        return "unknown"
    return first.removeprefix("# version").strip() or "unknown"


# ------------------------------------------------- the program's own rule --


def transition_date(rule, year):
    """Local standard instant of a transition, exactly as the program finds it.

    rule: (which 0..4, dow 0 Monday..6 Sunday, month 0..11, hour, minute).
    The program scans the days of the month and keeps the matching weekday,
    stopping at the (which+1)-th; "last" (4) therefore ends on the last one.
    """
    which, dow, month, hour, minute = rule
    wanted_count = which + 1
    day, count = 1, 0
    for d in range(1, calendar.monthrange(year, month + 1)[1] + 1):
        if dt.date(year, month + 1, d).weekday() == dow:
            day, count = d, count + 1
            if count == wanted_count:
                break
    return dt.datetime(year, month + 1, day, hour, minute)


def rule_local_time(zone, t_utc):
    """The program's conversion of a UT instant (naive) to local clock time."""
    local = t_utc + dt.timedelta(minutes=zone["std"])
    if zone["UseDST"]:
        start = transition_date(zone["start"], t_utc.year)
        end = transition_date(zone["end"], t_utc.year)
        if start < end:
            in_dst = start <= local < end
        else:
            in_dst = local < end or local >= start
        if in_dst:
            local += dt.timedelta(minutes=zone["shift"])
    return local


def rule_transitions(zone, year):
    """The rule's offset changes in UT year `year`, like tz_transitions."""
    if not zone["UseDST"]:
        return []
    std, dst = zone["std"], zone["std"] + zone["shift"]
    start = transition_date(zone["start"], year) - dt.timedelta(minutes=std)
    end = transition_date(zone["end"], year) - dt.timedelta(minutes=std)
    found = [(start.replace(tzinfo=UTC), std, dst), (end.replace(tzinfo=UTC), dst, std)]
    return sorted(t for t in found if t[0].year == year)


def derive_transition(local_std, matches):
    """Encodes a local standard instant as (which, dow, month, hour, minute).

    A day in the fourth week may be "the fourth" or "the last" of the month;
    `matches` decides which candidate reproduces tzdata in every checked year.
    """
    if local_std.second or local_std.minute % 10:
        raise MappingError(f"transition at {local_std}: minutes not on a 10-minute step")
    nth = (local_std.day - 1) // 7
    days = calendar.monthrange(local_std.year, local_std.month)[1]
    candidates = [nth] if nth <= 3 else []
    if local_std.day + 7 > days:
        candidates.append(4)
    rest = (local_std.weekday(), local_std.month - 1, local_std.hour, local_std.minute)
    for which in candidates:
        rule = (which,) + rest
        if matches(rule):
            return rule
    raise MappingError(f"no weekday rule reproduces the transition of {local_std}")


def derive_zone(zone, year, check_years):
    """Offsets and rule of a zone from tzdata's clock for its city in `year`."""
    tz = zoneinfo.ZoneInfo(zone["City"])
    changes = tz_transitions(tz, year)
    name = zone["Name"]
    if not changes:
        std = offset_minutes(tz, dt.datetime(year, 1, 1, tzinfo=UTC))
        zone.update(std=std, UseDST=False, shift=0, start=(0,) * 5, end=(0,) * 5)
    elif len(changes) == 2:
        (t1, a1, b1), (t2, a2, b2) = changes
        if not (a1 == b2 and b1 == a2):
            raise MappingError(f"{name}: {year} changes are no daylight-saving pair: {changes}")
        # Daylight saving is the higher offset of the two.
        std = min(a1, b1)
        start_utc = t1 if b1 > a1 else t2
        end_utc = t2 if b1 > a1 else t1
        zone.update(std=std, UseDST=True, shift=abs(b1 - a1))

        def local_std(t):
            return (t + dt.timedelta(minutes=std)).replace(tzinfo=None)

        def matches(rising, rule):
            # The rule's instant is tzdata's change in this direction, every year.
            for y in check_years:
                want = [t for t, a, b in tz_transitions(tz, y) if (b > a) == rising]
                got = transition_date(rule, y) - dt.timedelta(minutes=std)
                if want != [got.replace(tzinfo=UTC)]:
                    return False
            return True

        zone["start"] = derive_transition(local_std(start_utc), lambda r: matches(True, r))
        zone["end"] = derive_transition(local_std(end_utc), lambda r: matches(False, r))
    else:
        raise MappingError(f"{name}: {len(changes)} offset changes in {year}: {changes}")
    if zone["UseDST"] != zone["DST"]:
        raise MappingError(
            f"{name}: tzdata says {zone['City']} {'keeps' if zone['UseDST'] else 'has no'} "
            "daylight saving; fix the zone's names and DST column in zones.csv"
        )
    if zone["shift"] % 30 or not 0 <= zone["shift"] <= 6 * 60 + 30:
        raise MappingError(f"{name}: daylight shift {zone['shift']} minutes")
    if abs(zone["std"]) % 60 > 50 or abs(zone["std"]) // 60 > 23:
        raise MappingError(f"{name}: offset {zone['std']} minutes out of the editor's range")


# ----------------------------------------------------------------- checks --


def check_zone(zone, check_years):
    """The rule converts every hour, and each transition, like tzdata."""
    tz = zoneinfo.ZoneInfo(zone["City"])
    for year in check_years:
        expected = tz_transitions(tz, year)
        if rule_transitions(zone, year) != expected:
            raise MappingError(f"{zone['Name']}: transitions of {year} differ from {zone['City']}")
        instants = [t for t, _, _ in expected] + [t - SECOND for t, _, _ in expected]
        t = dt.datetime(year, 1, 1, tzinfo=UTC)
        while t.year == year:
            instants.append(t)
            t += HOUR
        for t in instants:
            want = t.astimezone(tz).replace(tzinfo=None)
            got = rule_local_time(zone, t.replace(tzinfo=None))
            if got != want:
                raise MappingError(
                    f"{zone['Name']}: UT {t:%Y-%m-%d %H:%M:%S} gives {got}, tzdata {want}"
                )


def check_areas(links, zone_by_name, check_years):
    """Every region linked to a zone keeps that zone's clock."""
    checked = 0
    for link in links:
        zone = zone_by_name[link["Zone"]]
        for area in link["Areas"]:
            tz = zoneinfo.ZoneInfo(area)
            for year in check_years:
                jan1 = dt.datetime(year, 1, 1)
                rule_jan1 = (rule_local_time(zone, jan1) - jan1) // dt.timedelta(minutes=1)
                if offset_minutes(tz, jan1.replace(tzinfo=UTC)) != rule_jan1 or tz_transitions(
                    tz, year
                ) != rule_transitions(zone, year):
                    raise MappingError(
                        f"{link['State']} / {zone['Name']}: {area} keeps another clock in {year}"
                    )
            checked += 1
    return checked


# -------------------------------------------------------------------- SQL --


def sql_text(value):
    return "'" + value.replace("'", "''") + "'"


def sql_value(value):
    if isinstance(value, bool):
        return "1" if value else "0"
    if isinstance(value, int):
        return str(value)
    return sql_text(value)


def insert(table, row):
    columns = ", ".join(f'"{c}"' for c in row)
    values = ", ".join(sql_value(v) for v in row.values())
    return f'INSERT INTO "{table}" ({columns}) VALUES ({values});'


def zone_row(z):
    std, shift = z["std"], z["shift"]
    (sw, sd, sm, sh, smin), (ew, ed, em, eh, emin) = z["start"], z["end"]
    return {
        "ID": z["ID"],
        # The user may edit every zone on the time-zone page.
        "IsEditable": True,
        "Name": z["Name"],
        "FullName": z["FullName"],
        "OffsetAhead": 0 if std >= 0 else 1,
        "OffsetHour": abs(std) // 60,
        "OffsetMinute": abs(std) % 60,
        "UseDST": z["UseDST"],
        "DSTName": z["DSTName"],
        "DSTOffsetAhead": 0,
        "DSTOffsetHour": shift // 60,
        "DSTOffsetMinute": shift % 60,
        "DSTStartWhich": sw,
        "DSTStartDOW": sd,
        "DSTStartMonth": sm,
        "DSTStartHour": sh,
        "DSTStartMinute": smin,
        "DSTEndWhich": ew,
        "DSTEndDOW": ed,
        "DSTEndMonth": em,
        "DSTEndHour": eh,
        "DSTEndMinute": emin,
    }


def render(states, zones, links, state_by_name, zone_by_name, year, check_years, version):
    lines = [
        '-- Delivered rows of "tblStates", "tblTZ" and "tblStateTZ".',
        "-- GENERATED: do not edit. Edit the mapping in datastore/sql/seed/ and run",
        "--   python3 datastore/sql/seed/generate.py",
        f"-- Offsets and daylight-saving rules of {year} from tzdata {version},",
        f"-- checked against tzdata for {check_years[0]} to {check_years[-1]}.",
        "-- Transition times are on the local standard clock.",
        "",
    ]
    for s in sorted(states, key=lambda s: s["ID"]):
        row = {
            "ID": s["ID"],
            "Name": s["Name"],
            "CountryCode": s["CountryCode"],
            # The built-in rows are fixed; only the user's countries are edited.
            "IsEditable": False,
            "Abbreviation": s["Abbreviation"],
            "Type": s["Type"],
        }
        lines.append(insert("tblStates", row))
    lines.append("")
    for z in sorted(zones, key=lambda z: z["ID"]):
        lines.append(insert("tblTZ", zone_row(z)))
    lines.append("")
    for link in links:
        s, z = state_by_name[link["State"]], zone_by_name[link["Zone"]]
        row = {
            "IDState": s["ID"],
            "IDTZ": z["ID"],
            "StateName": s["Name"],
            "TZName": z["Name"],
            "CountryCode": s["CountryCode"],
        }
        lines.append(insert("tblStateTZ", row))
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--year", type=int, default=dt.date.today().year,
                        help="year whose rules are written (default: this year)")
    parser.add_argument("--years-before", type=int, default=1,
                        help="checked years before --year (default 1)")
    parser.add_argument("--years-after", type=int, default=5,
                        help="checked years after --year (default 5)")
    parser.add_argument("--out", type=pathlib.Path, default=DEFAULT_OUT)
    parser.add_argument("--check", action="store_true",
                        help="verify and compare with --out, write nothing")
    args = parser.parse_args()

    check_years = list(range(args.year - args.years_before, args.year + args.years_after + 1))
    version = tzdata_version()
    try:
        states, zones, links, state_by_name, zone_by_name = load_mapping()
        for z in zones:
            derive_zone(z, args.year, check_years)
            check_zone(z, check_years)
        areas = check_areas(links, zone_by_name, check_years)
    except (MappingError, zoneinfo.ZoneInfoNotFoundError) as e:
        print(f"generate.py: {e}", file=sys.stderr)
        return 1
    text = render(states, zones, links, state_by_name, zone_by_name, args.year, check_years, version)

    print(
        f"{len(states)} states, {len(zones)} zones, {len(links)} links; "
        f"rules of {args.year} (tzdata {version}) reproduce tzdata hourly and at every "
        f"transition in {check_years[0]}-{check_years[-1]}; {areas} linked areas agree"
    )
    if args.check:
        current = args.out.read_text(encoding="ascii") if args.out.exists() else ""
        if current != text:
            print(f"{args.out} differs from what the mapping and tzdata give", file=sys.stderr)
            return 1
        print(f"{args.out} is up to date")
        return 0
    args.out.write_text(text, encoding="ascii")
    print(f"wrote {args.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
