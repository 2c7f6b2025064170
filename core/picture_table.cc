// The keyboard picture as data: frames, module lines, and the key caps of every drawn row.
#include "core/picture_table.h"

namespace picture {
namespace {

constexpr std::string_view k1 = "[]", k2 = "[ ]", k3 = "[  ]", kSpace = "[              ]";

// Each line is one key row; the caps after the wide gap form the numeric block.
// clang-format off
constexpr CapRun kCedarCaps[] = {
    {'A', 3, 1, k2}, {'A', 10, 1, k2}, {'A', 16, 1, kSpace}, {'A', 37, 1, k2}, {'A', 44, 1, k2},
        {'A', 50, 3, k1}, {'A', 60, 3, k1}, {'A', 70, 2, k1},
    {'B', 3, 1, k2}, {'B', 7, 11, k1}, {'B', 40, 1, k2}, {'B', 44, 1, k2},
        {'B', 50, 3, k1}, {'B', 60, 3, k1}, {'B', 70, 2, k1},
    {'C', 3, 1, k3}, {'C', 8, 12, k1}, {'C', 44, 1, k2},
        {'C', 50, 3, k1}, {'C', 60, 3, k1}, {'C', 70, 2, k1},
    {'D', 3, 1, k2}, {'D', 7, 12, k1}, {'D', 43, 1, k3},
        {'D', 50, 3, k1}, {'D', 60, 3, k1}, {'D', 70, 2, k1},
    {'E', 3, 15, k1},
        {'E', 50, 3, k1}, {'E', 60, 3, k1}, {'E', 70, 2, k1},
    {'F', 3, 15, k1},
        {'F', 50, 3, k1}, {'F', 60, 3, k1}, {'F', 70, 2, k1},
};

// Dogwood, Hazel and Larch draw the same caps.
constexpr CapRun kDogwoodCaps[] = {
    {'A', 9, 1, k2}, {'A', 17, 1, k2}, {'A', 22, 1, kSpace}, {'A', 43, 1, k2}, {'A', 50, 1, k2},
        {'A', 54, 1, k1},
    {'B', 9, 1, k2}, {'B', 13, 11, k1}, {'B', 46, 1, k2}, {'B', 50, 1, k2}, {'B', 54, 1, k1},
    {'C', 9, 1, k3}, {'C', 14, 12, k1}, {'C', 50, 1, k2}, {'C', 54, 1, k1},
    {'D', 9, 1, k2}, {'D', 13, 12, k1}, {'D', 49, 1, k3}, {'D', 54, 1, k1},
    {'E', 9, 16, k1},
    {'F', 9, 16, k1},
    {'G', 9, 16, k1},
    {'H', 9, 16, k1},
};
// clang-format on

//                                         A   B   C   D   E   F   G   H
constexpr std::array<int, 8> kRowsAtoH = {13, 12, 11, 10, 9, 8, 7, 6};
constexpr std::array<int, 8> kRowsCedar = {13, 12, 11, 10, 9, 7, 0, 0};
constexpr std::array<int, 8> kRowsLarch = {9, 8, 7, 6, 10, 13, 12, 11};

constexpr KeyLayout kNamed = {{}, kRowsAtoH};
constexpr KeyLayout kCedar = {kCedarCaps, kRowsCedar};
constexpr KeyLayout kDogwood = {kDogwoodCaps, kRowsAtoH};
constexpr KeyLayout kLarch = {kDogwoodCaps, kRowsLarch};

constexpr std::array<const KeyLayout*, kModels> kKeyLayouts = {
    &kNamed,    // Alder
    &kNamed,    // Birch
    &kCedar,    // Cedar
    &kDogwood,  // Dogwood
    &kNamed,    // Elm
    &kNamed,    // Fir
    &kNamed,    // Gum
    &kDogwood,  // Hazel
    &kNamed,    // Ivy
    &kLarch,    // Larch
};

}  // namespace

const std::array<FrameLayout, kModels> kFrames = {{
    {8, 67, "Alder", 2},
    {8, 67, "Birch", 2},
    {2, 76, "Cedrix", 8},
    {8, 67, "Dogwood", 2},
    {5, 71, "Elm", 4},
    {8, 67, "Fir", 2},
    {8, 67, "Gum", 2},
    {8, 67, "Gum Alpha", 2},
    {8, 67, "Ivy", 2},
    {8, 67, "Gum Alpha invertiert", 2},
}};

const std::array<std::string_view, 4> kModuleLines = {
    " M1H MSR_track_1 M1T  \xB3  BCH barcode BCT  \xB3  Functioncard/lock",
    " M2H MSR_track_2 M2T  \xC3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xB4  FIH insert  FIT",
    " M3H MSR_track_3 M3T  \xB3  KLH keylock KLT  \xB3  FRH remove  FRT",
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC1"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4",
};

const KeyLayout& key_layout(int model) {
    return *kKeyLayouts[model >= 0 && model < kModels ? model : 1];
}

}  // namespace picture
