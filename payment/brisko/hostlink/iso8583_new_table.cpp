#include "hostlink/iso8583_new.h"

namespace brisko {
namespace {
constexpr IsoPacking B0 = IsoPacking::BcdLeft, T1 = IsoPacking::TextLeft, B2 = IsoPacking::BcdRight,
                     T3 = IsoPacking::TextRight;
constexpr IsoLenKind F = IsoLenKind::Fixed, LL = IsoLenKind::LL, L4 = IsoLenKind::LLLL;
}  // namespace

// The logistics host's layout: maximum, packing, length kind; row n-1 is field n.
const std::array<IsoTableEntry, 128> IsoTableFields{{
    {8, T1, F}, {19, B0, LL}, {6, B0, F}, {12, B0, F},  // 1-4
    {8, B0, F}, {8, B0, F}, {10, T1, F}, {8, B2, F},  // 5-8
    {8, B2, F}, {8, B2, F}, {6, B2, F}, {6, B2, F},  // 9-12
    {4, B2, F}, {8, B2, F}, {4, B2, F}, {4, T1, F},  // 13-16
    {4, B2, F}, {4, T1, F}, {4, B2, F}, {4, B2, F},  // 17-20
    {4, B2, F}, {3, B0, F}, {4, B2, F}, {4, B2, F},  // 21-24
    {2, B2, F}, {2, B0, F}, {1, B0, F}, {9, B0, F},  // 25-28
    {9, B0, F}, {8, B0, F}, {9, B0, F}, {11, B0, LL},  // 29-32
    {11, B0, LL}, {20, B0, F}, {37, B0, LL}, {104, B2, L4},  // 33-36
    {12, T1, F}, {6, T1, F}, {2, T1, F}, {3, T1, F},  // 37-40
    {8, T3, F}, {15, T3, F}, {40, B0, F}, {25, T1, LL},  // 41-44
    {79, B0, LL}, {512, T1, L4}, {999, T1, L4}, {512, B2, L4},  // 45-48
    {3, T3, F}, {3, T1, F}, {3, T1, F}, {8, T1, F},  // 49-52
    {16, B0, F}, {40, T3, L4}, {255, T3, L4}, {999, B2, L4},  // 53-56
    {100, T1, L4}, {100, T1, L4}, {600, T1, L4}, {100, B0, L4},  // 57-60
    {60, T1, L4}, {999, T1, L4}, {999, T1, L4}, {8, T1, F},  // 61-64
    {8, B2, F}, {1, T3, F}, {2, T3, F}, {3, T3, F},  // 65-68
    {3, T3, F}, {3, T3, F}, {4, T3, F}, {4, T3, F},  // 69-72
    {6, T3, F}, {10, T3, F}, {10, T3, F}, {10, T3, F},  // 73-76
    {10, T3, F}, {10, T3, F}, {10, T3, F}, {10, T3, F},  // 77-80
    {10, T3, F}, {12, T3, F}, {12, T3, F}, {12, T3, F},  // 81-84
    {12, T3, F}, {16, T3, F}, {16, T3, F}, {16, T3, F},  // 85-88
    {16, T3, F}, {42, T3, F}, {1, B2, F}, {2, B2, F},  // 89-92
    {5, B2, F}, {7, B2, F}, {42, B2, F}, {8, B2, F},  // 93-96
    {16, B2, F}, {25, B2, F}, {11, T3, LL}, {11, T3, LL},  // 97-100
    {17, B2, LL}, {28, B2, LL}, {28, B2, LL}, {10, B2, L4},  // 101-104
    {999, B2, L4}, {999, B2, L4}, {999, B2, L4}, {999, B2, L4},  // 105-108
    {999, B2, L4}, {999, B2, L4}, {999, B2, L4}, {999, B2, L4},  // 109-112
    {999, B2, L4}, {999, B2, L4}, {999, B2, L4}, {999, B2, L4},  // 113-116
    {999, B2, L4}, {999, B2, L4}, {999, B2, L4}, {999, B2, L4},  // 117-120
    {999, B2, L4}, {999, B2, L4}, {999, B2, L4}, {999, B2, L4},  // 121-124
    {999, B2, L4}, {999, B2, L4}, {999, B2, L4}, {8, B2, F},  // 125-128
}};

}  // namespace brisko
