// Legacy sensors: code, base unit, conversion kind, coefficients x^4, x^3, x^2, x, 1.
// Polynomial rows whose calibration is not given convert the raw value as it is.
#include "_tables_sensori.h"

const SRigaSensore kSensori[] = {
    {0, 122, 2, {0, 0, 0, 0, 0}, kCoeffNonLetti},
    {1, 30, 2, {0, 0, 0, 0, 0}, kCoeffNonLetti},
    {5, 20, 1, {1.6037e-13, 1.6454e-9, -1.189e-5, 0.31, -2.22}, kCoeffDati},
    {7, 102, 0, {0, 0, 0, 0, 0}, kCoeffNonLetti},
    {8, 102, 0, {0, 0, 0, 0, 0}, kCoeffNonLetti},
    {9, 80, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {10, 50, 0, {0, 0, 0, 0, 0}, kCoeffNonLetti},
    {11, 50, 0, {0, 0, 0, 0, 0}, kCoeffNonLetti},
    {12, 131, 102, {0, 0, 0, 0, 0}, kCoeffNonLetti},
    {17, 110, 1, {0, 0, 0, 0.001220703, 0}, kCoeffDati},
    {18, 111, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {19, 20, 0, {0, 0, 0, 0, 0}, kCoeffNonLetti},
    {20, 20, 0, {0, 0, 0, 0, 0}, kCoeffNonLetti},
    {30, 102, 2, {0, 0, 0, 0, 0}, kCoeffNonLetti},
    {38, 30, 2, {0, 0, 0, 0, 0}, kCoeffNonLetti},
    {42, 120, 0, {0, 0, 0, 0, 0}, kCoeffNonLetti},
    {45, 20, 1, {0, 0, 0, 0.12, -273.15}, kCoeffDati},
    {46, 111, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {52, 40, 1, {-2.34896e-14, 2.08466e-10, -5.03418e-7, 0.001825642, -0.35}, kCoeffDati},
    {53, 40, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {55, 20, 1, {0, -1.90083e-10, 1.31648e-5, -0.07, 125.78}, kCoeffDati},
    {58, 130, 101, {0, 0, 0, 0, 0}, kCoeffNonLetti},
    {59, 20, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {60, 20, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {61, 20, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {67, 90, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {68, 110, 0, {0, 0, 0, 0, 0}, kCoeffNonLetti},
    {70, 90, 0, {0, 0, 0, 0, 0}, kCoeffNonLetti},
    {72, 110, 1, {0, 0, 0, 0.001220703, 0}, kCoeffDati},
    {73, 111, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {74, 111, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {75, 20, 1, {0, 0, 0, -0.2, 236.58}, kCoeffDati},
    {76, 110, 0, {0, 0, 0, 0, 0}, kCoeffNonLetti},
    {77, 122, 2, {0, 0, 0, 0, 0}, kCoeffNonLetti},
    {78, 50, 0, {0, 0, 0, 0, 0}, kCoeffNonLetti},
    {79, 50, 0, {0, 0, 0, 0, 0}, kCoeffNonLetti},
    {81, 20, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {82, 20, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {83, 20, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {84, 40, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {85, 20, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {86, 90, 0, {0, 0, 0, 0, 0}, kCoeffNonLetti},
    {87, 41, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {88, 20, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {89, 40, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {90, 90, 0, {0, 0, 0, 0, 0}, kCoeffNonLetti},
    {91, 20, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {92, 20, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {93, 30, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {94, 41, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {95, 20, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {96, 20, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {97, 41, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {98, 90, 0, {0, 0, 0, 0, 0}, kCoeffNonLetti},
    {99, 90, 0, {0, 0, 0, 0, 0}, kCoeffNonLetti},
    {100, 20, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {101, 40, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {102, 90, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {103, 43, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {104, 90, 0, {0, 0, 0, 0, 0}, kCoeffNonLetti},
    {105, 130, 103, {0, 0, 0, 0, 0}, kCoeffNonLetti},
    {106, 130, 104, {0, 0, 0, 0, 0}, kCoeffNonLetti},
    {107, 20, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {108, 40, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {109, 20, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {110, 40, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {111, 30, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {112, 20, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {113, 40, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {114, 20, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {115, 20, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {116, 20, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {117, 43, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {118, 20, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {119, 40, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {120, 122, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {121, 30, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {122, 20, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {123, 20, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {124, 40, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {125, 42, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {126, 41, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {127, 70, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {128, 130, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {129, 110, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {130, 90, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {131, 110, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {132, 90, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {133, 80, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {134, 110, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {135, 122, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {136, 70, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {137, 61, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {138, 70, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {139, 20, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {140, 41, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {141, 131, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {142, 110, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {143, 40, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {144, 40, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {147, 90, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {148, 80, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {149, 62, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {150, 80, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {151, 70, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {152, 90, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {153, 90, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {155, 90, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {156, 80, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {157, 110, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {158, 20, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {159, 20, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {160, 90, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {161, 30, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {162, 80, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {163, 122, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {164, 80, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {165, 70, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {166, 120, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {167, 30, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {168, 120, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {169, 40, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {170, 30, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {171, 50, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {172, 171, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {173, 20, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {174, 20, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {175, 42, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {176, 130, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {177, 70, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {179, 80, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {180, 40, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {184, 110, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {185, 30, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {186, 30, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {189, 90, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {190, 90, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {191, 61, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {192, 180, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {193, 180, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {194, 90, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {195, 70, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {196, 90, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {197, 180, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {198, 50, 0, {0, 0, 0, 0, 0}, kCoeffNonLetti},
    {199, 110, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {200, 171, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {201, 10, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {202, 51, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {203, 121, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {204, 71, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {205, 190, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {206, 110, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {207, 61, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {208, 40, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {209, 43, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {210, 20, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {211, 131, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {212, 40, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {213, 43, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {214, 200, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {215, 130, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {216, 43, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {217, 61, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {218, 70, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {219, 44, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {220, 45, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {221, 90, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {222, 90, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {223, 201, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {224, 202, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {225, 80, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {226, 61, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {240, 90, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {241, 20, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {242, 40, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {243, 42, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {244, 40, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {245, 190, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {247, 120, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {248, 40, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {300, 40, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {301, 40, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {302, 20, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {303, 40, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {304, 40, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {305, 20, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {306, 42, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {307, 40, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {308, 40, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {309, 80, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {310, 50, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {311, 120, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {312, 122, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {313, 90, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {314, 122, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {315, 180, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {316, 80, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {318, 140, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {319, 43, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {320, 120, 0, {0, 0, 0, 0, 0}, kCoeffNonLetti},
    {321, 120, 0, {0, 0, 0, 0, 0}, kCoeffNonLetti},
    {322, 43, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {323, 203, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {324, 204, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {325, 102, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {326, 50, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {327, 20, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {328, 20, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {329, 40, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {330, 41, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {331, 125, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {332, 101, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {333, 90, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {334, 126, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {335, 60, 1, {0, 0, 0, 0.01, 0}, kCoeffDati},
    {336, 101, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {337, 31, 1, {0, 0, 0, 0.1, 0}, kCoeffDati},
    {338, 31, 1, {0, 0, 0, 0.01, 0}, kCoeffDati},
    {339, 182, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {340, 60, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {341, 111, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {342, 180, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {401, 50, 0, {0, 0, 0, 0, 0}, kCoeffNonLetti},
    {402, 50, 0, {0, 0, 0, 0, 0}, kCoeffNonLetti},
    {403, 50, 0, {0, 0, 0, 0, 0}, kCoeffNonLetti},
    {404, 50, 0, {0, 0, 0, 0, 0}, kCoeffNonLetti},
    {405, 50, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {406, 50, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {407, 80, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {408, 80, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {410, 50, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {411, 50, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {412, 50, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {413, 50, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {414, 50, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {500, 131, 2, {0, 0, 0, 0, 0}, kCoeffNonLetti},
    {501, 131, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {502, 130, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {503, 20, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {504, 90, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {506, 43, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {507, 43, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {508, 43, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {509, 43, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {510, 43, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {511, 43, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {512, 20, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {513, 20, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {514, 20, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {515, 20, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {516, 43, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {517, 43, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {530, 43, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {531, 43, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {532, 43, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {533, 43, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {534, 43, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {535, 43, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {600, 90, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {999, 254, 0, {0, 0, 0, 0, 0}, kCoeffNonLetti},
    {1000, 90, 0, {0, 0, 0, 0, 0}, kCoeffNonLetti},
    {3000, 254, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {3001, 30, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {3002, 254, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {3003, 51, 1, {0, 0, 0, 0.00625, -100}, kCoeffDati},
    {3004, 51, 1, {0, 0, 0, 0.00625, -100}, kCoeffDati},
    {3005, 71, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {3006, 71, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},   // not given
    {3007, 121, 1, {0, 0, 0, 1, 0}, kCoeffNonDati},  // not given
    {9000, 30, 0, {0, 0, 0, 0, 0}, kCoeffNonLetti},
    {9001, 30, 0, {0, 0, 0, 0, 0}, kCoeffNonLetti},
    {9002, 20, 0, {0, 0, 0, 0, 0}, kCoeffNonLetti},
    {9003, 20, 0, {0, 0, 0, 0, 0}, kCoeffNonLetti},
    {9004, 40, 0, {0, 0, 0, 0, 0}, kCoeffNonLetti},
    {9005, 40, 0, {0, 0, 0, 0, 0}, kCoeffNonLetti},
    {10505, 131, 2, {0, 0, 0, 0, 0}, kCoeffNonLetti},
};
const unsigned kNumSensori = sizeof(kSensori) / sizeof(kSensori[0]);
