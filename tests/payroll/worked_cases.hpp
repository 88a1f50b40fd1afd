#pragma once
// Cases for the calculator worked by hand from the agency's formulas for regular pay
// (CPP, CPP2, EI, federal and provincial tax), with this program's tables and rounding points:
// each figure is rounded to cents where its step names it, the CPP credit base from the
// per-pay base rounded, provincial tax as the rounded total less the rounded federal tax, and
// no provincial surtax or low-income reduction.
// The calculator's tests check them; its benchmark runs them.
#include <array>
#include <optional>
#include <string_view>

#include "payroll/calc.hpp"
#include "payroll/mod.hpp"

namespace worked {

inline Decimal dec(const char* text) { return Decimal::parse(text).value(); }
inline std::optional<Decimal> optional_dec(const char* text) {
  if (!text) return std::nullopt;
  return dec(text);
}

struct WorkedCase {
  const char* label;
  const char* pay_date;
  const char* province;
  const char* frequency;
  const char* gross;
  const char* ytd_gross = "0";
  const char* ytd_cpp = "0";
  const char* ytd_cpp2 = "0";
  const char* ytd_ei = "0";
  const char* pre_tax = "0";
  const char* birth_date = nullptr;
  const char* federal_claim = nullptr;
  const char* provincial_claim = nullptr;
  bool cpp_exempt = false;
  bool ei_exempt = false;
  // CPP, CPP2, EI, federal tax, provincial tax, employer EI.
  std::array<const char*, 6> expected;
};

// Each case's working: the exemption per pay (truncated), the prorated CPP maximum and W for
// CPP2, the CPP months M when not 12, F5 and the annual income A; then the annual federal tax
// T3 = R × A − K − K1 − K2 − K4 and provincial tax T4 = Rp × A − Kp − K1P − K2P, each product
// rounded, and the total per pay round((T3 + T4) ÷ P); federal tax per pay is round(T3 ÷ P).
inline const WorkedCase worked_cases[] = {
    // exemption 134.61, CPP max 4230.45, W 74600.00; F5 18.65, A 51515.10
    // T3 = 0.14 × A - 0 - K1 2303.28 - K2 454.78 - K4 210.14 = 4243.91
    // T4 = 0.1495 × A - 1909 - K1P 1048.82 - K2P 285.53 = 4458.16; total 334.70
    {.label = "reference example: biweekly 2000",
     .pay_date = "2026-03-13",
     .province = "NS",
     .frequency = "biweekly",
     .gross = "2000.00",
     .expected = {"110.99", "0.00", "32.60", "163.23", "171.47", "45.64"}},
    // exemption 291.66, CPP max 2467.76, W 80000.00; M 7; F5 147.08, A 34235.04
    // T3 = 0.14 × A - 0 - K1 2303.28 - K2 382.47 - K4 210.14 = 1897.02
    // T4 = 0.1495 × A - 1909 - K1P 1048.82 - K2P 240.14 = 1920.18; total 318.10
    {.label = "reference example: monthly with earlier pay, 7 CPP months",
     .pay_date = "2026-07-31",
     .province = "NS",
     .frequency = "monthly",
     .gross = "3000.00",
     .ytd_gross = "80000.00",
     .ytd_cpp = "2000.00",
     .ytd_cpp2 = "100.00",
     .ytd_ei = "1100.00",
     .birth_date = "1956-07-02",
     .expected = {"161.15", "120.00", "23.07", "158.09", "160.01", "32.30"}},
    // exemption 134.61, CPP max 4230.45, W 74600.00; F5 78.65, A 205955.10
    // T3 = 0.29 × A - 15685 - K1 2230.98 - K2 649.95 - K4 210.14 = 40950.91
    // T4 = 0.2100 × A - 9283 - K1P 1048.82 - K2P 408.08 = 32510.67; total 2825.45
    {.label = "reference example: biweekly 8000, inside the taper",
     .pay_date = "2026-03-13",
     .province = "NS",
     .frequency = "biweekly",
     .gross = "8000.00",
     .expected = {"467.99", "0.00", "130.40", "1575.04", "1250.41", "182.56"}},
    // exemption 134.61, CPP max 4355.40, W 76700.00; F5 23.65, A 64385.10
    // T3 = 0.205 × A - 3903 - K1 2363.06 - K2 575.45 - K4 215.60 = 6141.84
    // T4 = 0.1667 × A - 3080 - K1P 1085.57 - K2P 361.30 = 6206.13; total 474.92
    {.label = "NS 2027 biweekly",
     .pay_date = "2027-02-05",
     .province = "NS",
     .frequency = "biweekly",
     .gross = "2500.00",
     .expected = {"140.74", "0.00", "41.00", "236.22", "238.70", "57.40"}},
    // exemption 67.30, CPP max 4230.45, W 74600.00; F5 9.34, A 51566.32
    // T3 = 0.14 × A - 0 - K1 2303.28 - K2 455.29 - K4 210.14 = 4250.57
    // T4 = 0.094 × A - 0 - K1P 1284.42 - K2P 305.69 = 3257.12; total 144.38
    {.label = "NB 2026 weekly: the exemption 67.3077 truncated, not rounded",
     .pay_date = "2026-05-08",
     .province = "NB",
     .frequency = "weekly",
     .gross = "1001.00",
     .expected = {"55.56", "0.00", "16.32", "81.74", "62.64", "22.85"}},
    // exemption 145.83, CPP max 4355.40, W 76700.00; F5 43.54, A 106955.04
    // T3 = 0.205 × A - 3903 - K1 2363.06 - K2 669.84 - K4 215.60 = 14774.28
    // T4 = 0.14 × A - 2470 - K1P 1317.79 - K2P 449.75 = 10736.17; total 1062.94
    {.label = "NB 2027 semimonthly",
     .pay_date = "2027-04-15",
     .province = "NB",
     .frequency = "semimonthly",
     .gross = "4500.00",
     .expected = {"259.07", "0.00", "73.80", "615.60", "447.34", "103.32"}},
    // exemption 67.30, CPP max 4230.45, W 74600.00; F5 49.33, A 257434.84
    // T3 = 0.29 × A - 15685 - K1 2079.15 - K2 649.95 - K4 210.14 = 56031.86
    // T4 = 0.19 × A - 6464 - K1P 1425.00 - K2P 441.04 = 40582.58; total 1857.97
    {.label = "PE 2026-06-29, five brackets",
     .pay_date = "2026-06-29",
     .province = "PE",
     .frequency = "weekly",
     .gross = "5000.00",
     .expected = {"293.50", "0.00", "81.50", "1077.54", "780.43", "114.10"}},
    // exemption 67.30, CPP max 4230.45, W 74600.00; F5 49.33, A 257434.84
    // T3 = 0.29 × A - 15685 - K1 2079.15 - K2 649.95 - K4 210.14 = 56031.86
    // T4 = 0.19 × A - 6464 - K1P 1425.00 - K2P 441.04 = 40582.58; total 1857.97
    {.label = "PE 2026-06-30, five brackets",
     .pay_date = "2026-06-30",
     .province = "PE",
     .frequency = "weekly",
     .gross = "5000.00",
     .expected = {"293.50", "0.00", "81.50", "1077.54", "780.43", "114.10"}},
    // exemption 67.30, CPP max 4230.45, W 74600.00; F5 49.33, A 257434.84
    // T3 = 0.29 × A - 15685 - K1 2079.15 - K2 649.95 - K4 210.14 = 56031.86
    // T4 = 0.21 × A - 10464 - K1P 1425.00 - K2P 441.04 = 41731.28; total 1880.06
    {.label = "PE 2026-07-01, the 21 % bracket from 200000",
     .pay_date = "2026-07-01",
     .province = "PE",
     .frequency = "weekly",
     .gross = "5000.00",
     .expected = {"293.50", "0.00", "81.50", "1077.54", "802.52", "114.10"}},
    // exemption 291.66, CPP max 4355.40, W 76700.00; F5 57.08, A 71315.04
    // T3 = 0.205 × A - 3903 - K1 2363.06 - K2 637.28 - K4 215.60 = 7500.64
    // T4 = 0.166 × A - 3407 - K1P 1425.00 - K2P 432.44 = 6573.86; total 1172.88
    {.label = "PE 2027 monthly",
     .pay_date = "2027-03-31",
     .province = "PE",
     .frequency = "monthly",
     .gross = "6000.00",
     .expected = {"339.65", "0.00", "98.40", "625.05", "547.83", "137.76"}},
    // exemption 134.61, CPP max 4230.45, W 74600.00; F5 20.65, A 56663.10
    // T3 = 0.14 × A - 0 - K1 2303.28 - K2 502.68 - K4 210.14 = 4916.73
    // T4 = 0.145 × A - 2591 - K1P 973.36 - K2P 312.39 = 4339.40; total 356.01
    {.label = "NL 2026-06-30, personal amount 11188",
     .pay_date = "2026-06-30",
     .province = "NL",
     .frequency = "biweekly",
     .gross = "2200.00",
     .expected = {"122.89", "0.00", "35.86", "189.11", "166.90", "50.20"}},
    // exemption 134.61, CPP max 4230.45, W 74600.00; F5 20.65, A 56663.10
    // T3 = 0.14 × A - 0 - K1 2303.28 - K2 502.68 - K4 210.14 = 4916.73
    // T4 = 0.145 × A - 2591 - K1P 1305.00 - K2P 312.39 = 4007.76; total 343.25
    {.label = "NL 2026-07-01, personal amount 15000",
     .pay_date = "2026-07-01",
     .province = "NL",
     .frequency = "biweekly",
     .gross = "2200.00",
     .expected = {"122.89", "0.00", "35.86", "189.11", "154.14", "50.20"}},
    // exemption 67.30, CPP max 4355.40, W 76700.00; F5 14.33, A 77254.84
    // T3 = 0.205 × A - 3903 - K1 2363.06 - K2 669.84 - K4 215.60 = 8685.74
    // T4 = 0.145 × A - 2677 - K1P 1348.07 - K2P 416.26 = 6760.62; total 297.05
    {.label = "NL 2027 weekly",
     .pay_date = "2027-06-04",
     .province = "NL",
     .frequency = "weekly",
     .gross = "1500.00",
     .expected = {"85.25", "0.00", "24.60", "167.03", "130.02", "34.44"}},
    // exemption 134.61, CPP max 4230.45, W 74600.00; F5 28.65, A 77255.10
    // T3 = 0.205 × A - 3804 - K1 2800.00 - K2 649.95 - K4 210.14 = 8373.21
    // T4 = 0.14 × A - 2407 - K1P 1692.00 - K2P 436.40 = 6280.31; total 563.60
    {.label = "TD1 claims",
     .pay_date = "2026-09-18",
     .province = "NB",
     .frequency = "biweekly",
     .gross = "3000.00",
     .federal_claim = "20000.00",
     .provincial_claim = "18000.00",
     .expected = {"170.49", "0.00", "48.90", "322.05", "241.55", "68.46"}},
    // exemption 291.66, CPP max 4355.40, W 76700.00; F5 37.08, A 47555.04
    // T3 = 0.14 × A - 0 - K1 0.00 - K2 418.61 - K4 215.60 = 6023.50
    // T4 = 0.1495 × A - 1976 - K1P 0.00 - K2P 262.82 = 4870.66; total 907.85
    {.label = "TD1 claims of 0",
     .pay_date = "2027-05-31",
     .province = "NS",
     .frequency = "monthly",
     .gross = "4000.00",
     .federal_claim = "0",
     .provincial_claim = "0",
     .expected = {"220.65", "0.00", "65.60", "501.96", "405.89", "91.84"}},
    // F5 0.00, A 52000.00
    // T3 = 0.14 × A - 0 - K1 2303.28 - K2 118.66 - K4 210.14 = 4647.92
    // T4 = 0.1495 × A - 1909 - K1P 1048.82 - K2P 74.50 = 4741.68; total 361.14
    {.label = "CPP exempt",
     .pay_date = "2026-04-10",
     .province = "NS",
     .frequency = "biweekly",
     .gross = "2000.00",
     .cpp_exempt = true,
     .expected = {"0.00", "0.00", "32.60", "178.77", "182.37", "45.64"}},
    // exemption 67.30, CPP max 4355.40, W 76700.00; F5 8.33, A 46366.84
    // T3 = 0.14 × A - 0 - K1 2363.06 - K2 300.08 - K4 215.60 = 3612.62
    // T4 = 0.094 × A - 0 - K1P 1317.79 - K2P 201.48 = 2839.21; total 124.07
    {.label = "EI exempt with EI taken to the maximum before",
     .pay_date = "2027-07-09",
     .province = "NB",
     .frequency = "weekly",
     .gross = "900.00",
     .ytd_ei = "1161.12",
     .ei_exempt = true,
     .expected = {"49.55", "0.00", "0.00", "69.47", "54.60", "0.00"}},
    // exemption 134.61, CPP max 4230.45, W 74600.00; F5 55.54, A 154555.96
    // T3 = 0.26 × A - 10241 - K1 2303.28 - K2 649.95 - K4 210.14 = 26780.18
    // T4 = 0.1750 × A - 3784 - K1P 1048.82 - K2P 408.08 = 21806.39; total 1868.71
    {.label = "CPP reaches its maximum on this pay",
     .pay_date = "2026-10-02",
     .province = "NS",
     .frequency = "biweekly",
     .gross = "6000.00",
     .ytd_gross = "66000.00",
     .ytd_cpp = "3900.00",
     .ytd_ei = "1075.80",
     .expected = {"330.45", "0.00", "47.27", "1030.01", "838.70", "66.18"}},
    // exemption 134.61, CPP max 4230.45, W 74600.00; F5 0.00, A 52000.00
    // T3 = 0.14 × A - 0 - K1 2303.28 - K2 611.38 - K4 210.14 = 4155.20
    // T4 = 0.1495 × A - 1909 - K1P 1048.82 - K2P 383.86 = 4432.32; total 330.29
    {.label = "CPP at its maximum before this pay: the full base credit",
     .pay_date = "2026-05-15",
     .province = "NS",
     .frequency = "biweekly",
     .gross = "2000.00",
     .ytd_gross = "70000.00",
     .ytd_cpp = "4230.45",
     .ytd_ei = "1000.00",
     .expected = {"0.00", "0.00", "32.60", "159.82", "170.47", "45.64"}},
    // exemption 145.83, CPP max 4230.45, W 75000.00; F5 200.00, A 115200.00
    // T3 = 0.205 × A - 3804 - K1 2303.28 - K2 649.95 - K4 210.14 = 16648.63
    // T4 = 0.16 × A - 4501 - K1P 1284.42 - K2P 436.40 = 12210.18; total 1202.45
    {.label = "CPP2 past the YMPE share, CPP already at its maximum",
     .pay_date = "2026-11-13",
     .province = "NB",
     .frequency = "semimonthly",
     .gross = "5000.00",
     .ytd_gross = "75000.00",
     .ytd_cpp = "4230.45",
     .ytd_cpp2 = "16.00",
     .ytd_ei = "1123.07",
     .expected = {"0.00", "200.00", "0.00", "693.69", "508.76", "0.00"}},
    // exemption 291.66, CPP max 4355.40, W 81000.00; F5 228.00, A 105264.00
    // T3 = 0.205 × A - 3903 - K1 2363.06 - K2 669.84 - K4 215.60 = 14427.62
    // T4 = 0.166 × A - 3407 - K1P 1425.00 - K2P 454.53 = 12187.29; total 2217.91
    {.label = "CPP2 reaches its maximum, EI already at its maximum",
     .pay_date = "2027-12-31",
     .province = "PE",
     .frequency = "monthly",
     .gross = "9000.00",
     .ytd_gross = "81000.00",
     .ytd_cpp = "4355.40",
     .ytd_cpp2 = "200.00",
     .ytd_ei = "1161.12",
     .expected = {"0.00", "228.00", "0.00", "1202.30", "1015.61", "0.00"}},
    // exemption 145.83, CPP max 4230.45, W 84000.00; F5 200.00, A 115200.00
    // T3 = 0.205 × A - 3804 - K1 2303.28 - K2 649.95 - K4 210.14 = 16648.63
    // T4 = 0.1750 × A - 3784 - K1P 1048.82 - K2P 408.08 = 14919.10; total 1315.32
    {.label = "CPP2 limited by its maximum alone, not by the YAMPE",
     .pay_date = "2026-12-15",
     .province = "NS",
     .frequency = "semimonthly",
     .gross = "5000.00",
     .ytd_gross = "84000.00",
     .ytd_cpp = "4230.45",
     .ytd_ei = "1123.07",
     .expected = {"0.00", "200.00", "0.00", "693.69", "621.63", "0.00"}},
    // exemption 134.61, CPP max 4355.40, W 76700.00; F5 38.65, A 102995.10
    // T3 = 0.205 × A - 3903 - K1 2363.06 - K2 669.84 - K4 215.60 = 13962.50
    // T4 = 0.14 × A - 2470 - K1P 1317.79 - K2P 449.75 = 10181.77; total 928.63
    {.label = "EI on the whole pay above the maximum insurable earnings",
     .pay_date = "2027-10-22",
     .province = "NB",
     .frequency = "biweekly",
     .gross = "4000.00",
     .ytd_gross = "70000.00",
     .ytd_cpp = "3900.00",
     .ytd_ei = "900.00",
     .expected = {"229.99", "0.00", "65.60", "537.02", "391.61", "91.84"}},
    // exemption 291.66, CPP max 705.08, W 12433.33; M 2; F5 69.33, A 143168.28
    // T3 = 0.26 × A - 10241 - K1 2303.28 - K2 239.35 - K4 210.14 = 24229.98
    // T4 = 0.19 × A - 6464 - K1P 1425.00 - K2P 162.41 = 19150.56; total 3615.05
    {.label = "2 CPP months, CPP maximum reached before: base credit on 3519.45 × 2 ÷ 12 = 586.575 unrounded",
     .pay_date = "2026-02-27",
     .province = "PE",
     .frequency = "monthly",
     .gross = "12000.02",
     .ytd_gross = "12000.00",
     .ytd_cpp = "705.08",
     .ytd_ei = "195.60",
     .birth_date = "1956-02-10",
     .expected = {"0.00", "69.33", "195.60", "2019.17", "1595.88", "273.84"}},
    // exemption 67.30, CPP max 4230.45, W 74600.00; F5 37.97, A 198964.48
    // T3 = 0.29 × A - 15685 - K1 2251.60 - K2 649.95 - K4 210.14 = 38903.01
    // T4 = 0.195 × A - 11286 - K1P 1284.42 - K2P 436.40 = 25791.25; total 1244.12
    {.label = "inside the taper, where a rounded personal amount would change the tax",
     .pay_date = "2026-09-11",
     .province = "NB",
     .frequency = "weekly",
     .gross = "3864.21",
     .expected = {"225.92", "0.00", "62.99", "748.13", "495.99", "88.19"}},
    // exemption 134.61, CPP max 4355.40, W 76700.00; F5 28.65, A 77255.10
    // T3 = 0.205 × A - 3903 - K1 2363.06 - K2 669.84 - K4 215.60 = 8685.80
    // T4 = 0.145 × A - 2677 - K1P 1348.07 - K2P 416.26 = 6760.66; total 594.09
    {.label = "EI reaches its maximum on this pay",
     .pay_date = "2027-11-19",
     .province = "NL",
     .frequency = "biweekly",
     .gross = "3000.00",
     .ytd_gross = "66000.00",
     .ytd_cpp = "3700.00",
     .ytd_ei = "1150.00",
     .expected = {"170.49", "0.00", "11.12", "334.07", "260.02", "15.57"}},
    // exemption 67.30, CPP max 4355.40, W 76700.00; F5 39.33, A 205954.84
    // T3 = 0.29 × A - 16092 - K1 2304.68 - K2 669.84 - K4 215.60 = 40444.78
    // T4 = 0.2100 × A - 9608 - K1P 1085.57 - K2P 420.56 = 32136.39; total 1395.79
    {.label = "2027 pay inside the personal-amount taper",
     .pay_date = "2027-08-06",
     .province = "NS",
     .frequency = "weekly",
     .gross = "4000.00",
     .expected = {"234.00", "0.00", "65.60", "777.78", "618.01", "91.84"}},
    // exemption 67.30, CPP max 4230.45, W 74600.00; F5 2.33, A 15478.84
    // T3 = 0.14 × A - 0 - K1 2303.28 - K2 119.47 - K4 210.14 = 0.00
    // T4 = 0.094 × A - 0 - K1P 1284.42 - K2P 80.21 = 90.38; total 1.74
    {.label = "low income: no federal tax",
     .pay_date = "2026-02-06",
     .province = "NB",
     .frequency = "weekly",
     .gross = "300.00",
     .expected = {"13.85", "0.00", "4.89", "0.00", "1.74", "6.85"}},
    // M 9, not this month; F5 0.00, A 30000.00
    // T3 = 0.14 × A - 0 - K1 2303.28 - K2 68.46 - K4 210.14 = 1618.12
    // T4 = 0.0879 × A - 0 - K1P 1048.82 - K2P 42.98 = 1545.20; total 263.61
    {.label = "month of the 18th birthday: no CPP yet",
     .pay_date = "2026-03-31",
     .province = "NS",
     .frequency = "monthly",
     .gross = "2500.00",
     .birth_date = "2008-03-10",
     .expected = {"0.00", "0.00", "40.75", "134.84", "128.77", "57.05"}},
    // exemption 291.66, CPP max 3172.84, W 55950.00; M 9; F5 22.08, A 29735.04
    // T3 = 0.14 × A - 0 - K1 2303.28 - K2 252.12 - K4 210.14 = 1397.37
    // T4 = 0.0879 × A - 0 - K1P 1048.82 - K2P 158.29 = 1406.60; total 233.66
    {.label = "month after the 18th birthday: 9 CPP months",
     .pay_date = "2026-04-30",
     .province = "NS",
     .frequency = "monthly",
     .gross = "2500.00",
     .ytd_gross = "7500.00",
     .ytd_ei = "122.25",
     .birth_date = "2008-03-10",
     .expected = {"131.40", "0.00", "40.75", "116.45", "117.21", "57.05"}},
    // exemption 134.61, CPP max 2467.76, W 43516.67; M 7; F5 28.65, A 77255.10
    // T3 = 0.205 × A - 3804 - K1 2303.28 - K2 444.65 - K4 210.14 = 9075.23
    // T4 = 0.14 × A - 2407 - K1P 1284.42 - K2P 298.55 = 6825.74; total 611.58
    {.label = "month of the 70th birthday: 7 CPP months",
     .pay_date = "2026-07-17",
     .province = "NB",
     .frequency = "biweekly",
     .gross = "3000.00",
     .ytd_gross = "39000.00",
     .ytd_cpp = "2150.00",
     .ytd_ei = "635.70",
     .birth_date = "1956-07-20",
     .expected = {"170.49", "0.00", "48.90", "349.05", "262.53", "68.46"}},
    // M 7, not this month; F5 0.00, A 78000.00
    // T3 = 0.205 × A - 3804 - K1 2303.28 - K2 444.65 - K4 210.14 = 9227.93
    // T4 = 0.14 × A - 2407 - K1P 1284.42 - K2P 298.55 = 6930.03; total 621.46
    {.label = "month after the 70th birthday: no CPP",
     .pay_date = "2026-08-14",
     .province = "NB",
     .frequency = "biweekly",
     .gross = "3000.00",
     .ytd_gross = "45000.00",
     .ytd_cpp = "2467.76",
     .ytd_ei = "733.50",
     .birth_date = "1956-07-20",
     .expected = {"0.00", "0.00", "48.90", "354.92", "266.54", "68.46"}},
    // exemption 291.66, CPP max 3525.38, W 62166.67; M 10; F5 4.27, A 59948.76
    // T3 = 0.205 × A - 3804 - K1 2303.28 - K2 547.52 - K4 210.14 = 5424.56
    // T4 = 0.1495 × A - 1909 - K1P 1048.82 - K2P 343.77 = 5660.75; total 923.78
    {.label = "10 CPP months: 4230.45 × 10 ÷ 12 = 3525.375 keeps its half cent",
     .pay_date = "2026-10-30",
     .province = "NS",
     .frequency = "monthly",
     .gross = "5000.00",
     .ytd_gross = "45000.00",
     .ytd_cpp = "3500.00",
     .ytd_ei = "733.50",
     .birth_date = "1956-10-05",
     .expected = {"25.38", "0.00", "81.50", "452.05", "471.73", "114.10"}},
    // F5 0.00, A 181440.00
    // T3 = 0.29 × A - 15685 - K1 2303.28 - K2 157.23 - K4 210.14 = 34261.95
    // T4 = 0.2100 × A - 9283 - K1P 1048.82 - K2P 98.72 = 27671.86; total 5161.15
    {.label = "income exactly at the fourth federal threshold",
     .pay_date = "2026-05-29",
     .province = "NS",
     .frequency = "monthly",
     .gross = "15120.00",
     .cpp_exempt = true,
     .expected = {"0.00", "0.00", "246.46", "2855.16", "2305.99", "345.04"}},
    // F5 0.00, A 265203.00
    // T3 = 0.33 × A - 26701 - K1 2129.96 - K2 162.56 - K4 215.60 = 58307.87
    // T4 = 0.195 × A - 11579 - K1P 1317.79 - K2P 109.15 = 38708.65; total 8084.71
    {.label = "income exactly at the fifth federal threshold",
     .pay_date = "2027-05-31",
     .province = "NB",
     .frequency = "monthly",
     .gross = "22100.25",
     .cpp_exempt = true,
     .expected = {"0.00", "0.00", "362.44", "4858.99", "3225.72", "507.42"}},
    // exemption 134.61, CPP max 4230.45, W 74600.00; F5 8.65, A 0.00
    // T3 = 0.14 × A - 0 - K1 2303.28 - K2 215.27 - K4 0.00 = 0.00
    // T4 = 0.0879 × A - 0 - K1P 1048.82 - K2P 135.16 = 0.00; total 0.00
    {.label = "pre-tax deductions above the gross: no tax",
     .pay_date = "2026-06-12",
     .province = "NS",
     .frequency = "biweekly",
     .gross = "1000.00",
     .pre_tax = "1500.00",
     .expected = {"51.49", "0.00", "16.30", "0.00", "0.00", "22.82"}},
};

// The input as the pay-stub recalculation gathers it: tables of the pay date, the employee's
// CPP months and the frequency's periods.
inline payroll::calc::DeductionInput input_for(const WorkedCase& c, const payroll::rates::TaxYear& year) {
  auto months = payroll::calc::cpp_months(c.birth_date ? std::optional<std::string_view>(c.birth_date) : std::nullopt,
                                          c.pay_date);
  payroll::calc::DeductionInput in;
  in.gross = dec(c.gross);
  in.pre_tax_deductions = dec(c.pre_tax);
  in.ytd_gross = dec(c.ytd_gross);
  in.ytd_cpp = dec(c.ytd_cpp);
  in.ytd_cpp2 = dec(c.ytd_cpp2);
  in.ytd_ei = dec(c.ytd_ei);
  in.province = year.province(c.province, c.pay_date).value();
  in.periods = payroll::periods_per_year(c.frequency).value();
  in.cpp_months = months.months;
  in.federal_claim = optional_dec(c.federal_claim);
  in.provincial_claim = optional_dec(c.provincial_claim);
  in.cpp_applies = months.in_pay_month && !c.cpp_exempt;
  in.ei_exempt = c.ei_exempt;
  return in;
}

}  // namespace worked
