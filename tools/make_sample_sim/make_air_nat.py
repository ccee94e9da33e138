#!/usr/bin/env python3
"""Writes resources/air_nat.cfg from data/airports.csv and data/airlines.csv.

Run from the top of the source tree after the data change:
    python3 tools/make_sample_sim/make_air_nat.py > resources/air_nat.cfg
The build does not run it; the file it wrote is kept in the tree.
"""

import csv
import sys

# Large international airlines, by ICAO code: the fallback group for flights
# whose own countries have no airline with a fitting aircraft.
GLOBAL = [
    "AAL", "DAL", "UAL", "ACA", "BAW", "VIR", "DLH", "AFR", "KLM", "IBE", "SWR",
    "AZA", "SAS", "THY", "AFL", "UAE", "QTR", "ETD", "SIA", "CPA", "THA", "JAL",
    "ANA", "KAL", "CCA", "CES", "CSN", "QFA", "AIC", "SAA", "ETH", "TAM", "LAN",
]


def usable(callsign):
    # A comma separates callsigns and the first '/' ends the country, so a
    # callsign holding either cannot be written in the file.
    return "," not in callsign and "/" not in callsign


def main():
    with open("data/airports.csv", encoding="utf-8", newline="") as f:
        countries = sorted({row["country"] for row in csv.DictReader(f)},
                           key=lambda c: c.encode("utf-8"))
    with open("data/airlines.csv", encoding="utf-8", newline="") as f:
        airlines = list(csv.DictReader(f))

    by_country = {}
    left_out = []
    for airline in airlines:
        # The scan trims what it reads from aircraft.cfg, so a blank at the end
        # of a callsign in the data could never match an aircraft.
        callsign = airline["callsign"].strip()
        if not callsign:
            continue
        if not usable(callsign):
            left_out.append(airline)
            continue
        by_country.setdefault(airline["country"], set()).add(callsign)
    first_by_icao = {}
    for airline in airlines:
        first_by_icao.setdefault(airline["icao"], airline)
    global_callsigns = sorted({first_by_icao[code]["callsign"].strip() for code in GLOBAL},
                              key=lambda c: c.encode("utf-8"))

    out = []
    w = out.append
    w("; air_nat.cfg - the airline nationalities of Velmora")
    w(";")
    w("; A flight is handed to an aircraft of an airline of one of the countries it")
    w("; visits. This file lists the airlines of each country, one country a line:")
    w(";")
    w(";   Country/CALLSIGN1,CALLSIGN2,...")
    w(";")
    w("; Country    spelled exactly as the airport directory of the simulator spells")
    w(";            it (as shown in the scenery window), letter case included.")
    w("; CALLSIGN   an airline's ATC callsign exactly as the atc_airline line of the")
    w(";            aircraft.cfg of its aircraft gives it, letter case and blanks")
    w(";            included. Everything between two commas counts, blanks too.")
    w(";")
    w("; Lines that start with ';' or '/' are comments. When a country has two lines,")
    w("; only the first counts. GLOBAL is not a country: its airlines fly the")
    w("; flights whose countries have no airline with a fitting aircraft.")
    w("; Countries of the airport data without any airline stand below as comment")
    w("; lines: remove the ';' and add callsigns after the '/' to give them some.")
    w(";")
    w("; A callsign that holds a comma or a '/' cannot be written here (the comma")
    w("; separates callsigns, the first '/' ends the country); such callsigns are")
    w("; left out. Callsigns that end in a blank in the data are written without")
    w("; it, as aircraft.cfg values are read without blanks at their ends.")
    if left_out:
        w("; Left out for that reason:")
        for airline in left_out:
            w(";   %s (%s, %s)" % (airline["callsign"], airline["name"], airline["country"]))
    w(";")
    w("; The airlines and their callsigns come from the OpenFlights airline database")
    w("; (https://openflights.org/data.html), made available under the Open Database")
    w("; License (ODbL 1.0); this file is a derived database and is made available")
    w("; under the ODbL as well. Country names come from OurAirports (public domain).")
    w("")
    w("GLOBAL/" + ",".join(global_callsigns))
    w("")
    for country in countries:
        callsigns = sorted(by_country.get(country, ()), key=lambda c: c.encode("utf-8"))
        if callsigns:
            w(country + "/" + ",".join(callsigns))
        else:
            w(";" + country + "/")
    sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8"))


if __name__ == "__main__":
    main()
