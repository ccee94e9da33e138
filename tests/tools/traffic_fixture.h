#pragma once

#include <string>

#include "tools/formats/traffic_compiler.h"

// A small but complete set of traffic text files in the decompiler's own form:
// every period kind, '@' arrivals, times with and without seconds, R legs, a
// title with quotes and a comma, an airport no plan uses, southern and
// eastern positions and a negative elevation.
inline TrafficTextFiles SampleTrafficText() {
    TrafficTextFiles text;
    text.aircraft =
        "AC#1,440,\"Boeing 737-400 Velmora Air\"\r\n"
        "AC#2,460,\"Airbus A320 \"Star, Alliance\" livery\"\r\n"
        "AC#10,250,\"de Havilland Dash 8-100\"\r\n"
        "AC#7,120,\"Cessna 208 Caravan\"\r\n";
    text.flightPlans =
        "AC#1,N737VM,100%,24Hr,IFR,06:30,@08:45,350,F,1203,KSFO,10:00,12:15:30,330,F,1204,KSEA\r\n"
        "AC#2,PH-VMA,80%,WEEK,IFR,0/09:00,0/17:30,390,F,601,SBGR,2/01:15:20,@2/12:40,370,R,602,"
        "EHAM\r\n"
        "AC#10,C-GVMQ,50%,12HR,VFR,00:00,01:05,150,R,88,KPDX,03:30:05,@04:35:10,160,F,89,KSEA\r\n"
        "AC#7,N208VM,25%,WEEK,VFR,6/23:00,0/00:30,95,r,5,KPDX,1/08:00,1/09:30,95,f,6,KSEA\r\n"
        "AC#1,N737VN,5%,1HR,IFR,00:00,00:59:59,0,R,0,KSEA\r\n";
    text.airports =
        "KSEA,N47* 26.98',W122* 18.56',433\r\n"
        "KPDX,N45* 35.31',W122* 35.84',31\r\n"
        "KSFO,N37* 37.14',W122* 22.50',13\r\n"
        "EHAM,N52* 18.50',E4* 45.83',-11\r\n"
        "SBGR,S23* 26.14',W46* 28.42',2459\r\n"
        "YSSY,S33* 56.77',E151* 10.64',21\r\n";
    return text;
}
